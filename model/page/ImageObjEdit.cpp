// Direct manipulation of picture objects on the edit screen: hit tests,
// resizing, snapping, moving, panning, fitting and the selection decoration.
#include "model/page/EditorView.h"
#include "model/page/FaceCheck.h"
#include "model/graphics/Geometry.h"
#include "model/graphics/ImageHelpers.h"
#include "model/page/ImageObj.h"
#include "model/page/PhotoServices.h"
#include "platform/Log.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/StringTable.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Page units, not screen pixels. ResizeFrame picks between the two by IMAGETYPE_CLIPART, so a
// stamp may be dragged down to a third of a photo's smallest side.
constexpr int kMinPhotoSide = 300;
constexpr int kMinClipArtSide = 100;

// Halves are whole numbers, so an odd side puts the centre half a unit to the left or top: 0 to 5
// gives 2. Hit tests turn points about this same centre, and moves and resizes test it against the
// page area.
POINT Centre(const RECT& rc) { return POINT{rc.left + rc.Width() / 2, rc.top + rc.Height() / 2}; }

RECT Offset(const RECT& rc, int dx, int dy) { return RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy}; }

// Each edge is truncated by itself, so the width can differ by one from the zoomed width: edges 5
// and 10 at zoom 0.5 give 2 and 5, a width of 3, where 5 * 0.5 would give 2.
RECT ZoomRect(const RECT& rc, float zoom) {
  return RECT{int(float(rc.left) * zoom), int(float(rc.top) * zoom), int(float(rc.right) * zoom),
              int(float(rc.bottom) * zoom)};
}

// Sizes and distances are divided by the zoom so that the button keeps its size on screen: at zoom
// 0.5 the side is 34 page units, drawn as 17 pixels. The zoom must not be 0. A caller whose corner
// is already in screen pixels passes 1.0.
RECT ButtonRect(int left, int top, int offsetY, float zoom) {
  const int side = int(17.0f / zoom);
  const int l = left + int(5.0f / zoom);
  const int t = top + int(float(offsetY) / zoom);
  return RECT{l, t, l + side, t + side};
}

void DrawArt(QPainter* dc, const QString& key, const RECT& rc) {
  const QImage art = PhotoArt(key);
  if (!art.isNull()) dc->drawImage(ToQRectF(rc), art);
}

void DrawArt(QPainter* dc, const QString& key, int x, int y, int w, int h) { DrawArt(dc, key, RECT{x, y, x + w, y + h}); }

}  // namespace

// The three buttons stand 27 apart (5, 32, 59), which leaves a gap of 10 below each 17-high
// button. HitTest passes page units with the real zoom and DrawSelectHandles passes a zoomed frame
// with 1.0; both go through these helpers, so a change here moves the drawing and the click zone
// together.
RECT CImageObj::GetTopButtonRect(int left, int top, float zoom) { return ButtonRect(left, top, 5, zoom); }
RECT CImageObj::GetMiddleButtonRect(int left, int top, float zoom) { return ButtonRect(left, top, 32, zoom); }
RECT CImageObj::GetBottomButtonRect(int left, int top, float zoom) { return ButtonRect(left, top, 59, zoom); }

// Gives an empty rectangle when the frame is not larger than the button both ways; at zoom 0.5 the
// button takes 74 page units, so a frame 70 wide has none. DrawSelectHandles checks for the empty
// result before drawing.
RECT CImageObj::GetTrimButtonRect(const RECT& rtFrame, float zoom) {
  const int side = int(37.0f / zoom);
  if (side >= rtFrame.Width() || side >= rtFrame.Height()) return RECT{};
  const int left = rtFrame.left + (rtFrame.Width() - side) / 2;
  const int top = rtFrame.top + (rtFrame.Height() - side) / 2;
  return RECT{left, top, left + side, top + side};
}

bool CImageObj::FrameHolds(POINT pt) const { return PtInRotateRect(m_fAngle, m_rtLayout, pt, Centre(m_rtLayout)); }

