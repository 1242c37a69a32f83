/*
 * Keeps one page's objects: owning lists of photos, clip art, QR codes and texts, plus two
 * background halves and the guides. The snap context holds raw pointers to these objects, so every
 * way in registers a pointer and every way out must unregister it before the object dies.
 * Additions, page copies included, go through AddObject, which picks the list from the object's
 * kind and type flags. Pictures are loaded by AllocatedImageMemory and let go by FreeImageMemory
 * while the objects stay, so copying must also work from paths alone. The remaining code is
 * geometry: background rectangles, containment tests, photo stacking and snap guides.
 */
#include "model/page/CartItem.h"
#include "platform/SafePath.h"

#include "model/graphics/Geometry.h"
#include "platform/Log.h"
#include "model/page/WorkCopies.h"
#include "services/core/StringTable.h"
#include "services/image/ImageFormat.h"

#include <QPolygon>
#include <QStringList>

#include <algorithm>
#include <cmath>

// ---- snap context ------------------------------------------------------------

void SnapContext::AddObject(CObjControl* obj) {
  // Null and duplicates are ignored, so registering the same guide again does no harm.
  if (obj && !Contains(obj)) m_arrObjects.push_back(obj);
}

void SnapContext::RemoveObject(CObjControl* obj) {
  auto it = std::find(m_arrObjects.begin(), m_arrObjects.end(), obj);
  if (it != m_arrObjects.end()) m_arrObjects.erase(it);
}

void SnapContext::RemoveAll() {
  m_arrObjects.clear();
  m_nDragIndex = 0;
  m_prtDrag = nullptr;
  m_rtSnapLines = RECT{};
}

void SnapContext::Free() {
  RemoveAll();
  // Clearing a vector keeps its capacity; this asks for the storage to be given back too.
  m_arrObjects.shrink_to_fit();
}

bool SnapContext::Contains(const CObjControl* obj) const {
  return std::find(m_arrObjects.begin(), m_arrObjects.end(), obj) != m_arrObjects.end();
}

// ---- lifetime ------------------------------------------------------------------

namespace {

void InitBackground(CImageObj& bg, std::uint32_t type) {
  bg.m_crColor = 0xFFFFFF;
  bg.m_dwDrawType = DRAWTYPE_STRETCH;
  bg.m_dwImageType = type;
}

// Takes the object out of the list; null when it is not there.
template <class T>
std::unique_ptr<T> TakeFrom(std::vector<std::unique_ptr<T>>& list, const CObjControl* obj) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() != obj) continue;
    // Ownership moves out before the erase, so the erase destroys only an empty pointer and the
    // object lives on with the caller. The order of the other entries is kept.
    std::unique_ptr<T> taken = std::move(*it);
    list.erase(it);
    return taken;
  }
  return nullptr;
}

bool HasMask(const CImageObj& obj) {
  // Index, type and a non-empty window are all needed; otherwise callers measure the photo by its
  // plain layout rectangle.
  return obj.m_dwMaskIndex != 0 && !obj.m_strMaskType.isEmpty() && !IsRectEmpty(obj.m_rtMask);
}

// A copy of a photo or clip art for a page copy; a photo with copies gets
// its own work copy of the picture file (without, it becomes an empty frame).
// A page that is not shown holds no pictures, so its objects are copied from
// their records and files rather than their bitmaps.
std::unique_ptr<CImageObj> CopyPicture(const CImageObj& src, IWorkCopies* copies, bool photo) {
  auto copy = std::make_unique<CImageObj>();
  // An object without a path has no file to duplicate, so it takes the CopyImage way even when it
  // holds no bitmap.
  if (src.m_pbmAdjust || src.m_strPath.isEmpty()) {
    copy->CopyImage(photo ? copies : nullptr, &src);
    return copy;
  }
  CObjControl::Copy(&src, copy.get(), true);
  copy->m_FaceInfo = src.m_FaceInfo;
  if (!photo) return copy;
  const std::optional<QString> work = copies ? copies->CopyPhotoFile(src.m_strPath) : std::nullopt;
  if (!work) {
    AC_LOG("no work copy of : %s", src.m_strPath);
    copy->m_strPath.clear();  // the original's file stays the original's
    copy->ClearImageKeepFile();
    return copy;
  }
  copy->m_strPath = *work;
  return copy;
}

}  // namespace

