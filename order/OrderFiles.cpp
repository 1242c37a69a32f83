/*
 * Works out the names, pixel sizes and upload records of an order's files, and the thumbnails'
 * places on the index sheet, by arithmetic alone. PlanCoverFiles plans the cover's four files;
 * PlanPageFiles plans a slide and a page for each unit that PrintedUnits lets through.
 * PlanHoldsEveryPage sets those two against each other for the same input. No state is shared: a
 * planned file is tied to its page unit by an index into in.units.
 */
#include "order/OrderFiles.h"

#include "platform/Format.h"
#include "services/catalog/BookCatalogue.h"

#include <QPoint>
#include <algorithm>
#include <cmath>

namespace ac {
namespace {

QString sessionName(const char* format, const QString& session) {
  return FormatPrintf(QString::fromLatin1(format), session);
}

}  // namespace

bool IsValidSessionId(const QString& id) {
  if (id.isEmpty()) return false;
  for (const QChar c : id) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
    if (!ok) return false;
  }
  return true;
}

QSize CoverCanvasSize(const CoverMargins& m, QSize cover, int spineLimit) {
  return {m.left + cover.width() + m.right + spineLimit, m.top + cover.height() + m.bottom};
}

QSize FrontCoverSize(QSize cover) {
  const int half = cover.width() / 2;
  if (half <= 0) return {};
  return {500, RoundHalfUp(double(cover.height()) * 500.0 / half)};
}

QSize SlideSize(int sourceWidth, int sourceHeight) {
  if (sourceWidth <= 0) return {};
  return {810, RoundHalfUp(double(sourceHeight) * 810.0 / sourceWidth)};
}

// A portrait book's thumbnail is 100 high, any other's 160 wide: 600 x 800 gives 75 x 100 for the
// first, 800 x 600 gives 160 x 120 for the second. Either source side may be the divisor, so both
// must be positive.
std::optional<QSize> ThumbCoverSize(int bookType, int sourceWidth, int sourceHeight) {
  if (!IsBookType(bookType) || sourceWidth <= 0 || sourceHeight <= 0) return std::nullopt;
  if (IsPortraitBook(bookType)) return QSize(RoundHalfUp(double(sourceWidth) * 100.0 / sourceHeight), 100);
  return QSize(160, RoundHalfUp(double(sourceHeight) * 160.0 / sourceWidth));
}

int PreviewKind(int coverType, int unitOrdinal, int unitCount) {
  // The last unit is tested before the first, so a lone unit (ordinal 0 of 1) gets 9 or 10, not 5.
  if (unitOrdinal == unitCount - 1) return coverType == kNoCover ? 9 : 10;
  if (unitOrdinal == 0) return 5;
  return 1;
}

std::vector<PlannedFile> PlanCoverFiles(const OrderPlanInput& in) {
  std::vector<PlannedFile> files;
  if (in.coverType == kNoCover || in.units.empty()) return files;
  const QString& s = in.sessionId;
  // The first unit is taken for the cover without a look at its pageType: its spine width widens
  // the artwork the slide and thumbnail are sized from.
  const int spine = in.units.front().spineWidth;
  const int artWidth = in.cover.width() + spine;
  auto add = [&](QString name, QSize size, int dpi, bool report) {
    PlannedFile f;
    f.name = std::move(name);
    f.size = size;
    f.dpi = dpi;
    f.reportErrors = report;
    f.unit = 0;
    files.push_back(f);
  };
  add(sessionName("front_cover_%s.jpg", s), FrontCoverSize(in.cover), 0, false);
  add(sessionName("slide_cover_%s.jpg", s), SlideSize(artWidth, in.cover.height()), 0, false);
  add(sessionName("thum_cover_%s.jpg", s), ThumbCoverSize(in.bookType, artWidth, in.cover.height()).value_or(QSize()), 0,
      false);
  add(sessionName("cover_%s.jpg", s), CoverCanvasSize(in.margins, in.cover, in.spineLimit), 300, true);
  files.back().previewKind = 6;
  return files;
}

std::vector<int> PrintedUnits(const OrderPlanInput& in) {
  const bool hard = in.coverType == kHardCover;
  std::vector<int> taken;
  for (int u = 0; u < int(in.units.size()); ++u) {
    const int type = in.units[u].pageType;
    if (type == kCover) continue;
    if ((type == kInsideFront || type == kInsideBack) && !hard) continue;
    taken.push_back(u);
  }
  return taken;
}

bool PlanHoldsEveryPage(const OrderPlanInput& in) {
  if (in.repeatOrder && in.coverType != kHardCover) return true;
  const std::vector<int> printed = PrintedUnits(in);
  const std::vector<PlannedFile> files = PlanPageFiles(in);
  // With no printed unit the loop never runs, both flags stay false and so does the answer.
  bool spread = false, insideCovers = false;
  for (const int u : printed) {
    // (a unit's page file is the one whose failure stops the order; its slide's is not)
    const bool held =
        std::any_of(files.begin(), files.end(), [u](const PlannedFile& f) { return f.unit == u && f.reportErrors; });
    if (!held) return false;
    const int type = in.units[size_t(u)].pageType;
    spread = spread || type == kSpread;
    insideCovers = insideCovers || type == kInsideFront || type == kInsideBack;
  }
  // A cover order's book is built without spreads: besides the cover, a hard
  // cover prints its inside covers alone.
  return in.repeatOrder ? insideCovers : spread;
}

