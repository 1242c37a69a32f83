/*
 * Works out a book's pixel sizes, spine width and bleed margins, and converts rectangles and
 * points between page and zoomed view. Sizes start from the catalogue's spread, while spine and
 * hard-cover margins come from the guide tables. The overloads without a tables argument pass the
 * application's tables, or an empty set, to the full versions.
 */
#include "services/catalog/BookGeometry.h"

#include "platform/Log.h"
#include "services/catalog/BookCatalogue.h"

namespace {

const CGuideTables& AppTablesOrEmpty() {
  static const CGuideTables empty;
  // The pointer is asked for at every call, and the static empty tables outlive the returned
  // reference.
  const CGuideTables* tables = AppGuideTables();
  return tables ? *tables : empty;
}

// Values here are never negative: add one half and cut the fraction.
int RoundPositive(double v) { return int(v + 0.5); }

}  // namespace

std::optional<BookPixelSizes> GetBookPixelSizes(const CGuideTables* tables, int bookType, QChar coverCode) {
  const QSize spread = ac::BookSpreadSize(bookType);
  if (spread.isEmpty()) return std::nullopt;
  BookPixelSizes sizes{spread.width(), spread.height(), spread.width(), spread.height()};
  if (ac::IsHardCoverCode(coverCode) && tables) {
    // The empty-spread return above has already limited bookType to the catalogue's 0 to 11, so
    // the index can't be negative.
    const ST_GUIDE_HARDCOVER& h = tables->m_HardCover[size_t(bookType)];
    sizes.coverWidth = h.m_nWidth;
    sizes.coverHeight = h.m_nHeight;
  }
  return sizes;
}

int GetMaxSpineWidth(const CGuideTables& tables, int bookType, std::uint32_t pageMax, int coverType) {
  AC_LOG("dwBookType : %d", bookType);
  AC_LOG("dwPageMax : %d", int(pageMax));
  AC_LOG("dwCoverType : %d", coverType);
  const ST_GUIDE_COVER* cover = tables.Cover(bookType);
  const ST_GUIDE_HARDCOVER* hard = tables.HardCover(bookType);
  if (!cover || !hard) {
    AC_LOG("dwBookType : %d", bookType);
    return 0;
  }
  AC_LOG("m_fAvr : %d", int(cover->m_fAvr));
  AC_LOG("m_fSpace : %d", int(cover->m_fSpace));
  AC_LOG("m_fAdjustMax : %d", int(cover->m_fAdjustMax));
  if (coverType != kCoverTypeHard) {
    // The thickness in millimetres grows linearly with the page maximum. The factor 1200/102 turns
    // 10.2 mm into 120 pixels.
    const float mm = cover->m_fAdjustMax + cover->m_fSpace + cover->m_fAvr * float(pageMax);
    return RoundPositive(mm * 1200.0f / 102.0f);
  }
  AC_LOG("m_lstSpine Count : %d", int(hard->m_lstSpine.size()));
  // The first row that reaches pageMax wins, so the rows must stand in ascending page order: with
  // rows for 20, 40 and 60 pages, a maximum of 30 takes the 40 row. Beyond the last row the width
  // is 0.
  for (const ST_GUIDE_SPINE& row : hard->m_lstSpine) {
    if (row.m_dwPage >= pageMax) {
      AC_LOG("pData->m_fSpine : %d", int(row.m_fSpine));
      return RoundPositive(row.m_fSpine * 1200.0f / 102.0f);
    }
  }
  return 0;
}

int GetMaxSpineWidth(int bookType, std::uint32_t pageMax, int coverType) {
  return GetMaxSpineWidth(AppTablesOrEmpty(), bookType, pageMax, coverType);
}

void GetBleedRect(const CGuideTables& tables, int bookType, int pageType, int coverType, float zoom, RECT* out) {
  if (!out) return;
  const ST_GUIDE_HARDCOVER* hard = tables.HardCover(bookType);
  if (coverType == kCoverTypeHard && pageType == kPageTypeFrontCover && hard) {
    // 3000/254 is pixels per millimetre at 300 dpi: 25.4 mm gives 300 pixels at zoom 1 and 150 at
    // zoom 0.5.
    auto side = [&](float mm) { return RoundPositive(double(mm) * 3000.0 / 254.0 * double(zoom)); };
    *out = RECT{side(hard->m_fGuideLine[0]), side(hard->m_fGuideLine[1]), side(hard->m_fGuideLine[2]),
                side(hard->m_fGuideLine[3])};
    return;
  }
  // Every other page or cover gets the same margin on all four sides, 47 pixels at zoom 1 and 24
  // at zoom 0.5.
  const int side = RoundPositive(kDefaultBleed * double(zoom));
  *out = RECT{side, side, side, side};
}

void GetBleedRect(int bookType, int pageType, int coverType, float zoom, RECT* out) {
  GetBleedRect(AppTablesOrEmpty(), bookType, pageType, coverType, zoom, out);
}

// The cut loses fractions, so a round trip may not restore an edge: 101 at zoom 0.5 becomes 50,
// which unscales to 100.
void ScaleRect(const RECT& in, RECT* out, float zoom) {
  if (!out) return;
  *out = RECT{int(float(in.left) * zoom), int(float(in.top) * zoom), int(float(in.right) * zoom),
              int(float(in.bottom) * zoom)};
}

void UnscaleRect(const RECT& in, RECT* out, float zoom) {
  if (!out) return;
  if (zoom == 0.0f) {  // no view scale: nothing to undo
    *out = in;
    return;
  }
  *out = RECT{int(float(in.left) / zoom), int(float(in.top) / zoom), int(float(in.right) / zoom),
              int(float(in.bottom) / zoom)};
}

// Only the distance from the origin is divided: x 150 with origin 100 at zoom 0.5 gives 200.
POINT UnscalePoint(POINT pt, float zoom, POINT origin) {
  if (zoom == 0.0f) return pt;
  return POINT{origin.x + int(float(pt.x - origin.x) / zoom), origin.y + int(float(pt.y - origin.y) / zoom)};
}
