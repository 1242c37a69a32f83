#include "model/graphics/ImageHelpers.h"

#include "model/graphics/BitmapResource.h"
#include "model/graphics/Geometry.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "services/image/Picture.h"

#include <QFile>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

const QString kPng = QStringLiteral("PNG");
// Cut masks are the overlay's number plus this.
constexpr uint32_t kCutMaskOffset = 1000;

// Makes pure red pixels transparent (the key colour of bitmap resources).
QImage keyOutRed(const QImage& source) {
  QImage img = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if ((px[x] & 0x00FFFFFFu) == 0x00FF0000u) px[x] = 0;
    }
  }
  return img;
}

QImage loadMask(uint32_t id, const QString& type) {
  CGdiPlusBitmapResource res;
  if (!res.Load(id, type, ResourceModule::Stencilpack)) {
    AC_LOG("ResourceID : %d / ResourceType : %s / GetLastError : %d", id, type, 0);
    return {};
  }
  return res.Image();
}

}  // namespace

QImage WrapTile(const QImage& picture, int mode) {
  const bool flipX = mode == 1 || mode == 3, flipY = mode == 2 || mode == 3;
  if (!flipX && !flipY) return picture;
  const int w = picture.width(), h = picture.height();
  QImage tile(flipX ? 2 * w : w, flipY ? 2 * h : h, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  QPainter p(&tile);
  p.drawImage(0, 0, picture);
  if (flipX) p.drawImage(w, 0, picture.mirrored(true, false));
  if (flipY) p.drawImage(0, h, picture.mirrored(false, true));
  if (flipX && flipY) p.drawImage(w, h, picture.mirrored(true, true));
  return tile;
}


QRect DrawBitmapRes(QPainter* painter, unsigned bitmapId, int x, int y, int width, int height, bool transparent) {
  if (!painter) {
    AC_LOG("Invalide Parameter hDCSrc is NULL / nBmpID : %d", bitmapId);
    return {};
  }
  QImage picture = ac::art::Bitmap(int(bitmapId));
  if (picture.isNull()) {
    AC_LOG("Failure loading image / nBmpID : %d", bitmapId);
    return {};
  }
  if (width == 0) width = picture.width();
  if (height == 0) height = picture.height();
  if (transparent) picture = keyOutRed(picture);
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(QRect(x, y, width, height), picture);
  painter->restore();
  return QRect(x, y, width, height);
}

QRect DrawStreamRes(QPainter* painter, const QString& type, const QString& name, int x, int y, int width, int height,
                    int mode) {
  CGdiPlusBitmapResource res;
  if (!painter || !res.Load(name, type, ResourceModule::Program)) {
    AC_LOG("Failure loading image");
    return {};
  }
  const QImage& picture = res.Image();
  if (width == 0) width = picture.width();
  if (height == 0) height = picture.height();
  const QRect rect(x, y, width, height);
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  if (mode == 4) {
    painter->drawImage(rect, picture);
  } else {
    painter->fillRect(rect, QBrush(WrapTile(picture, mode)));
  }
  painter->restore();
  return rect;
}

void FillColorRect(QPainter* painter, int x, int y, int width, int height, uint32_t colorref) {
  if (!painter) return;
  painter->fillRect(QRect(x, y, width, height), QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF));
}

QImage CreateDIB(int width, int height, int bitCount) {
  QImage::Format format = QImage::Format_Invalid;
  switch (bitCount) {
    case 32: format = QImage::Format_RGB32; break;
    case 24: format = QImage::Format_RGB888; break;
    case 16: format = QImage::Format_RGB555; break;
    case 8: format = QImage::Format_Indexed8; break;
    case 1: format = QImage::Format_Mono; break;
    default: return {};
  }
  if (width <= 0 || height <= 0) return {};
  QImage image(width, height, format);
  if (image.isNull()) return image;
  if (bitCount == 8) {
    QList<QRgb> grey(256);
    for (int i = 0; i < 256; ++i) grey[i] = qRgb(i, i, i);
    image.setColorTable(grey);
  } else if (bitCount == 1) {
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  }
  image.fill(0);
  return image;
}