// The first match wins, so the order of the tests is the priority: corner marks, close mark,
// buttons and balloon come before the body they may cover. The point and the rectangles are in
// page units; zoom serves to size the marks. Besides returning a code, it may set *pictureMode to
// 1; pictureMode may be null.
int CImageObj::HitTest(const IEditorView* view, float zoom, int* pictureMode, int x, int y) const {
  const POINT pt{x, y};
  const RECT& frame = m_rtLayout;
  const POINT centre = Centre(frame);
  auto in = [&](const RECT& rc) { return PtInRotateRect(m_fAngle, rc, pt, centre); };

  // A QR code has no marks or buttons, just as DrawSelectHandles draws none for it.
  if (m_dwImageType & IMAGETYPE_QRCODE) return FrameHolds(pt) ? HIT_BODY : HIT_NONE;
  if (!(m_dwImageType & IMAGETYPE_BACKGROUND)) {
    // The marks straddle the frame's corners, so they have to be tested before FrameHolds turns
    // away points outside the frame.
    if (in(GetHandleRect(zoom, 5, frame))) return HIT_RESIZE;
    if (in(GetHandleRect(zoom, 7, frame))) return HIT_ROTATE;
  }
  if (in(GetCloseMarkRect(frame.top, frame.right, zoom))) return HIT_CLOSE;

  if (m_dwImageType & IMAGETYPE_CLIPART) {
    if (!FrameHolds(pt)) return HIT_NONE;
    // A stamp drawn as missing is drawn as the plate over its whole frame.
    if (!m_pbmAdjust || (m_dwClipType & 1) || ac::ShownAsMissing(State())) return HIT_BODY;
    // The bitmap is stored upright, so the point is turned back by the frame's angle before it is
    // mapped to a pixel.
    POINT back = pt;
    RotatePoint(-m_fAngle, centre.x, centre.y, &back);
    const QImage& bitmap = *m_pbmAdjust;
    if (frame.Width() <= 0 || frame.Height() <= 0 || bitmap.isNull()) return HIT_BODY;
    // Page units to bitmap pixels: with a frame 200 wide and a bitmap 100 wide, a point 50 from
    // the left edge falls on pixel 50 / 2 = 25. A point right on the far edge gives pixel 100,
    // which is not valid and counts as body below.
    const int bx = int(float(back.x - frame.left) / (float(frame.Width()) / float(bitmap.width())));
    const int by = int(float(back.y - frame.top) / (float(frame.Height()) / float(bitmap.height())));
    if (!bitmap.valid(bx, by)) return HIT_BODY;
    // A see-through pixel gets a code of its own rather than HIT_NONE, so the caller can tell it
    // from a miss of the frame.
    return qAlpha(bitmap.pixel(bx, by)) == 0 ? HIT_TRANSPARENT : HIT_BODY;
  }
  if (m_dwImageType & IMAGETYPE_BACKGROUND) return FrameHolds(pt) ? HIT_BODY : HIT_NONE;

  const bool picMode = pictureMode && *pictureMode == 1;
  // When the picture has exactly the frame's rectangle, nothing of it is cropped, and the trim,
  // top and middle buttons do not react.
  const bool pictureIsFrame = m_rtImage == frame;
  if (picMode && m_pbmAdjust) {
    if (frame.Width() > 40 && frame.Height() > 60 && !pictureIsFrame &&
        in(GetMiddleButtonRect(frame.left, frame.top, zoom)))
      return HIT_MIDDLE_BUTTON;
    if (frame.Width() > 40 && frame.Height() > 80 && in(GetBottomButtonRect(frame.left, frame.top, zoom)))
      return HIT_BOTTOM_BUTTON;
    if (!pictureIsFrame && in(GetTopButtonRect(frame.left, frame.top, zoom))) return HIT_TOP_BUTTON;
  }
  if (!m_pbmAdjust) {
    // The inner zone is the middle 80% of the width and 40% of the height: a 500 x 300 frame gives
    // dx 50 and dy 90, so a zone of 400 x 120.
    const int dx = frame.Width() / 10, dy = frame.Height() * 3 / 10;
    if (in(RECT{frame.left + dx, frame.top + dy, frame.right - dx, frame.bottom - dy})) return HIT_EMPTY_INNER;
  }
  // This comes before the FrameHolds test because the balloon has a fixed screen size and can
  // reach beyond a small frame. It is tested without rotation, hence the demand for angle 0.
  if (!picMode && (m_FaceInfo.bAlarm & 1) && m_fAngle == 0.0f) {
    // The balloon where DrawFaceAlarm put it, or where the page drawing shows
    // it for the current view.
    const IEditorView* shown = m_pToolTip ? m_pToolTip->m_pView : view;
    CToolTipObj tip(shown);
    // A rectangle remembered by DrawFaceAlarm wins. PaintFaceAlarm remembers none, so the place is
    // worked out again, except for the object under edit, for which no balloon is drawn.
    if (m_pToolTip && !IsRectEmpty(m_pToolTip->m_rect))
      tip.m_rect = m_pToolTip->m_rect;
    else if (shown && shown->GetEditLayout() != this)
      tip.m_rect = FaceAlarmRect(shown, 0, frame);
    if (!IsRectEmpty(tip.m_rect) && PtInRect(tip.m_rect, pt)) {
      const float z = tip.m_pView ? tip.m_pView->GetRequestZoom() : zoom;
      if (tip.HitLink(z, pt)) return HIT_BALLOON_LINK;
      if (tip.HitClose(z, pt)) return HIT_BALLOON_CLOSE;
      return HIT_BALLOON;
    }
  }
  if (!FrameHolds(pt)) {
    if (!m_pbmAdjust) return HIT_NONE;
    // Outside the frame and without a mask, the cropped-off part of the picture can still be
    // grabbed, and doing so switches the caller to picture mode.
    if (!m_pbmMask || m_pbmMask->isNull()) {
      if (in(m_rtImage)) {
        if (pictureMode) *pictureMode = 1;
        return HIT_PICTURE;
      }
      return HIT_NONE;
    }
    // With a mask, its artwork may reach past the frame. The point is turned back and mapped to a
    // mask pixel, and any pixel that is not fully transparent counts as the body.
    const QRect place = GetMaskDrawRect(frame, m_rtMask, m_nMaskWidth, m_nMaskHeight, m_nMaskRotateType);
    if (place.isEmpty()) return HIT_NONE;
    POINT back = pt;
    RotatePoint(-m_fAngle, centre.x, centre.y, &back);
    const QImage& mask = *m_pbmMask;
    const int mx = int(float(back.x - place.x()) * float(mask.width()) / float(place.width()));
    const int my = int(float(back.y - place.y()) * float(mask.height()) / float(place.height()));
    return mask.valid(mx, my) && qAlpha(mask.pixel(mx, my)) != 0 ? HIT_BODY : HIT_NONE;
  }
  if (m_pbmAdjust && !pictureIsFrame && in(GetTrimButtonRect(frame, zoom))) return HIT_TRIM;
  return HIT_BODY;
}

