/*
 * Breaks a range of styled text into positioned lines and paints them, in pixels at 96 per inch.
 * Build makes a Segment with its own QTextLayout for a paragraph's part of the range, computes
 * line heights and baselines itself, and records the accepted lines in m_lines. Position queries
 * and Draw work from those records and ask the segment's layout for horizontal positions.
 * Characters of vertical faces that must stand upright are laid out invisibly, then painted turned
 * by DrawUpright. FontFor and Metrics supply the fonts and heights used throughout.
 */
#include "model/text/RichTextLayout.h"

#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwipsPerPixel = 15.0;  // 1440 twips per inch at 96 pixels per inch
// 720 twips are half an inch, or 48 pixels.
constexpr double kDefaultTab = 720.0 / kTwipsPerPixel;
constexpr COLORREF kWindowColor = 0xFFFFFF;

// Fonts are resolved for a device of 72 dots per inch, so that a point size
// equals a pixel size and fractional pixel sizes stay exact.
const QPaintDevice* LayoutDevice() {
  // 2835 dots per metre are 72 per inch after rounding. The image is only a resolution reference;
  // being thread_local, it is not shared between threads.
  thread_local QImage device = [] {
    QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(2835);
    img.setDotsPerMeterY(2835);
    return img;
  }();
  return &device;
}

QColor ToColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

bool IsVerticalFace(const CharFormat& cf) { return cf.szFaceName.startsWith(u'@'); }

// Characters that stand upright in vertical writing.
bool IsUpright(char16_t c) {
  // Several of these lie inside the ranges tested below, for instance 0x30FC within 0x3040 to
  // 0x33FF, so they must be ruled out first.
  switch (c) {
    case 0x30FC: case 0x301C: case 0xFF5E: case 0xFF0D: case 0x2010: case 0x2015: case 0x2500:
      return false;  // long vowel mark, wave dash and rules run along the line
    default: break;
  }
  // The last range is the high surrogates: a character outside the basic plane counts as upright
  // by its first half, and DrawUpright then takes both halves together.
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x303F) || (c >= 0x3040 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE1F) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
         (c >= 0xD800 && c <= 0xDBFF);
}

// Vertical presentation forms of punctuation and brackets.
char16_t VerticalForm(char16_t c) {
  static const char16_t kMap[][2] = {
      {0x3001, 0xFE11}, {0x3002, 0xFE12}, {0xFF0C, 0xFE10}, {0xFF1A, 0xFE13}, {0xFF1B, 0xFE14}, {0xFF01, 0xFE15},
      {0xFF1F, 0xFE16}, {0x3016, 0xFE17}, {0x3017, 0xFE18}, {0x2026, 0xFE19}, {0x2025, 0xFE30}, {0x2014, 0xFE31},
      {0x2013, 0xFE32}, {0xFF3F, 0xFE33}, {0xFF08, 0xFE35}, {0xFF09, 0xFE36}, {0xFF5B, 0xFE37}, {0xFF5D, 0xFE38},
      {0x3014, 0xFE39}, {0x3015, 0xFE3A}, {0x3010, 0xFE3B}, {0x3011, 0xFE3C}, {0x300A, 0xFE3D}, {0x300B, 0xFE3E},
      {0x3008, 0xFE3F}, {0x3009, 0xFE40}, {0x300C, 0xFE41}, {0x300D, 0xFE42}, {0x300E, 0xFE43}, {0x300F, 0xFE44},
      {0xFF3B, 0xFE47}, {0xFF3D, 0xFE48}};
  // A character without an entry is returned unchanged, as ideographs and high surrogates are.
  for (const auto& m : kMap)
    if (m[0] == c) return m[1];
  return c;
}

}  // namespace

// The part of one paragraph that lies in the range. Run positions count from the segment's start,
// not from the start of the whole text, so callers add or subtract start. An empty segment has no
// runs, and its height comes from mark.
struct RichTextLayout::Segment {
  struct Run {
    int start;  // first character of the run in the segment's text
    CharFormat cf;
  };
  std::unique_ptr<QTextLayout> layout;
  std::vector<Run> runs;  // in order; each lasts until the next one starts
  int start = 0;          // the segment's first character in the whole text
  CharFormat mark;        // the paragraph mark's format (empty lines)
  ParaFormat pf;
  bool anyUpright = false;

