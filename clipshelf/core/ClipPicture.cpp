/*
 * Loads one picture file either as raw metafile bytes or as a decoded image, and paints it fitted
 * into a rectangle. Load decides the kind from the leading bytes, not from the file name, and
 * fills just one of the two stores. Whether the metafile bytes are empty then tells Draw which way
 * to paint.
 */
#include "clipshelf/core/ClipPicture.h"

#include "model/emf/DrawEMF.h"
#include "model/emf/SCEMFRasterizer.h"
#include "platform/BoundedRead.h"
#include "services/image/PngGuard.h"
#include "services/net/TransferLimits.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace ac {
namespace {

// An enhanced metafile starts with its header record (type 1) that carries
// the signature " EMF" at offset 40.
bool looksLikeMetafile(const QByteArray& head) {
  // The signature's four bytes end at offset 44, so a shorter head can't be compared.
  if (head.size() < 44) return false;
  uint32_t type = 0, signature = 0;
  std::memcpy(&type, head.constData(), 4);
  std::memcpy(&signature, head.constData() + 40, 4);
  return type == 1 && signature == 0x464D4520;
}

constexpr int kAllocationLimitMB = 256;

}  // namespace

// A 50x25 picture in a 100x80 target gets width 98 and height 49, placed 1 pixel from the left and
// 15 from the top. Targets of 2 pixels or less give an empty rectangle, which makes Draw paint
// nothing.
QRect FitPictureRect(const QRect& target, const QSize& picture) {
  const int W = target.width(), H = target.height();
  const int w = picture.width(), h = picture.height();
  if (W <= 2 || H <= 2 || w <= 0 || h <= 0) return {};
  int dw = 0, dh = 0;
  if (w < h) {
    dh = H - 2;
    dw = int(std::floor(double(H - 2) * w / h + 0.5));
  } else {
    dw = W - 2;
    dh = int(std::floor(double(W - 2) * h / w + 0.5));
  }
  return QRect(target.left() + (W - dw) / 2, target.top() + (H - dh) / 2, dw, dh);
}

std::shared_ptr<const ClipPicture> ClipPicture::Load(const QString& path) {
  // Opened without waiting, a regular file only: a pipe or a device in the
  // clip-art folder is no picture, at once.
  QFile file;
  if (!OpenRegularFile(file, path)) return nullptr;
  auto picture = std::make_shared<ClipPicture>();
  // Peeking leaves the read position at the start, so both branches below still see the whole
  // file.
  if (looksLikeMetafile(file.peek(44))) {
    if (file.size() > http::MaxBytes(http::FileKind::Picture)) return nullptr;
    picture->m_emf = file.readAll();
    const QRectF frame = SCEMFRasterizer::FramePixels(picture->m_emf);
    const QSize size(int(std::lround(frame.width())), int(std::lround(frame.height())));
    // A frame that rounds to zero pixels in either direction has no proportions to fit, so it
    // counts as unreadable.
    if (frame.isEmpty() || size.isEmpty()) return nullptr;
    picture->m_size = size;
    return picture;
  }
  ac::PictureReader reader(&file);
  reader->setAllocationLimit(kAllocationLimitMB);
  QImage image = reader.canRead() ? reader->read() : QImage();
  if (image.isNull()) return nullptr;
  picture->m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  picture->m_size = picture->m_image.size();
  return picture;
}

void ClipPicture::Draw(QPainter& painter, const QRect& target, bool highQuality) const {
  const QRect rect = FitPictureRect(target, m_size);
  if (rect.isEmpty()) return;
  // Saved and restored so that the caller's render hints survive.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, highQuality);
  painter.setRenderHint(QPainter::Antialiasing, highQuality);
  if (IsMetafile())
    DrawEMFData(&painter, m_emf, highQuality ? 1 : 0, QRectF(rect));
  else
    painter.drawImage(rect, m_image);
  painter.restore();
}

}  // namespace ac
