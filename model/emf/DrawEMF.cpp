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

int DrawEMFData(QPainter* dc, const QByteArray& data, int rasterize, const QRectF& rect) {
  if (!dc || !dc->isActive() || data.isEmpty()) return 0;
  SCEMFRasterizer rasterizer;
  if (rasterizer.Init(dc, 0, &rect) != 0) return 0;
  return rasterizer.Play(data, rasterize != 0) == kEMFFinished ? 1 : 0;
}

int DrawEMF(QPainter* dc, const QString& path, int rasterize, QRect rect) {
  const QByteArray data = ReadWhole(path);
  if (data.isEmpty()) return 0;
  const int ok = DrawEMFData(dc, data, rasterize, QRectF(rect));
  if (!ok) AC_LOG("DrawEMF failed : %s", path);
  return ok;
}

QImage RasterizeEMFData(const QByteArray& data) {
  const QRectF frame = SCEMFRasterizer::FramePixels(data);
  if (frame.isEmpty()) return {};
  const double w = std::ceil(frame.width()), h = std::ceil(frame.height());
  if (w < 1 || h < 1 || w > kMaxNaturalSide || h > kMaxNaturalSide || w * h > kMaxNaturalPixels) return {};
  QImage img(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) return {};
  img.fill(Qt::transparent);
  QPainter p(&img);
  const int ok = DrawEMFData(&p, data, 1, QRectF(0, 0, w, h));
  p.end();
  return ok ? img : QImage();
}

QImage RasterizeEMF(const QString& path) {
  const QByteArray data = ReadWhole(path);
  return data.isEmpty() ? QImage() : RasterizeEMFData(data);
}
