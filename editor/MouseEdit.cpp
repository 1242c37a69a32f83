/*
 * Decides who gets each left press, drag step, release and hover, and passes it on to the object,
 * text or zoom editing. A press is offered in a fixed order: tools, page guide, open text editor,
 * the selection's handles, then the objects under the point. Whoever takes it leaves its state in
 * the shared gesture. While the mouse is captured, moves change the selected object; without
 * capture they mostly end in the hover. A release finishes the drag and resets mode, press point
 * and snapping, so the next press starts from nothing. The hover tests in nearly the same order as
 * the press, and the two must be changed together.
 */
#include "editor/MouseEdit.h"

#include "model/graphics/Geometry.h"
#include "services/core/StringTable.h"

#include <algorithm>
#include <cstdint>

namespace ac {

QString HitTipText(int code, const CImageObj* selected, int pageKind, int frameWidth) {
  switch (code) {
    case 1: {
      if (!selected) return LoadFormatString(226);
      QString text = LoadFormatString(376, selected->m_rtLayout.Width(), selected->m_rtLayout.Height());
      // A frame without a picture loses the last line of the tip: "a\nb" becomes "a". With no line
      // break lastIndexOf gives -1, which is raised to 0 and leaves an empty text; left(-1) would
      // keep the whole text.
      if (!HasPicture(selected)) text = text.left(std::max<qsizetype>(0, text.lastIndexOf(QLatin1Char('\n'))));
      return text;
    }
    case 2: return LoadFormatString(227);
    case 4: return LoadFormatString(129);
    case 16: return LoadFormatString(479);
    case 32: case 64: return LoadFormatString(228);
    case kTipBackground: return LoadFormatString(229);
    case 1024: return LoadFormatString(375);
    case 2048: {
      if (!selected) return LoadFormatString(454);
      // An inside front page always counts as right and an inside back page always as left,
      // whatever the position. Other pages compare the object's centre with half the frame: at
      // width 1000 a centre at x 500 is right, at 499 left.
      const bool right = pageKind == PAGETYPE_INSIDE_FRONT ||
                         (pageKind != PAGETYPE_INSIDE_BACK && CentreOf(selected->m_rtLayout).x >= frameWidth / 2);
      return LoadFormatString(right ? 213 : 103) + QLatin1Char(' ') + LoadFormatString(454);
    }
    case CImageObj::HIT_BALLOON: return LoadFormatString(431);
    case CImageObj::HIT_BALLOON_CLOSE: return LoadFormatString(430);
    case CImageObj::HIT_BALLOON_LINK: return LoadFormatString(432);
    default: return {};
  }
}

MouseEdit::MouseEdit(EditorState& editor, IMouseHost* host) : m_Gesture(editor, host) {}

void MouseEdit::SetHost(IMouseHost* host) { m_Gesture.SetHost(host); }

void MouseEdit::OnHoldTimer() { m_Gesture.EndHold(); }

void MouseEdit::FrameMoved(POINT shift) {
  // An object's gesture keeps page points, which the frame's move leaves as
  // they are; the tools keep client points of the window.
  const int mode = Editor().MouseMode();
  // Modes outside these three keep page points, so shifting their press point would make the
  // dragged object jump by the shift.
  if (mode != kMouseHand && mode != kMouseZoomIn && mode != kMouseZoomOut) return;
  const POINT down = m_Gesture.Down();
  m_Gesture.SetDown(POINT{down.x + shift.x, down.y + shift.y});
  m_Zoom.FrameMoved(shift);
}

void MouseEdit::ZoomIn() {
  m_Zoom.ZoomIn();
  FollowDrag();
}

void MouseEdit::ZoomOut() {
  m_Zoom.ZoomOut();
  FollowDrag();
}

void MouseEdit::FollowDrag() {
  // The mouse stands where it stood; the page point under it is another now.
  if (m_Gesture.Captured() && m_lastMove) MouseMove(m_lastMove->client, m_lastMove->state);
}

// ---- press ------------------------------------------------------------------------------

void MouseEdit::LButtonDown(POINT client, const MouseEventState& /*state*/) {
  // Forgets the previous drag's last move. Otherwise a zoom step made before the first move of the
  // new drag would replay an old point.
  m_lastMove.reset();
  Press(client);
}

void MouseEdit::Press(POINT client) {
  EditorState& e = Editor();
  const int mode = e.MouseMode();
  if (mode == kMouseHand) {
    // The hand stores the client point, not a page point, and FrameMoved relies on that when it
    // shifts it.
    m_Gesture.SetDown(client);
    Host().SetCursorRes(kCursorHand);
    return;
  }
  if (mode == kMouseZoomIn || mode == kMouseZoomOut) {
    m_Zoom.Press(client);
    return;
  }
  const POINT v = ViewPoint(client);
  Host().HideObjectTools();
  // Counts any earlier hold as over, as the timer does. A press that needs a new wait starts it
  // through StartHold, which clears the flag again.
  m_Gesture.EndHold();
  // Tested with the raw client point and ahead of the lock check, so the guide can be closed on a
  // locked cover too.
  if (Host().HitPageGuideClose(client)) {
    Host().ClosePageGuide();
    Host().Repaint();
    return;
  }
  if (!e.DefaultParam() || m_Gesture.CoverLocked()) return;
  if (e.Host()->IsTextEditorVisible()) {
    e.Host()->EndTextEdit();  // commits the words typed; this press selects nothing else
    return;
  }
  CCartItem* page = Page();
  if (!page) return;
  const POINT p = PagePoint(v);
  const float z = e.GetZoom();
  m_Objects.NewPress();
  // The marks and buttons of the selected photo, clip art or QR code come before the walk, so an
  // object lying over them can't take the press. Codes not listed, such as 8 or 64, and presses
  // that PressSelected refuses go on to the walk, where something above the selection may win.
  if (!e.EditText() && e.EditLayout()) {
    const int code = SelectionHit(&e, e.EditLayout(), z, p);
    switch (code) {
      case 1: case 2: case 4: case 16: case 32: case 256: case 1024: case 2048:
        if (m_Objects.PressSelected(code, p, client)) return;
        break;
      default: break;
    }
  }
  // The spine title is left out here; a press on it is handled by the strip test in SelectionWalk.
  if (CTextObj* text = e.EditText(); text && text != &page->m_Title) {
    const int code = CTextObj::HitTestHandle(text, z, p.x, p.y);
    if (code == TEXTHIT_RESIZE || code == TEXTHIT_ROTATE || code == TEXTHIT_CLOSE) {
      m_Texts.PressSelected(p);
      return;
    }
  }
  SelectionWalk(p, v, client);
}

bool MouseEdit::PressOn(const LayerHit& hit, POINT p, POINT client) {
  EditorState& e = Editor();
  // The selection is compared first, because a selected object reacts by hit code while an
  // unselected one first has to be selected. A selected text always takes the press.
  if (hit.obj == e.EditText()) {
    m_Texts.PressSelected(p);
    return true;
  }
  // A code the selected object does not take lets the press through to what
  // lies below it.
  if (hit.obj == e.EditLayout()) return m_Objects.PressSelected(hit.code, p, client);
  return hit.layer == PageLayer::Text ? m_Texts.PressUnselected(hit, p) : m_Objects.PressUnselected(hit, p);
}

void MouseEdit::SelectionWalk(POINT p, POINT v, POINT client) {
  EditorState& e = Editor();
  CCartItem* page = Page();
  if (!PtInRect(m_Gesture.EditableView(), v)) {
    // Read before ReleaseSelect, which drops the selection. On a low screen a press outside the
    // editable area drags the window, but not when that press has just ended work on a text.
    const bool hadText = e.EditText() != nullptr;
    e.ReleaseSelect();
    if (!hadText && Host().ScreenHeight() < kSmallScreenHeight) Host().DragMainWindow();
    Host().Repaint();
    return;
  }
  // The spine strip of the cover selects the spine title.
  if (m_Gesture.OnSpineStrip(p)) {
    m_Texts.PressSpineTitle();
    return;
  }
  const float z = e.GetZoom();
  const auto press = [&](const LayerHit& hit) { return PressOn(hit, p, client); };
  // The walk is split in two so that the text tool fits between. QR codes and texts can still be
  // picked with the tool on, but photos and clip art are not reached, so a new text can be started
  // on top of a photo.
  if (VisitHits(&e, *page, z, p, PageLayer::QRCode, PageLayer::Text, press)) return;
  if (m_Texts.TextTool()) {
    m_Texts.NewText(client);
    return;
  }
  if (VisitHits(&e, *page, z, p, PageLayer::ClipArt, PageLayer::Photo, press)) return;
  // Nothing hit.
  if (!e.EditLayout() && !e.EditText()) {
    // The argument is true for a press left of the spine. With a frame 1020 wide and a spine of 20
    // the limit is (1020 - 20) / 2 = 500, so x 499 gives true and x 500 false.
    Host().ShowBackgroundPanel(p.x < (e.Frame().Width() - page->m_nSpineWidthEdit) / 2);
    return;
  }
  // With something selected, a press on empty space only clears the selection; the background
  // panel needs a second press.
  e.SetEditLayout(nullptr);
  e.SetEditText(nullptr);
  Host().ShowTextEditPanel(0, 0);
  Host().Repaint();
}

// ---- drag -------------------------------------------------------------------------------

void MouseEdit::MouseMove(POINT client, const MouseEventState& state) {
  EditorState& e = Editor();
  if (!e.DefaultParam() || !Page()) return;
  if (m_Gesture.CoverLocked()) {
    Hover(client, state);
    return;
  }
  // A held left button without capture gets past this test for the sake of the tools checked next.
  // In other modes the second capture test below sends it to the hover after all.
  if (!m_Gesture.Captured() && !state.leftOnly) {
    Hover(client, state);
    return;
  }
  const int mode = e.MouseMode();
  if (mode == kMouseZoomIn || mode == kMouseZoomOut || mode == kMouseHand) {
    m_Zoom.Move(client, state);
    return;
  }
  if (!m_Gesture.Captured()) {
    Hover(client, state);
    return;
  }
  // Kept before DragOutStep, so FollowDrag has the newest point even when the host takes the step
  // over.
  m_lastMove = LastMove{client, state};
  const POINT p = PagePoint(ViewPoint(client));
  if (DragOutStep(client, state)) return;
  if (CImageObj* obj = e.EditLayout())
    m_Objects.Drag(obj, p, state);
  else if (CTextObj* text = e.EditText())
    m_Texts.Drag(text, p);
}

// ---- dragging out of the page -------------------------------------------------------------

bool MouseEdit::DragOutStep(POINT client, const MouseEventState& state) {
  EditorState& e = Editor();
  const int mode = e.MouseMode();
  CObjControl* obj = e.EditLayout();
  // Only a text move falls back to the selected text. In kMouseMove without a selected image
  // object obj stays null and the step is refused.
  if (mode == kMouseTextMove && !obj) obj = e.EditText();
  if ((mode != kMouseMove && mode != kMouseTextMove) || !obj || !m_Gesture.HoldElapsed()) return false;
  if (!Host().TrackDragOut(client, state.ctrl)) return false;
  // The object waits at its place of the press while the ghost travels.
  if (m_Gesture.PutBackRects(obj)) Host().Repaint();
  return true;
}

bool MouseEdit::DropStep(POINT client, POINT p, const MouseEventState& state) {
  EditorState& e = Editor();
  const int mode = e.MouseMode();
  if (mode != kMouseMove && mode != kMouseTextMove) return false;
  if (!e.EditLayout() && !e.EditText()) return false;
  // True means that the host took the object; LButtonUp then skips the normal release, which would
  // otherwise apply the move to this page as well.
  return Host().DropObject(client, state.ctrl, m_Gesture.Offset(p));
}

// ---- release ----------------------------------------------------------------------------

void MouseEdit::LButtonUp(POINT client, const MouseEventState& state) {
  EditorState& e = Editor();
  if (m_Gesture.CoverLocked()) return;
  const int mode = e.MouseMode();
  if (mode == kMouseZoomIn || mode == kMouseZoomOut) {
    m_Zoom.Release(client, state);
    return;
  }
  const POINT p = PagePoint(ViewPoint(client));
  if (!(m_Gesture.Captured() || (state.leftOnly && e.DefaultParam()))) return;
  // Capture and last move go together before the object's release runs, so a zoom step from here
  // on can't replay a finished drag.
  m_Gesture.Release();
  m_lastMove.reset();
  if (Page() && !DropStep(client, p, state)) {
    if (CImageObj* obj = e.EditLayout())
      m_Objects.Release(obj, p, state);
    else if (CTextObj* text = e.EditText())
      m_Texts.Release(text, p);
  }
  // Every release ends the gesture here, whichever road took it: the guide
  // lines belong to the live drag only.
  m_Gesture.EndSnap();
  // The mode may be cleared only now, because DropStep reads it to tell a move from other
  // gestures.
  e.SetMouseMode(kMouseNone);
  m_Objects.EndGesture();
  m_Gesture.SetDown(POINT{});
  Host().Repaint();
}

// ---- hover ------------------------------------------------------------------------------

void MouseEdit::MouseLeave() { Host().SetCursorShape(Qt::ArrowCursor); }

void MouseEdit::RepaintHover(CObjControl* obj) {
  // An object without a rectangle of its own has nothing to repaint.
  const RECT* own = obj ? obj->ObjectRect() : nullptr;
  if (!own) return;
  const RECT& f = Editor().Frame();
  const float z = Editor().GetZoom();
  RECT box = *own;
  if (obj->m_fAngle != 0.0f) {
    // The turned outline's bounding box.
    const POINT c = CentreOf(*own);
    POINT pt[4] = {{own->left, own->top}, {own->right, own->top}, {own->right, own->bottom}, {own->left, own->bottom}};
    // Starts inside out, so the first corner sets all four sides. A box of 100 by 50 at the
    // origin, given a quarter turn about its centre (50, 25), reaches from x 25 to 75 and from y
    // -25 to 75.
    box = RECT{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (POINT& q : pt) {
      RotatePoint(obj->m_fAngle, c.x, c.y, &q);
      box = RECT{std::min(box.left, q.x), std::min(box.top, q.y), std::max(box.right, q.x), std::max(box.bottom, q.y)};
    }
  }
  // Goes back from page to client points: frame left 100, zoom 2 and box left 30 give 100 + 60 -
  // 10 = 150. The margin of 10 is in screen pixels and does not grow with the zoom.
  Host().RepaintRect(RECT{f.left + int(float(box.left) * z) - 10, f.top + int(float(box.top) * z) - 10,
                          f.left + int(float(box.right) * z) + 10, f.top + int(float(box.bottom) * z) + 10});
}

void MouseEdit::SetHoverObject(CObjControl* obj) {
  // Only the new object is repainted here; Hover has already cleared the old one and repainted its
  // place.
  if (Editor().HoverObject() == obj) return;
  Editor().SetHoverObject(obj);
  RepaintHover(obj);
}

bool MouseEdit::HoverOn(const LayerHit& hit, POINT p, POINT client) {
  EditorState& e = Editor();
  const float z = e.GetZoom();
  if (hit.layer == PageLayer::QRCode && hit.code != CImageObj::HIT_BODY) return false;
  if (hit.obj == e.EditLayout()) {
    CImageObj* obj = e.EditLayout();
    m_Objects.HandleCursor(obj, SelectionHit(&e, obj, z, p), p, client, true);
    return true;
  }
  if (hit.obj == e.EditText()) {
    CTextObj* text = e.EditText();
    m_Texts.HandleCursor(text, CTextObj::HitTestHandle(text, z, p.x, p.y), p, client, true);
    return true;
  }
  // An unselected object is outlined under a pointing hand.
  int tip = 0;
  switch (hit.layer) {
    case PageLayer::QRCode: break;
    case PageLayer::Text:
    case PageLayer::ClipArt:
      // Other codes let the pointer through, so an object below can still be outlined.
      if (hit.code != 4 && hit.code != 8) return false;
      break;
    case PageLayer::Photo:
      switch (hit.code) {
        case 4: case 8: case 16: case 32: case 128: case 1024: case 2048: break;
        case CImageObj::HIT_BALLOON: case CImageObj::HIT_BALLOON_CLOSE: case CImageObj::HIT_BALLOON_LINK:
          tip = hit.code;
          break;
        default: return false;
      }
      break;
  }
  // Tip 0 stands for no tip; HitTipText has no text for it.
  Host().ShowHitTip(tip, client);
  Host().SetCursorShape(Qt::PointingHandCursor);
  SetHoverObject(hit.obj);
  return true;
}

void MouseEdit::Hover(POINT client, const MouseEventState& state) {
  EditorState& e = Editor();
  const int mode = e.MouseMode();
  if (mode == kMouseHand) {
    Host().SetCursorRes(kCursorHand);
    return;
  }
  if (mode == kMouseZoomIn || mode == kMouseZoomOut) {
    // Alt reverses the tool: zoom-in with Alt and zoom-out without it both give true. From zoom
    // 1.0 upwards zooming in shows the limit cursor.
    const bool zoomOut = (mode == kMouseZoomIn) == state.alt;
    Host().SetCursorRes(zoomOut ? kCursorZoomOut : (e.GetZoom() < 1.0f ? kCursorZoomIn : kCursorZoomLimit));
    return;
  }
  if (Host().HitPageGuideClose(client)) {
    Host().SetCursorShape(Qt::PointingHandCursor);
    return;
  }
  CCartItem* page = Page();
  if (!page || m_Gesture.CoverLocked()) return;
  // The outline is dropped on each pass and set again by HoverOn if the pointer is still over an
  // object.
  if (CObjControl* old = e.HoverObject()) {
    e.SetHoverObject(nullptr);
    // Only an object still on the page is read (another road may have taken it off).
    if (page->m_SnapContext.Contains(old))
      RepaintHover(old);
    else
      Host().Repaint();
  }
  const float z = e.GetZoom();
  const POINT v = ViewPoint(client), p = PagePoint(v);
  // The selection's marks and buttons first; over its body the walk below
  // finds what lies there.
  if (CTextObj* text = e.EditText()) {
    if (m_Texts.HandleCursor(text, CTextObj::HitTestHandle(text, z, p.x, p.y), p, client, false)) return;
  } else if (CImageObj* obj = e.EditLayout()) {
    if (m_Objects.HandleCursor(obj, SelectionHit(&e, obj, z, p), p, client, false)) return;
  }
  // Comes after the selection's marks, so a handle that sticks out of the editable area keeps its
  // cursor. Press keeps the same order.
  if (!PtInRect(m_Gesture.EditableView(), v)) {
    Host().ShowHitTip(0, client);
    return Host().SetCursorShape(Qt::ArrowCursor);
  }
  if (m_Gesture.OnSpineStrip(p)) {
    // A selected title shows its handle cursors; an unselected one shows the hand, since a press
    // on the strip would select it.
    if (e.EditText() == &page->m_Title) {
      m_Texts.HandleCursor(&page->m_Title, CTextObj::HitTestHandle(&page->m_Title, z, p.x, p.y), p, client, true);
      return;
    }
    Host().ShowHitTip(0, client);
    return Host().SetCursorShape(Qt::PointingHandCursor);
  }
  const auto hover = [&](const LayerHit& hit) { return HoverOn(hit, p, client); };
  // Same layers and same text tool break as in SelectionWalk, so the cursor matches what a press
  // would do.
  if (VisitHits(&e, *page, z, p, PageLayer::QRCode, PageLayer::Text, hover)) return;
  if (m_Texts.TextTool()) return Host().SetCursorShape(Qt::IBeamCursor);
  if (VisitHits(&e, *page, z, p, PageLayer::ClipArt, PageLayer::Photo, hover)) return;
  // With a selection the arrow is shown, since a press here only deselects. Without one the cursor
  // and tip announce the background panel.
  if (e.EditLayout() || e.EditText()) {
    Host().ShowHitTip(0, client);
    return Host().SetCursorShape(Qt::ArrowCursor);
  }
  Host().ShowHitTip(kTipBackground, client);
  Host().SetCursorRes(kCursorBackground);
}

}  // namespace ac
