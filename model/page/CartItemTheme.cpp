// Rebuilding a page from a layout or a design theme, keeping its photos.
#include "model/page/CartItem.h"

#include "platform/Log.h"
#include "services/xml/AlbumData.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/DataPath.h"

namespace {

// Folder indexes of the data folders the themes draw from.
constexpr int kClipArtFolder = 4;
constexpr int kBackgroundFolder = 8;
// Theme clip art right of the book's page middle sits this much further right
// on a cover than on a page.
constexpr int kCoverClipShift = 107;
// Step right and down between photos laid without a frame, in page pixels, so that a later one
// leaves the corner of the one before visible.
constexpr int kCascadeStep = 20;

// What the layout and theme code needs of the book.
struct PageFrame {
  int W = 0, H = 0;          // page (or hard cover) size
  float fx = 1.0f, fy = 1.0f;  // book page size to cover size
  // Set when rectangles given in book page pixels must go through ScaleToCover; W and H are then
  // the cover's.
  bool scaleToCover = false;
  // Four margin widths held in a RECT, not corners: right is a distance inward from the right
  // edge, bottom one up from the bottom edge.
  RECT bleed;                // ml, mt, mr, mb
};

// Only a hard front cover takes its size from the cover. The factors stay 1 when the page size is
// not positive, which keeps the division defined. The page needs an owner; both callers test it
// first.
PageFrame FrameOf(const CCartItem& page) {
  PageFrame f;
  const IPageEditor* owner = page.m_pOwner;
  const QSize pageSize = owner->GetPageSize();
  const BookSettings& book = owner->GetBookSettings();
  f.W = pageSize.width();
  f.H = pageSize.height();
  if (page.m_PageType == PAGETYPE_FRONT_COVER && book.nCoverType == kCoverTypeHard) {
    const QSize cover = owner->GetCoverSize();
    if (pageSize.width() > 0 && pageSize.height() > 0) {
      f.fx = float(cover.width()) / float(pageSize.width());
      f.fy = float(cover.height()) / float(pageSize.height());
    }
    f.W = cover.width();
    f.H = cover.height();
    f.scaleToCover = true;
  }
  GetBleedRect(book.nBookType, page.m_PageType, book.nCoverType, 1.0f, &f.bleed);
  return f;
}

// Rounds the position and the size apart and builds the far edges from them, so frames of equal
// size stay equal wherever they lie. With fx 1.05, left 100 and width 200 give left 105, width
// 210, right 315.
RECT ScaleToCover(const RECT& rc, float fx, float fy) {
  RECT r;
  r.left = int(float(rc.left) * fx + 0.5f);
  r.top = int(float(rc.top) * fy + 0.5f);
  r.right = r.left + int(float(rc.Width()) * fx + 0.5f);
  r.bottom = r.top + int(float(rc.Height()) * fy + 0.5f);
  return r;
}

// A photo outside the template's frames keeps its proportions, at most a
// sixth of the page wide and a third high.
void LimitSize(int* w, int* h, int maxW, int maxH) {
  // The width goes first, and the height step can only narrow it further, so both limits hold at
  // the end. 3000 x 6000 limited to 400 x 600 becomes 400 x 800, then 300 x 600.
  if (*w > maxW && *w > 0) {
    *h = int(double(*h) * maxW / *w + 0.5);
    *w = maxW;
  }
  if (*h > maxH && *h > 0) {
    *w = int(double(*w) * maxH / *h + 0.5);
    *h = maxH;
  }
}

// Takes ownership of saved and taken. Without a change list both are destroyed on return, so a
// removed frame is then gone for good.
void Note(std::vector<PageObjectChange>* changes, PageObjectChange::Kind kind, CObjControl* obj,
          std::unique_ptr<CObjControl> saved, std::unique_ptr<CObjControl> taken, int position = -1) {
  if (!changes) return;
  PageObjectChange change;
  change.kind = kind;
  change.obj = obj;
  change.saved = std::move(saved);
  change.taken = std::move(taken);
  change.position = position;
  changes->push_back(std::move(change));
}

std::unique_ptr<CImageObj> NewEmptyFrame() {
  auto photo = std::make_unique<CImageObj>();
  photo->CreateEmptyBrush();
  return photo;
}

}  // namespace

