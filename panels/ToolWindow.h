#pragma once
// The base of the floating tool windows (page, QR code, snap): a frameless
// tool window of its picture's size, shaped by the picture (setMask), which
// paints the picture as its whole background, is dragged by a press anywhere
// outside its controls, and may carry a close mark in its picture.
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>

class CToolWindow : public QDialog {
  Q_OBJECT
public:
  explicit CToolWindow(QWidget* parent);

  // The picture and the window's shape; the window takes the picture's size.
  void SetPicture(const QImage& picture, const QRegion& shape);
  const QImage& Picture() const { return m_picture; }
  QRegion Shape() const { return m_shape; }
  // Where the window was last placed (screen coordinates).
  QPoint m_ptLast;
  // Moves the window and shows it without activating it.
  void ShowAt(const QPoint& pos);
  bool IsDragging() const { return m_bDragging; }

protected:
  // The close mark, empty when the window has none.
  virtual QRect CloseMark() const { return {}; }
  virtual void OnCloseMark() { hide(); }
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Esc (and every other way of rejecting) only closes the window.
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override { hide(); }

private:
  QImage m_picture;
  QRegion m_shape;
  bool m_bDragging = false;
  QPoint m_ptGrab;  // the press in window coordinates
};
