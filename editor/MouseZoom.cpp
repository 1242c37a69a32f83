/*
 * Changes the editor's zoom and moves the page's frame in answer to the mouse and to the zoom
 * commands. Press keeps the starting point and captures the mouse, Move drags the page or
 * stretches the marquee m_rtTrack, and Release picks the zoom from what was drawn. The stepped and
 * marquee zooms end in ApplyZoom, which refreshes m_ZoomUi and the host; ResetZoom sets that state
 * itself.
 */
#include "editor/MouseZoom.h"

#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

#include <algorithm>

namespace ac {

namespace {

constexpr int kStrMemoryError = 249;
constexpr int kStrCoverLocked = 435;

}  // namespace

QSize ZoomTools::ClientSize() const { return Editor().Host()->ClientSize(); }

void ZoomTools::Press(POINT client) {
  m_G.SetDown(client);
  m_G.Capture();
}

void ZoomTools::Move(POINT client, const MouseEventState& state) {
  if (!state.leftOnly) return;
  EditorState& e = Editor();
  const int mode = e.MouseMode();
  if (mode == kMouseHand) {
    const POINT down = m_G.Down();
    e.MoveFrameTo(HandToolMove(e.Frame(), e.GetZoom(), ClientSize(), client.x - down.x, client.y - down.y));
    // The down point follows the pointer because the frame has already moved: going from 100 to
    // 110 and then 115 must shift it by 10 and 5, not by 10 and 15.
    m_G.SetDown(client);
    Host().Repaint();
    Host().ZoomChanged();
    return;
  }
  // Alt swaps the direction: the zoom-in tool with Alt zooms out, the zoom-out tool with Alt zooms
  // in and so draws a marquee.
  const bool zoomIn = (mode == kMouseZoomIn) != state.alt;
  if (!zoomIn || !m_G.Captured()) return;
  auto grown = [](const RECT& r) { return RECT{r.left - 5, r.top - 5, r.right + 5, r.bottom + 5}; };
  // The old area is repainted to wipe the last outline, the new one to draw the next, each 5
  // pixels wider on every side.
  Host().RepaintRect(grown(m_rtTrack));
  const POINT down = m_G.Down();
  m_rtTrack = RECT{std::min(down.x, client.x), std::min(down.y, client.y), std::max(down.x, client.x),
                   std::max(down.y, client.y)};
  Host().RepaintRect(grown(m_rtTrack));
}

void ZoomTools::Release(POINT client, const MouseEventState& state) {
  EditorState& e = Editor();
  const int mode = e.MouseMode();
  const bool zoomIn = (mode == kMouseZoomIn) != state.alt;
  if (!zoomIn) {
    ZoomOut();
  } else if (!IsRectEmpty(m_rtTrack)) {
    ZoomToRect();
  } else if (e.GetZoom() < 1.0f) {
    const POINT to = CenterOnPoint(e.Frame(), ClientSize(), client);
    e.MoveFrameTo(to);
    ZoomIn();
  }
  m_rtTrack = RECT{};
  m_G.Release();
}

bool ZoomTools::ZoomAllowed(const char* function) const {
  if (!m_G.Page() || !Editor().DefaultParam()) {
    AC_LOG("%s: no page or parameters", function);
    ShowMessage(LoadFormatString(kStrMemoryError));
    return false;
  }
  if (m_G.CoverLocked()) {
    AC_LOG("%s: the cover cannot be edited", function);
    ShowMessage(LoadFormatString(kStrCoverLocked));
    return false;
  }
  return true;
}

void ZoomTools::ApplyZoom(float zoom) {
  EditorState& e = Editor();
  m_ZoomUi = ChangeZoom(e, ClientSize(), zoom);
  // Tests the zoom the editor holds after the change, not the one asked for.
  if (e.GetZoom() >= 1.0f) Host().SetCursorRes(kCursorZoomLimit);
  Host().ZoomChanged();
  e.Host()->SetControlPos();
  Host().Repaint();
}

void ZoomTools::ZoomIn() {
  if (!ZoomAllowed("ZoomIn")) return;
  ApplyZoom(Editor().GetZoom() + kZoomStep);
}

void ZoomTools::ZoomOut() {
  if (!ZoomAllowed("ZoomOut")) return;
  ApplyZoom(Editor().GetZoom() - kZoomStep);
}

void ZoomTools::ZoomToRect() {
  EditorState& e = Editor();
  // The zoom and the centre are both taken from the marquee before it is cleared, and it is
  // cleared before ApplyZoom repaints so that no outline is left on the zoomed page.
  const float zoom = ZoomToRectZoom(e.GetZoom(), QSize(m_rtTrack.Width(), m_rtTrack.Height()), ClientSize());
  const POINT centre{m_rtTrack.left + m_rtTrack.Width() / 2, m_rtTrack.top + m_rtTrack.Height() / 2};
  const POINT to = CenterOnPoint(e.Frame(), ClientSize(), centre);
  e.MoveFrameTo(to);
  m_rtTrack = RECT{};
  ApplyZoom(zoom);
}

void ZoomTools::ResetZoom() {
  EditorState& e = Editor();
  e.SetMouseMode(kMouseNone);
  e.ResetZoom();
  // ChangeZoom is not called here, so the button state is rebuilt by hand: neither tool checked,
  // and zooming in disabled on a locked cover.
  m_ZoomUi = ZoomUi{};
  m_ZoomUi.zoomInChecked = false;
  m_ZoomUi.zoomOutChecked = false;
  m_ZoomUi.zoomInEnabled = !m_G.CoverLocked();
  e.Host()->SetControlPos();
  Host().ZoomChanged();
}

}  // namespace ac
