#pragma once
// One gesture of the left button over the current page, shared by the mouse
// editing of every object kind: the editor and its window, the page's
// coordinates, the press point (a point of the page, so that what the view
// does while the gesture lives -- a zoom, its frame moved in the window --
// leaves the gesture over the same place of the page), the state of the
// pressed object at the press
// (what a drag starts from and what undo puts back), the capture, the hold
// time before a freshly selected photo or text moves, the resize handle
// taken, snapping, and the one undo step a gesture records at its release.
#include "editor/EditorState.h"
#include "editor/MouseHost.h"
#include "editor/MoveBounds.h"
#include "editor/Snap.h"

#include <Qt>

#include <memory>

namespace ac {

class MouseGesture {
public:
  MouseGesture(EditorState& editor, IMouseHost* host);
  void SetHost(IMouseHost* host);

  EditorState& Editor() const { return m_Editor; }
  IMouseHost& Host() const { return *m_pHost; }
  CCartItem* Page() const { return m_Editor.EditCartItem(); }
  // The cover of a book whose cover is not edited here.
  bool CoverLocked() const;

  // The client point mapped to zoom 1 about the frame's corner, and to the page.
  POINT ViewPoint(POINT client) const;
  POINT PagePoint(POINT view) const;
  // The editable area of the current page in page points, and in view points.
  RECT GetEditArea() const;
  RECT EditableView() const;
  // The bleed margins of the current page at zoom 1.
  RECT BleedMargins() const;
  // The limits a move keeps an object to on the current page (its edit area and bleed margins).
  MoveLimits Limits() const;
  // The grid origin of snapping: the page centre.
  POINT GridOrigin() const;
  // Whether the page point lies on the cover's spine strip (the spine title's
  // place) clear of every object's handles.
  bool OnSpineStrip(POINT p) const;

  // The press point: page points for objects, client points for the zoom and hand tools.
  void SetDown(POINT down) { m_ptDown = down; }
  POINT Down() const { return m_ptDown; }
  bool MovedFrom(POINT p) const { return !(p == m_ptDown); }
  POINT Offset(POINT p) const { return POINT{p.x - m_ptDown.x, p.y - m_ptDown.y}; }

  void Capture() { m_bCapture = true; }
  void Release() { m_bCapture = false; }
  bool Captured() const { return m_bCapture; }

  // A gesture on obj starts: the mouse mode, the press point (page points), obj's state taken, the mouse captured.
  void Start(int mode, POINT down, const CObjControl* obj);
  // A move of obj starts (mode kMouseMove or kMouseTextMove): snapping
  // prepared for it, the gesture started, the move cursor shown (unless not cursor).
  void StartMove(int mode, POINT down, CObjControl* obj, bool cursor = true);

  // The hold time: a freshly selected photo or text waits before it moves.
  void StartHold();
  void EndHold() { m_bHoldElapsed = true; }
  bool HoldElapsed() const { return m_bHoldElapsed; }

  // The resize handle of rc nearest to p by direction from its centre
  // (1 top-left, clockwise to 8 left); the one taken before at the centre.
  void TakeHandle(const RECT& rc, POINT p);
  int Handle() const { return m_nDragMode; }
  // The cursor over the resize (1), rotate (2) or close (4) mark of obj, whose
  // rectangle is rc; false for any other hit code.
  bool SetMarkCursor(int code, const CObjControl& obj, const RECT& rc, POINT p) const;

  // The pressed object's state at the press.
  void TakeOrg(const CObjControl* obj);
  const CObjControl& Org() const { return m_ObjControlOrg; }
  // Whether the object's rectangles or angle differ from the state at the press.
  bool GeometryChanged(const CObjControl* obj) const;
  // Puts the object's rectangles back to the press; true when they had moved.
  bool PutBackRects(CObjControl* obj) const;

  const SnapSettings& Snap() const { return m_Snap; }
  void SetSnap(const SnapSettings& snap) { m_Snap = snap; }
  void PrepareSnap(CObjControl* obj);
  void ShowGuides(bool move);
  // A release that lands the moved or resized object: its last snap, then the snap drag ends.
  void FinishSnap(bool move);
  // The snap drag ends, whichever way the gesture ended (a drop on the page
  // strip, a release that moved nothing): no guide line stays on the page.
  void EndSnap();

  // One undo step of the gesture; a removal passes its object's former place in its list.
  void Record(CommandId kind, CObjControl* obj, std::unique_ptr<CObjControl> saved, std::unique_ptr<CObjControl> owned,
              int position = -1);
  // The object's state at the press as the step's saved state.
  void RecordState(CommandId kind, CObjControl* obj);
  void RecordZOrder(CObjControl* neighbour, CObjControl* photo);

private:
  EditorState& m_Editor;
  NoWindowMouseHost m_NullHost;
  IMouseHost* m_pHost;
  SnapSettings m_Snap;
  POINT m_ptDown;
  CObjControl m_ObjControlOrg;
  int m_nDragMode = 5;
  bool m_bHoldElapsed = true;
  bool m_bCapture = false;
};

// The angle of a rotation drag in degrees, snapped onto the quarter turns:
// within 5 degrees of 0, 90, 180 or 270 it becomes that angle (sign kept).
float SnapRotationAngle(double radians);

POINT CentreOf(const RECT& rc);

}  // namespace ac
