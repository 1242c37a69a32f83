/*
 * Shows a drag picture in a click-through window placed so that the picture's hot spot lies under
 * the given global point.
 */
#include "ui/skin/GhostWindow.h"

#include <QPainter>

namespace ac {

GhostWindow::GhostWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowOpacity(0.6);
}

void GhostWindow::Start(const QImage& picture, QPoint hotSpot, QPoint global) {
  m_picture = picture;
  m_hotSpot = hotSpot;
  // A null picture has no size; the window is still given at least one pixel.
  resize(picture.size().expandedTo(QSize(1, 1)));
  MoveTo(global);
  show();
}

void GhostWindow::MoveTo(QPoint global) { move(global - m_hotSpot); }

void GhostWindow::Stop() {
  hide();
  m_picture = QImage();
}

void GhostWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!m_picture.isNull()) p.drawImage(0, 0, m_picture);
}

}  // namespace ac