// The owner is a plain pointer that the page never deletes. It may be null, so calls on it are
// guarded throughout.
CCartItem::CCartItem(IPageEditor* owner) : m_pOwner(owner) {
  m_Title.m_fAngle = kTitleAngle;
  InitBackground(m_LeftBg, IMAGETYPE_BG_LEFT);
  InitBackground(m_RightBg, IMAGETYPE_BG_RIGHT);
}

CCartItem::~CCartItem() {
  // The guides are members, not list entries, so the list deleters below would not unregister
  // them.
  m_SnapContext.RemoveObject(&m_Guide[0]);
  m_SnapContext.RemoveObject(&m_Guide[1]);
  DeleteImageObjList(m_ImageObjList);
  DeleteImageObjList(m_ClipArtList);
  DeleteQRCodeObjList(m_QRCodeList);
  DeleteTextObjList(m_TextObjList);
  m_LeftBg.ClearImageKeepFile();
  m_LeftBg.m_dwDrawType = DRAWTYPE_STRETCH;
  m_RightBg.ClearImageKeepFile();
  m_RightBg.m_dwDrawType = DRAWTYPE_STRETCH;
  m_SnapContext.Free();
}

// ---- object lists ------------------------------------------------------------------

ImageObjList* CCartItem::ListFor(const CObjControl* obj) {
  // Anything without the clip art flag counts as a photo, so callers must sort out QR codes and
  // texts first.
  return (obj->m_dwImageType & IMAGETYPE_CLIPART) ? &m_ClipArtList : &m_ImageObjList;
}

CObjControl* CCartItem::AddObject(std::unique_ptr<CObjControl> obj) {
  if (!obj) return nullptr;
  CObjControl* raw = obj.get();
  if (raw->m_nObjKind == OBJKIND_TEXT) {
    // The kind field and the real class must agree. The cast is checked before ownership is
    // released, so on a mismatch obj still owns the object and destroys it, and the caller gets
    // null.
    auto* text = dynamic_cast<CTextObj*>(raw);
    if (!text) return nullptr;
    obj.release();
    m_TextObjList.emplace_back(text);
  } else if (raw->m_nObjKind == OBJKIND_IMAGE && (raw->m_dwImageType & IMAGETYPE_QRCODE)) {
    auto* qr = dynamic_cast<CQRCodeObj*>(raw);
    if (!qr) return nullptr;
    obj.release();
    m_QRCodeList.emplace_back(qr);
  } else if (raw->m_nObjKind == OBJKIND_IMAGE) {
    auto* image = dynamic_cast<CImageObj*>(raw);
    if (!image) return nullptr;
    obj.release();
    ListFor(image)->emplace_back(image);
  } else {
    return nullptr;
  }
  m_SnapContext.AddObject(raw);
  return raw;
}

// The index counts within the object's own list, not over the page. Taken before RemoveObject and
// handed to AddObjectAt later, it puts the object back at its old depth.
int CCartItem::PositionOf(const CObjControl* obj) const {
  if (!obj) return -1;
  auto find = [obj](const auto& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == obj) return int(i);
    return -1;
  };
  for (int at : {find(m_ImageObjList), find(m_ClipArtList), find(m_TextObjList), find(m_QRCodeList)})
    if (at >= 0) return at;
  return -1;
}

CObjControl* CCartItem::AddObjectAt(std::unique_ptr<CObjControl> obj, int position) {
  CObjControl* added = AddObject(std::move(obj));
  if (!added || position < 0) return added;
  auto place = [&](auto& list) {
    // AddObject has just appended the object, so the one list that ends with it is the right one.
    if (list.empty() || list.back().get() != added) return;
    const std::size_t at = std::min(std::size_t(position), list.size() - 1);
    // Moves the last entry to its place and shifts the rest up: A B C X with position 1 becomes A
    // X B C. A position past the end is clamped and leaves X last.
    std::rotate(list.begin() + std::ptrdiff_t(at), list.end() - 1, list.end());
  };
  place(m_ImageObjList);
  place(m_ClipArtList);
  place(m_TextObjList);
  place(m_QRCodeList);
  return added;
}

