#include "model/render/HatchMargin.h"

#include "services/catalog/BookGeometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace ac {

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

}  // namespace ac
