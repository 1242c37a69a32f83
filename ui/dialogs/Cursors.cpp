#include "ui/dialogs/Cursors.h"

#include "platform/Art.h"

#include <QPixmap>
#include <QWidget>

std::optional<QCursor> LoadCursorFromResource(int resource) {
  if (!ac::art::Find(QString::number(resource)) && !ac::art::HasFile(QString::number(resource))) return std::nullopt;
  const QImage img = ac::art::Bitmap(resource);
  if (img.isNull()) return std::nullopt;
  return QCursor(QPixmap::fromImage(img));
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