  // The run holding character i (of the segment's text).
  size_t RunAt(int i) const {
    // Finds the first run starting after i and steps back one. With runs at 0, 5 and 9, position 4
    // gives run 0 and position 5 gives run 1.
    const auto it = std::upper_bound(runs.begin(), runs.end(), i, [](int v, const Run& r) { return v < r.start; });
    return it == runs.begin() ? 0 : size_t(it - runs.begin() - 1);
  }
  // Needs at least one run, so it must not be called for an empty segment.
  const CharFormat& FormatAt(int i) const { return runs[RunAt(i)].cf; }
  int RunEnd(size_t r, int textLength) const { return r + 1 < runs.size() ? runs[r + 1].start : textLength; }
};


RichTextLayout::RichTextLayout(const RichText& doc, int first, int last, double left, double top, double width,
                               double bottom, bool wrap) {
  Build(doc, first, last, left, top, width, bottom, wrap);
}

// Defined here because Segment is a complete type only in this file, and deleting the segments
// needs that.
RichTextLayout::~RichTextLayout() = default;

QFont RichTextLayout::FontFor(const CharFormat& cf) {
  QFont f = ac::FaceFont(cf.szFaceName);
  // On the 72-dot device a point is a pixel, so 240 twips give size 16. The floor of 1 covers zero
  // and negative heights, which Qt does not accept as a point size.
  f.setPointSizeF(std::max(1.0, cf.yHeight / kTwipsPerPixel));
  f.setBold(cf.dwEffects & CFE_BOLD);
  f.setItalic(cf.dwEffects & CFE_ITALIC);
  f.setUnderline(cf.dwEffects & CFE_UNDERLINE);
  f.setStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
  // Without kerning and hinting, advances are not adjusted per pair or fitted to the pixel grid,
  // so they scale with the size.
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

void RichTextLayout::Metrics(const CharFormat& cf, double* ascent, double* descent) {
  const double px = std::max(1.0, cf.yHeight / kTwipsPerPixel);
  double a = 0, d = 0;
  // The face's figures are fractions of the em: 0.9 and 0.2 at 16 pixels give 14.4 and 3.2. When
  // there are none, Qt's metrics on the layout device are used.
  if (ac::WindowsFaceMetrics(cf.szFaceName, &a, &d)) {
    *ascent = a * px;
    *descent = d * px;
    return;
  }
  const QFontMetricsF fm(FontFor(cf), const_cast<QPaintDevice*>(LayoutDevice()));
  *ascent = fm.ascent();
  *descent = fm.descent();
}

int RichTextLayout::InternalLeading(const CharFormat& cf, int cellPixels) {
  double a = 0, d = 0;
  CharFormat em = cf;
  em.yHeight = 1500;  // 100 px: the ratio of cell to em
  Metrics(em, &a, &d);
  // At an em of 100 pixels the sum divided by 100 is the cell-to-em ratio. For a ratio of 1.2, a
  // 24-pixel cell holds a 20-pixel em, so the result is 4.
  const double ratio = (a + d) / 100.0;
  if (ratio <= 1.0 || cellPixels <= 0) return 0;
  return int(std::lround(cellPixels - cellPixels / ratio));
}

void RichTextLayout::Build(const RichText& doc, int first, int last, double left, double top, double width,
                           double bottom, bool wrap) {
  const int len = doc.Length();
  first = std::clamp(first, 0, len);
  // The end may be len + 1, which takes in the final paragraph mark. For "ab\r" that gives the
  // empty second paragraph a line; an end of 3 stops before it.
  last = (last < 0 || last > len + 1) ? len + 1 : last;
  if (last < first) last = first;
  const QString& all = doc.Text();
  // Line metrics per distinct format (texts have few).
  std::vector<std::pair<CharFormat, std::pair<double, double>>> metricsCache;
  // A linear search is enough for few formats. Past 64 entries nothing more is stored and further
  // formats are measured again at each use.
  auto metricsOf = [&metricsCache](const CharFormat& cf, double* a, double* d) {
    for (const auto& [f, m] : metricsCache)
      if (f == cf) {
        *a = m.first, *d = m.second;
        return;
      }
    Metrics(cf, a, d);
    if (metricsCache.size() < 64) metricsCache.push_back({cf, {*a, *d}});
  };
  double y = top;
  bool placed = false;
  bool full = false;
  for (int para = doc.ParagraphOf(first); para < doc.ParagraphCount() && !full; ++para) {
    const int pStart = doc.ParagraphStart(para);
    const int pEnd = doc.ParagraphEnd(para);
    const int s = std::max(first, pStart);
    const int e = std::min(last, pEnd);
    // Until a line has been placed, an empty range goes on, so it still yields one line with the
    // height of the paragraph mark.
    if (s >= last && placed) break;
    if (s > pEnd) continue;
    auto seg = std::make_unique<Segment>();
    seg->pf = doc.Paragraph(para);
    seg->start = s;
    seg->mark = doc.FormatAt(pEnd);
    QString text = all.mid(s, std::max(0, e - s));
    // The replacement is one for one, so layout positions plus seg->start remain positions in the
    // document. Qt ends a line at this separator.
    text.replace(QChar(kLineBreak), QChar(QChar::LineSeparator));
    // Formats are kept per run of equal format, never per character.
    for (int i = 0; i < text.size(); ++i) {
      const CharFormat& cf = doc.FormatAt(s + i);
      if (seg->runs.empty() || !(seg->runs.back().cf == cf)) seg->runs.push_back({i, cf});
    }
    QList<QTextLayout::FormatRange> ranges;
    // Joins a range to the one before it when they touch and look alike. Vertical faces add
    // characters singly, and this turns ten upright ones in a row into one range.
    const auto addRange = [&ranges](int start, int length, const QTextCharFormat& qf) {
      if (!ranges.isEmpty() && ranges.back().format == qf && ranges.back().start + ranges.back().length == start)
        ranges.back().length += length;
      else
        ranges.push_back({start, length, qf});
    };
    for (size_t r = 0; r < seg->runs.size(); ++r) {
      const CharFormat& cf = seg->runs[r].cf;
      const int start = seg->runs[r].start, end = seg->RunEnd(r, int(text.size()));
      QTextCharFormat qf;
      qf.setFont(FontFor(cf));
      qf.setForeground((cf.dwEffects & CFE_AUTOCOLOR) ? QColor(Qt::black) : ToColor(cf.crTextColor));
      if (!IsVerticalFace(cf)) {
        addRange(start, end - start, qf);
        continue;
      }
      // Upright characters of vertical faces are drawn one by one afterwards.
      QTextCharFormat hidden = qf;
      // Transparent characters still take up their advance, so line breaks and cursor positions
      // hold for the glyphs DrawUpright paints there.
      hidden.setForeground(QColor(Qt::transparent));
      for (int i = start; i < end; ++i) {
        const bool upright = IsUpright(text[i].unicode());
        seg->anyUpright = seg->anyUpright || upright;
        addRange(i, 1, upright ? hidden : qf);
      }
    }
    // An empty paragraph has no run to take a base font from, so the mark's format stands in.
    seg->layout = std::make_unique<QTextLayout>(text, FontFor(text.isEmpty() ? seg->mark : seg->runs.front().cf),
                                                const_cast<QPaintDevice*>(LayoutDevice()));
    QTextLayout& layout = *seg->layout;
    layout.setFormats(ranges);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAnywhere : QTextOption::NoWrap);
    option.setTabStopDistance(kDefaultTab);
    // Qt only stretches justified lines. Right and centred lines are shifted by hand below, and
    // without wrapping there is no real width to justify to.
    option.setAlignment(wrap && seg->pf.wAlignment == PFA_JUSTIFY ? Qt::AlignJustify : Qt::AlignLeft);
    layout.setTextOption(option);

    const ParaFormat& pf = seg->pf;
    // A range that begins inside a paragraph is a continuation and gets neither the space before
    // nor the first-line indent.
    const bool paraStart = s == pStart;
    if (paraStart) y += pf.spaceBefore / kTwipsPerPixel;
    layout.beginLayout();
    bool firstLine = paraStart;
    // The lines keep this plain pointer. It stays valid when seg is moved into m_segments, because
    // the move transfers ownership without relocating the Segment.
    const Segment* segp = seg.get();
    const size_t linesBefore = m_lines.size();
    for (;;) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      // A negative first indent makes a hanging paragraph: 720 with -360 puts the first line at 24
      // pixels and the others at 48.
      const double indent = (pf.leftIndent + (firstLine ? pf.firstIndent : 0)) / kTwipsPerPixel;
      const double avail = std::max(1.0, width - indent - pf.rightIndent / kTwipsPerPixel);
      // Without wrapping the width is practically endless, so lines end at line breaks.
      line.setLineWidth(wrap ? avail : 1e7);
      double asc = 0, desc = 0;
      const int ls = line.textStart(), ll = line.textLength();
      if (ll == 0 || text.isEmpty()) {
        // After a trailing line break the last line starts at text.size(), where no character
        // exists; the clamp takes the format of the break itself.
        metricsOf(text.isEmpty() ? seg->mark : seg->FormatAt(std::min<int>(ls, int(text.size()) - 1)), &asc, &desc);
      }
      // Takes the tallest ascent and the deepest descent among the runs touching the line. A line
      // without characters starts at runs.size() and skips the loop.
      for (size_t r = ll > 0 ? seg->RunAt(ls) : seg->runs.size(); r < seg->runs.size() && seg->runs[r].start < ls + ll; ++r) {
        double a = 0, d = 0;
        metricsOf(seg->runs[r].cf, &a, &d);
        asc = std::max(asc, a);
        desc = std::max(desc, d);
      }
      double h = asc + desc;
      // For a natural height of 20, a spacing of 360 gives 30 as a multiple and 24 as a minimum,
      // while -240 gives exactly 16.
      if (pf.lineSpacing != 0) {
        if (pf.lineMultiple && pf.lineSpacing > 0) h = h * pf.lineSpacing / 240.0;
        else if (pf.lineSpacing > 0) h = std::max(h, pf.lineSpacing / kTwipsPerPixel);
        else h = -pf.lineSpacing / kTwipsPerPixel;
      }
      // The first line is kept even when it is too tall, so a layout is not left without lines.
      // The small tolerance stops rounding from rejecting a line that fits exactly. A rejected
      // line is not recorded, so it is not drawn.
      if (placed && y + h > bottom + 1e-6) {
        full = true;
        break;
      }
      const double natural = line.naturalTextWidth();
      double x = left + indent;
      if (pf.wAlignment == PFA_RIGHT) x += avail - natural;
      else if (pf.wAlignment == PFA_CENTER) x += (avail - natural) / 2;
      // Extra height goes above the letters: with a height of 24 and a descent of 4, the baseline
      // lies 20 below the top.
      const double baseline = y + h - desc;
      // Qt places a line by its top, so its own ascent is subtracted to bring its baseline onto
      // the one computed here.
      line.setPosition(QPointF(x, baseline - line.ascent()));
      m_lines.push_back({segp, line.lineNumber(), y, h, baseline});
      m_naturalWidth = std::max(m_naturalWidth, indent + natural + pf.rightIndent / kTwipsPerPixel);
      y += h;
      placed = true;
      firstLine = false;
    }
    layout.endLayout();
    // The space after belongs to a finished paragraph: no line was refused and the range reaches
    // the paragraph's end.
    if (!full && m_lines.size() > linesBefore && e == pEnd) y += pf.spaceAfter / kTwipsPerPixel;
    m_segments.push_back(std::move(seg));
    if (e >= last) break;
  }
  m_bottom = y;
}

