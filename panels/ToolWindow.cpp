/*
 * Gives a frameless window its look and movement: a picture sets its size and background, and a
 * left press either hits the close mark or starts a drag. Press, move and release work together
 * through the drag flag and the grab point.
 */
#include "panels/ToolWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CToolWindow::CToolWindow(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  setMouseTracking(true);
}

void CToolWindow::SetPicture(const QImage& picture, const QRegion& shape) {
  m_picture = picture;
  m_shape = shape;
  setFixedSize(picture.size());
  // With an empty shape no mask is set, so a first picture without one shows as a full rectangle.
  if (!shape.isEmpty()) setMask(shape);
  update();
}

void CToolWindow::ShowAt(const QPoint& pos) {
  m_ptLast = pos;
  move(pos);
  show();
  raise();
}

void CToolWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, m_picture);
}

void CToolWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
  // Returns before the drag flag is set, so a press on the close mark cannot move the window.
  if (CloseMark().contains(event->position().toPoint())) {
    OnCloseMark();
    return;
  }
  // A press on the body drags the window, as a press on a caption would.
  m_bDragging = true;
  m_ptGrab = event->position().toPoint();
}

void CToolWindow::mouseMoveEvent(QMouseEvent* event) {
  if (m_bDragging) {
    // A grab at (10, 5) with the pointer at (310, 205) puts the window at (300, 200).
    const QPoint to = event->globalPosition().toPoint() - m_ptGrab;
    move(to);
    m_ptLast = to;
    return;
  }
  setCursor(CloseMark().contains(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CToolWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_bDragging = false;
  QDialog::mouseReleaseEvent(event);
}

void CToolWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QDialog::keyPressEvent(event);
}