// Returns 1 when the rectangles changed and 0 when the drag was refused or had no effect. The
// dragged rectangle is limited to the natural size, then to the minimum, then brought to
// proportion, then checked against the page area; the members are written after all of that, so a
// refused drag leaves the object untouched.
int CImageObj::ResizeFrame(int handle, int keepAspect, int frameFollowsPicture, int x, int y, const RECT& rtArea,
                           const RECT& rtStart) {
  if (m_dwImageType & IMAGETYPE_QRCODE) return 0;
  const RECT frame = m_rtLayout;
  RECT rc = frame;
  // Keeping proportions needs a picture and the rectangle from the start of the drag. Without
  // either, keepAspect is cleared, which also switches off the proportion step and the
  // frame-follows-picture step below.
  if (keepAspect && m_pbmAdjust && !IsRectEmpty(rtStart))
    rc = rtStart;
  else
    keepAspect = 0;

  const POINT c = Centre(rc);
  POINT corner{rc.right, rc.bottom};
  // The pointer's distance is measured from the bottom-right corner as it appears on screen after
  // rotation, whichever handle is dragged.
  RotatePoint(m_fAngle, c.x, c.y, &corner);
  const int dx = x - corner.x, dy = y - corner.y;
  RECT r = rc;
  switch (handle) {
    case 1: r.left += dx, r.top += dy; break;
    case 2: r.top += dy; break;
    // Handles 3 and 7 swap the axes: vertical travel changes the width and horizontal travel the
    // height. Half goes to each side, so the centre stays put: handle 7 with dy 20 moves right by
    // +10 and left by -10, 20 wider in all.
    case 3: r.right -= dy / 2, r.left += dy / 2, r.top -= dx / 2, r.bottom += dx / 2; break;
    case 4: r.right += dx; break;
    case 5: r.right += dx, r.bottom += dy; break;
    case 6: r.bottom += dy; break;
    case 7: r.right += dy / 2, r.left -= dy / 2, r.top += dx / 2, r.bottom -= dx / 2; break;
    case 8: r.left += dx; break;
    default: return 0;
  }

  const bool leftHandle = handle == 1 || handle == 8, topHandle = handle == 1 || handle == 2;
  const bool rightHandle = handle == 4 || handle == 5, turnHandle = handle == 3 || handle == 7;
  // Not larger than the natural on-page size.
  int naturalWidth = 0, naturalHeight = 0;
  GetImageSize(&naturalWidth, &naturalHeight, rtArea.Width(), rtArea.Height());
  // The edge being dragged gives way and the opposite one stays: with handle 5, left 100, right
  // 1300 and a natural width of 1000, right becomes 1100. Handles 3 and 7 move both edges, so they
  // fall back to the old pair.
  if (r.Width() > naturalWidth) {
    if (leftHandle) r.left = r.right - naturalWidth;
    else if (rightHandle) r.right = r.left + naturalWidth;
    else if (turnHandle) r.left = frame.left, r.right = frame.right;
  }
  if (r.Height() > naturalHeight) {
    if (topHandle) r.top = r.bottom - naturalHeight;
    else if (handle == 5 || handle == 6) r.bottom = r.top + naturalHeight;
    else if (turnHandle) r.top = frame.top, r.bottom = frame.bottom;
  }
  // Not smaller than the minimum.
  const int minSide = (m_dwImageType & IMAGETYPE_CLIPART) ? kMinClipArtSide : kMinPhotoSide;
  if (r.Width() < minSide) {
    if (leftHandle) r.left = r.right - minSide;
    else if (rightHandle) r.right = r.left + minSide;
    else if (turnHandle) r.left = frame.left, r.right = frame.right;
  }
  if (r.Height() < minSide) {
    if (topHandle) r.top = r.bottom - minSide;
    else if (rightHandle || handle == 6) r.bottom = r.top + minSide;
    else if (turnHandle) r.top = frame.top, r.bottom = frame.bottom;
  }
  // The longer side of the start rectangle leads and the other is derived from it: a 600 x 400
  // start dragged to width 450 gets height 450 * 400 / 600 = 300. The product is taken in 64 bits
  // so that it cannot overflow an int.
  if (keepAspect && rtStart.Width() > 0 && rtStart.Height() > 0) {
    if (rtStart.Width() > rtStart.Height())
      r.bottom = r.top + int((long long)r.Width() * rtStart.Height() / rtStart.Width());
    else
      r.right = r.left + int((long long)r.Height() * rtStart.Width() / rtStart.Height());
  }

  auto centreInArea = [&rtArea](const RECT& rect) { return PtInRect(rtArea, Centre(rect)); };
  // The frame may hang over the page, but its centre has to stay inside rtArea. A free resize then
  // tries to give up the change in width, and after that the change in height; with fixed
  // proportions either would distort the frame, so the drag is refused.
  if (!centreInArea(r)) {
    if (keepAspect) return 0;
    const RECT keepSides{frame.left, r.top, frame.right, r.bottom};
    const RECT keepEnds{r.left, frame.top, r.right, frame.bottom};
    if (centreInArea(keepSides))
      r = keepSides;
    else if (centreInArea(keepEnds))
      r = keepEnds;
    else
      return 0;
  }
  if (r == frame) return 0;

  if (m_dwImageType & IMAGETYPE_CLIPART) {
    // Capped again because the minimum side was applied after the natural limit: a stamp with a
    // natural width of 80 was just widened to 100.
    r.right = std::min(r.right, r.left + naturalWidth);
    r.bottom = std::min(r.bottom, r.top + naturalHeight);
    m_rtLayout = m_rtImage = r;
  } else if (!m_pbmAdjust || !FitPictureToFrame(1, r, rtArea)) {
    m_rtLayout = r;
  }
  if (keepAspect && frameFollowsPicture) {
    // The frame takes the picture's size at its own top-left corner and the picture is then laid
    // exactly on it, so no part stays cropped.
    m_rtLayout = RECT{m_rtLayout.left, m_rtLayout.top, m_rtLayout.left + m_rtImage.Width(),
                      m_rtLayout.top + m_rtImage.Height()};
    m_rtImage = m_rtLayout;
  }
  return 1;
}