void DrawCloseMark(QPainter* painter, int left, int top, int right, int bottom) {
  if (!painter || right - left <= 14 || bottom - top <= 14) return;
  const RECT mark = GetCloseMarkRect(top, right, 1.0f);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(QColor(255, 0, 0), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(mark.left, mark.top, mark.Width() - 1, mark.Height() - 1);
  painter->drawLine(mark.left, mark.top, mark.right - 1, mark.bottom - 1);
  painter->drawLine(mark.right - 1, mark.top, mark.left, mark.bottom - 1);
  painter->restore();
}

QRect GetMaskDrawRect(const RECT& frame, const RECT& window, int maskWidth, int maskHeight, int rotateType) {
  const RECT m = RotateFlipRect(maskWidth, maskHeight, rotateType, window);
  if (IsRectEmpty(m)) return QRect(0, 0, 0, 0);
  const float sx = float(frame.right - frame.left) / float(m.right - m.left);
  const float sy = float(frame.bottom - frame.top) / float(m.bottom - m.top);
  const int x = frame.left - int(float(m.left) * sx);
  const int y = frame.top - int(float(m.top) * sy);
  const bool sideways = rotateType % 2 == 1;
  const int w = int(sx * float(sideways ? maskHeight : maskWidth));
  const int h = int(sy * float(sideways ? maskWidth : maskHeight));
  return QRect(x, y, w, h);
}

QImage CreateMaskImage(uint32_t index, const QString& type, int rotateType, const RECT& frame,
                       const RECT& window, QSize* maskSize) {
  if (index == 0) {
    AC_LOG("dwMaskIndex : %d", index);
    return {};
  }
  if (type != kPng) {
    AC_LOG("strMaskType : %s", type);
    return {};
  }
  const QImage mask = loadMask(index, type);
  if (mask.isNull()) return {};
  if (maskSize) *maskSize = mask.size();
  const QRect r = GetMaskDrawRect(frame, window, mask.width(), mask.height(), rotateType);
  if (r.width() <= 0 || r.height() <= 0) {
    AC_LOG("dwMaskIndex : %d", index);
    return {};
  }
  const QImage turned = RotateFlipImage(mask, rotateType);
  QImage out = turned.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (out.isNull()) {
    AC_LOG("ResourceID : %d / ResourceType : %s / GetLastError : %d", index, type, 0);
    return out;
  }
  // The overlay lies over the photo only: where the cut mask takes the photo
  // away, the overlay goes too, so nothing is drawn outside the mask's shape
  // (a turned frame's corners would else cover the page and its neighbours).
  const QImage cut = loadMask(index + kCutMaskOffset, type);
  if (cut.isNull()) return out;  // the photo stays uncut then: the overlay shapes it
  const QImage cutScaled = RotateFlipImage(cut, rotateType)
                               .scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
  out = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < out.height(); ++y) {
    auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto* g = reinterpret_cast<const QRgb*>(cutScaled.constScanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const int level = (qRed(g[x]) + qGreen(g[x]) + qBlue(g[x])) / 3;
      // premultiplied: every channel scales with the alpha
      const QRgb p = px[x];
      px[x] = qRgba(qRed(p) * level / 255, qGreen(p) * level / 255, qBlue(p) * level / 255, qAlpha(p) * level / 255);
    }
  }
  return out;
}

int DrawMaskImage(QPainter* painter, const QImage* mask, uint32_t index, const QString& type, int rotateType,
                  float angle, int pageWidth, int pageHeight, const RECT& frame, const RECT& window,
                  int maskWidth, int maskHeight) {
  if (!painter) {
    AC_LOG("hDC is NULL : %d", 0);
    return 0;
  }
  if (index == 0) {
    AC_LOG("dwMaskIndex : %d", index);
    return 1;
  }
  if (type != kPng) {
    AC_LOG("strMaskType : %s", type);
    return 1;
  }
  if (!mask || mask->isNull()) {
    AC_LOG("strMaskType : %s", type);
    return 0;
  }
  const QRect r = GetMaskDrawRect(frame, window, maskWidth, maskHeight, rotateType);
  if (r.isEmpty()) return 1;
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setClipRect(QRect(0, 0, pageWidth, pageHeight), Qt::IntersectClip);
  if (angle != 0.0f) {
    const QPointF centre((frame.right - frame.left) / 2.0 + frame.left, (frame.bottom - frame.top) / 2.0 + frame.top);
    painter->translate(centre);
    painter->rotate(angle);
    painter->translate(-centre);
  }
  if (mask->size() == r.size()) painter->drawImage(r.topLeft(), *mask);
  else painter->drawImage(r, *mask);
  painter->restore();
  return 1;
}

