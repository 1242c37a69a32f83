#include "model/render/HatchMargin.h"

#include "services/catalog/BookGeometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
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
  dc.setClipPath(band.subtracted(hole), Qt::IntersectClip);
  dc.setRenderHint(QPainter::Antialiasing, false);
  dc.setPen(QPen(colour, 1));
  const int s = std::max(1, bleed.left * 2 / 3);
  const int w = page.width(), h = page.height();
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

void DrawPageFoldLine(QPainter& dc, int width, int height) { DrawFoldLine(dc, width / 2, height, 153, 3.0); }

void DrawCoverFoldLines(QPainter& dc, int half, int spine, int height, bool hardCover) {
  constexpr int kAlpha = 102;
  constexpr double kWidth = 4.0;
  if (hardCover) DrawFoldLine(dc, half - kCoverHingeOffset, height, kAlpha, kWidth);
  DrawFoldLine(dc, half, height, kAlpha, kWidth);
  if (spine == 0) return;
  DrawFoldLine(dc, half + spine, height, kAlpha, kWidth);
  if (hardCover) DrawFoldLine(dc, half + spine + kCoverHingeOffset, height, kAlpha, kWidth);
}

}  // namespace ac