int CImageObj::FitPictureToFrame(int enlargeLimit, const RECT& rtFrame, const RECT& rtArea) {
  if (!m_pbmAdjust) return 0;
  int naturalWidth = 0, naturalHeight = 0;
  GetImageSize(&naturalWidth, &naturalHeight, rtArea.Width(), rtArea.Height());
  RECT frame = rtFrame;
  // Right and bottom give way when the frame exceeds the natural size, so the frame stored can be
  // smaller than the one passed in.
  frame.right = std::min(frame.right, frame.left + naturalWidth);
  frame.bottom = std::min(frame.bottom, frame.top + naturalHeight);
  m_rtImage = GetFillRect(frame.left, frame.top, frame.right, frame.bottom, naturalWidth, naturalHeight);
  m_rtLayout = frame;
  // With enlargeLimit 0 the flag keeps its earlier value. It is set when the picture fills the
  // frame at its natural size, or when an unrotated picture of natural width is at least as tall
  // as the area; DrawSelectHandles reads it for its notice.
  if (enlargeLimit) {
    const bool natural = m_rtImage == m_rtLayout && m_rtImage.Width() == naturalWidth &&
                         m_rtImage.Height() == naturalHeight;
    const bool fullHeight =
        m_fAngle == 0.0f && m_rtImage.Height() >= rtArea.Height() && m_rtImage.Width() == naturalWidth;
    m_bEnlargeLimit = natural || fullHeight ? 1 : 0;
  }
  return 1;
}