// Photos with a path keep their order and fill the layout's frames by index; surplus photos are
// cascaded. Pictures are only marked for reloading here, so ResetImage has to follow.
int CCartItem::ReplaceTemplate(const ST_XML_PAGEDATA* layout, std::vector<PageObjectChange>* changes) {
  if (!layout || !m_pOwner) return 0;
  // 1. Empty frames leave the page; the change list keeps them.
  for (size_t i = 0; i < m_ImageObjList.size();) {
    CImageObj* obj = m_ImageObjList[i].get();
    if (!obj->m_strPath.isEmpty()) {
      ++i;
      continue;
    }
    std::unique_ptr<CObjControl> taken;
    // The place at the moment of removal, after earlier removals, so putting frames back must run
    // in reverse. From empty, photo, empty the records are 0 and 1; inserting at 1 and then at 0
    // restores the order.
    const int position = int(i);
    RemoveObject(obj, &taken);
    Note(changes, PageObjectChange::Removed, obj, nullptr, std::move(taken), position);
  }
  // 2. As many frames as the layout has.
  const size_t frames = layout->ImageList.size();
  // Grows the list only: photos beyond the layout's count stay on the page.
  while (m_ImageObjList.size() < frames) {
    CObjControl* added = AddObject(NewEmptyFrame());
    Note(changes, PageObjectChange::Added, added, nullptr, nullptr);
  }
  // 3.
  const PageFrame f = FrameOf(*this);
  const int W = f.W, H = f.H, S = m_nSpineWidthOrg;
  const int ml = f.bleed.left, mt = f.bleed.top, mr = f.bleed.right, mb = f.bleed.bottom;
  POINT cascade{ml + kSnapBand, mt + kSnapBand};
  // 4.
  for (size_t i = 0; i < m_ImageObjList.size(); ++i) {
    CImageObj* obj = m_ImageObjList[i].get();
    auto saved = std::make_unique<CImageObj>();
    // Must precede every change below, the reload mark included, as this copy is the state an undo
    // returns to. A frame just added is therefore reported twice, as Added and then as Changed.
    CObjControl::Copy(obj, saved.get(), true);
    obj->m_bReload = 1;
    if (i < frames && layout->ImageList[i]) {
      const ST_XML_IMAGEDATA& frame = *layout->ImageList[i];
      RECT r = frame.LayoutRect;
      if (f.scaleToCover) r = ScaleToCover(r, f.fx, f.fy);
      if (m_PageType == PAGETYPE_FRONT_COVER) {
        // A single frame of full page size is widened over the spine. Otherwise frames centred in
        // the right half move past it: with W 2000 and S 60, 1200 to 1800 becomes 1260 to 1860.
        if (frames == 1 && r.Width() == W && r.Height() == H) {
          r = RECT{0, 0, W + S, H};
        } else if ((r.left + r.right) / 2 >= W / 2) {
          r.left += S;
          r.right += S;
        }
      }
      // Edges near the trim bleed to the page edge or keep the safety band.
      if (r.left < ml) r.left = 0;
      if (r.top < mt) r.top = 0;
      if (r.right > S + W - mr) r.right = S + W;
      if (r.bottom > H - mb) r.bottom = H;
      // An edge inside the trim but within the band moves inward to the band's end. With ml 30 and
      // a band of 10, left 20 has become 0 above, 35 becomes 40 and 40 stays.
      if (r.left >= ml && r.left < ml + kSnapBand) r.left = ml + kSnapBand;
      if (r.top >= mt && r.top < mt + kSnapBand) r.top = mt + kSnapBand;
      if (r.right > S + W - mr - kSnapBand && r.right <= S + W - mr) r.right = S + W - mr - kSnapBand;
      if (r.bottom > H - mb - kSnapBand && r.bottom <= H - mb) r.bottom = H - mb - kSnapBand;
      obj->m_rtLayout = r;
      obj->m_fAngle = frame.Angle;
    } else {
      int w = int(obj->m_nImageWidth), h = int(obj->m_nImageHeight);
      LimitSize(&w, &h, W / 6, H / 3);
      // x and y wrap independently, so a new column start need not begin at the top again.
      if (cascade.x + w > W - ml - kSnapBand) cascade.x = ml + kSnapBand;
      if (cascade.y + h > H - mt - kSnapBand) cascade.y = mt + kSnapBand;
      obj->m_rtLayout = RECT{cascade.x, cascade.y, cascade.x + w, cascade.y + h};
      cascade = POINT{cascade.x + kCascadeStep, cascade.y + kCascadeStep};
    }
    Note(changes, PageObjectChange::Changed, obj, std::move(saved), nullptr);
  }
  return 1;
}

