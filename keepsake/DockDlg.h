#pragma once
// The dock palette: the small floating palette inside the album editor with
// the Page, Snap, ZoomIn and ZoomOut toggle buttons. It is dragged by a
// 10-pixel grip at its left edge, never leaves the editor's client area and
// clings to an edge it is dropped within 10 pixels of (ac::ClampDock). Its
// zoom buttons set the session's zoom tool; the page and snap tools are
// shown through the callbacks below.
#include <QWidget>

#include <functional>

class CxSkinButton;

namespace ac {
class EditSession;
}

class CDockDlg : public QWidget {
public:
  // parent: the editor's window, whose client area the palette stays in.
  CDockDlg(QWidget* parent, ac::EditSession& session);

  // Edges of the editor's client area the palette touches: 1 left, 2 top,
  // 4 right, 8 bottom.
  int m_nDockSide = 6;
  CxSkinButton* m_btnPage = nullptr;
  CxSkinButton* m_btnSnap = nullptr;
  CxSkinButton* m_btnZoomIn = nullptr;
  CxSkinButton* m_btnZoomOut = nullptr;
  // The page and snap tool windows, shown (true) or hidden by the palette.
  std::function<void(bool)> m_showPageTool;
  std::function<void(bool)> m_showSnapTool;

  // Places the buttons.
  void RecalcLayout();
  // Moves the palette to (x, y) inside the editor, clamped and docked.
  void MoveTo(int x, int y);
  // Keeps the palette at the edges it touches after the editor changed size.
  void KeepDocked();
  // After a zoom reset: ZoomIn enabled unless the page cannot be edited,
  // ZoomOut disabled.
  void UpdateDock(bool zoomInEnabled);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void HideTools();
  void OnZoom(bool in);
  ac::EditSession& m_session;
  bool m_bDragging = false;
  QPoint m_ptGrab;
};