// Each edge of rc is pulled to the matching edge of g, or held off it by a band. With g.left 100
// and el 10, a left edge from 91 to 110 goes to 100, and one above 110 but below 110 + kSnapBand
// goes to 110 + kSnapBand. The right and bottom edges mirror this. Returns 0, leaving rc as it is,
// for null or an EMF picture.
int CImageObj::SnapFrameRect(RECT* rc, const RECT& g, int el, int et, int er, int eb) {
  if (!rc) return 0;
  if (m_pbmAdjust && m_guidRawFormat == ImageFormat::EMF) return 0;
  if (g.left - el < rc->left && rc->left <= g.left + el)
    rc->left = g.left;
  else if (g.left + el < rc->left && rc->left < g.left + el + kSnapBand)
    rc->left = g.left + el + kSnapBand;
  if (g.right - er <= rc->right && rc->right < g.right + er)
    rc->right = g.right;
  else if (g.right - er - kSnapBand < rc->right && rc->right < g.right - er)
    rc->right = g.right - er - kSnapBand;
  if (g.top - et < rc->top && rc->top <= g.top + et)
    rc->top = g.top;
  else if (g.top + et < rc->top && rc->top < g.top + et + kSnapBand)
    rc->top = g.top + et + kSnapBand;
  if (g.bottom - eb <= rc->bottom && rc->bottom < g.bottom + eb)
    rc->bottom = g.bottom;
  else if (g.bottom - eb - kSnapBand < rc->bottom && rc->bottom < g.bottom - eb)
    rc->bottom = g.bottom - eb - kSnapBand;
  // Snapping moves edges one at a time and can stretch the rectangle past the natural size, so
  // right and bottom are pulled back even if they had just snapped.
  if (m_pbmAdjust) {
    int naturalWidth = 0, naturalHeight = 0;
    GetImageSize(&naturalWidth, &naturalHeight, 0, 0);
    if (naturalWidth > 0 && rc->Width() > naturalWidth) rc->right = rc->left + naturalWidth;
    if (naturalHeight > 0 && rc->Height() > naturalHeight) rc->bottom = rc->top + naturalHeight;
  }
  return 1;
}

int CImageObj::MoveObject(int snap, int dx, int dy, const RECT& rtArea, const RECT& margins) {
  RECT r = Offset(m_rtLayout, dx, dy);
  // A QR code has to stay whole within the margins, while other objects may hang over the edge as
  // far as their centre.
  if (m_dwImageType & IMAGETYPE_QRCODE) {
    const RECT inner{rtArea.left + margins.left + kSnapBand, rtArea.top + margins.top + kSnapBand,
                     rtArea.right - margins.right - kSnapBand, rtArea.bottom - margins.bottom - kSnapBand};
    r = ShiftedInside(r, inner);
  }
  // One centre serves both checks, since a sideways shift does not change its y. With the area
  // starting at 0, a centre at x -30 shifts the frame by 30.
  const POINT c = Centre(r);
  if (c.x < rtArea.left)
    r = Offset(r, rtArea.left - c.x, 0);
  else if (c.x > rtArea.right)
    r = Offset(r, rtArea.right - c.x, 0);
  if (c.y < rtArea.top)
    r = Offset(r, 0, rtArea.top - c.y);
  else if (c.y > rtArea.bottom)
    r = Offset(r, 0, rtArea.bottom - c.y);
  if (snap && m_fAngle == 0.0f) CObjControl::SnapMove(&r, this, rtArea, margins);
  if (r == m_rtLayout) return 0;
  // The picture follows the distance the frame really moved, not dx and dy, so the crop stays the
  // same after clamping and snapping. This has to run before m_rtLayout is overwritten.
  m_rtImage = Offset(m_rtImage, r.left - m_rtLayout.left, r.top - m_rtLayout.top);
  m_rtLayout = r;
  return 1;
}

