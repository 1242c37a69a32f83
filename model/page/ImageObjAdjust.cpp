// The photo object's colour adjustment: from the working picture to the
// picture that is shown (edit screen) or printed (full resolution).
#include "model/graphics/ColorMatrix.h"
#include "model/graphics/ImageHelpers.h"
#include "model/page/EditorView.h"
#include "model/page/ImageObj.h"
#include "model/page/PhotoServices.h"
#include "platform/Log.h"

#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cmath>

namespace {

bool IsNeutral(const CImageObj& obj) { return obj.GetColour() == PhotoColour{}; }

// The whole source stretched to size, as ARGB32: the source's own pixels
// when it already is that.
QImage Whole(const QImage& source, QSize size) {
  if (source.size() == size) return source.convertToFormat(QImage::Format_ARGB32);
  return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
}

// The old-paper texture, stretched over the target: colours doubled and
// lowered by 0.1, opacity halved.
void LayPaperTexture(QImage* target) {
  const QImage art = PhotoArt(QStringLiteral("431"));
  if (art.isNull()) return;
  QImage texture = art.scaled(target->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
  ColorMatrix cm;
  ColorMatrixIdentity(&cm);
  for (int i = 0; i < 3; ++i) {
    cm.m[i][i] = 2.0f;
    cm.m[4][i] = -0.1f;
  }
  cm.m[3][3] = 0.5f;
  ApplyColorPass(&texture, &cm, ColorTempFactors{});
  QPainter painter(target);
  painter.drawImage(0, 0, texture);
}

// A one-pixel white outline at 0, 0 of the target's size, with the picture
// laid over it (the effect that makes dark parts transparent).
void LayOverWhiteOutline(QImage* target) {
  QImage base(target->size(), QImage::Format_ARGB32);
  base.fill(Qt::transparent);
  QPainter painter(&base);
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(0, 0, target->width(), target->height()));
  painter.drawImage(0, 0, *target);
  painter.end();
  *target = base;
}

// v at the zoom, truncated and held to an int: a rectangle no page holds
// (the open lays such saved ones again) never overflows a drawing.
int TruncMul(std::int64_t v, float zoom) {
  const float f = float(v) * zoom;
  return int(std::clamp(std::trunc(double(f)), double(INT_MIN), double(INT_MAX)));
}
int Held(std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }
std::int64_t WidthOf(const RECT& r) { return std::int64_t(r.right) - r.left; }
std::int64_t HeightOf(const RECT& r) { return std::int64_t(r.bottom) - r.top; }
// The rectangle at the zoom, its corner's edges and sides each truncated
// (as the picture's copy is sized), held to an int.
RECT AtZoom(const RECT& r, float zoom) {
  const int left = TruncMul(r.left, zoom), top = TruncMul(r.top, zoom);
  return RECT{left, top, Held(std::int64_t(left) + TruncMul(WidthOf(r), zoom)),
              Held(std::int64_t(top) + TruncMul(HeightOf(r), zoom))};
}

}  // namespace

