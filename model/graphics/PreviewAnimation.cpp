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

// Where no page is, the pane's black shows.
QImage blank(int w, int h) {
  QImage img(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
  img.fill(Qt::black);
  return img;
}

// Draws the columns [from, to) of a u-wide picture at the same place.
void drawColumns(QPainter& p, const QImage& picture, int from, int to) {
  if (to > from) p.drawImage(QRect(from, 0, to - from, picture.height()), picture, QRect(from, 0, to - from, picture.height()));
}

// Draws the columns [from, to) of a u-wide picture squeezed into [left, right).
void squeezeColumns(QPainter& p, const QImage& picture, int from, int to, int left, int right) {
  if (to > from && right > left)
    p.drawImage(QRect(left, 0, right - left, picture.height()), picture, QRect(from, 0, to - from, picture.height()));
}

}  // namespace

CPreviewAnimation::CPreviewAnimation(const QImage* turnTo, const QImage* picture, int kind, int spineWidth,
                                     bool first, const QRect& target)
    : m_spine(std::max(0, spineWidth)), m_first(first), m_out(target) {
  if (!picture || picture->isNull()) {
    m_finished = true;
    return;
  }
  const bool cover = kind == kPreviewKindCover;
  if (cover) m_spine = std::min(m_spine, picture->width() - 1);
  const int pictureWidth = cover ? std::max(1, picture->width() - m_spine) : picture->width();
  const RECT fit = GetFitRect(target.left(), target.top(), target.left() + target.width(),
                              target.top() + target.height(), pictureWidth, picture->height());
  m_out = QRect(fit.left, fit.top, fit.Width(), fit.Height());
  const int u = m_out.width(), v = m_out.height();
  if (u <= 0 || v <= 0) {
    m_finished = true;
    return;
  }
  const bool hasTurn = turnTo && !turnTo->isNull();
  if (!hasTurn) {
    if (cover) {
      m_mode = CoverOpen;
      m_cover = *picture;
      m_step = first ? 0 : kCoverSteps;
      m_lastStep = kCoverSteps;
    } else {
      m_mode = Still;
      m_from = picture->scaled(u, v, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return;
  }
  m_mode = PageTurn;
  m_lastStep = kTurnSteps;
  const int half = u / 2;
  m_from = blank(u, v);
  {
    QPainter p(&m_from);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (cover) {
      // The closed book seen from the front: the front cover, the part right
      // of the spine, on the right; nothing on the left.
      const int back = (picture->width() - m_spine) / 2;
      p.drawImage(QRect(half, 0, u - half, v), *picture,
                  QRect(back + m_spine, 0, picture->width() - back - m_spine, picture->height()));
    } else {
      p.drawImage(QRect(0, 0, u, v), *picture);
    }
  }
  m_to = blank(u, v);
  {
    QPainter p(&m_to);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (kind == kPreviewKindLastPage) {
      // The closed book seen from the back: the back cover, the part left of
      // the spine, on the left; nothing on the right.
      const int spine = std::clamp(spineWidth, 0, turnTo->width() - 1);
      const int back = std::max(1, (turnTo->width() - spine) / 2);
      p.drawImage(QRect(0, 0, half, v), *turnTo, QRect(0, 0, back, turnTo->height()));
    } else {
      p.drawImage(QRect(0, 0, u, v), *turnTo);
    }
  }
}

bool CPreviewAnimation::Animated() const {
  return m_mode == PageTurn || (m_mode == CoverOpen && m_first);
}

// The right-hand leaf turns over from right to left about the middle: the
// fold runs from the right edge (step 0) to the left edge (the last step).
// Right of the middle the leaf still shows its front, the shown unit's right
// page squeezed between the middle and the fold and darkening as it rises,
// with the next unit's right page uncovered beyond the fold; left of the
// middle it shows its back, the next unit's left page, squeezed between the
// fold and the middle and brightening as it lands on the shown unit's left page.
QImage CPreviewAnimation::pageTurnFrame() const {
  const int u = m_from.width(), v = m_from.height(), half = u / 2;
  const int q = m_step;
  const int x = int(double(kTurnSteps - q) / kTurnSteps * u);
  QImage frame = blank(u, v);
  QPainter p(&frame);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  drawColumns(p, m_from, 0, std::min(x, half));
  if (x > half) {
    drawColumns(p, m_to, x, u);
    squeezeColumns(p, m_from, half, u, half, x);
    darken(p, QRect(half, 0, x - half, v), int(double(q) / kTurnSteps * 255));
  } else {
    drawColumns(p, m_to, half, u);
    const int alpha = int(double(kTurnSteps - q) / kTurnSteps * 255);
    if (alpha < 255) {
      squeezeColumns(p, m_to, 0, half, x, half);
      darken(p, QRect(x, 0, half - x, v), alpha);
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
    const QRect to(backU + spineNow, 0, std::min(frontNow, u - backU - spineNow), v);
    p.drawImage(to, m_cover, QRect(back + m_spine, 0, W - back - m_spine, H));
    darken(p, to, int(double(kCoverSteps - t) / kCoverSteps * 255));
  }
  return frame;
}

QImage CPreviewAnimation::Frame() const {
  switch (m_mode) {
    case Still: return m_from;
    case PageTurn: return pageTurnFrame();
    case CoverOpen: return coverFrame();
    case None: break;
  }
  return {};
}

int CPreviewAnimation::DrawFrame(QPainter& painter) {
  if (m_mode == None) return 0;
  painter.drawImage(m_out.topLeft(), Frame());
  if (m_mode == CoverOpen && m_first) {
    // The back cover alone, before anything opens out of it, and the opened
    // cover at the end of its first showing stay a second.
    if (m_step == 0 || m_step >= m_lastStep) return kHoldMs;
  }
  if (m_mode == PageTurn && m_step >= m_lastStep) return kHoldMs;
  return 0;
}

void CPreviewAnimation::Advance(qint64 lateMs) {
  if (m_finished) return;
  if (m_step >= m_lastStep) {
    m_finished = true;
    return;
  }
  m_step = int(std::min<qint64>(m_lastStep, m_step + 1 + std::max<qint64>(0, lateMs) / 100));
}

void CPreviewAnimation::SkipToEnd() {
  m_step = m_lastStep;
  m_finished = true;
}
