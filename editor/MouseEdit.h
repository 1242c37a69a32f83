#pragma once
// Mouse editing of the current page without widgets: the editor view feeds
// it the left button's press, moves and release in client coordinates and
// does what it asks through IMouseHost (cursors, timers, panels, repaints).
// It finds what a point meets (editor/MouseHit.h) and hands the gesture to
// the editing of that kind of object: photo frames, clip art and QR codes
// (editor/MouseObjects.h), texts and the spine title (editor/MouseTexts.h),
// the zoom and hand tools (editor/MouseZoom.h), which share the state of the
// one gesture (editor/MouseGesture.h). A press on empty page space opens the
// background panel; the hover sets the cursors and outlines the object under
// the pointer. Each gesture records one undo group at its release through
// EditorState::AddAction.
#include "editor/EditorState.h"
#include "editor/MouseGesture.h"
#include "editor/MouseHit.h"
#include "editor/MouseHost.h"
#include "editor/MouseObjects.h"
#include "editor/MouseTexts.h"
#include "editor/MouseZoom.h"
#include "editor/Snap.h"
#include "editor/Zoom.h"

#include <QString>

#include <optional>

namespace ac {

class MouseEdit {
public:
  MouseEdit(EditorState& editor, IMouseHost* host);
  void SetHost(IMouseHost* host);

  void LButtonDown(POINT client, const MouseEventState& state);
  void MouseMove(POINT client, const MouseEventState& state);
  void LButtonUp(POINT client, const MouseEventState& state);
  void MouseLeave();
  // Timer 3: the hold time is over, moving is allowed.
  void OnHoldTimer();

  // The client point mapped to zoom 1 about the frame's corner, and to the page.
  POINT ViewPoint(POINT client) const { return m_Gesture.ViewPoint(client); }
  POINT PagePoint(POINT view) const { return m_Gesture.PagePoint(view); }
  // The editable area of the current page in page points.
  RECT GetEditArea() const { return m_Gesture.GetEditArea(); }
  // The bleed margins of the current page at zoom 1.
  RECT BleedMargins() const { return m_Gesture.BleedMargins(); }
  // The grid origin of snapping: the page centre.
  POINT GridOrigin() const { return m_Gesture.GridOrigin(); }

  // The object a right click at the client point concerns, kept as the
  // editor's target object: the hover-outlined object (made the selection; a
  // photo is brought forward with a recorded drawing-order step), else the
  // selection when the point hits it (editor/MouseEditExtras.cpp).
  CObjControl* GetContextObject(POINT client);

  // Zoom commands of the editor (one step, the marquee, the reset). A step
  // taken while a drag lives (Ctrl and the wheel) leaves the drag going on:
  // the dragged object comes under the mouse at once.
  void ZoomIn();
  void ZoomOut();
  void ZoomToRect() { m_Zoom.ZoomToRect(); }
  void ResetZoom() { m_Zoom.ResetZoom(); }
  QSize ClientSize() const { return m_Zoom.ClientSize(); }
  // What the dock buttons show of the zoom, and the zoom marquee (client
  // coordinates; empty when none is drawn).
  const ZoomUi& ZoomState() const { return m_Zoom.State(); }
  const RECT& ZoomMarquee() const { return m_Zoom.Marquee(); }

  // The snap settings of the snap tool.
  const SnapSettings& Snap() const { return m_Gesture.Snap(); }
  void SetSnap(const SnapSettings& snap) { m_Gesture.SetSnap(snap); }
  // The text tool: a press on empty page space starts a new text.
  void SetTextTool(bool on) { m_Texts.SetTextTool(on); }

  // The gesture under way: the press point (page points), the pressed
  // object's state at the press, whether the mouse is captured, the resize
  // handle taken (1 top-left, clockwise to 8 left) and whether the hold time is over.
  POINT DownPoint() const { return m_Gesture.Down(); }
  const CObjControl& PressState() const { return m_Gesture.Org(); }
  bool IsCapturing() const { return m_Gesture.Captured(); }
  int DragHandle() const { return m_Gesture.Handle(); }
  bool HoldElapsed() const { return m_Gesture.HoldElapsed(); }
  // Called when the page's frame moved by shift (client pixels) during a
  // gesture because the canvas moved in the window while the page stayed
  // on the screen. An object's gesture holds page points and goes on over
  // the same place of the page as it is; the zoom and hand tools' client
  // points move by the same shift.
  void FrameMoved(POINT shift);

private:
  EditorState& Editor() const { return m_Gesture.Editor(); }
  IMouseHost& Host() const { return m_Gesture.Host(); }
  CCartItem* Page() const { return m_Gesture.Page(); }

  // The work of a left press.
  void Press(POINT client);
  void SelectionWalk(POINT p, POINT v, POINT client);
  // A press on an object the walk met; false when it lets the press through.
  bool PressOn(const LayerHit& hit, POINT p, POINT client);
  // Dragging out of the page: a move step of modes 1 and 5 the host took
  // over (the object waits at its place of the press), and the drop at the release.
  bool DragOutStep(POINT client, const MouseEventState& state);
  bool DropStep(POINT client, POINT p, const MouseEventState& state);
  // The view changed under a live drag: its step again where the mouse last was.
  void FollowDrag();
  void Hover(POINT client, const MouseEventState& state);
  // The hover over an object the walk met; false when it lets the pointer through.
  bool HoverOn(const LayerHit& hit, POINT p, POINT client);
  void SetHoverObject(CObjControl* obj);
  void RepaintHover(CObjControl* obj);

  MouseGesture m_Gesture;
  ObjectMouse m_Objects{m_Gesture};
  TextMouse m_Texts{m_Gesture};
  ZoomTools m_Zoom{m_Gesture};
  // The last move of the drag under way (client point and keys).
  struct LastMove {
    POINT client;
    MouseEventState state;
  };
  std::optional<LastMove> m_lastMove;
};

// The hover tip of a hit code (empty for codes without one). selected is the
// selected photo frame or clip art (null when none); frameWidth the page
// frame's width at zoom 1.
QString HitTipText(int code, const CImageObj* selected, int pageKind, int frameWidth);

}  // namespace ac