// Returns 1 for any non-null object, even one that is on no list; only *taken shows whether
// something was removed. The kind is read from obj, so it must still be alive.
int CCartItem::RemoveObject(CObjControl* obj, std::unique_ptr<CObjControl>* taken) {
  if (!obj) return 0;
  std::unique_ptr<CObjControl> removed;
  if (obj->m_nObjKind == OBJKIND_IMAGE) {
    if (obj->m_dwImageType & IMAGETYPE_QRCODE)
      removed = TakeFrom(m_QRCodeList, obj);
    else
      removed = TakeFrom(*ListFor(obj), obj);
    if (removed) m_SnapContext.RemoveObject(obj);
  } else if (obj->m_nObjKind == OBJKIND_TEXT) {
    removed = TakeFrom(m_TextObjList, obj);
    if (removed) m_SnapContext.RemoveObject(obj);
  } else if (obj->m_nObjKind == OBJKIND_GUIDE) {
    m_SnapContext.RemoveObject(obj);
  }
  // Without taken, the removed object is destroyed on return and the caller's pointer dangles. For
  // a guide this is null, as the page keeps it as a member.
  if (taken) *taken = std::move(removed);
  return 1;
}

void CCartItem::DeleteImageObjList(ImageObjList& list) {
  // Unregistering comes first because clearing the list destroys the objects the snap context
  // points to.
  for (auto& obj : list) m_SnapContext.RemoveObject(obj.get());
  list.clear();
}

void CCartItem::DeleteQRCodeObjList(QRCodeObjList& list) {
  for (auto& obj : list) m_SnapContext.RemoveObject(obj.get());
  list.clear();
}

void CCartItem::DeleteTextObjList(TextObjList& list) {
  for (auto& obj : list) m_SnapContext.RemoveObject(obj.get());
  list.clear();
}

// ---- backgrounds ---------------------------------------------------------------------

int CCartItem::SetBgImage(const QString& path, int drawType, int width, int height, const RECT& frame, bool left) {
  CImageObj& bg = left ? m_LeftBg : m_RightBg;
  bg.ClearImageKeepFile();
  bg.m_rtLayout = frame;
  bg.m_dwDrawType = DRAWTYPE_STRETCH;
  bg.m_dwImageType = left ? IMAGETYPE_BG_LEFT : IMAGETYPE_BG_RIGHT;
  const BookSettings book = m_pOwner ? m_pOwner->GetBookSettings() : BookSettings{};
  if (bg.SetBitmap(m_pOwner, book.nBookType, book.nCoverType, path, width, height, nullptr, 0, 0, m_PageType, 0) == 1) {
    // Must precede BgPictureRect, which reads the draw type. When loading fails the half stays in
    // stretch mode, and the function still returns 1.
    bg.m_dwDrawType = drawType;
    // Where the edit screen shows it; drawing places it anew for its own width.
    bg.m_rtImage = BgPictureRect(left, DRAW_EDIT, width, height);
  }
  return 1;
}

RECT CCartItem::BgPictureRect(bool left, int flags, int width, int height) const {
  const CImageObj& bg = left ? m_LeftBg : m_RightBg;
  const int e = (width - SpineWidth(flags)) / 2;
  if (bg.m_dwDrawType != DRAWTYPE_STRETCH) return left ? RECT{0, 0, e, height} : RECT{e, 0, width, height};
  // The picture is scaled to the page height and its width follows: 3000 x 2000 on a height of
  // 1000 gives s = 1500. It is anchored at e, so with e = 1000 the left picture starts at -500,
  // past the outer edge. The product is taken in 64 bits to avoid overflow, and an unknown height
  // gives an empty rectangle.
  const int s = bg.m_nImageHeight
                    ? int(std::uint64_t(bg.m_nImageWidth) * std::uint32_t(std::max(height, 0)) / bg.m_nImageHeight)
                    : 0;
  return left ? RECT{e - s, 0, e, height} : RECT{e, 0, e + s, height};
}

RECT CCartItem::BgColorRect(bool left, int flags, int width, int height) const {
  const int S = SpineWidth(flags);
  const int e = std::max(0, width - S) / 2;
  // The right half takes the spine as well: width 1040 with spine 40 gives e = 500, so left is
  // 0..500 and right 500..1040.
  return left ? RECT{0, 0, e, height} : RECT{e, 0, 2 * e + S, height};
}

int CCartItem::SetBgColor(bool left, COLORREF color) {
  CImageObj& bg = left ? m_LeftBg : m_RightBg;
  bg.ClearImageKeepFile();
  bg.m_dwImageType = left ? IMAGETYPE_BG_LEFT : IMAGETYPE_BG_RIGHT;
  bg.m_crColor = color;
  bg.m_dwDrawType = DRAWTYPE_STRETCH;
  return 1;
}

// ---- page operations -------------------------------------------------------------------