std::vector<PlannedFile> PlanPageFiles(const OrderPlanInput& in) {
  std::vector<PlannedFile> files;
  if (in.repeatOrder && in.coverType != kHardCover) return files;
  const bool hard = in.coverType == kHardCover;
  const std::vector<int> taken = PrintedUnits(in);
  // idx counts printed units, taken[idx] is the index into in.units. Preview kind, file number and
  // ordinal follow idx, so a unit left out makes no gap in them.
  for (int idx = 0; idx < int(taken.size()); ++idx) {
    const PlannedUnit& unit = in.units[taken[idx]];
    PlannedFile slide, page;
    slide.unit = page.unit = taken[idx];
    slide.size = SlideSize(in.page.width() + unit.spineWidth, in.page.height());
    page.size = in.page;
    page.imageCount = unit.photoCount;
    page.reportErrors = true;
    page.previewKind = PreviewKind(in.coverType, idx, int(taken.size()));
    if (unit.pageType == kInsideFront || unit.pageType == kInsideBack) {
      const char* stem = unit.pageType == kInsideFront ? "prologue" : "epilogue";
      page.name = FormatPrintf(QStringLiteral("%s_%s.jpg"), QString::fromLatin1(stem), in.sessionId);
      slide.name = QStringLiteral("slide_") + page.name;
    } else {
      // A hard cover's idx 0 is expected to be its inside front, so its first spread has idx 1,
      // otherwise 0. Both give Keepsake1.jpg with ordinal 1, and the next spread Keepsake3.jpg
      // with ordinal 2.
      const int n = hard ? 2 * idx - 1 : 2 * idx + 1;
      page.name = FormatPrintf(QStringLiteral("Keepsake%d.jpg"), n);
      slide.name = QStringLiteral("slide_") + page.name;
      page.kind = 2;
      page.page = hard ? idx : idx + 1;
    }
    files.push_back(slide);
    files.push_back(page);
  }
  return files;
}

std::optional<IndexSheetLayout> LayoutIndexSheet(int bookType, int coverType, QSize page,
                                                 const std::vector<QString>& pageFiles) {
  const BookKind* kind = FindBookKind(bookType);
  if (!kind || page.width() <= 0 || page.height() <= 0) return std::nullopt;
  IndexSheetLayout out;
  const int wp = page.width(), hp = page.height();
  out.vertical = !IsPortraitBook(bookType);
  out.sheet = out.vertical ? QSize(hp, wp) : QSize(wp, hp);
  int tw = int(float(wp) / kind->indexDivisor);
  // Taken before the narrowing, so only the width shrinks: a 2000 x 1500 page with tw 200 gives th
  // 150, then tw 188. The product is 64-bit because it could overflow an int.
  const int th = int((int64_t(hp) * tw) / wp);
  if (kind->indexNarrowThumbs) tw = int(float(tw) * 0.94f);
  out.thumb = QSize(tw, th);
  const int w = out.sheet.width(), h = out.sheet.height();
  int m = kind->indexFirstColumn;
  // The first column starts at l, the later ones at lr. n is the strip kept free at the bottom; on
  // a vertical sheet it is at first the whole lower half, so the upper half fills first.
  int l = 3 * th + 545;
  int lr = 455;
  int n = out.vertical ? h / 2 : 80;
  for (int i = 0; i < int(pageFiles.size()); ++i) {
    if (l + th > h - n) {
      l = lr;
      m += tw + 25;
    }
    // Out of width in the upper half, the columns go on at the left of the lower half. lr moves
    // there too, so l stays past h / 2 and this happens once.
    if (out.vertical && m + tw > w && l < h / 2) {
      m = 475;
      l = h / 2 + 5;
      n = 80;
      lr = h / 2 + 5;
    } else if (!out.vertical && m + tw > w / 2 && n == 80) {
      // n also marks the half being filled: once it is 490, the jump to the right half cannot
      // happen again.
      m = w / 2 + 5;
      l = 50;
      n = 490;
      lr = 50;
    }
    const QString& path = pageFiles[i];
    // A skipped file takes no place, and drawn keeps list indexes: prologue, Keepsake1, Keepsake3,
    // epilogue gives 1 and 2.
    if (coverType == kHardCover && (path.contains(QLatin1String("prologue")) || path.contains(QLatin1String("epilogue"))))
      continue;
    out.places.emplace_back(m, l);
    out.drawn.push_back(i);
    l += th + 30;
  }
  return out;
}

}  // namespace ac
