#pragma once
// The order's print file of one page of the editor, drawn as the
// composition draws it: from a copy of the page, on white, at size.
#include "editor/PageSnapshot.h"
#include "order/CompositionWorker.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

namespace ac::test {

// A null picture when the drawing failed.
inline QImage PrintedPage(const EditorState& editor, const CCartItem* page, QSize size) {
  auto snapshot = std::make_shared<PageSnapshot>(editor, std::vector<const CCartItem*>{page});
  CartItemAlbum album(snapshot.get(), {std::shared_ptr<const CCartItem>(snapshot, snapshot->Pages()[0].get())});
  QImage canvas(size, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter p(&canvas);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!album.DrawUnit(0, p, canvas.size(), nullptr)) return QImage();
  return canvas;
}

}  // namespace ac::test