int CCartItem::CopyFrom(const CCartItem* other, IWorkCopies* copies) {
  // Nothing on this page is cleared first; the copies are added after whatever its lists already
  // hold.
  if (!other) return 0;
  for (auto [dst, src] : {std::pair{&m_LeftBg, &other->m_LeftBg}, std::pair{&m_RightBg, &other->m_RightBg}}) {
    if (!src->m_strPath.isEmpty()) {
      if (src->m_pbmAdjust)
        dst->CopyImage(0, src);
      else
        CObjControl::Copy(src, dst, true);  // a page that is not shown holds only the path
    }
    // Copied even without a picture, since a half may have only a colour.
    dst->m_crColor = src->m_crColor;
    dst->m_dwDrawType = src->m_dwDrawType;
  }
  for (const auto& src : other->m_QRCodeList) {
    auto qr = std::make_unique<CQRCodeObj>();
    qr->CopyImage(0, src.get());
    // Has to be set before AddObject, which finds the QR list by this flag.
    qr->m_dwImageType = IMAGETYPE_QRCODE;
    qr->m_strURL = src->m_strURL;
    AddObject(std::move(qr));
  }
  // Clip art is passed no copies and so goes on sharing its source's file, while each photo asks
  // for a file of its own.
  for (const auto& src : other->m_ClipArtList) AddObject(CopyPicture(*src, nullptr, false));
  for (const auto& src : other->m_ImageObjList) AddObject(CopyPicture(*src, copies, true));
  for (const auto& src : other->m_TextObjList) {
    auto text = std::make_unique<CTextObj>();
    CTextObj::CopyFrom(text.get(), src.get());
    AddObject(std::move(text));
  }
  return 1;
}

int CCartItem::AddDefaultImageObj(int width, int height) {
  const int h = width / 2;
  auto left = std::make_unique<CImageObj>();
  left->CreateEmptyBrush();
  // The left photo is inset by a tenth on each side and the right one fills its half: 2000 x 1000
  // gives 100,100..900,900 and 1000,0..2000,1000.
  const int insetX = h / 10, insetY = height / 10;
  left->m_rtLayout = RECT{insetX, insetY, h - insetX, height - insetY};
  left->m_rtImage = left->m_rtLayout;
  auto right = std::make_unique<CImageObj>();
  right->CreateEmptyBrush();
  right->m_rtLayout = RECT{h, 0, 2 * h, height};
  right->m_rtImage = right->m_rtLayout;
  AddObject(std::move(left));
  AddObject(std::move(right));
  return 1;
}

int CCartItem::ReplaceObjPath(const QString& workFolder) {
  for (auto& obj : m_ImageObjList) {
    // Only the stored path changes here, no file is moved. Photos flagged as server pictures keep
    // their path.
    if (obj->m_strPath.isEmpty() || (obj->m_dwImageType & IMAGETYPE_SERVER)) continue;
    obj->m_strPath = workFolder + QStringLiteral("/images/") + ac::leafOf(obj->m_strPath);
  }
  return 1;
}

