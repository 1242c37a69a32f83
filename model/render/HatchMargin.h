#pragma once
// The bleed band of a page drawn as diagonal hatching: the editor shows it
// over the page, the preview burns it into the page picture.
#include <QColor>
#include <QRect>

class QPainter;

namespace ac {

// Hatches the band between rectangle page (device pixels) and the page's
// bleed rectangle at scale, in colour; offset shifts the lines so that three
// calls in three colours make the striped band.
void DrawHatchMargin(QPainter& dc, QColor colour, int pageKind, int bookType, int coverType, int offset, float scale,
                     const QRect& page);

}  // namespace ac