QSizeF RichTextLayout::NaturalSize(const RichText& doc, int first, int last) {
  // With left and top at 0, the bottom is the height itself. The huge bottom limit keeps lines
  // from being refused.
  const RichTextLayout l(doc, first, last, 0, 0, 1e7, 1e12, false);
  return {l.NaturalWidth(), l.Bottom()};
}

std::vector<RichTextLayout::PlacedLine> RichTextLayout::PlacedLines() const {
  std::vector<PlacedLine> out;
  out.reserve(m_lines.size());
  for (const Line& l : m_lines) {
    const QTextLine line = l.seg->layout->lineAt(l.index);
    // textStart counts within the segment, so the segment's start is added to give a document
    // position.
    out.push_back({l.seg->start + line.textStart(), line.textLength(), line.x(), l.top, l.height, l.baseline});
  }
  return out;
}

double RichTextLayout::CursorX(int line, int pos) const {
  if (line < 0 || line >= int(m_lines.size())) return 0;
  const Line& l = m_lines[size_t(line)];
  const QTextLine tl = l.seg->layout->lineAt(l.index);
  // A position outside the line is moved to its nearer end. An unknown line number gives 0 above.
  const int at = std::clamp(pos - l.seg->start, tl.textStart(), tl.textStart() + tl.textLength());
  return tl.cursorToX(at);
}