int CCartItem::AllocatedImageMemory(IWorkCopies& files) {
  // Pictures whose file is missing or cannot be read -- photos, clip art and
  // backgrounds alike -- stay on the page as they are (frame, crop,
  // corrections, the source's name), shown as missing (their state), and come
  // back once their file loads again; the page stands. They are reported
  // together, once the page is loaded: the editor tells each file once as
  // it stands, whichever road met it first.
  std::vector<ac::PictureReport> reports;
  const auto unloaded = [&](CImageObj& obj, int status) {
    // The state is set first because the report made next reads it back.
    obj.SetState(PictureStateOfStatus(status));
    reports.push_back(PictureReportOf(obj, obj.m_strPath, obj.State()));
    if (!(obj.m_dwImageType & IMAGETYPE_CLIP_OR_BG)) obj.CreateEmptyBrush();
  };
  int count = 0;
  // Objects that already hold a bitmap are skipped, so a repeated call loads just what is still
  // outstanding.
  auto waiting = [](const CImageObj& obj) { return !obj.m_strPath.isEmpty() && !obj.m_pbmAdjust; };
  std::vector<CImageObj*> pictures;  // the pictures to load: photos whose files are there, clip art, backgrounds
  for (auto& obj : m_ImageObjList) {
    if (!waiting(*obj)) continue;
    if (files.PhotoFileExists(obj->m_strPath)) {
      pictures.push_back(obj.get());
      ++count;
      continue;
    }
    AC_LOG("photo file missing : %s", obj->m_strPath);
    unloaded(*obj, ac::kStatusFileNotFound);
  }
  for (auto& obj : m_ClipArtList)
    if (waiting(*obj)) pictures.push_back(obj.get()), ++count;
  for (CImageObj* bg : {&m_LeftBg, &m_RightBg})
    if (waiting(*bg)) pictures.push_back(bg), ++count;
  // Files found missing above are still reported, and the page counts as loaded.
  if (count == 0) {
    AC_LOG("no data");
    ac::ReportPictureStates(reports);
    return 1;
  }
  if (m_pOwner) m_pOwner->ShowProgress(LoadFormatString(140), LoadFormatString(141), count);
  int result = 1;
  for (CImageObj* obj : pictures) {
    if (m_pOwner) m_pOwner->StepProgress(0);
    int failure = 0;
    if (obj->SetBitmapEdit(m_pOwner, obj->m_strPath, &failure) == 1) continue;
    AC_LOG("SetBitmapEdit Failed : %s", obj->m_strPath);
    // a picture built but not adjusted is no unreadable file: the page is not shown
    if (failure == 0) {
      result = 0;
      // The remaining pictures are left unloaded, but the progress display is still closed and the
      // reports gathered so far still go out.
      break;
    }
    unloaded(*obj, failure);
  }
  if (m_pOwner) m_pOwner->CloseProgress();
  ac::ReportPictureStates(reports);
  return result;
}

int CCartItem::FreeImageMemory() {
  // QR codes are left alone, because AllocatedImageMemory would not load them again.
  for (auto& obj : m_ImageObjList) obj->ReleaseBitmaps();
  for (auto& obj : m_ClipArtList) obj->ReleaseBitmaps();
  m_LeftBg.ReleaseBitmaps();
  m_RightBg.ReleaseBitmaps();
  return 1;
}

// Tells whether the second rectangle, turned by its angle, lies wholly inside the first; a mere
// overlap gives 0.
int CCartItem::IntersectObject(float angle1, float angle2, int width, int height, const RECT& rc1, const RECT& rc2) {
  if (rc1 == rc2) {
    const float d = std::fabs(angle1 - angle2);
    const bool square = rc1.Width() == rc1.Height();
    // Two rectangles covering exactly the same area do not count as one inside the other.
    // Otherwise ReorderImageObj would lift a coinciding photo back over the one just moved to the
    // top.
    if (d == 0.0f || d == 180.0f || (square && (d == 90.0f || d == 270.0f))) return 0;
  }
  // PtInRect leaves out the right and bottom edges, so without the extra pixel a corner at x =
  // rc1.right would fall outside.
  const RECT outer{rc1.left, rc1.top, rc1.right + 1, rc1.bottom + 1};
  QPolygon region;
  if (angle1 != 0.0f) {
    const int cx = outer.left + outer.Width() / 2, cy = outer.top + outer.Height() / 2;
    for (POINT p : {POINT{outer.left, outer.top}, POINT{outer.left, outer.bottom}, POINT{outer.right, outer.bottom},
                    POINT{outer.right, outer.top}}) {
      RotatePoint(angle1, cx, cy, &p);
      region << QPoint(p.x, p.y);
    }
  }
  const int cx2 = rc2.left + rc2.Width() / 2, cy2 = rc2.top + rc2.Height() / 2;
  for (POINT p : {POINT{rc2.left, rc2.top}, POINT{rc2.left, rc2.bottom}, POINT{rc2.right, rc2.bottom},
                  POINT{rc2.right, rc2.top}}) {
    if (angle2 != 0.0f) RotatePoint(angle2, cx2, cy2, &p);
    // Parts hanging off the page are ignored: a corner at x = -50 is tested as 0, so a photo
    // filling the page still contains it.
    p.x = std::clamp(p.x, 0, width);
    p.y = std::clamp(p.y, 0, height);
    const bool inside =
        angle1 == 0.0f ? PtInRect(outer, p) : region.containsPoint(QPoint(p.x, p.y), Qt::OddEvenFill);
    // One corner outside settles it, and four inside are enough because the turned outer rectangle
    // is convex.
    if (!inside) return 0;
  }
  return 1;
}