int DrawStraightened(const ColorMatrix* attributes, const CImageObj* obj, int width, int height, QImage* dest,
                     const QImage& src) {
  if (!obj || !dest || dest->isNull() || src.isNull() || width < 1 || height < 1) return 0;
  const float theta = float(ClampStraight(obj->m_nStraight)) / 20.0f;
  const int w = src.width(), h = src.height();

  QImage turned(w, h, QImage::Format_ARGB32_Premultiplied);
  if (turned.isNull()) return 0;
  turned.fill(Qt::transparent);
  {
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(w / 2.0, h / 2.0);
    painter.rotate(theta);
    painter.translate(-w / 2.0, -h / 2.0);
    painter.drawImage(0, 0, src);
  }

  // The largest centred rectangle of the picture's proportions that the
  // turned picture covers.
  const float left = float(-(w / 2)), top = float(-(h / 2));
  const float right = float(w - w / 2), bottom = float(h - h / 2);
  const float pi = 4.0f * std::atan(1.0f);
  const float r = theta * pi / 180.0f;
  const float c = std::cos(r), s = std::sin(r);
  int x0 = 0, y0 = 0;
  if (theta > 0.0f) {
    x0 = int(left * c - top * s);
    y0 = int(right * s + top * c);
  } else {
    x0 = int(left * c - bottom * s);
    y0 = int(left * s + top * c);
  }
  const int innerWidth = -2 * x0, innerHeight = -2 * y0;
  float zoom = 1.0f;
  if (innerWidth > 0) zoom = std::max(zoom, float(w) / float(innerWidth));
  if (innerHeight > 0) zoom = std::max(zoom, float(h) / float(innerHeight));
  if (innerWidth <= 0 || innerHeight <= 0) AC_LOG("inner rectangle %d x %d", innerWidth, innerHeight);
  const int sw = std::max(1, int(float(w) / zoom)), sh = std::max(1, int(float(h) / zoom));
  const int sx = std::max(0, (w - sw) / 2), sy = std::max(0, (h - sh) / 2);

  QImage part = turned.copy(sx, sy, sw, sh)
                    .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
  if (attributes) ApplyColorPass(&part, attributes, ColorTempFactors{});
  QPainter painter(dest);
  painter.drawImage(QRect(0, 0, width, height), part);
  return 1;
}

int CImageObj::SetAdjustImage(const IEditorView* view, BitmapPtr& pbmDest, const BitmapPtr& pbmSrc, int screen,
                              const RECT& rtImage, const RECT& rtLayout, int mask) {
  if (!pbmSrc || pbmSrc->isNull()) {
    AC_LOG("pbmSrc : 0x%08x / st : %d", quintptr(pbmSrc.get()), 2);
    return 0;
  }
  m_pbmAlpha.reset();
  m_pbmMask.reset();
  QSize maskSize(m_nMaskWidth, m_nMaskHeight);
  const int result = MakeAdjustedImage(view, pbmDest, pbmSrc, screen, rtImage, rtLayout, mask, &maskSize);
  m_nMaskWidth = maskSize.width();
  m_nMaskHeight = maskSize.height();
  // The edit screen shows the mask's overlay from a prepared copy.
  if (result && screen) PrepareMaskImage();
  return result;
}

int CImageObj::MakeAdjustedImage(const IEditorView* view, BitmapPtr& pbmDest, const BitmapPtr& pbmSrc, int screen,
                                 const RECT& rtImage, const RECT& rtLayout, int mask, QSize* maskSize) const {
  const BitmapPtr src = pbmSrc;  // pbmDest may be the same slot
  if (!src || src->isNull()) {
    AC_LOG("pbmSrc : 0x%08x / st : %d", quintptr(src.get()), 2);
    return 0;
  }
  pbmDest.reset();

  if (m_dwImageType & IMAGETYPE_BACKGROUND) {
    pbmDest = src;
    return 1;
  }

  int width = src->width(), height = src->height();
  float zoom = 1.0f;
  if (screen && !IsRectEmpty(rtImage)) {
    zoom = PageZoom(view);
    width = TruncMul(WidthOf(rtImage), zoom);
    height = TruncMul(HeightOf(rtImage), zoom);
    if (width < 1 || height < 1) {
      AC_LOG("nWidth : %d / nHeight : %d", width, height);
      width = Held(WidthOf(rtImage));
      height = Held(HeightOf(rtImage));
      zoom = 1.0f;
    }
  }

  // The picture at the target's size: the source itself (shared, not copied)
  // when the sizes agree. The colour pass then writes into a buffer of its
  // own in the same pass that reads it, so no second full-size copy is made.
  QImage base;
  if (!(m_dwImageType & IMAGETYPE_CLIPART) && m_nStraight != 0) {
    base = QImage(width, height, QImage::Format_ARGB32);
    if (!base.isNull()) {
      base.fill(Qt::transparent);
      DrawStraightened(nullptr, this, width, height, &base, *src);
    }
  } else {
    base = Whole(*src, QSize(width, height));
  }
  auto target = std::make_shared<QImage>();
  if (!base.isNull()) {
    if ((m_dwImageType & IMAGETYPE_CLIPART) || IsNeutral(*this)) {
      *target = std::move(base);
    } else {
      const ColorMatrix cm = BuildAdjustMatrix(m_nEffect, m_nContrast, m_nBrightness, m_nSaturation);
      const ColorTempFactors factors = MakeColorTempFactors(m_nColorTemp, unsigned(m_nTransparancy));
      if (m_nEffect == 4 || m_nEffect == 7) {
        // These lay something under or over the recoloured picture before the
        // temperature and transparency pass.
        ApplyColorPass(base, target.get(), &cm, ColorTempFactors{});
        if (m_nEffect == 4)
          LayPaperTexture(target.get());
        else
          LayOverWhiteOutline(target.get());
        ApplyColorPass(target.get(), nullptr, factors);
      } else {
        ApplyColorPass(base, target.get(), &cm, factors);
      }
    }
  }
  if (target->isNull()) {
    AC_LOG("pbmDest is NULL / GetLastError : %d", ENOMEM);
    // The adjusted copy does not fit in memory: the picture is too large
    // for it (the editor tells it once a file).
    ac::ReportPictureState(PictureReportOf(*this, m_strPath, ac::PictureState::TooLarge));
    return 0;
  }
  if (m_dwImageType & IMAGETYPE_CLIPART) {
    pbmDest = target;
    return 1;
  }
  pbmDest = target;

  int result = 1;
  if (mask) {
    const RECT picture = AtZoom(rtImage, zoom);
    RECT frame = AtZoom(rtLayout, zoom);
    frame = RECT{std::max(frame.left, picture.left), std::max(frame.top, picture.top),
                 std::min(frame.right, picture.right), std::min(frame.bottom, picture.bottom)};
    result = CutToMask(pbmDest, picture, frame, maskSize);
  }
  return result;
}

