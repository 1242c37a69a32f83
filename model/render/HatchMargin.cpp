/*
 * Draws a page's guide markings: the striped bleed band and the fold lines. DrawHatchMargin rules
 * one set of diagonals clipped to the band, and DrawHatchBands calls it once per grey to build the
 * stripes. HatchBandsPicture renders those stripes into four side pictures and copies them on
 * later paints, going back to direct hatching when a copy would not match or cannot be kept. The
 * fold lines are separate and share one line helper.
 */
#include "model/render/HatchMargin.h"

#include "services/catalog/BookGeometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ac {

namespace {

// A vertical fold line at x from the top to height, grey (130, 130, 130)
// with the alpha, the pen width wide.
void DrawFoldLine(QPainter& dc, int x, int height, int alpha, double width) {
  QColor c = QColor::fromRgb(130, 130, 130);
  c.setAlpha(alpha);
  dc.setPen(QPen(c, width));
  dc.drawLine(QPointF(x, 0), QPointF(x, height));
}

}  // namespace

void DrawHatchMargin(QPainter& dc, QColor colour, int pageKind, int bookType, int coverType, int offset, float scale,
                     const QRect& page) {
  RECT bleed;
  GetBleedRect(bookType, pageKind, coverType, scale, &bleed);
  const QRect inner = page.adjusted(bleed.left, bleed.top, -bleed.right, -bleed.bottom);
  QPainterPath band;
  band.addRect(page);
  QPainterPath hole;
  hole.addRect(inner);
  dc.save();
  // Intersecting keeps a clip the caller has already set.
  dc.setClipPath(band.subtracted(hole), Qt::IntersectClip);
  dc.setRenderHint(QPainter::Antialiasing, false);
  dc.setPen(QPen(colour, 1));
  // The step must be at least 1, or the points below would never advance and the loop would not
  // end.
  const int s = std::max(1, bleed.left * 2 / 3);
  const int w = page.width(), h = page.height();
  // Point a runs along the top and then down the right side, b down the left side and then along
  // the bottom. Both gain s in x + y at each step, so every line is at 45 degrees. With s 20 the
  // lines lie at x + y = 20, 40, 60 for offset 0 and at 19, 39, 59 for offset -1, so the three
  // greys sit side by side. Overshoot past a corner is clipped away.
  QPoint a(0, offset), b(0, offset);
  for (;;) {
    bool moved = false;
    if (a.x() < w) {
      a.rx() += s;
      moved = true;
    } else if (a.y() < h) {
      a.ry() += s;
      moved = true;
    }
    if (b.y() < h) {
      b.ry() += s;
      moved = true;
    } else if (b.x() < w) {
      b.rx() += s;
      moved = true;
    }
    if (!moved) break;
    dc.drawLine(page.topLeft() + a, page.topLeft() + b);
  }
  dc.restore();
}

void DrawHatchBands(QPainter& dc, int pageKind, int bookType, int coverType, float scale, const QRect& page) {
  const std::pair<unsigned, int> bands[] = {{0xC0C0C0, -1}, {0x808080, 0}, {0x404040, 1}};
  for (auto [rgb, offset] : bands)
    DrawHatchMargin(dc, QColor::fromRgb(rgb), pageKind, bookType, coverType, offset, scale, page);
}