int CCartItem::ReorderImageObj(CImageObj* obj, int width, int height) {
  if (!obj || (obj->m_dwImageType & IMAGETYPE_NOT_PHOTO)) return 0;
  auto& list = m_ImageObjList;
  // The end of the list is the top of the stack, so the photo goes there first.
  if (list.empty() || list.back().get() != obj) {
    std::unique_ptr<CImageObj> moved = TakeFrom(list, obj);
    if (!moved) return 0;
    list.push_back(std::move(moved));
  }
  auto rectOf = [](const CImageObj& o) { return HasMask(o) ? o.MaskCoverRect() : o.m_rtLayout; };
  const RECT outer = rectOf(*obj);
  // Photos lying wholly inside the moved one go after it, so they stay seen.
  for (size_t i = 0; i < list.size() && list[i].get() != obj;) {
    CImageObj& q = *list[i];
    if (IntersectObject(obj->m_fAngle, q.m_fAngle, width, height, outer, rectOf(q))) {
      // obj itself stays put while covered photos pass behind it, so the stretch before it shrinks
      // with each move and the loop ends. With A inside obj, A B obj becomes B obj A.
      std::unique_ptr<CImageObj> covered = std::move(list[i]);
      list.erase(list.begin() + std::ptrdiff_t(i));
      list.push_back(std::move(covered));
      i = 0;
    } else {
      ++i;
    }
  }
  return 1;
}

int CCartItem::IsOnObjectHandle(int width, int height, float zoom, const RECT& area, POINT pt) const {
  auto hit = [&](const CImageObj& obj) {
    int pictureMode = 0;
    return obj.HitTest(m_pOwner, zoom, &pictureMode, pt.x, pt.y);
  };
  for (const auto& qr : m_QRCodeList)
    if (hit(*qr) & (4 | 8)) return 1;
  // Texts may stick out 5 pixels on either side and still count as in the area. QR codes and clip
  // art are tested without regard to it.
  const RECT wide{area.left - 5, area.top, area.right + 5, area.bottom};
  for (const auto& text : m_TextObjList) {
    if (!IntersectObject(0.0f, text->m_fAngle, width, height, wide, text->m_rtText)) continue;
    if (CTextObj::HitTestHandle(text.get(), zoom, pt.x, pt.y) & (TEXTHIT_CLOSE | TEXTHIT_BODY)) return 1;
    // Only the first text inside the area is asked; if it is missed, the search goes on to clip
    // art.
    break;
  }
  for (const auto& clip : m_ClipArtList)
    if (hit(*clip) & (4 | 8)) return 1;
  for (const auto& photo : m_ImageObjList) {
    const RECT rc = HasMask(*photo) ? photo->MaskCoverRect() : photo->m_rtLayout;
    if (!IntersectObject(0.0f, photo->m_fAngle, width, height, area, rc)) continue;
    // The first photo inside the area decides the answer, hit or miss.
    return (hit(*photo) & (4 | 8 | 16 | 32)) ? 1 : 0;
  }
  return 0;
}

void CCartItem::SetSnapGuides(int width, int height, int spine) {
  m_Guide[0].m_nObjKind = OBJKIND_GUIDE;
  // A line of no width at the middle of the page. Calling this again just moves the guides, as
  // AddObject skips those already registered.
  m_Guide[0].m_rtGuide = RECT{width / 2, 0, width / 2, height};
  m_SnapContext.AddObject(&m_Guide[0]);
  if (m_PageType == PAGETYPE_FRONT_COVER && spine > 0) {
    // On the front cover the spine becomes a band to snap to: width 2100 with spine 100 gives
    // 1000..1100.
    const int e = (width - spine) / 2;
    m_Guide[1].m_nObjKind = OBJKIND_GUIDE;
    m_Guide[1].m_rtGuide = RECT{e, 0, e + spine, height};
    m_SnapContext.AddObject(&m_Guide[1]);
  }
}

QRPlaceholder GetQRPlaceholder(int width, int height) {
  // The widest pages are settled before the 2:1 test, so 8000 x 4000 gets this picture too. The
  // rectangle stays 100 pixels off the right and bottom edges: 7200 x 5000 gives
  // 6455,4565..7100,4900.
  if (width > 7000) return {"IDR_PNG_QRIMG_a4h", RECT{width - 745, height - 435, width - 100, height - 100}};
  const RECT rc{width - 661, height - 435, width - 100, height - 100};
  if (width == 2 * height) return {"IDR_PNG_QRIMG_88", rc};
  return {width > 4800 ? "IDR_PNG_QRIMG_a4v" : "IDR_PNG_QRIMG_88", rc};
}