int RichTextLayout::PositionAt(int line, double x) const {
  if (line < 0 || line >= int(m_lines.size())) return 0;
  const Line& l = m_lines[size_t(line)];
  const QTextLine tl = l.seg->layout->lineAt(l.index);
  // xToCursor answers within the segment; adding start makes it a document position, the reverse
  // of CursorX.
  return l.seg->start + tl.xToCursor(x);
}

void RichTextLayout::Draw(QPainter* painter) const {
  for (const Line& l : m_lines) {
    const QTextLine line = l.seg->layout->lineAt(l.index);
    // Highlighted runs: their background fills the line's height.
    const int ls = line.textStart(), le = ls + line.textLength();
    const int textLength = int(l.seg->layout->text().size());
    for (size_t r = le > ls ? l.seg->RunAt(ls) : l.seg->runs.size(); r < l.seg->runs.size(); ++r) {
      // The run is cut to the line, since a wrapped run reaches over several lines. Runs are in
      // order, so the first one starting at or past the line's end stops the search.
      const int i = std::max(ls, l.seg->runs[r].start), j = std::min(le, l.seg->RunEnd(r, textLength));
      if (i >= le) break;
      const CharFormat& cf = l.seg->runs[r].cf;
      // The window colour is the background the text is drawn over: only other
      // colours are filled (so a shadow drawn first is not covered).
      if (!(cf.dwEffects & CFE_AUTOBACKCOLOR) && cf.crBackColor != kWindowColor) {
        // In right-to-left text the end can lie left of the start, hence the minimum and the
        // absolute width.
        const double x0 = line.cursorToX(i), x1 = line.cursorToX(j);
        painter->fillRect(QRectF(std::min(x0, x1), l.top, std::abs(x1 - x0), l.height),
                          ToColor(cf.crBackColor));
      }
    }
    // The offset is zero because Build already put the page position into the line.
    line.draw(painter, QPointF(0, 0));
    if (l.seg->anyUpright) DrawUpright(painter, l);
  }
}

