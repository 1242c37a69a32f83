/*
 * Turns the mouse on photos, clip art and QR codes into selection, moves, resizes, rotations,
 * picture pans and button actions. A press either runs a button at once or starts a gesture in
 * m_G, and the mouse mode set there decides what Drag and Release do. Drag changes the live object
 * for display, while Release settles the final rectangles and records the undo step. That step
 * needs the object's state from before the change, so m_G.Start, m_G.StartMove or m_G.TakeOrg has
 * to run before an edit that ends in Commit.
 */
#include "editor/MouseObjects.h"

#include "model/graphics/Geometry.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

namespace ac {

namespace {

constexpr int kStrTooSmallToEnlarge = 146;

// The picture file is smaller than the rectangle a button wanted it to fill:
// the button did what it could, and the user is told why the photo stays small.
bool SmallerThan(CImageObj* obj, const RECT& wanted, const RECT& area) {
  // Both sizes stay 0 when the picture gives none, and the answer is then false. A 300 x 200
  // picture is too small for a 400 x 300 rectangle, but not for 400 x 150, since both directions
  // must fall short.
  int w = 0, h = 0;
  obj->GetImageSize(&w, &h, area.Width(), area.Height());
  return w > 0 && h > 0 && w < wanted.Width() && h < wanted.Height();
}

bool HasMask(const CImageObj* obj) { return obj->m_dwMaskIndex != 0 && !obj->m_strMaskType.isEmpty(); }

// Rebuilds the picture the edit screen shows for the current rectangles.
void RebuildAdjusted(const IEditorView* view, CImageObj* obj) {
  // Without a source picture there is nothing to build from, so empty frames pass through here
  // unchanged.
  if (!obj || !obj->m_pbmSrc) return;
  obj->SetAdjustImage(view, obj->m_pbmAdjust, obj->m_pbmSrc, 1, obj->m_rtImage, obj->m_rtLayout, 1);
}

}  // namespace

// Text and picture selection exclude each other: the edited text is dropped and its panel hidden
// before the object's own tools appear.
void ObjectMouse::Select(CImageObj* obj) {
  Editor().SetEditText(nullptr);
  Editor().SetEditLayout(obj);
  Host().ShowTextEditPanel(0, 0);
}

void ObjectMouse::StartMove(CImageObj* obj, POINT p, bool cursor) {
  // A photo pressed where it already is: a click leaves its drawing order as it is.
  if (Page()) m_pPrevObject = Predecessor(Page()->m_ImageObjList, obj);
  // Clip art and QR codes are not in the photo list, so their remembered neighbour is null.
  m_G.StartMove(kMouseMove, p, obj, cursor);
}

RECT ObjectMouse::SnappedFrame(CImageObj* obj, const RECT& area) const {
  const RECT bleed = m_G.BleedMargins();
  // Snapping works on a copy, so the frame itself stays as it is until the caller stores the
  // result or fits the picture to it.
  RECT rc = obj->m_rtLayout;
  obj->SnapFrameRect(&rc, area, bleed.left, bleed.top, bleed.right, bleed.bottom);
  CObjControl::SnapMove(&rc, obj, area, bleed);
  return rc;
}

// Ends an edit whose earlier state m_G already holds: records the step, lets the page reorder the
// object for its new rectangles and marks the document changed.
void ObjectMouse::Commit(CommandId kind, CImageObj* obj) {
  m_G.RecordState(kind, obj);
  const RECT& f = Editor().Frame();
  if (CCartItem* page = Page()) page->ReorderImageObj(obj, f.Width(), f.Height());
  Editor().SetModifyFlag(1);
}

// ---- press ------------------------------------------------------------------------------

bool ObjectMouse::PressUnselected(const LayerHit& hit, POINT p) {
  auto* obj = static_cast<CImageObj*>(hit.obj);
  switch (hit.layer) {
    case PageLayer::QRCode:
      // A QR code reacts only on its body; other codes return false, so the search can go on to
      // objects below.
      if (hit.code != CImageObj::HIT_BODY) return false;
      Select(obj);
      Host().ShowQRCodeTool(5);
      StartMove(obj, p, true);
      Host().Repaint();
      return true;
    case PageLayer::ClipArt:
      if (hit.code != CImageObj::HIT_CLOSE && hit.code != CImageObj::HIT_BODY) return false;
      Select(obj);
      Host().UpdateFramePanel();
      StartMove(obj, p, true);
      Host().Repaint();
      return true;
    case PageLayer::Photo: break;
    case PageLayer::Text: return false;
  }
  CCartItem* page = Page();
  switch (hit.code) {
    case CImageObj::HIT_EMPTY_INNER:
      Select(obj);
      Host().UpdateFramePanel();
      // An empty frame starts in pan mode although it has no picture to pan: a release without
      // movement then opens the photo selection.
      m_G.Start(kMousePan, p, obj);
      Host().StartHoldTimer(kHoldTimeMs);
      Host().SetCursorShape(Qt::PointingHandCursor);
      Host().Repaint();
      return true;
    case CImageObj::HIT_BALLOON_CLOSE:
      // Closing the balloon neither selects the photo nor starts a gesture.
      obj->m_FaceInfo.bAlarm = 2;
      Host().Repaint();
      return true;
    case 4: case 8: case 16: case 32: case 1024: case 2048: case CImageObj::HIT_BALLOON:
    case CImageObj::HIT_BALLOON_LINK: {
      const RECT& f = Editor().Frame();
      Select(obj);
      Host().UpdateFramePanel();
      // The neighbour is read before the reorder, because Release compares it with the one found
      // afterwards to see whether the press changed the drawing order. Calling this class's own
      // StartMove here would overwrite it with the new neighbour.
      m_pPrevObject = Predecessor(page->m_ImageObjList, obj);
      page->ReorderImageObj(obj, f.Width(), f.Height());
      // Drag ignores movement until the hold time has passed, so a short click that selects a
      // photo does not shift it.
      m_G.StartHold();
      m_G.StartMove(kMouseMove, p, obj);
      Host().Repaint();
      return true;
    }
    default: return false;
  }
}

bool ObjectMouse::PressSelected(int code, POINT p, POINT client) {
  CImageObj* obj = Editor().EditLayout();
  CCartItem* page = Page();
  // With no selection or page there is nothing to act on, and the press counts as handled.
  if (!obj || !page) return true;
  EditorState& e = Editor();
  switch (code) {
    case CImageObj::HIT_RESIZE:
      m_G.TakeHandle(obj->m_rtLayout, p);
      // ResizeFrame gets the frame as it was at the press in each step, next to the pointer's
      // current position. The flag below keeps whether picture and frame coincided then, which
      // matters for a resize with shift.
      m_rtMouseDown = obj->m_rtLayout;
      m_bMouseRectSame = obj->m_rtImage == obj->m_rtLayout;
      m_G.PrepareSnap(obj);
      if (HasMask(obj)) RebuildAdjusted(&e, obj);
      m_G.Start(kMouseResize, p, obj);
      Host().ShowHitTip(1, client);
      Host().SetCursorShape(CObjControl::GetHandleCursor(m_G.Handle()));
      return true;
    case CImageObj::HIT_ROTATE:
      m_G.Start(kMouseRotate, p, obj);
      Host().SetCursorRes(kCursorRotate);
      return true;
    case CImageObj::HIT_CLOSE:
      // Close works in two stages for photos: a shown picture is cleared and its frame stays on
      // the page, while an empty frame, clip art or a QR code is removed altogether.
      if (HasPicture(obj) && !(obj->m_dwImageType & (IMAGETYPE_CLIPART | IMAGETYPE_QRCODE))) {
        m_G.TakeOrg(obj);
        obj->ClearImage(e.Document());
        m_G.RecordState(CommandId::ClearPhoto, obj);
        Host().UpdateUseCount();
      } else {
        const CommandId kind = IsClipArt(obj) ? CommandId::DeleteClipArt : CommandId::DeleteImage;
        std::unique_ptr<CObjControl> taken;
        // Selection and hover let go of the object before it leaves the page. Its place in the
        // list must be read before the removal too, and the ownership then passes to the undo
        // step, which keeps obj alive.
        e.SetEditLayout(nullptr);
        if (e.HoverObject() == obj) e.SetHoverObject(nullptr);
        const int position = page->PositionOf(obj);
        page->RemoveObject(obj, &taken);
        m_G.Record(kind, obj, nullptr, std::move(taken), position);
      }
      e.SetModifyFlag(1);
      Host().Repaint();
      return true;
    case CImageObj::HIT_BODY:
    case CImageObj::HIT_TRANSPARENT:
      // A press on a transparent pixel of the selected object moves it as well, only without the
      // move cursor.
      StartMove(obj, p, code == CImageObj::HIT_BODY);
      return true;
    case CImageObj::HIT_TOP_BUTTON: {
      m_G.TakeOrg(obj);
      const RECT& fr = obj->m_rtLayout;
      // fr refers to the live frame, so the picture rectangle has to be computed from it before
      // the next statement overwrites the frame.
      obj->m_rtImage = GetFitRect(fr.left, fr.top, fr.right, fr.bottom, int(obj->m_nImageWidth),
                                  int(obj->m_nImageHeight));
      obj->m_rtLayout = obj->m_rtImage;
      RebuildAdjusted(&e, obj);
      Commit(CommandId::Resize, obj);
      Host().Repaint();
      return true;
    }
    case CImageObj::HIT_TRIM:
    case CImageObj::HIT_PICTURE:
    case CImageObj::HIT_EMPTY_INNER:
      if (HasMask(obj)) RebuildAdjusted(&e, obj);
      m_G.Start(kMousePan, p, obj);
      if (code == CImageObj::HIT_EMPTY_INNER)
        Host().SetCursorShape(Qt::PointingHandCursor);
      else
        Host().SetCursorRes(kCursorPan);
      return true;
    case CImageObj::HIT_MIDDLE_BUTTON: {
      bool tooSmall = false;
      m_G.TakeOrg(obj);
      // The frame takes the whole picture rectangle first. Only an unturned frame is then snapped,
      // and where the picture can be fitted to the snapped frame, the frame follows the picture's
      // resulting rectangle.
      obj->m_rtLayout = obj->m_rtImage;
      if (obj->m_fAngle == 0.0f && e.DefaultParam()) {
        const RECT area = m_G.GetEditArea();
        const RECT rc = SnappedFrame(obj, area);
        obj->m_rtLayout = rc;
        const bool photo = HasPicture(obj) && !IsClipArt(obj);
        // The size is compared with the wanted rectangle before the fit changes the object; the
        // message itself waits until the result is recorded and repainted.
        tooSmall = photo && SmallerThan(obj, rc, area);
        if (photo && obj->FitPictureToFrame(obj->m_bEnlargeLimit, rc, area))
          obj->m_rtLayout = obj->m_rtImage;
      }
      RebuildAdjusted(&e, obj);
      Commit(CommandId::Resize, obj);
      Host().Repaint();
      if (tooSmall) ShowMessage(LoadFormatString(kStrTooSmallToEnlarge), MB_OK | MB_ICONINFORMATION);
      return true;
    }
    case CImageObj::HIT_BOTTOM_BUTTON:
      FillPageHalf(obj, p);
      return true;
    default:
      return false;
  }
}

void ObjectMouse::FillPageHalf(CImageObj* obj, POINT p) {
  CCartItem* page = Page();
  if (!HasPicture(obj) || obj->m_strPath.isEmpty() || (obj->m_dwImageType & IMAGETYPE_NOT_PHOTO)) return;
  // The point is tested again, and a press that meets one of these codes leaves the photo alone.
  switch (SelectionHit(&Editor(), obj, Editor().GetZoom(), p)) {
    case 1: case 2: case 4: case 16: case 1024: return;
    default: break;
  }
  m_G.TakeOrg(obj);
  const RECT& f = Editor().Frame();
  const int W = f.Width(), H = f.Height(), spine = page->m_nSpineWidthEdit;
  // The frame's centre chooses the half, except on the inside front and inside back pages, which
  // use a fixed one. With W 1000 and a spine of 20 each half is 490 wide: the left one covers 0 to
  // 490, the right one 510 to 1000.
  bool left = CentreOf(obj->m_rtLayout).x < W / 2;
  if (page->m_PageType == PAGETYPE_INSIDE_FRONT) left = false;
  if (page->m_PageType == PAGETYPE_INSIDE_BACK) left = true;
  const int halfWidth = (W - spine) / 2;
  const RECT half = left ? RECT{0, 0, halfWidth, H} : RECT{halfWidth + spine, 0, halfWidth + spine + halfWidth, H};
  int w = 0, h = 0;
  obj->GetImageSize(&w, &h, half.Width(), half.Height());
  RECT target = half;
  // A picture narrower than the half is centred in it at its own width: 300 in a half of 490
  // leaves 95 on the left. The height is treated the same way on its own.
  if (w < half.Width()) {
    target.left = half.left + (half.Width() - w) / 2;
    target.right = target.left + w;
  }
  if (h < half.Height()) {
    target.top = half.top + (half.Height() - h) / 2;
    target.bottom = target.top + h;
  }
  // When the fit fails, the method leaves before the angle is reset and before a step is recorded.
  if (!obj->FitPictureToFrame(obj->m_bEnlargeLimit, target, m_G.GetEditArea())) return;
  obj->m_fAngle = 0.0f;
  RebuildAdjusted(&Editor(), obj);
  Commit(CommandId::Rotate, obj);
  Host().Repaint();
  Host().UpdateFramePanel();
  // A picture smaller than the half in both directions is centred at its own size.
  if (w < half.Width() && h < half.Height())
    ShowMessage(LoadFormatString(kStrTooSmallToEnlarge), MB_OK | MB_ICONINFORMATION);
}

// ---- drag -------------------------------------------------------------------------------

void ObjectMouse::Drag(CImageObj* obj, POINT p, const MouseEventState& state) {
  EditorState& e = Editor();
  const RECT& f = e.Frame();
  switch (e.MouseMode()) {
    case kMouseMove: {
      if (!m_G.HoldElapsed()) return;
      // Each step starts again from the rectangles at the press, because the offset is measured
      // from there. A pointer going from 100 to 110 and then 115 gives offsets 10 and 15; without
      // the reset they would add up to 25.
      obj->m_rtLayout = m_G.Org().m_rtLayout;
      obj->m_rtImage = m_G.Org().m_rtImage;
      const POINT d = m_G.Offset(p);
      if (obj->MoveObject(0, d.x, d.y, m_G.GetEditArea(), m_G.BleedMargins())) {
        m_G.ShowGuides(true);
        if (IsQR(obj)) Host().ShowQRCodeTool(0);
      }
      Host().Repaint();
      return;
    }
    case kMouseResize:
      // QR codes can be moved but not resized, rotated or panned.
      if (IsQR(obj)) return;
      if (obj->ResizeFrame(m_G.Handle(), state.shift, m_bMouseRectSame, p.x, p.y, m_G.GetEditArea(), m_rtMouseDown) ==
          1) {
        if (!state.shift) m_G.ShowGuides(false);
        // The tip needs client coordinates: page x 200 at zoom 0.5 with the frame's left edge at
        // 40 becomes 140.
        Host().ShowHitTip(1, POINT{f.left + int(float(p.x) * e.GetZoom()), f.top + int(float(p.y) * e.GetZoom())});
        // Clip art is rebuilt during the drag so that it follows its frame; other pictures wait
        // for the release.
        if (IsClipArt(obj)) RebuildAdjusted(&e, obj);
        Host().Repaint();
      }
      return;
    case kMouseRotate: {
      if (IsQR(obj)) return;
      const RECT& r = obj->m_rtLayout;
      const POINT c = CentreOf(r);
      // The angle is computed afresh from the centre, the frame's bottom-left corner and the
      // pointer, not added to the previous one. Near a quarter turn it locks on, so 87 degrees
      // becomes 90.
      obj->m_fAngle = SnapRotationAngle(GetVectorAngle(c.x, c.y, r.left, r.bottom, p.x, p.y));
      Host().Repaint();
      return;
    }
    case kMousePan: {
      if (IsQR(obj)) return;
      // Unlike a move, a pan advances by the distance since the last step: the first is measured
      // from the press, later ones from m_ptLast.
      POINT from = m_ptLast.value_or(m_G.Down());
      POINT to = p;
      // In a turned frame both points are rotated back about its centre, so the difference is
      // along the frame's own axes. The unrotated point is what is kept for the next step.
      if (obj->m_fAngle != 0.0f) {
        const POINT c = CentreOf(obj->m_rtLayout);
        RotatePoint(-obj->m_fAngle, c.x, c.y, &from);
        RotatePoint(-obj->m_fAngle, c.x, c.y, &to);
      }
      if (obj->MovePicture(to.x - from.x, to.y - from.y)) Host().Repaint();
      m_ptLast = p;
      return;
    }
    default: return;
  }
}

// ---- release ----------------------------------------------------------------------------

void ObjectMouse::Release(CImageObj* obj, POINT p, const MouseEventState& state) {
  EditorState& e = Editor();
  CCartItem* page = Page();
  const bool moved = m_G.MovedFrom(p);
  switch (e.MouseMode()) {
    case kMouseMove:
      if (moved) {
        m_G.FinishSnap(true);
        // The drag has already placed the object, so this closing call passes a distance of zero.
        if (obj->MoveObject(1, 0, 0, m_G.GetEditArea(), m_G.BleedMargins())) Host().Repaint();
        Commit(CommandId::Move, obj);
      } else if (!(obj->m_dwImageType & IMAGETYPE_NOT_PHOTO)) {
        CObjControl* before = Predecessor(page->m_ImageObjList, obj);
        if (before != m_pPrevObject) {
          // The bring-forward at the press: the photo goes back behind its
          // former neighbour on undo.
          m_G.RecordZOrder(m_pPrevObject, obj);
          e.SetModifyFlag(1);
        }
      }
      if (obj->m_dwImageType == IMAGETYPE_QRCODE)
        Host().ShowQRCodeTool(5);
      else
        Host().UpdateFramePanel();
      return;
    case kMouseResize: {
      m_G.FinishSnap(false);
      // The rectangles are put back after FinishSnap, since its last snap could otherwise shift an
      // object that was merely clicked on its handle.
      if (!moved) {
        // A press on the handle without a drag leaves the object as it is.
        obj->m_rtLayout = m_G.Org().m_rtLayout;
        obj->m_rtImage = m_G.Org().m_rtImage;
        Host().UpdateFramePanel();
        return;
      }
      // Turned frames skip the snapping and fitting and keep the rectangles the drag gave them.
      if (obj->m_fAngle == 0.0f) {
        const RECT area = m_G.GetEditArea();
        const RECT rc = SnappedFrame(obj, area);
        // Clip art and empty frames fill their rectangle completely, so both rectangles become the
        // snapped frame.
        if (IsClipArt(obj) || !HasPicture(obj)) {
          obj->m_rtLayout = rc;
          obj->m_rtImage = rc;
        } else {
          obj->FitPictureToFrame(obj->m_bEnlargeLimit, rc, area);
          // With shift held and snapping off, a frame that coincided with its picture at the press
          // takes the picture's fitted rectangle, so the two still coincide.
          if (state.shift && !m_G.Snap().dwSnapMode && m_bMouseRectSame) obj->m_rtLayout = obj->m_rtImage;
        }
      }
      RebuildAdjusted(&e, obj);
      // A drag that could not change the frame (a picture at the most it may
      // be enlarged, the least size) is no step to undo.
      if (m_G.GeometryChanged(obj)) {
        Commit(CommandId::Resize, obj);
      }
      Host().UpdateFramePanel();
      return;
    }
    case kMouseRotate:
      // Any changed angle is a step of its own, a rotation back to 0 too.
      if (obj->m_fAngle != m_G.Org().m_fAngle && moved) {
        // A turn back to 0 needs no baking into the picture and goes straight to the undo step.
        if (obj->m_fAngle != 0.0f) {
          Host().SetBusyCursor();
          obj->RotateImageFile();
          RebuildAdjusted(&e, obj);
        }
        Commit(CommandId::Rotate, obj);
      }
      Host().UpdateFramePanel();
      return;
    case kMousePan:
      // A click on an empty frame asks for a photo. With a picture, a click only rebuilds the
      // display, and a real pan is recorded as well.
      if (!HasPicture(obj) && !moved) {
        Host().PhotoSelect(obj);
      } else if (moved) {
        RebuildAdjusted(&e, obj);
        Commit(CommandId::MovePicture, obj);
      } else {
        RebuildAdjusted(&e, obj);
      }
      return;
    default: return;
  }
}

// ---- hover ------------------------------------------------------------------------------

bool ObjectMouse::HandleCursor(const CImageObj* obj, int code, POINT p, POINT client, bool bodyToo) {
  // The tip is shown for whatever code comes in, even when the result is false and the cursor is
  // left to the caller.
  Host().ShowHitTip(code, client);
  if (m_G.SetMarkCursor(code, *obj, obj->m_rtLayout, p)) return true;
  switch (code) {
    case 256: Host().SetCursorShape(IsClipArt(obj) ? Qt::SizeAllCursor : Qt::PointingHandCursor); return true;
    case 16: case 32: case 1024: case 2048: Host().SetCursorShape(Qt::PointingHandCursor); return true;
    // Body and picture codes set a cursor only when the caller asks for them with bodyToo; marks
    // and buttons do so regardless.
    case 8:
      if (!bodyToo) return false;
      Host().SetCursorShape(Qt::SizeAllCursor);
      return true;
    case 64: case 128:
      if (!bodyToo) return false;
      Host().SetCursorShape(Qt::PointingHandCursor);
      return true;
    default: return false;
  }
}

}  // namespace ac