int BlendMaskImage(const QImage* source, QImage* out, uint32_t index, const QString& type, QSize* maskSize,
                   int rotateType, const RECT& target, const RECT& placement, const RECT& window) {
  if (!out) return 0;
  if (index == 0) {
    if (source) *out = *source;
    return source ? 1 : 0;
  }
  if (!source || source->isNull()) {
    AC_LOG("pbmSrc : 0x%08x / st : %d / GetLastError : %d", 0, 2, 0);
    return 0;
  }
  const bool png = type == kPng;
  const uint32_t id = png ? index + kCutMaskOffset : index;
  const int w = target.Width(), h = target.Height();
  QImage picture;
  if (w > 0 && h > 0) {
    picture = source->scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
  }
  if (picture.isNull()) {
    AC_LOG("pbmResize : 0x%08x / st : %d / GetLastError : %d / nWidth : %d / nHeight : %d", 0, 3, 0, w, h);
    return 0;
  }
  QImage grey(w, h, QImage::Format_ARGB32);
  if (grey.isNull()) {
    AC_LOG("st : %d / GetLastError : %d", 3, 0);
    return 0;
  }
  grey.fill(Qt::transparent);
  const QImage mask = loadMask(id, type);
  if (mask.isNull()) return 0;
  if (maskSize) *maskSize = mask.size();
  const QImage turned = RotateFlipImage(mask, rotateType);
  const RECT from = RotateFlipRect(mask.width(), mask.height(), rotateType, window);
  {
    QPainter p(&grey);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect to(placement.left - target.left, placement.top - target.top, placement.Width(), placement.Height());
    const QRect src = png ? QRect(from.left, from.top, from.Width(), from.Height()) : turned.rect();
    p.drawImage(to, turned, src);
  }
  for (int y = 0; y < h; ++y) {
    auto* a = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const auto* g = reinterpret_cast<const QRgb*>(grey.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const int level = (qBlue(g[x]) + qGreen(g[x]) + qRed(g[x])) / 3;
      const float f = float(level) / 255.0f;
      a[x] = (a[x] & 0x00FFFFFFu) | (uint32_t(int(f * float(qAlpha(a[x])))) << 24);
    }
  }
  *out = picture;
  return 1;
}

QSize ThumbnailSize(QSize picture) {
  const int w = picture.width(), h = picture.height();
  if (w <= 0 || h <= 0) return {};
  const int longer = std::max(w, h), shorter = std::min(w, h);
  const int other = std::max(1, int(double(shorter) * 100.0 / double(longer) + 0.5));
  return w >= h ? QSize(100, other) : QSize(other, 100);
}

int CreateThumbImage(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    AC_LOG("status : %d / GetLastError : %d", int(ac::kStatusFileNotFound), int(file.error()));
    return 0;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  const ac::CPicture header = ac::CPicture::FromData(bytes, false, QSize(), false);
  if (!header.IsOk()) {
    AC_LOG("status : %d / GetLastError : %d", header.Status(), 0);
    return 0;
  }
  const QSize size = ThumbnailSize(header.Size());
  const ac::CPicture picture = ac::CPicture::FromData(bytes, true, size, false);
  if (!picture.IsOk()) {
    AC_LOG("Bitmap Clone Failed / st : %d", picture.Status());
    return 0;
  }
  const QImage thumb = picture.Image().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (thumb.isNull()) {
    AC_LOG("GetThumbnailImage Failed / st : %d", int(ac::kStatusOutOfMemory));
    return 0;
  }
  const int st = SaveImageToJPEG(&thumb, path, false);  // a cache: replaced at once, not flushed
  if (st != ac::kStatusOk) {
    AC_LOG("status : %d / GetLastError : %d", st, 0);
    return 0;
  }
  return 1;
}