void RichTextLayout::DrawUpright(QPainter* painter, const Line& l) const {
  const QTextLine line = l.seg->layout->lineAt(l.index);
  const QString& text = l.seg->layout->text();
  const int ls = line.textStart(), le = ls + line.textLength();
  for (int i = ls; i < le; ++i) {
    const CharFormat& cf = l.seg->FormatAt(i);
    const char16_t c = text[i].unicode();
    if (!IsVerticalFace(cf) || !IsUpright(c)) continue;
    QString ch(QChar(VerticalForm(c)));
    int next = i + 1;
    // Both halves of a surrogate pair form one glyph, and next moves past the second half.
    if (QChar::isHighSurrogate(c) && next < le) ch = text.mid(i, 2), ++next;
    const double x0 = line.cursorToX(i);  // cursor positions include the line's own position
    const double x1 = line.cursorToX(next);
    const double em = std::max(1.0, cf.yHeight / kTwipsPerPixel);
    // The centre of the character's em box: CJK faces span 0.88 em above to
    // 0.12 em below the baseline.
    const QPointF centre((x0 + x1) / 2, l.baseline - 0.38 * em);
    // The glyph gets a layout of its own on the same device, so its size matches the hidden
    // character's.
    QTextLayout glyph(ch, FontFor(cf), const_cast<QPaintDevice*>(LayoutDevice()));
    QTextCharFormat qf;
    qf.setFont(FontFor(cf));
    qf.setForeground((cf.dwEffects & CFE_AUTOCOLOR) ? QColor(Qt::black) : ToColor(cf.crTextColor));
    glyph.setFormats({{0, int(ch.size()), qf}});
    glyph.beginLayout();
    QTextLine gl = glyph.createLine();
    gl.setLineWidth(1e6);
    glyph.endLayout();
    const double advance = gl.naturalTextWidth();
    painter->save();
    painter->translate(centre);
    // A quarter turn counter-clockwise makes the glyph stand upright once the line itself is
    // turned clockwise to run downwards.
    painter->rotate(-90);
    // The origin is now the centre of the em box. Half the advance centres the glyph across, and
    // the second term puts its baseline 0.38 em below the centre, about 6 pixels for an em of 16.
    glyph.draw(painter, QPointF(-advance / 2, 0.38 * em - gl.ascent()));
    painter->restore();
    // The loop's own increment then lands on next, so a low surrogate is not visited separately.
    i = next - 1;
  }
}