int CImageObj::MovePicture(int dx, int dy) {
  if (!m_pbmAdjust) return 0;
  const RECT& f = m_rtLayout;
  RECT p = m_rtImage;
  // Panning follows the axis on which the picture overhangs the frame more: 600 x 320 in a 400 x
  // 300 frame overhangs by 200 and 20, so it moves sideways and dy is ignored. Equal overhangs
  // move it vertically.
  if (p.Height() - f.Height() < p.Width() - f.Width()) {
    int left = p.left + dx;
    // The picture must keep covering the frame: with a frame from 100 to 500 and a picture 600
    // wide, left stops at -100 going left and at 100 going right.
    if (dx < 0) left = std::max(left, f.right - p.Width());
    if (dx > 0) left = std::min(left, f.left);
    p = Offset(p, left - p.left, 0);
  } else {
    int top = p.top + dy;
    if (dy < 0) top = std::max(top, f.bottom - p.Height());
    if (dy > 0) top = std::min(top, f.top);
    p = Offset(p, 0, top - p.top);
  }
  if (p == m_rtImage) return 0;
  m_rtImage = p;
  return 1;
}

void CImageObj::DrawSelectHandles(QPainter* dc, int notice1, int notice2, float zoom) {
  if (!dc || IsRectEmpty(m_rtLayout) || (m_dwImageType & (IMAGETYPE_BACKGROUND | IMAGETYPE_QRCODE))) return;
  // From here on everything is in screen pixels, which is why the button helpers are given zoom
  // 1.0.
  const RECT pic = ZoomRect(m_rtImage, zoom);
  const RECT frame = ZoomRect(m_rtLayout, zoom);
  const bool clipArt = m_dwImageType & IMAGETYPE_CLIPART;
  dc->save();
  dc->setRenderHint(QPainter::SmoothPixmapTransform);
  SavedTransform saved;
  SetRotateTransform(dc, &saved, m_fAngle, float(frame.left) + float(frame.Width()) / 2.0f,
                     float(frame.top) + float(frame.Height()) / 2.0f);
  if (!clipArt && m_pbmAdjust) {
    const bool pictureIsFrame = m_rtImage == m_rtLayout;
    if (!pictureIsFrame && pic.Width() > 40 && pic.Height() > 40) {
      const RECT trim = GetTrimButtonRect(frame, 1.0f);
      if (!IsRectEmpty(trim)) DrawArt(dc, QStringLiteral("IDR_PNG_IMAGE_TRIM"), trim.left, trim.top, 38, 37);
    }
    DrawArt(dc, pictureIsFrame ? QStringLiteral("943") : QStringLiteral("940"),
            GetTopButtonRect(frame.left, frame.top, 1.0f));
    if (frame.Height() > 60)
      DrawArt(dc, pictureIsFrame ? QStringLiteral("944") : QStringLiteral("941"),
              GetMiddleButtonRect(frame.left, frame.top, 1.0f));
    if (frame.Width() > 40 && frame.Height() > 80)
      DrawArt(dc, QStringLiteral("942"), GetBottomButtonRect(frame.left, frame.top, 1.0f));
  }
  DrawArt(dc, QStringLiteral("416"), frame.right - 6, frame.bottom - 6, 12, 11);
  DrawArt(dc, QStringLiteral("417"), frame.left - 8, frame.bottom - 8, 16, 16);
  DrawArt(dc, QStringLiteral("411"), GetCloseMarkRect(frame.top, frame.right, 1.0f));
  // The rotation is undone before the notice is drawn, so its text stays upright on a turned
  // frame.
  ResetRotateTransform(saved, dc);

  if (m_pbmAdjust && !(m_dwImageType & (IMAGETYPE_CLIPART | IMAGETYPE_QRCODE)) && m_bEnlargeLimit && notice1 == 0 &&
      notice2 != 0) {
    // "The picture is too small to be enlarged further."
    const QString text = LoadFormatString(146);
    QFont font(LoadFormatString(102));
    font.setPixelSize(12);
    font.setBold(true);
    font.setStyleHint(QFont::SansSerif);
    // The measuring rectangle is far larger than the text, so the text gets its full size; the 20
    // added each way leaves a 10-pixel border around it.
    const QRect measured = QFontMetrics(font).boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignHCenter, text);
    const int w = measured.width() + 20, h = measured.height() + 20;
    const POINT c = Centre(pic);
    const QRect box(c.x - w / 2, c.y - h / 2, w, h);
    dc->fillRect(box, Qt::white);
    dc->setPen(QPen(Qt::red, 1));
    dc->setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle, so it is
    // shrunk by one to stay on the white box.
    dc->drawRect(box.adjusted(0, 0, -1, -1));
    dc->setFont(font);
    dc->setPen(Qt::black);
    dc->drawText(QRect(box.left(), box.top() + 10, w, measured.height()), Qt::AlignHCenter, text);
  }
  dc->restore();
}

