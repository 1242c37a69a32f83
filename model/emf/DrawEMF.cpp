#include "model/emf/DrawEMF.h"

#include "model/emf/SCEMFRasterizer.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

// Clip art is small; a larger file is not a metafile of ours.
constexpr qint64 kMaxFileSize = qint64(256) << 20;
// Largest natural size of a rasterized metafile: per side and in pixels.
constexpr double kMaxNaturalSide = 8192;
constexpr double kMaxNaturalPixels = 32.0 * 1024 * 1024;

QByteArray ReadWhole(const QString& path) {
  if (path.isEmpty()) return {};
  const QFileInfo info(path);
  if (!info.isFile() || info.size() == 0 || info.size() > kMaxFileSize) return {};
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace

int DrawEMFData(QPainter* dc, const QByteArray& data, int rasterize, const QRectF& rect, int* refusedBitmaps) {
  if (refusedBitmaps) *refusedBitmaps = 0;
  if (!dc || !dc->isActive() || data.isEmpty()) return 0;
  SCEMFRasterizer rasterizer;
  if (rasterizer.Init(dc, 0, &rect) != 0) return 0;
  const int result = rasterizer.Play(data, rasterize != 0);
  if (refusedBitmaps) *refusedBitmaps = rasterizer.Renderer()->RefusedBitmaps();
  return result == kEMFFinished ? 1 : 0;
}

int DrawEMF(QPainter* dc, const QString& path, int rasterize, QRect rect) {
  const QByteArray data = ReadWhole(path);
  if (data.isEmpty()) return 0;
  const int ok = DrawEMFData(dc, data, rasterize, QRectF(rect));
  if (!ok) AC_LOG("DrawEMF failed : %s", path);
  return ok;
}

QSize EMFNaturalSize(const QByteArray& data) {
  const QRectF frame = SCEMFRasterizer::FramePixels(data);
  if (frame.isEmpty()) return {};
  const double w = std::ceil(frame.width()), h = std::ceil(frame.height());
  if (w < 1 || h < 1 || w > kMaxNaturalSide || h > kMaxNaturalSide || w * h > kMaxNaturalPixels) return {};
  return QSize(int(w), int(h));
}

QImage RasterizeEMFData(const QByteArray& data, QSize need, int* refusedBitmaps) {
  if (refusedBitmaps) *refusedBitmaps = 0;
  QSize size = EMFNaturalSize(data);
  if (size.isEmpty()) return {};
  // Smaller than the natural size when the need is: the least size of the
  // picture's proportions that covers it.
  if (!need.isEmpty() && (need.width() < size.width() || need.height() < size.height())) {
    const double scale =
        std::min(1.0, std::max(double(need.width()) / size.width(), double(need.height()) / size.height()));
    size = QSize(std::clamp(int(std::ceil(size.width() * scale)), 1, size.width()),
                 std::clamp(int(std::ceil(size.height() * scale)), 1, size.height()));
  }
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) return {};
  img.fill(Qt::transparent);
  QPainter p(&img);
  const int ok = DrawEMFData(&p, data, 1, QRectF(QPointF(0, 0), QSizeF(size)), refusedBitmaps);
  p.end();
  return ok ? img : QImage();
}

QImage RasterizeEMF(const QString& path, QSize need, int* refusedBitmaps, QSize* naturalSize) {
  if (refusedBitmaps) *refusedBitmaps = 0;
  if (naturalSize) *naturalSize = QSize();
  const QByteArray data = ReadWhole(path);
  if (data.isEmpty()) return QImage();
  if (naturalSize) *naturalSize = EMFNaturalSize(data);
  return RasterizeEMFData(data, need, refusedBitmaps);
}
