#pragma once
// The zoom navigator: a small translucent window over the editor's top-right
// corner showing the whole current page with a red rectangle around the part
// the editor shows. A drag in the picture scrolls the editor, the "X"
// returns it to the fit zoom, a press elsewhere moves the navigator. Its
// geometry is editor/Zoom's; this window only paints and forwards the mouse
// to the editor through the callbacks below.
#include "platform/Rect.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>

class CZoomInfoDlg : public QWidget {
public:
  // parent: the editor's window; resetZoom: the "X" (back to the fit zoom);
  // scroll: a drag in the picture by (dx, dy) navigator pixels, with the
  // thumbnail's rectangle.
  CZoomInfoDlg(QWidget* parent, std::function<void()> resetZoom,
               std::function<void(int dx, int dy, const RECT& image)> scroll);

  // Both rectangles in the editor's client coordinates: its client area and
  // the page on screen.
  void SetZoomInfo(const RECT& client, const RECT& page);
  // The editor's page thumbnail.
  void SetThumbnail(const QImage& thumb) { m_Thumb = thumb; }
  // Moves the navigator to the editor's top-right corner.
  void PlaceAtCorner();

  RECT m_rtView;     // picture area
  RECT m_rtImage;    // the thumbnail inside it
  RECT m_rtVisible;  // the red rectangle
  QPoint m_ptLast;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  std::function<void()> m_resetZoom;
  std::function<void(int, int, const RECT&)> m_scroll;
  QImage m_Thumb;
  bool m_bScrolling = false;
  bool m_bMoving = false;
  QPoint m_ptGrab;  // where the navigator was taken when it is moved
};
