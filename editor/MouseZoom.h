#pragma once
// The zoom and hand tools of the mouse editing and the editor's zoom
// commands: a click zooms in a step about the point (out with Alt or the
// zoom-out tool), a drag draws the marquee to zoom onto, the hand tool drags
// the page; the state the dock buttons and the navigator show.
#include "editor/MouseGesture.h"
#include "editor/Zoom.h"

namespace ac {

class ZoomTools {
public:
  explicit ZoomTools(MouseGesture& gesture) : m_G(gesture) {}

  void Press(POINT client);
  void Move(POINT client, const MouseEventState& state);
  void Release(POINT client, const MouseEventState& state);

  void ZoomIn();
  void ZoomOut();
  void ZoomToRect();
  void ResetZoom();
  QSize ClientSize() const;

  // What the dock buttons show of the zoom.
  const ZoomUi& State() const { return m_ZoomUi; }
  // The zoom marquee in client coordinates (empty when none is drawn).
  const RECT& Marquee() const { return m_rtTrack; }
  // The page's frame moved by shift under the gesture: the marquee follows.
  void FrameMoved(POINT shift) {
    if (!IsRectEmpty(m_rtTrack))
      m_rtTrack = RECT{m_rtTrack.left + shift.x, m_rtTrack.top + shift.y, m_rtTrack.right + shift.x,
                       m_rtTrack.bottom + shift.y};
  }

private:
  EditorState& Editor() const { return m_G.Editor(); }
  IMouseHost& Host() const { return m_G.Host(); }
  void ApplyZoom(float zoom);
  bool ZoomAllowed(const char* function) const;

  MouseGesture& m_G;
  ZoomUi m_ZoomUi;
  RECT m_rtTrack;
};

}  // namespace ac
