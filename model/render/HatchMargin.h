#pragma once
// The guide markings of a page: the bleed band drawn as diagonal hatching
// and the fold lines. The editor shows the band over the page; the preview
// window and the order's previews burn band and fold lines into their
// pictures (never into a file that is printed).
#include <QColor>
#include <QImage>
#include <QMargins>
#include <QRect>

#include <array>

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

// The striped band of DrawHatchBands for a view that repaints the same page
// again and again: hatched once into pictures of the band's four sides and
// copied from them while the band's size stays. Hatching line by line
// through the band's clip cost the edit screen's repaint more than the rest
// of the page. The copy is the hatching to the pixel (opaque lines, not
// smoothed, copied at whole pixels); a painter that is turned, scaled, half
// transparent or composes otherwise, or a band too large to keep, is hatched
// as DrawHatchBands does.
class HatchBandsPicture {
public:
  void Draw(QPainter& dc, int pageKind, int bookType, int coverType, float scale, const QRect& page);

private:
  // The band's widths (the bleed) and the page's size the sides were hatched for.
  QMargins m_bleed;
  QSize m_size;
  struct Side {
    QRect rect;  // from the page's corner
    QImage picture;
  };
  std::array<Side, 4> m_sides;
  bool m_kept = false;
};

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