void CImageObj::CheckImageColor(const BitmapPtr& bitmap) {
  AC_LOG("%s", m_strPath);
  // Cleared first so that nothing of an earlier picture's result remains. HitTest and
  // ShowsFaceAlarm read the bAlarm bit from here.
  m_FaceInfo = ST_FACE_INFO{};
  FaceDetect(bitmap.get(), &m_FaceInfo);
}

// The balloon is centred on the frame at a constant screen size: zoom 0.5 gives 512 x 108 page
// units, so over a frame from 100 to 300 its left is 100 + (200 - 512) / 2 = -56. It is then
// pushed right and down to kSnapBand inside the bleed's left and top edges. Without a view the
// result is empty, which HitTest checks for.
RECT CImageObj::FaceAlarmRect(const IEditorView* view, int pageKind, const RECT& rtLayout) const {
  if (!view) return RECT{};
  const float zoom = SaneZoom(view->GetRequestZoom());
  const int w = int(256.0f / zoom), h = int(54.0f / zoom);
  int left = rtLayout.left + (rtLayout.Width() - w) / 2;
  int top = rtLayout.top + (rtLayout.Height() - h) / 2;
  RECT bleed;
  const BookSettings& book = view->GetBookSettings();
  GetBleedRect(book.nBookType, pageKind, book.nCoverType, 1.0f, &bleed);
  left = std::max(left, bleed.left + kSnapBand);
  top = std::max(top, bleed.top + kSnapBand);
  return RECT{left, top, left + w, top + h};
}

namespace {
// The object under edit shows no balloon, and HitTest makes the same exception when it works out
// the place.
bool ShowsFaceAlarm(const CImageObj& obj, QPainter* dc, const IEditorView* view) {
  return dc && view && view->GetEditLayout() != &obj && (obj.m_FaceInfo.bAlarm & 1);
}
}  // namespace

// Draws without remembering the place, so it can run on a const object; HitTest then computes the
// rectangle anew.
void CImageObj::PaintFaceAlarm(QPainter* dc, const IEditorView* view, int pageKind, const RECT& rtLayout) const {
  if (!ShowsFaceAlarm(*this, dc, view)) return;
  const QImage art = PhotoArt(QStringLiteral("IDR_PNG_FACE_ALARM"));
  dc->save();
  dc->setRenderHint(QPainter::SmoothPixmapTransform);
  dc->drawImage(ToQRectF(FaceAlarmRect(view, pageKind, rtLayout)), art);
  dc->restore();
}

void CImageObj::DrawFaceAlarm(QPainter* dc, IEditorView* view, int pageKind, const RECT& rtLayout) {
  if (!ShowsFaceAlarm(*this, dc, view)) return;
  if (!m_pToolTip) m_pToolTip = std::make_shared<CToolTipObj>(view);
  // Stored so that HitTest finds the balloon where it was drawn for this page kind; its own
  // fallback assumes page kind 0.
  m_pToolTip->m_rect = FaceAlarmRect(view, pageKind, rtLayout);
  PaintFaceAlarm(dc, view, pageKind, rtLayout);
}