// Steps run in order without rollback: when a refused file name gives 0, backgrounds or clip art
// may already have changed.
int CCartItem::ReplaceTheme(const ST_XML_PAGEDATA* theme, int left, int top, int right, int bottom) {
  if (!theme || !m_pOwner) return 0;
  const int W = right - left, H = bottom - top;
  const BookSettings& book = m_pOwner->GetBookSettings();
  // 1.-2. Backgrounds.
  const QString bgFolder = GetDataPath(kBackgroundFolder, true);
  for (auto [bg, block, isLeft] : {std::tuple{&m_LeftBg, &theme->LeftBg, true},
                                   std::tuple{&m_RightBg, &theme->RightBg, false}}) {
    SetBgColor(isLeft, block->Color);
    if (block->Image.FileName.isEmpty()) continue;
    const std::optional<QString> path = ResolveAlbumFileName(bgFolder, block->Image.FileName);
    if (!path) {
      // a name outside the folder: no page of the service; the page is not laid
      AC_LOG("refused file name: %s", block->Image.FileName);
      return 0;
    }
    // The right half takes the odd column: W 2001 gives 0 to 1000 and 1000 to 2001.
    SetBgImage(*path, int(block->WrapMode), W, H, isLeft ? RECT{0, 0, W / 2, H} : RECT{W / 2, 0, W, H}, isLeft);
  }
  // 3.
  const PageFrame f = FrameOf(*this);
  const int W2 = f.W, H2 = f.H, S = m_nSpineWidthOrg;
  const int ml = f.bleed.left, mt = f.bleed.top, mr = f.bleed.right, mb = f.bleed.bottom;
  const int bookHalf = m_pOwner->GetPageSize().width() / 2;
  auto themeRect = [&](const RECT& xr) {
    RECT r = xr;
    if (m_PageType != PAGETYPE_FRONT_COVER) return r;
    // This test is in book page pixels, so it comes before scaling; the spine test below uses the
    // result. With both middles at 1000 and a spine of 60, 1500 to 1700 becomes 1393 to 1593, then
    // 1453 to 1653.
    if ((r.left + r.right) / 2 >= bookHalf) {
      r.left -= kCoverClipShift;
      r.right -= kCoverClipShift;
    }
    if (f.scaleToCover) r = ScaleToCover(r, f.fx, f.fy);
    if ((r.left + r.right) / 2 >= W / 2) {
      r.left += m_nSpineWidthEdit;
      r.right += m_nSpineWidthEdit;
    }
    return r;
  };
  // 4. Clip art.
  DeleteImageObjList(m_ClipArtList);
  const QString clipFolder = GetDataPath(kClipArtFolder);
  for (const auto& rec : theme->ClipArtList) {
    if (!rec || rec->FileName.isEmpty()) continue;
    const std::optional<QString> path = ResolveAlbumFileName(clipFolder, rec->FileName);
    if (!path) {
      AC_LOG("refused file name: %s", rec->FileName);
      return 0;
    }
    // An empty path skips this clip only, while a refused name ends the call.
    if (path->isEmpty()) continue;
    auto clip = std::make_unique<CImageObj>();
    clip->m_rtLayout = clip->m_rtImage = themeRect(rec->LayoutRect);
    clip->m_dwImageType = IMAGETYPE_CLIPART;
    clip->m_dwClipType = rec->ClipType;
    clip->m_nRotateType = int(rec->RotateType);
    clip->m_fAngle = rec->Angle;
    // The page takes the clip only once its picture is set; otherwise it is freed at the end of
    // this round.
    if (clip->SetBitmap(m_pOwner, book.nBookType, book.nCoverType, *path, W + m_nSpineWidthEdit, H, nullptr, 1, 0,
                        m_PageType, 0) == 1 &&
        !clip->m_strPath.isEmpty())
      AddObject(std::move(clip));
    else
      AC_LOG("SetBitmap is failed");
  }
  // 5. Frames: the theme's count, the photos kept.
  for (size_t i = 0; i < m_ImageObjList.size();) {
    // No index step after a removal, since the next object moves into this place. The frame is
    // destroyed, not recorded.
    if (m_ImageObjList[i]->m_strPath.isEmpty())
      RemoveObject(m_ImageObjList[i].get());
    else
      ++i;
  }
  while (m_ImageObjList.size() < theme->ImageList.size()) AddObject(NewEmptyFrame());
  // 6.-7.
  const int restartX = m_PageType == PAGETYPE_INSIDE_FRONT ? W2 / 2 : ml + kSnapBand;
  // Loose photos start in the right half of an inside front cover; the wrap test below keeps them
  // in the left half of an inside back one.
  POINT cascade{restartX, mt + kSnapBand};
  for (size_t i = 0; i < m_ImageObjList.size(); ++i) {
    CImageObj* obj = m_ImageObjList[i].get();
    obj->m_bReload = 1;
    if (i < theme->ImageList.size() && theme->ImageList[i]) {
      const ST_XML_IMAGEDATA& rec = *theme->ImageList[i];
      RECT r = themeRect(rec.LayoutRect);
      // Moves the frame, width unchanged, until its right edge meets the page edge, from either
      // side. With W2 + S 2060, mr 30 and a band of 10, both 2030 and 2100 end at 2060.
      if (r.right > W2 + S - mr - kSnapBand) {
        const int shift = r.right - (W2 + S);
        r.left -= shift;
        r.right -= shift;
      }
      obj->m_rtLayout = r;
      obj->m_fAngle = rec.Angle;
      obj->m_nMaskRotateType = int(rec.MaskRotateType);
      obj->m_dwMaskIndex = rec.MaskIndex;
      obj->m_strMaskType = rec.MaskType;
      obj->m_rtMask = rec.MaskRect;
      obj->m_nLineStyle = rec.lineStyle;
      obj->m_nLinePos = rec.linePos;
      obj->m_crLineColor = rec.lineColor;
      obj->m_fLineDepth = rec.lineDepth;
      obj->m_fLinePadding = rec.linePadding;
      continue;
    }
    int w = int(obj->m_nImageWidth), h = int(obj->m_nImageHeight);
    // LimitSize only shrinks, so an unknown size would leave a rectangle without area; the picture
    // file supplies it instead.
    if ((w == 0 || h == 0) && !obj->m_strPath.isEmpty()) {
      const QSize size = obj->NaturalSizeOf(PictureFileSize(obj->m_strPath));
      w = size.width();
      h = size.height();
    }
    LimitSize(&w, &h, W2 / 6, H2 / 3);
    if (cascade.x + w > W2 - mr - kSnapBand ||
        (m_PageType == PAGETYPE_INSIDE_BACK && cascade.x + w > W2 / 2))
      cascade.x = restartX;
    if (cascade.y + h > H2 - mb - kSnapBand) cascade.y = mt + kSnapBand;
    obj->m_rtLayout = RECT{cascade.x, cascade.y, cascade.x + w, cascade.y + h};
    cascade = POINT{cascade.x + kCascadeStep, cascade.y + kCascadeStep};
    obj->m_fAngle = 0.0f;
    obj->m_nRotateType = 0;
  }
  // 8.-9.
  ResetImage(W + m_nSpineWidthEdit, H);
  if (m_PageType == PAGETYPE_FRONT_COVER) m_Title.m_strRTF.clear();
  DeleteTextObjList(m_TextObjList);
  return 1;
}

// Fits only photos marked by m_bReload. The mark is cleared before the attempt, so a failed
// picture is logged, not retried until marked again, and the result is still 1.
int CCartItem::ResetImage(int width, int height) {
  const BookSettings book = m_pOwner ? m_pOwner->GetBookSettings() : BookSettings{};
  for (auto& obj : m_ImageObjList) {
    if (!obj) {
      AC_LOG("pObj is NULL");
      return 0;
    }
    if (!obj->m_bReload) continue;
    obj->m_bReload = 0;
    if (obj->m_strPath.isEmpty()) continue;
    if (obj->SetBitmap(m_pOwner, book.nBookType, book.nCoverType, obj->m_strPath, width, height, nullptr, 0, 0, m_PageType, 0) != 1)
      AC_LOG("SetBitmap is failed");
  }
  return 1;
}