int CImageObj::ResetMaskImage(BitmapPtr& pbmDest, const RECT& rtImage, const RECT& rtLayout) {
  QSize maskSize(m_nMaskWidth, m_nMaskHeight);
  const int result = CutToMask(pbmDest, rtImage, rtLayout, &maskSize);
  m_nMaskWidth = maskSize.width();
  m_nMaskHeight = maskSize.height();
  return result;
}

int CImageObj::CutToMask(BitmapPtr& pbmDest, const RECT& rtImage, const RECT& rtLayout, QSize* maskSize) const {
  if (m_dwImageType & IMAGETYPE_CLIP_OR_BG) {
    AC_LOG("m_dwImageType : %d", m_dwImageType);
    return 0;
  }
  if (m_dwMaskIndex == 0 || !pbmDest) return 1;  // nothing to cut
  QImage masked;
  QSize natural;
  if (::BlendMaskImage(pbmDest.get(), &masked, m_dwMaskIndex, m_strMaskType, &natural, m_nMaskRotateType, rtImage,
                       rtLayout, m_rtMask) &&
      !masked.isNull()) {
    if (maskSize) *maskSize = natural;
    pbmDest = std::make_shared<QImage>(std::move(masked));
  } else {
    AC_LOG("SetMaskImage failed");
  }
  return 1;
}

BitmapPtr CImageObj::CreateMaskPicture(QSize* natural) const {
  QImage mask = ::CreateMaskImage(m_dwMaskIndex, m_strMaskType, m_nMaskRotateType, m_rtLayout, m_rtMask, natural);
  if (mask.isNull()) return nullptr;
  return std::make_shared<QImage>(std::move(mask));
}

int CImageObj::PrepareMaskImage() {
  m_pbmMask.reset();
  if (m_dwMaskIndex == 0 || m_strMaskType != QStringLiteral("PNG") || (m_dwImageType & IMAGETYPE_CLIP_OR_BG)) return 1;
  QSize natural;
  m_pbmMask = CreateMaskPicture(&natural);
  if (!m_pbmMask) return 0;
  m_nMaskWidth = natural.width();
  m_nMaskHeight = natural.height();
  return 1;
}

RECT CImageObj::MaskCoverRect() const {
  const QRect r = GetMaskDrawRect(m_rtLayout, m_rtMask, m_nMaskWidth, m_nMaskHeight, m_nMaskRotateType);
  if (r.isEmpty()) return m_rtLayout;
  return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}
