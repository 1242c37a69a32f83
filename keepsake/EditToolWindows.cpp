/*
 * Keeps the dock's zoom buttons and the navigator in step with the zoom held by the session's
 * editor state. Place derives both from that state, while ApplyZoomUi, ZoomReset and HandToolEnded
 * touch the dock alone. Place also refreshes the navigator's picture and view rectangle through
 * UpdateNavigator.
 */
#include "keepsake/EditToolWindows.h"

#include "editor/EditSession.h"
#include "editor/Zoom.h"
#include "keepsake/DockDlg.h"
#include "keepsake/ZoomInfoDlg.h"
#include "ui/skin/SkinButton.h"

#include <QWidget>

CEditToolWindows::CEditToolWindows(QWidget* view, ac::EditSession& session, std::function<void()> resetZoom,
                                   std::function<void(int dx, int dy, const RECT& image)> scroll)
    : m_view(view),
      m_session(session),
      m_dock(new CDockDlg(view, session)),
      m_navigator(new CZoomInfoDlg(view, std::move(resetZoom), std::move(scroll))) {
  m_dock->show();
}

bool CEditToolWindows::NavigatorShown() const { return !m_navigator->isHidden(); }
bool CEditToolWindows::NavigatorVisible() const { return m_navigator->isVisible(); }

// At any other zoom on an unlocked page the dock buttons keep the state last set, for instance by
// ApplyZoomUi.
void CEditToolWindows::Place() {
  const ac::EditorState& e = m_session.Editor();
  m_dock->KeepDocked();
  if (ac::ZoomLocked(e)) {
    // A leather front cover: nothing to zoom, whichever way the page was reached.
    for (CxSkinButton* b : {m_dock->m_btnZoomIn, m_dock->m_btnZoomOut}) {
      b->SetCheck(0);
      b->setEnabled(false);
    }
  } else if (e.GetZoom() == e.GetFitZoom()) {
    // Back at the fit zoom (a page switch, a new size): nothing to zoom out, room to zoom in.
    m_dock->m_btnZoomOut->SetCheck(0);
    m_dock->m_btnZoomOut->setEnabled(false);
    m_dock->m_btnZoomIn->setEnabled(true);
    // In zoom-in mode the button stays down, since the tool can be active while the page is still
    // at its fit.
    if (e.MouseMode() != ac::kMouseZoomIn) m_dock->m_btnZoomIn->SetCheck(0);
  }
  const bool zoomed = e.EditCartItem() && e.GetZoom() != e.GetFitZoom();
  // Cornered only as it appears; later calls leave its position alone.
  if (zoomed && !m_navigator->isVisible()) m_navigator->PlaceAtCorner();
  m_navigator->setVisible(zoomed);
  // Must follow setVisible, because UpdateNavigator returns early while the navigator is not
  // visible.
  if (zoomed) UpdateNavigator();
}

void CEditToolWindows::ApplyZoomUi(const ac::ZoomUi& ui) {
  m_dock->m_btnZoomIn->setEnabled(ui.zoomInEnabled);
  m_dock->m_btnZoomOut->setEnabled(ui.zoomOutEnabled);
  // Checks are only cleared here; a true flag leaves the button as it is.
  if (!ui.zoomInChecked) m_dock->m_btnZoomIn->SetCheck(0);
  if (!ui.zoomOutChecked) m_dock->m_btnZoomOut->SetCheck(0);
}

void CEditToolWindows::ZoomReset(bool zoomInEnabled) { m_dock->UpdateDock(zoomInEnabled); }

void CEditToolWindows::HandToolEnded() {
  const ac::EditorState& e = m_session.Editor();
  m_dock->m_btnZoomIn->SetCheck(0);
  m_dock->m_btnZoomOut->SetCheck(0);
  m_dock->m_btnZoomOut->setEnabled(e.GetZoom() != e.GetFitZoom());
  // Zooming in is disabled at exactly 1.0, zooming out at the fit.
  m_dock->m_btnZoomIn->setEnabled(e.GetZoom() != 1.0f);
}

void CEditToolWindows::EnablePageTool(bool enable) {
  if (m_dock->m_btnPage) m_dock->m_btnPage->setEnabled(enable);
}

void CEditToolWindows::RaisePageTool() {
  if (m_dock->m_btnPage->GetCheck()) m_dock->m_btnPage->SetCheck(0);
}

void CEditToolWindows::RaiseSnapTool() {
  if (m_dock->m_btnSnap->GetCheck()) m_dock->m_btnSnap->SetCheck(0);
}

void CEditToolWindows::UpdateNavigator() {
  if (!m_navigator->isVisible()) return;
  const ac::EditorState& e = m_session.Editor();
  const int at = e.ThumbIndexOf(e.EditCartItem());
  const std::vector<QImage>& thumbs = m_session.Thumbnails();
  // Without a usable thumbnail the navigator keeps the picture it had, but its rectangle still
  // updates.
  if (at >= 0 && std::size_t(at) < thumbs.size() && !thumbs[std::size_t(at)].isNull())
    m_navigator->SetThumbnail(thumbs[std::size_t(at)]);
  const RECT& f = e.Frame();
  const float z = e.GetZoom();
  // The frame's corner is already in view pixels and only its size is scaled: left 10, width 800
  // and zoom 0.5 give a right edge of 410.
  m_navigator->SetZoomInfo(RECT{0, 0, m_view->width(), m_view->height()},
                           RECT{f.left, f.top, f.left + int(float(f.Width()) * z), f.top + int(float(f.Height()) * z)});
  m_navigator->repaint();
}
