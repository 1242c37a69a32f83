#pragma once
// The guide markings of a page: the bleed band drawn as diagonal hatching
// and the fold lines. The editor shows the band over the page; the preview
// window and the order's previews burn band and fold lines into their
// pictures (never into a file that is printed).
#include <QColor>
#include <QRect>

class QPainter;

namespace ac {

// Hatches the band between rectangle page (device pixels) and the page's
// bleed rectangle at scale, in colour; offset shifts the lines so that three
// calls in three colours make the striped band.
void DrawHatchMargin(QPainter& dc, QColor colour, int pageKind, int bookType, int coverType, int offset, float scale,
                     const QRect& page);

// The striped band: DrawHatchMargin in light, middle and dark grey, shifted
// by -1, 0 and 1.
void DrawHatchBands(QPainter& dc, int pageKind, int bookType, int coverType, float scale, const QRect& page);

// A spread's fold line, in the middle of a page width x height.
void DrawPageFoldLine(QPainter& dc, int width, int height);

// How far a hard cover's hinge lies outside the fold of each half: 213
// print pixels, about 18 mm.
constexpr int kCoverHingeOffset = 213;

// The cover's fold lines, those of a spread's halves (at half, and at
// half + spine when it has a spine) and, on a hard cover, the hinges
// kCoverHingeOffset pixels outside them.
void DrawCoverFoldLines(QPainter& dc, int half, int spine, int height, bool hardCover);

}  // namespace ac
