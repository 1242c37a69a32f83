#pragma once
// Lays out, measures and draws a range of a RichText at the fixed logical
// resolution of 96 dpi: one page pixel is 15 twips, and a character height of
// h twips is a font of h / 15 pixels. Lines wrap at any character (texts carry
// no word breaks), and each line's height comes from the metrics of the Windows
// faces that the texts were measured with, so that stored rectangles still fit.
// Faces whose name begins with "@" are vertical-writing fonts: full-width and
// CJK characters are turned upright in their cells (to read top to bottom once
// the line is turned by 90 degrees) and punctuation takes its vertical form.
#include "model/text/RichText.h"

#include <QSizeF>
#include <memory>
#include <vector>

class QPainter;
class QTextLayout;
class QFont;

class RichTextLayout {
public:
  // Lays out [first, last) (last -1 = to the end) in a box whose left edge is
  // left, top edge top, width width (all pixels). With wrap off lines break only
  // at paragraph ends and line breaks. Lines are placed while they end above
  // bottom; the first line is always placed.
  RichTextLayout(const RichText& doc, int first, int last, double left, double top, double width, double bottom,
                 bool wrap);
  ~RichTextLayout();
  RichTextLayout(const RichTextLayout&) = delete;
  RichTextLayout& operator=(const RichTextLayout&) = delete;

  // Bottom of the last placed line (top when nothing was placed).
  double Bottom() const { return m_bottom; }
  // Widest line, indents included.
  double NaturalWidth() const { return m_naturalWidth; }
  int LineCount() const { return int(m_lines.size()); }
  void Draw(QPainter* painter) const;

  // Where a placed line stands: its first character (of the whole text) and
  // how many it holds, the left edge of its letters, its top, height and
  // baseline (pixels).
  struct PlacedLine {
    int start, length;
    double x, top, height, baseline;
  };
  // The placed lines in order (an editing control shows its caret, its
  // selection and its clicks on them).
  std::vector<PlacedLine> PlacedLines() const;
  // The caret's x before character pos (of the whole text, kept within the line) on a placed line.
  double CursorX(int line, int pos) const;
  // The character (of the whole text) a click at x on a placed line puts the caret before.
  int PositionAt(int line, double x) const;

  // Size the text needs without wrapping: widest line and total height.
  static QSizeF NaturalSize(const RichText& doc, int first = 0, int last = -1);
  // The font a character format gives (family through the face substitution).
  static QFont FontFor(const CharFormat& cf);
  // Ascent and descent in pixels of a format's font, as the line metrics use them.
  static void Metrics(const CharFormat& cf, double* ascent, double* descent);
  // GDI's internal leading of a font of the format's face whose cell is cellPixels high.
  static int InternalLeading(const CharFormat& cf, int cellPixels);

private:
  struct Segment;
  struct Line {
    const Segment* seg;
    int index;  // line of the segment's layout
    double top, height, baseline;
  };
  void Build(const RichText& doc, int first, int last, double left, double top, double width, double bottom, bool wrap);
  void DrawUpright(QPainter* painter, const Line& line) const;

  std::vector<std::unique_ptr<Segment>> m_segments;
  std::vector<Line> m_lines;
  double m_bottom = 0;
  double m_naturalWidth = 0;
};
