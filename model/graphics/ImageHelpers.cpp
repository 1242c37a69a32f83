#include "model/graphics/ImageHelpers.h"

#include "model/graphics/BitmapResource.h"
#include "model/graphics/Geometry.h"
#include "platform/Art.h"
#include "platform/BoundedRead.h"
#include "platform/Log.h"
#include "services/image/DecodeLimits.h"
#include "services/image/Picture.h"

#include <QFile>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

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

// Mask pictures decoded once for the run. Every drawing of a masked photo
// needs its cut mask twice (the photo's cut and its overlay's) and its
// overlay once, on every page, the edit screen's and the print's: the same
// few PNG files decoded again and again. Pages are drawn
// on several threads at once: the cache is guarded, and what it hands out
// are shared copies the callers only read (a write detaches). The few masks
// a book uses fit; the least recently used goes first beyond the bound, and
// a picture larger than the bound is decoded each time.
class MaskPictures {
public:
  static constexpr qsizetype kMaxBytes = 32 * 1024 * 1024;

  static MaskPictures& Instance() {
    static MaskPictures cache;
    return cache;
  }

  // Mask picture id of the pack at path, or a null picture when it is not
  // kept (yet).
  QImage Find(const QString& path, uint32_t id, const QString& type) {
    std::lock_guard lock(m_mutex);
    for (Entry& e : m_entries) {
      if (e.id == id && e.type == type && e.path == path) {
        e.used = ++m_clock;
        return e.image;
      }
    }
    return {};
  }

  void Keep(const QString& path, uint32_t id, const QString& type, const QImage& image) {
    const qsizetype bytes = image.sizeInBytes();
    if (image.isNull() || bytes > kMaxBytes) return;
    std::lock_guard lock(m_mutex);
    for (const Entry& e : m_entries) {
      if (e.id == id && e.type == type && e.path == path) return;  // another thread was first
    }
    m_bytes += bytes;
    m_entries.push_back(Entry{path, id, type, image, ++m_clock});
    while (m_bytes > kMaxBytes) {
      const auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                           [](const Entry& a, const Entry& b) { return a.used < b.used; });
      m_bytes -= oldest->image.sizeInBytes();
      m_entries.erase(oldest);
    }
  }

private:
  struct Entry {
    QString path;
    uint32_t id;
    QString type;
    QImage image;
    uint64_t used;
  };
  std::mutex m_mutex;
  std::vector<Entry> m_entries;  // guarded by m_mutex
  qsizetype m_bytes = 0;         // of the kept pictures, guarded by m_mutex
  uint64_t m_clock = 0;          // guarded by m_mutex
};

QImage loadMask(uint32_t id, const QString& type) {
  // Keyed by the pack too: another pack set later has pictures of its own.
  const QString pack = ac::StencilpackPath();
  QImage image = MaskPictures::Instance().Find(pack, id, type);
  if (!image.isNull()) return image;
  CGdiPlusBitmapResource res;
  if (!res.Load(id, type, ResourceModule::Stencilpack)) {
    AC_LOG("ResourceID : %d / ResourceType : %s / GetLastError : %d", id, type, 0);
    return {};
  }
  MaskPictures::Instance().Keep(pack, id, type, res.Image());
  return res.Image();
}

// The grey level of a cut mask's pixel: the photo's opacity there.
inline uint32_t CutLevel(QRgb g) { return (uint32_t(qRed(g)) + uint32_t(qGreen(g)) + uint32_t(qBlue(g))) / 3; }

// The one colour every visible pixel of the overlay (Format_ARGB32) has, as
// masks are white outside their shape; false when it has more.
bool OneColour(const QImage& overlay, QRgb* colour) {
  bool found = false;
  QRgb one = 0;
  const int w = overlay.width(), h = overlay.height();
  for (int y = 0; y < h; ++y) {
    const auto* px = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      if (qAlpha(px[x]) == 0) continue;
      const QRgb c = px[x] & 0x00FFFFFFu;
      if (found && c != one) return false;
      one = c;
      found = true;
    }
  }
  *colour = one;
  return true;
}

// The premultiplied overlay (scaled to its draw rectangle) kept only where
// the cut mask, scaled alike, keeps the photo: every channel times the cut's
// grey level. Pixels wholly inside the cut keep what they are.
void KeepInsideCut(QImage* overlay, const QImage& cutScaled) {
  const QImage grey = cutScaled.convertToFormat(QImage::Format_RGB32);
  const int w = overlay->width(), h = overlay->height();
  for (int y = 0; y < h; ++y) {
    const auto* g = reinterpret_cast<const QRgb*>(grey.constScanLine(y));
    auto* px = reinterpret_cast<QRgb*>(overlay->scanLine(y));
    for (int x = 0; x < w; ++x) {
      const uint32_t level = CutLevel(g[x]);
      if (level == 255) continue;
      const QRgb p = px[x];
      px[x] = qRgba(int(qRed(p) * level / 255), int(qGreen(p) * level / 255), int(qBlue(p) * level / 255),
                    int(qAlpha(p) * level / 255));
    }
  }
}