void HatchBandsPicture::Draw(QPainter& dc, int pageKind, int bookType, int coverType, float scale,
                             const QRect& page) {
  // The most pixels the four sides keep (16 MB); a larger band is a page
  // zoomed far in, hatched as it is drawn.
  constexpr qint64 kMostPixels = 4 * 1024 * 1024;
  const QTransform& device = dc.deviceTransform();
  // Only a shift by whole pixels puts each picture pixel on exactly one device pixel.
  const bool wholePixels = device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
                           device.dy() == std::floor(device.dy());
  if (!wholePixels || dc.opacity() != 1.0 || dc.compositionMode() != QPainter::CompositionMode_SourceOver ||
      page.isEmpty()) {
    DrawHatchBands(dc, pageKind, bookType, coverType, scale, page);
    return;
  }
  RECT bleed;
  GetBleedRect(bookType, pageKind, coverType, scale, &bleed);
  const QMargins widths(bleed.left, bleed.top, bleed.right, bleed.bottom);
  // The page's position is not part of the test, because the sides are stored relative to its
  // corner. Page kind, book and cover matter only through the bleed.
  if (!m_kept || widths != m_bleed || page.size() != m_size) {
    // Set back to true only after all four sides are made, so a build that stops halfway is not
    // used and the next paint tries again.
    m_kept = false;
    const int w = page.width(), h = page.height();
    const QRect inner = QRect(0, 0, w, h) - widths;
    if (inner.isEmpty() || widths.left() < 0 || widths.top() < 0 || widths.right() < 0 || widths.bottom() < 0 ||
        qint64(w) * h - qint64(inner.width()) * inner.height() > kMostPixels) {
      DrawHatchBands(dc, pageKind, bookType, coverType, scale, page);
      return;
    }
    // Top and bottom take the full width, left and right only the height between them, so the
    // corners are not stored twice. A 400 x 300 page with a bleed of 30 gives two sides of 400 x
    // 30 and two of 30 x 240.
    m_sides = {Side{QRect(0, 0, w, widths.top()), {}}, Side{QRect(0, inner.bottom() + 1, w, widths.bottom()), {}},
               Side{QRect(0, inner.top(), widths.left(), inner.height()), {}},
               Side{QRect(inner.right() + 1, inner.top(), widths.right(), inner.height()), {}}};
    // Each side hatched as the page is, its lines beyond the side too (a
    // line cut at a picture's edge is the same line), then cut to the side.
    const int beyond = std::max(2, widths.left());
    for (Side& side : m_sides) {
      if (side.rect.isEmpty()) continue;
      const QRect around = side.rect.adjusted(-beyond, -beyond, beyond, beyond);
      QImage picture(around.size(), QImage::Format_ARGB32_Premultiplied);
      if (picture.isNull()) {
        DrawHatchBands(dc, pageKind, bookType, coverType, scale, page);
        return;
      }
      picture.fill(Qt::transparent);
      {
        // The inner block ends this painter before the picture is copied from.
        QPainter p(&picture);
        // Moves the page's corner to its place in the larger picture, so the stripes run on
        // unbroken from one side to the next.
        p.translate(-around.topLeft());
        DrawHatchBands(p, pageKind, bookType, coverType, scale, QRect(0, 0, w, h));
      }
      side.picture = picture.copy(side.rect.translated(-around.topLeft()));
    }
    m_bleed = widths;
    m_size = page.size();
    m_kept = true;
  }
  for (const Side& side : m_sides)
    if (!side.picture.isNull()) dc.drawImage(page.topLeft() + side.rect.topLeft(), side.picture);
}

void DrawPageFoldLine(QPainter& dc, int width, int height) { DrawFoldLine(dc, width / 2, height, 153, 3.0); }

void DrawCoverFoldLines(QPainter& dc, int half, int spine, int height, bool hardCover) {
  constexpr int kAlpha = 102;
  constexpr double kWidth = 4.0;
  if (hardCover) DrawFoldLine(dc, half - kCoverHingeOffset, height, kAlpha, kWidth);
  DrawFoldLine(dc, half, height, kAlpha, kWidth);
  // Without a spine the second fold would fall on the first and darken it, as the lines are
  // translucent.
  if (spine == 0) return;
  DrawFoldLine(dc, half + spine, height, kAlpha, kWidth);
  // With half 2000 and spine 100, a hard cover has lines at 1787, 2000, 2100 and 2313.
  if (hardCover) DrawFoldLine(dc, half + spine + kCoverHingeOffset, height, kAlpha, kWidth);
}

}  // namespace ac
