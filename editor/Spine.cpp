// The spine width of the front cover: from the page count and the book's
// guide rows, and the moving of the objects on the spine and front-cover side
// when it changes.
#include "editor/EditorState.h"

#include "platform/Log.h"

#include <algorithm>

namespace ac {

// Widths go from millimetres to whole pixels, and the change in pixels then drives the layout.
// SpineWidthMm looks a hard cover up in page steps and computes other covers with a linear
// formula; it gives 0 when no guide row fits. CreateCoverImage and GetPrintedSpineWidth pass it
// the open book's page limits and round the result through SpineMmToPixels. ResetSpineWidth stores
// the new width on the page and shifts or stretches objects right of the middle by the difference
// from the old one.
double SpineWidthMm(const CGuideTables& tables, int bookType, int coverType, int pages, std::uint32_t pageMin,
                    std::uint32_t pageMax, bool printed) {
  long long n = std::max<long long>(pages, pageMin);
  if (coverType == kCoverHard) {
    n = std::min<long long>(n, pageMax);
    const ST_GUIDE_HARDCOVER* row = tables.HardCover(bookType);
    if (!row) return 0.0;
    // The first row that reaches n wins, so the rows must run in ascending page order: with rows
    // for 20, 40 and 60 pages, 45 pages take the 60 row.
    for (const ST_GUIDE_SPINE& b : row->m_lstSpine)
      if (b.m_dwPage >= n) return printed ? b.m_fSpineSecond : b.m_fSpine;
    return 0.0;
  }
  if (printed) return 0.0;
  const ST_GUIDE_COVER* row = tables.Cover(bookType);
  if (!row) return 0.0;
  AC_LOG("dwBookType : %d", bookType);
  AC_LOG("m_fAvr : %f", double(row->m_fAvr));
  AC_LOG("m_fSpace : %f", double(row->m_fSpace));
  AC_LOG("m_fAdjustMin : %f", double(row->m_fAdjustMin));
  AC_LOG("m_fAdjustMax : %f", double(row->m_fAdjustMax));
  // A book type whose page range is one count (or none) has no range to
  // spread the correction over: the minimum correction holds.
  double adjust = row->m_fAdjustMin;
  if (pageMax > pageMin) {
    const double span = double(std::uint32_t(pageMax - pageMin));
    const double done = double(n - pageMin);
    // Halfway through the range (60 pages of 20 to 100) adds half the difference. Here n is not
    // capped at pageMax, so a larger count carries the correction past m_fAdjustMax.
    adjust += double(row->m_fAdjustMax - row->m_fAdjustMin) * done / span;
  }
  return adjust + double(row->m_fAvr) * double(n) + double(row->m_fSpace);
}

// Adding 0.5 before the cut rounds to the nearest pixel: 10 mm gives 117.65, so 118.
int SpineMmToPixels(double mm) { return int(mm * 1200.0 / 102.0 + 0.5); }

int EditorState::CreateCoverImage(int pages) const {
  if (!m_pBook || !m_pGuide) return 0;
  const double mm = SpineWidthMm(*m_pGuide, BookType(), CoverType(), pages, m_pBook->params.m_dwPageMin,
                                 m_pBook->params.m_dwPageMax);
  AC_LOG("Width : %f", mm);
  return SpineMmToPixels(mm);
}

// Stays 0 for every cover type but the hard cover, the only one with a second spine width.
int EditorState::GetPrintedSpineWidth() const {
  if (!m_pBook || !m_pGuide) return 0;
  const double mm = SpineWidthMm(*m_pGuide, BookType(), CoverType(), GetPageCount(), m_pBook->params.m_dwPageMin,
                                 m_pBook->params.m_dwPageMax, true);
  AC_LOG("Width : %f", mm);
  return SpineMmToPixels(mm);
}

namespace {

POINT CentreOf(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

void MoveRect(RECT& rc, int dx) {
  rc.left += dx;
  rc.right += dx;
}

bool Inside(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

// Returns 1 when a stored width changed, whether or not objects moved.
int EditorState::ResetSpineWidth(int pages, CCartItem* page, bool move) {
  if (!m_pBook || !page || page->m_PageType != PAGETYPE_FRONT_COVER) return 0;
  if ((m_dwRunType & kRunTypePcid) || pages < 1) pages = GetPageCount();
  const int w = CreateCoverImage(pages);
  const int oldSpine = page->m_nSpineWidthOrg;
  int d = 0, result = 0;
  if (w != page->m_nSpineWidthOrg || w != page->m_nSpineWidthEdit) {
    // Must be taken before the next line overwrites the old width. If only m_nSpineWidthEdit
    // differed, d is 0 and nothing moves.
    d = w - page->m_nSpineWidthOrg;
    page->m_nSpineWidthOrg = page->m_nSpineWidthEdit = w;
    result = 1;
  }
  AC_LOG("nPageCnt : %d", pages);
  AC_LOG("m_nSpineWidthOrg : %d", page->m_nSpineWidthOrg);
  AC_LOG("m_nSpineWidthEdit : %d", page->m_nSpineWidthEdit);
  if (!move || CoverType() == kCoverLeather || d == 0) return result;

  const QSize area = PageAreaSize(page);
  const int middle = area.width() / 2;
  const RECT oldCover{0, 0, area.width() + oldSpine, area.height()};
  const RECT pageArea{0, 0, m_rtFrame.Width() > 0 ? m_rtFrame.Width() : area.width() + w,
                      m_rtFrame.Height() > 0 ? m_rtFrame.Height() : area.height()};
  // An object centred exactly on the middle stays where it is.
  auto rightOfMiddle = [middle](const RECT& rc) { return (rc.left + rc.right) / 2 > middle; };

  for (auto& clip : page->m_ClipArtList) {
    if (!rightOfMiddle(clip->m_rtLayout)) continue;
    MoveRect(clip->m_rtLayout, d);
    clip->m_rtImage = clip->m_rtLayout;
  }
  for (auto& qr : page->m_QRCodeList) {
    if (!rightOfMiddle(qr->m_rtLayout)) continue;
    MoveRect(qr->m_rtLayout, d);
    qr->m_rtImage = qr->m_rtLayout;
  }
  for (auto& text : page->m_TextObjList)
    if (rightOfMiddle(text->m_rtText)) MoveRect(text->m_rtText, d);

  for (auto& photo : page->m_ImageObjList) {
    CImageObj& obj = *photo;
    if (!rightOfMiddle(obj.m_rtLayout)) continue;
    // Turned pictures, and those reaching beyond the old cover, keep their size and only shift;
    // the others keep their left edge and are resized below.
    if (obj.m_fAngle != 0.0f || !Inside(oldCover, obj.m_rtLayout)) {
      MoveRect(obj.m_rtLayout, d);
      MoveRect(obj.m_rtImage, d);
      continue;
    }
    if (obj.m_strPath.isEmpty()) {
      obj.m_rtLayout.right += d;
      continue;
    }
    if (obj.m_dwImageType & IMAGETYPE_QRCODE) {
      AC_LOG("MoveObject Failed");
      continue;
    }
    const bool clipArt = obj.m_dwImageType & IMAGETYPE_CLIPART;
    RECT candidate = obj.m_rtLayout;
    candidate.right += d;
    int natW = 0, natH = 0;
    obj.GetImageSize(&natW, &natH, candidate.Width(), candidate.Height());
    const int least = clipArt ? 100 : 300;
    // Growth stops at the width GetImageSize reports, but never below the minimum: a 1000 wide
    // photo with d 20 and natW 1010 becomes 1010, with natW 200 it becomes 300.
    candidate.right = candidate.left + std::max(std::min(candidate.Width(), natW), least);
    candidate.bottom = candidate.top + std::max(std::min(candidate.Height(), natH), least);
    RECT onlyRight = obj.m_rtLayout;
    onlyRight.right += d;
    RECT onlyBottom = obj.m_rtLayout;
    onlyBottom.bottom = candidate.bottom;
    const RECT* taken = nullptr;
    // Tried in order of preference: both sides, width alone, height alone. The first whose centre
    // lies on the page is used.
    for (const RECT* r : {&candidate, &onlyRight, &onlyBottom})
      if (PtInRect(pageArea, CentreOf(*r))) {
        taken = r;
        break;
      }
    if (!taken) {
      AC_LOG("MoveObject Failed");
      continue;
    }
    if (*taken == obj.m_rtLayout) continue;
    // Clip art keeps frame and image rectangle identical. A photo is refitted to its new frame;
    // without a loaded bitmap, or when fitting fails, only the frame changes here.
    if (clipArt) {
      obj.m_rtLayout = obj.m_rtImage = *taken;
    } else if (!obj.m_pbmSrc || !obj.FitPictureToFrame(0, *taken, pageArea)) {
      obj.m_rtLayout = *taken;
    }
  }
  return result;
}

}  // namespace ac
