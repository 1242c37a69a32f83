#include "model/graphics/PreviewAnimation.h"

#include "model/graphics/Geometry.h"

#include <QPainter>

namespace {

constexpr int kTurnSteps = 30;
constexpr int kCoverSteps = 15;
constexpr int kHoldMs = 1000;

void darken(QPainter& p, const QRect& r, int alpha) {
  if (alpha > 0 && !r.isEmpty()) p.fillRect(r, QColor(0, 0, 0, alpha));
}

QImage blank(int w, int h) {
  QImage img(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

}  // namespace

CPreviewAnimation::CPreviewAnimation(const QImage* previous, const QImage* next, int kind, int spineWidth, bool first,
                                     const QRect& target)
    : m_spine(std::max(0, spineWidth)), m_first(first), m_out(target) {
  if (!next || next->isNull()) {
    m_finished = true;
    return;
  }
  const bool cover = kind == kPreviewKindCover;
  const int pictureWidth = cover ? std::max(1, next->width() - m_spine) : next->width();
  const RECT fit = GetFitRect(target.left(), target.top(), target.left() + target.width(), target.top() + target.height(),
                              pictureWidth, next->height());
  m_out = QRect(fit.left, fit.top, fit.Width(), fit.Height());
  const int u = m_out.width(), v = m_out.height();
  if (u <= 0 || v <= 0) {
    m_finished = true;
    return;
  }
  const bool hasPrevious = previous && !previous->isNull();
  if (!hasPrevious) {
    if (cover) {
      m_mode = CoverOpen;
      m_cover = *next;
      m_step = first ? 0 : kCoverSteps;
      m_lastStep = kCoverSteps;
    } else {
      m_mode = Still;
      m_next = next->scaled(u, v, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return;
  }
  m_mode = PageTurn;
  m_lastStep = kTurnSteps;
  const int half = u / 2;
  m_next = blank(u, v);
  {
    QPainter p(&m_next);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (cover) {
      // Only the front cover, the part right of the spine, on the right page.
      const int back = (next->width() - m_spine) / 2;
      p.drawImage(QRect(half, 0, u - half, v), *next, QRect(back + m_spine, 0, next->width() - back - m_spine, next->height()));
    } else {
      p.drawImage(QRect(0, 0, u, v), *next);
    }
  }
  m_prev = blank(u, v);
  {
    QPainter p(&m_prev);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (kind == kPreviewKindLastPage) {
      p.drawImage(QRect(0, 0, half, v), *previous, QRect(0, 0, previous->width() / 2, previous->height()));
    } else {
      p.drawImage(QRect(0, 0, u, v), *previous);
    }
  }
  // The new page's left half is turned over onto the left page, except for a
  // cover, which has none.
  m_turnHasNoLeft = cover;
}

QImage CPreviewAnimation::pageTurnFrame() const {
  const int u = m_next.width(), v = m_next.height(), half = u / 2;
  const int q = m_step;
  const int x = int(double(kTurnSteps - q) / kTurnSteps * u);
  QImage frame = blank(u, v);
  QPainter p(&frame);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Underneath: the previous left page, and the new right page being uncovered.
  p.drawImage(QRect(0, 0, half, v), m_prev, QRect(0, 0, half, v));
  p.drawImage(QRect(half, 0, u - half, v), m_next, QRect(half, 0, u - half, v));
  if (x >= half) {
    // The turning sheet still on the right: the previous right page, squeezed.
    const QRect to(half, 0, x - half, v);
    p.drawImage(to, m_prev, QRect(half, 0, u - half, v));
    darken(p, to, int(double(q) / kTurnSteps * 255));
  } else {
    // Past the middle: the back of the sheet, the new left page, squeezed.
    const int alpha = int(double(kTurnSteps - q) / kTurnSteps * 255);
    if (alpha < 255 && !m_turnHasNoLeft) {
      const QRect to(x, 0, half - x, v);
      p.drawImage(to, m_next, QRect(0, 0, half, v));
      darken(p, to, alpha);
    }
  }
  return frame;
}

QImage CPreviewAnimation::coverFrame() const {
  const int u = m_out.width(), v = m_out.height();
  const int W = m_cover.width(), H = m_cover.height();
  const int back = (W - m_spine) / 2;
  const double scale = double(u) / std::max(1, W - m_spine);
  const int backU = u / 2;
  const int spineU = int(m_spine * scale);
  const int t = m_step;
  const int spineNow = spineU - int(double(t) / kCoverSteps * spineU);
  const int frontU = u - backU;
  const int frontNow = int(double(t) / kCoverSteps * frontU);
  QImage frame = blank(u, v);
  QPainter p(&frame);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(0, 0, backU, v), m_cover, QRect(0, 0, back, H));
  if (spineNow > 0 && m_spine > 0) {
    const QRect to(backU, 0, spineNow, v);
    p.drawImage(to, m_cover, QRect(back, 0, m_spine, H));
    darken(p, to, int(double(t) / kCoverSteps * 255));
  }
  if (frontNow > 0) {
    const QRect to(backU + spineNow, 0, frontNow, v);
    p.drawImage(to, m_cover, QRect(back + m_spine, 0, W - back - m_spine, H));
    darken(p, to, int(double(kCoverSteps - t) / kCoverSteps * 255));
  }
  return frame;
}

QImage CPreviewAnimation::Frame() const {
  switch (m_mode) {
    case Still: return m_next;
    case PageTurn: return pageTurnFrame();
    case CoverOpen: return coverFrame();
    case None: break;
  }
  return {};
}

int CPreviewAnimation::DrawFrame(QPainter& painter) {
  if (m_mode == None) return 0;
  painter.drawImage(m_out.topLeft(), Frame());
  if (m_mode == CoverOpen) {
    // The back cover alone, and the opened cover at the end of a first showing, stay a second.
    if (m_step == 0 && m_spine > 0) return kHoldMs;
    if (m_step >= m_lastStep && m_first) return kHoldMs;
  }
  if (m_mode == PageTurn && m_step >= m_lastStep) return kHoldMs;
  return 0;
}

void CPreviewAnimation::Advance(qint64 frameMs) {
  if (m_finished) return;
  if (m_step >= m_lastStep) {
    m_finished = true;
    return;
  }
  m_step = int(std::min<qint64>(m_lastStep, m_step + 1 + std::max<qint64>(0, frameMs) / 100));
}

QRect DrawPreviewImage(QPainter& painter, const QImage* previous, const QImage* next, int kind, int spineWidth,
                       bool first, const QRect& target) {
  CPreviewAnimation animation(previous, next, kind, spineWidth, first, target);
  animation.Advance(1000000);  // straight to the last step
  animation.DrawFrame(painter);
  return animation.OutRect();
}
