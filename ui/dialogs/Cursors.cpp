#include "ui/dialogs/Cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <numbers>

namespace {

// Cursors are drawn at 32 x 32 in black with a white rim, so that they read
// on light photos and on the dark work area alike. Their numbers are cursor
// resources of their own: picture resources with the same numbers are other
// pictures and never become cursors.
constexpr int kSize = 32;

QImage Canvas() {
  QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// Strokes a path twice: a wide white rim, then the black line.
void Ink(QPainter& p, const QPainterPath& path, qreal width = 2.0) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, width + 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
}

void Fill(QPainter& p, const QPainterPath& path) {
  p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::black);
  p.drawPath(path);
}

// The plain arrow with its tip at (0, 0).
QPainterPath Arrow() {
  QPainterPath a;
  a.moveTo(1, 1);
  a.lineTo(1, 17);
  a.lineTo(5, 13);
  a.lineTo(8, 20);
  a.lineTo(11, 19);
  a.lineTo(8, 12);
  a.lineTo(13, 12);
  a.closeSubpath();
  return a;
}

// The rotate cursor: three quarters of a circle with an arrow head.
QCursor RotateCursor() {
  QImage img = Canvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath arc;
  arc.arcMoveTo(QRectF(7, 7, 18, 18), 90);
  arc.arcTo(QRectF(7, 7, 18, 18), 90, 270);
  Ink(p, arc);
  QPainterPath head;
  head.moveTo(16, 2);
  head.lineTo(22, 7);
  head.lineTo(16, 12);
  head.closeSubpath();
  Fill(p, head);
  p.end();
  return QCursor(QPixmap::fromImage(img), 16, 16);
}

// The magnifier of the zoom tools: sign 1 plus, -1 minus, 0 none (the limit).
QCursor ZoomCursor(int sign) {
  QImage img = Canvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath lens;
  lens.addEllipse(QRectF(3, 3, 17, 17));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QRectF(3, 3, 17, 17));
  Ink(p, lens);
  QPainterPath handle;
  handle.moveTo(18, 18);
  handle.lineTo(28, 28);
  Ink(p, handle, 4.0);
  QPainterPath mark;
  if (sign != 0) {
    mark.moveTo(7.5, 11.5);
    mark.lineTo(15.5, 11.5);
  }
  if (sign > 0) {
    mark.moveTo(11.5, 7.5);
    mark.lineTo(11.5, 15.5);
  }
  if (!mark.isEmpty()) {
    p.setPen(QPen(Qt::black, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(mark);
  }
  p.end();
  return QCursor(QPixmap::fromImage(img), 11, 11);
}

// The arrow with a small sign at its lower right: a close mark, a colour
// swatch (the background of the page) or a copy mark.
enum class ArrowSign { Close, Background, Copy };
QCursor ArrowWith(ArrowSign sign) {
  QImage img = Canvas();
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Fill(p, Arrow());
  const QRectF box(15, 15, 14, 14);
  switch (sign) {
    case ArrowSign::Close: {
      p.setPen(QPen(Qt::white, 1.0));
      p.setBrush(QColor(70, 70, 70));
      p.drawEllipse(box);
      p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(18.5, 18.5), QPointF(25.5, 25.5));
      p.drawLine(QPointF(25.5, 18.5), QPointF(18.5, 25.5));
      break;
    }
    case ArrowSign::Background: {
      p.setPen(QPen(Qt::black, 1.0));
      p.setBrush(Qt::white);
      p.drawRect(box);
      p.fillRect(box.adjusted(3, 3, -3, -3), QColor(90, 140, 200));
      break;
    }
    case ArrowSign::Copy: {
      p.setPen(QPen(Qt::black, 1.0));
      p.setBrush(Qt::white);
      p.drawRect(box);
      p.setPen(QPen(Qt::black, 2.0));
      p.drawLine(QPointF(22, 18), QPointF(22, 26));
      p.drawLine(QPointF(18, 22), QPointF(26, 22));
      break;
    }
  }
  p.end();
  return QCursor(QPixmap::fromImage(img), 1, 1);
}

}  // namespace

std::optional<QCursor> LoadCursorFromResource(int resource) {
  switch (resource) {
    case 420: return RotateCursor();
    case 421: return QCursor(Qt::ClosedHandCursor);  // panning a picture
    case 487: return ArrowWith(ArrowSign::Background);
    case 488: return ArrowWith(ArrowSign::Close);
    case 606: return ArrowWith(ArrowSign::Copy);     // an object dragged out to be copied
    case 948: return QCursor(Qt::OpenHandCursor);    // the hand tool
    case 949: return ZoomCursor(0);
    case 950: return ZoomCursor(-1);
    case 951: return ZoomCursor(1);
    default: return std::nullopt;
  }
}

QCursor LoadAniCursor() { return QCursor(Qt::WaitCursor); }

void SetClassCursor(QWidget* window, const std::optional<QCursor>& cursor) {
  if (!window) return;
  window->setCursor(cursor ? *cursor : QCursor(Qt::ArrowCursor));
}

void SetClassCursorRes(QWidget* window, int resource) { SetClassCursor(window, LoadCursorFromResource(resource)); }

void SetClassCursorStd(QWidget* window, Qt::CursorShape shape) {
  SetClassCursor(window, shape == Qt::BitmapCursor ? std::nullopt : std::optional<QCursor>(QCursor(shape)));
}
