#pragma once
// The small windows that float inside the editor window: the dock palette
// (Page, Snap, zoom in, zoom out) at the edges it clings to and the zoom
// navigator at the top-right corner, shown while the page is zoomed beyond
// its fit. They follow the session's zoom: the dock's zoom buttons take the
// mouse's zoom state, the navigator the page's thumbnail and the part shown.
#include "platform/Rect.h"

#include <functional>

class CDockDlg;
class CZoomInfoDlg;
class QWidget;

namespace ac {
class EditSession;
struct ZoomUi;
}  // namespace ac

class CEditToolWindows {
public:
  // Both are children of the editor window, view; the dock shows at once. The
  // navigator's buttons call resetZoom (back to the fit) and scroll (the shown
  // part moved by dx, dy over the thumbnail image).
  CEditToolWindows(QWidget* view, ac::EditSession& session, std::function<void()> resetZoom,
                   std::function<void(int dx, int dy, const RECT& image)> scroll);

  CDockDlg* Dock() const { return m_dock; }
  CZoomInfoDlg* Navigator() const { return m_navigator; }
  // Shown (not hidden) and visible on screen (the window too).
  bool NavigatorShown() const;
  bool NavigatorVisible() const;
  // The dock at its edges (its zoom buttons reset at the fit zoom) and the navigator shown while zoomed.
  void Place();
  // The dock's zoom buttons after a zoom of the mouse or a reset to the fit.
  void ApplyZoomUi(const ac::ZoomUi& ui);
  void ZoomReset(bool zoomInEnabled);
  // The hand tool (Space) let go: the zoom buttons up, enabled by the zoom.
  void HandToolEnded();
  // The dock's Page button enabled by the page; Page and Snap raised when their tool window closes.
  void EnablePageTool(bool enable);
  void RaisePageTool();
  void RaiseSnapTool();
  // The navigator's thumbnail and the visible part.
  void UpdateNavigator();

private:
  QWidget* m_view;
  ac::EditSession& m_session;
  CDockDlg* m_dock;
  CZoomInfoDlg* m_navigator;
};
