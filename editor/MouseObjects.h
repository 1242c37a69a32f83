#pragma once
// The mouse editing of the picture objects of a page: photo frames, clip art
// and stamps, QR codes. A press selects one and starts its move (a photo
// after the hold time, brought forward), or works the selected one's handles
// and buttons: resize, rotate, delete or clear, pan the picture in its frame,
// fit the frame to the picture, enlarge it, fill the page half. Its drags and
// its release, which records the gesture's undo step.
#include "editor/MouseGesture.h"
#include "editor/MouseHit.h"

#include <optional>

namespace ac {

class ObjectMouse {
public:
  explicit ObjectMouse(MouseGesture& gesture) : m_G(gesture) {}

  // A new press begins: no photo is brought forward yet.
  void NewPress() { m_pPrevObject = nullptr; }
  // A press with the selected object's hit code at page point p; false for a code that works nothing of it.
  bool PressSelected(int code, POINT p, POINT client);
  // A press on an unselected object: selects it and starts its move or pan;
  // false when its hit code selects nothing.
  bool PressUnselected(const LayerHit& hit, POINT p);
  // A step of the drag and the release, the mouse at page point p.
  void Drag(CImageObj* obj, POINT p, const MouseEventState& state);
  void Release(CImageObj* obj, POINT p, const MouseEventState& state);
  // The gesture is over (after any release).
  void EndGesture() { m_ptLast.reset(); }

  // The tip and cursor over the selected object for its hit code; false when
  // the code sets no cursor. bodyToo: the body, the picture and the empty
  // frame's middle set one too.
  bool HandleCursor(const CImageObj* obj, int code, POINT p, POINT client, bool bodyToo);

private:
  EditorState& Editor() const { return m_G.Editor(); }
  IMouseHost& Host() const { return m_G.Host(); }
  CCartItem* Page() const { return m_G.Page(); }
  void Select(CImageObj* obj);
  void StartMove(CImageObj* obj, POINT p, bool cursor);
  void FillPageHalf(CImageObj* obj, POINT p);
  // The gesture's undo step for obj, which takes its place in the drawing
  // order for its new size; the album is modified.
  void Commit(CommandId kind, CImageObj* obj);
  // The frame of obj snapped onto the edit area and its bleed.
  RECT SnappedFrame(CImageObj* obj, const RECT& area) const;

  MouseGesture& m_G;
  // The last page point of a pan (none before the first move).
  std::optional<POINT> m_ptLast;
  // A resize: the frame at the press, and whether the picture filled it exactly.
  RECT m_rtMouseDown;
  bool m_bMouseRectSame = false;
  // The photo below the pressed one at the press (a click that brought it forward records that).
  CObjControl* m_pPrevObject = nullptr;
};

}  // namespace ac