// The overlay of one colour kept inside the cut, as KeepInsideCut does, with
// one scaling instead of two: the overlay's opacity and the cut's level
// travel as two channels of one opaque picture, are rotate-flipped and
// scaled together (each channel alike, as the overlay alone would be) and
// multiplied after. The picture is Format_ARGB32 as the overlay is, so that
// it is scaled by the same road, which spreads a large scaling over the
// cores. Format_ARGB32_Premultiplied, size `to`; null when it cannot be made.
QImage KeepOneColourInsideCut(const QImage& overlay, QRgb colour, const QImage& cut, int rotateType, QSize to) {
  const QImage grey = cut.convertToFormat(QImage::Format_RGB32);
  QImage both(overlay.size(), QImage::Format_ARGB32);
  if (both.isNull() || grey.isNull()) return {};
  const int bw = both.width(), bh = both.height();
  for (int y = 0; y < bh; ++y) {
    const auto* o = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
    const auto* g = reinterpret_cast<const QRgb*>(grey.constScanLine(y));
    auto* px = reinterpret_cast<QRgb*>(both.scanLine(y));
    for (int x = 0; x < bw; ++x) px[x] = qRgb(qAlpha(o[x]), int(CutLevel(g[x])), 0);
  }
  QImage out = RotateFlipImage(both, rotateType).scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (out.size() != to || out.format() != QImage::Format_ARGB32) return {};
  // The overlay's colour at every opacity, premultiplied, written over the
  // scaled channels in place.
  QRgb shade[256];
  for (uint32_t a = 0; a < 256; ++a) shade[a] = qPremultiply((colour & 0x00FFFFFFu) | (a << 24));
  const int w = out.width(), h = out.height();
  for (int y = 0; y < h; ++y) {
    auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const uint32_t product = uint32_t(qRed(px[x])) * uint32_t(qGreen(px[x]));
      px[x] = product == 0 ? 0 : shade[product / 255];
    }
  }
  out.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  return out;
}

// The size the overlay of a mask drawn at drawn (GetMaskDrawRect) is made
// in: drawn's own, within what the mask is drawn for. The overlay is the
// whole mask picture laid so that its window covers the frame: a window of
// half the picture makes it twice the frame each way, a tenth ten times, a
// pixel hundreds of times. It holds no more pixels than twice its frame each
// way does (a window of half its picture or more is made as it is drawn),
// or than the mask picture (turned) has where that is more; larger, the
// same proportions are made smaller and drawn stretched over drawn. The
// frame's part of it then still has at least as many pixels as the window
// has of the picture: the drawing loses nothing the picture holds, and its
// memory stays that of a half window's whatever the window.
QSize MaskOverlaySize(QSize drawn, const RECT& frame, QSize turned) {
  const double area = double(drawn.width()) * double(drawn.height());
  const double frameArea = std::max(0.0, double(frame.right) - frame.left) *
                           std::max(0.0, double(frame.bottom) - frame.top);
  const double limit = std::max(4 * frameArea, double(turned.width()) * double(turned.height()));
  if (area <= limit) return drawn;
  const double f = std::sqrt(limit / area);
  return QSize(std::max(1, int(drawn.width() * f)), std::max(1, int(drawn.height() * f)));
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

QSize MaskPictureSize(uint32_t index, const QString& type) {
  if (index == 0 || type != kPng) return {};
  return loadMask(index, type).size();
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
  // The overlay lies over the photo only: where the cut mask takes the photo
  // away, the overlay goes too, so nothing is drawn outside the mask's shape
  // (a turned frame's corners would else cover the page and its neighbours).
  // Without a cut mask the photo stays uncut: the overlay shapes it.
  const QImage cut = loadMask(index + kCutMaskOffset, type);
  const QImage overlay = mask.convertToFormat(QImage::Format_ARGB32);
  QRgb colour = 0;
  QImage out;
  // Enlarged (the print, the preview): the two pictures scale alike in one.
  // Reduced, as on the edit screen, they are small, and each is scaled with
  // the precision of its own format. A small window's overlay is made
  // smaller than it is drawn (MaskOverlaySize): DrawMaskImage stretches it.
  const QSize turnedSize = rotateType % 2 == 1 ? mask.size().transposed() : mask.size();
  const QSize made = MaskOverlaySize(r.size(), frame, turnedSize);
  const bool enlarged = made.width() >= turnedSize.width() && made.height() >= turnedSize.height();
  if (enlarged && !cut.isNull() && cut.size() == mask.size() && OneColour(overlay, &colour))
    out = KeepOneColourInsideCut(overlay, colour, cut, rotateType, made);
  if (out.isNull()) {
    out = RotateFlipImage(overlay, rotateType).scaled(made, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!out.isNull() && !cut.isNull()) {
      const QImage cutScaled =
          RotateFlipImage(cut, rotateType).scaled(made, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      out = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      if (cutScaled.size() == out.size()) KeepInsideCut(&out, cutScaled);
      else out = QImage();
    }
  }
  if (out.isNull()) AC_LOG("ResourceID : %d / ResourceType : %s / GetLastError : %d", index, type, 0);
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
  // a regular file of a photo's size only: a pipe is not waited on, a
  // device or a larger file not read
  const ac::BoundedRead read = ac::ReadBoundedFile(path, ac::kMaxPhotoFileBytes);
  if (!read.Read()) {
    AC_LOG("status : %d / GetLastError : %d", int(ac::kStatusFileNotFound), read.error);
    return 0;
  }
  const QByteArray& bytes = read.bytes;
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
