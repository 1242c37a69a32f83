/*
 * Lays out a text document so that its unwrapped lines stand where RichTextLayout puts them on the
 * page. Relayout rebuilds the page, its lines, the bands and the size; drawing, hit testing and
 * the bounding rectangles then read that state. Page units become document coordinates by
 * multiplying by m_scale and adding m_origin. With wrapping on, or without a text callback, there
 * is no page and the blocks' own lines are stacked, drawn and hit instead.
 */
#include "ui/richedit/PageLineLayout.h"

#include <QPainter>
#include <QPalette>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace {
constexpr double kDefaultTab = 48.0;  // page pixels, as the page lays tabs out
constexpr int kSelectionAlpha = 110;  // the letters keep their colours over the selection
}  // namespace

PageLineLayout::PageLineLayout(QTextDocument* doc, std::function<RichText()> text, std::function<float()> zoom)
    : QAbstractTextDocumentLayout(doc), m_text(std::move(text)), m_zoom(std::move(zoom)) {
  // 2835 dots per metre is about 72 per inch (2835 × 0.0254 ≈ 72.01), so a font's points measure
  // as about as many pixels. The base class keeps only the pointer, hence a member.
  m_device = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
  m_device.setDotsPerMeterX(2835);
  m_device.setDotsPerMeterY(2835);
  setPaintDevice(&m_device);
  setProperty("cursorWidth", 1);
}

PageLineLayout::~PageLineLayout() = default;

// Neither callback is called after this. A page already built stays in use until the next
// Relayout, which then falls back to zoom 1 and the blocks' lines.
void PageLineLayout::Detach() {
  m_text = nullptr;
  m_zoom = nullptr;
}

void PageLineLayout::SetOrigin(QPointF origin) {
  if (origin == m_origin) return;
  m_origin = origin;
  Relayout();
}

// The extent of the edit is ignored and everything is laid out again, since one change can move
// all lines after it.
void PageLineLayout::documentChanged(int, int, int) { Relayout(); }

void PageLineLayout::Relayout() {
  QTextDocument* doc = document();
  const float z = m_zoom ? m_zoom() : 1.0f;
  // Zero, negative or NaN becomes 1, because widths and hit points are divided by the zoom.
  const double zoom = z > 0 ? double(z) : 1.0;
  m_scale = zoom;
  const double width = std::max(0.0, doc->pageSize().width());
  const QTextOption base = doc->defaultTextOption();
  const bool wrap = base.wrapMode() != QTextOption::NoWrap;
  m_page.reset();
  m_pageLines.clear();
  // The page's lines by their first character (the last one placed there).
  std::map<int, RichTextLayout::PlacedLine> starts;
  double pageBottom = 0, pageWidth = 0;
  if (!wrap && m_text) {
    // The page is laid out unscaled, so a width of 600 at zoom 2 goes in as 300; what it measures
    // is multiplied back.
    m_page = std::make_unique<RichTextLayout>(m_text(), 0, -1, 0, 0, std::max(1.0, width / zoom), 1e12, false);
    m_pageLines = m_page->PlacedLines();
    for (const RichTextLayout::PlacedLine& l : m_pageLines) starts[l.start] = l;
    pageBottom = m_page->Bottom() * zoom;
    pageWidth = m_page->NaturalWidth() * zoom;
  }
  m_bands.clear();
  double y = 0, right = 0;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    QTextLayout* layout = block.layout();
    QTextOption option = base;
    option.setTabStopDistance(kDefaultTab * zoom);
    // Unwrapped lines are placed where the page aligns them.
    option.setAlignment(wrap ? block.blockFormat().alignment() : Qt::AlignLeft);
    layout->setTextOption(option);
    layout->beginLayout();
    for (;;) {
      QTextLine line = layout->createLine();
      if (!line.isValid()) break;
      // The line has its text and height only once its width is set, so this comes before the band
      // reads the height.
      line.setLineWidth(std::max(1.0, width));
      // Matched by position in the whole document. A line the page does not start at the same
      // character goes directly below the previous band.
      const auto it = starts.find(block.position() + line.textStart());
      Band band{block, line.lineNumber(), y, y + line.height()};
      if (it != starts.end()) {
        const RichTextLayout::PlacedLine& p = it->second;
        // A QTextLine is placed by its top, the page's line by its baseline: with origin 5,
        // baseline 20, zoom 2 and ascent 30 the top is 5 + 40 - 30 = 15, which puts the baseline
        // at 45.
        line.setPosition(QPointF(m_origin.x() + p.x * zoom, m_origin.y() + p.baseline * zoom - line.ascent()));
        band.top = m_origin.y() + p.top * zoom;
        band.bottom = m_origin.y() + (p.top + p.height) * zoom;
      } else {
        line.setPosition(QPointF(0, y));
      }
      y = band.bottom;
      right = std::max(right, line.x() + line.naturalTextWidth());
      m_bands.push_back(band);
    }
    layout->endLayout();
    // The lines already carry document coordinates, so a block offset would shift them twice.
    layout->setPosition(QPointF(0, 0));
    block.setLineCount(layout->lineCount());
  }
  // Whole pixels that never reach past what the page measured (the origin's
  // fraction left out): the control sized to its text has nothing to scroll.
  const double height = m_page ? pageBottom : y;
  // The 1e-6 lets 119.9999999 count as 120, while 120.7 still becomes 120.
  const QSizeF size(std::floor(std::max({width, pageWidth, m_page ? 0.0 : right}) + 1e-6), std::floor(height + 1e-6));
  if (size != m_size) {
    m_size = size;
    emit documentSizeChanged(m_size);
  }
  emit update();
}

int PageLineLayout::PageLineOf(int pos) const {
  int found = -1;
  for (size_t i = 0; i < m_pageLines.size(); ++i)
    if (m_pageLines[i].start <= pos) found = int(i);
  return found;
}

QRectF PageLineLayout::PageLineRect(int line, double x0, double x1) const {
  const RichTextLayout::PlacedLine& l = m_pageLines[size_t(line)];
  return {m_origin.x() + x0 * m_scale, m_origin.y() + l.top * m_scale, (x1 - x0) * m_scale, l.height * m_scale};
}

void PageLineLayout::draw(QPainter* painter, const PaintContext& context) {
  // Text still being composed by an input method is held by the block's layout, not the document,
  // so the blocks draw everything meanwhile.
  bool composing = false;
  for (QTextBlock block = document()->begin(); block.isValid() && !composing; block = block.next())
    composing = !block.layout()->preeditAreaText().isEmpty();
  if (m_page && !composing) DrawPage(painter, context);
  else DrawBlocks(painter, context);
}

void PageLineLayout::DrawPage(QPainter* painter, const PaintContext& context) {
  // The selection beneath the letters, which stay where and as the page draws them.
  for (const Selection& s : context.selections) {
    const int a = s.cursor.selectionStart(), b = s.cursor.selectionEnd();
    if (a >= b) continue;
    QColor colour = s.format.background().color();
    colour.setAlpha(kSelectionAlpha);
    for (size_t i = 0; i < m_pageLines.size(); ++i) {
      const RichTextLayout::PlacedLine& l = m_pageLines[i];
      const int lo = std::max(a, l.start), hi = std::min(b, l.start + l.length);
      // For a line with start 0 and length 5, a selection from 2 to 8 gives lo 2, hi 5 and
      // pastEnd, so the bar runs a little beyond the text. An empty line has lo equal to hi and is
      // marked only when the selection passes its end.
      const bool pastEnd = b > l.start + l.length && a <= l.start + l.length;
      if (lo > hi || (lo == hi && !pastEnd)) continue;
      const double x0 = m_page->CursorX(int(i), lo);
      double x1 = m_page->CursorX(int(i), hi);
      if (pastEnd) x1 += l.height / 4;  // the line's end is selected too
      painter->fillRect(PageLineRect(int(i), x0, x1), colour);
    }
  }
  painter->save();
  // Moved before scaling, so the origin itself is not scaled. The caret is drawn after restore,
  // which keeps its width in unscaled pixels.
  painter->translate(m_origin);
  painter->scale(m_scale, m_scale);
  m_page->Draw(painter);
  painter->restore();
  const int line = context.cursorPosition >= 0 ? PageLineOf(context.cursorPosition) : -1;
  if (line >= 0) {
    const double x = m_page->CursorX(line, context.cursorPosition);
    QRectF caret = PageLineRect(line, x, x);
    caret.setWidth(std::max(1, property("cursorWidth").toInt()));
    painter->fillRect(caret, context.palette.color(QPalette::Text));
  }
}

void PageLineLayout::DrawBlocks(QPainter* painter, const PaintContext& context) {
  const int cursorWidth = std::max(1, property("cursorWidth").toInt());
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    QTextLayout* layout = block.layout();
    const int position = block.position(), length = block.length();
    QList<QTextLayout::FormatRange> selections;
    for (const Selection& s : context.selections) {
      const int start = s.cursor.selectionStart() - position, end = s.cursor.selectionEnd() - position;
      // Positions are relative to the block: for a block at 10 of length 6, a selection from 8 to
      // 13 gives -2 and 3, clipped to start 0, length 3.
      if (start < length && end > 0 && end > start) {
        QTextLayout::FormatRange r;
        r.start = std::max(0, start);
        r.length = std::min(end, length) - r.start;
        r.format = s.format;
        selections.append(r);
      }
    }
    layout->draw(painter, QPointF(0, 0), selections, context.clip);
    int cursor = context.cursorPosition;
    // Qt passes a caret inside composed text as -(offset + 2): with the composed text at 4, a
    // position of -5 gives 4 - (-3) = 7, three characters in.
    if (cursor < -1 && !layout->preeditAreaText().isEmpty()) {
      cursor = layout->preeditAreaPosition() - (cursor + 2);
    } else if (cursor >= position && cursor < position + length) {
      cursor -= position;
    } else {
      continue;
    }
    layout->drawCursor(painter, QPointF(0, 0), cursor, cursorWidth);
  }
}

int PageLineLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
  const bool exact = accuracy == Qt::ExactHit;
  // The nearest line's band.
  const auto nearest = [&point](double top, double bottom) {
    // Zero inside the band. On an edge shared by two bands both distances are zero, and the strict
    // comparisons below keep the earlier line.
    return point.y() < top ? top - point.y() : (point.y() >= bottom ? point.y() - bottom : 0.0);
  };
  if (m_page && !m_pageLines.empty()) {
    int hit = 0;
    double best = 1e300;
    for (size_t i = 0; i < m_pageLines.size(); ++i) {
      const QRectF r = PageLineRect(int(i), 0, 0);
      const double d = nearest(r.top(), r.bottom());
      if (d < best) hit = int(i), best = d;
    }
    const RichTextLayout::PlacedLine& l = m_pageLines[size_t(hit)];
    const double x = (point.x() - m_origin.x()) / m_scale;
    // An exact hit must lie within the line's height and text; a fuzzy one takes the nearest line
    // and lets it choose the position.
    if (exact && (best > 0 || x < m_page->CursorX(hit, l.start) || x > m_page->CursorX(hit, l.start + l.length)))
      return -1;
    return m_page->PositionAt(hit, x);
  }
  if (m_bands.empty()) return exact ? -1 : 0;
  const Band* hit = nullptr;
  double best = 1e300;
  for (const Band& b : m_bands) {
    const double d = nearest(b.top, b.bottom);
    if (d < best) hit = &b, best = d;
  }
  const QTextLine line = hit->block.layout()->lineAt(hit->line);
  const double x = point.x() - hit->block.layout()->position().x();
  if (exact && (best > 0 || x < line.x() || x > line.x() + line.naturalTextWidth())) return -1;
  return hit->block.position() + line.xToCursor(x);
}

QRectF PageLineLayout::frameBoundingRect(QTextFrame*) const { return {QPointF(0, 0), m_size}; }

QRectF PageLineLayout::blockBoundingRect(const QTextBlock& block) const {
  const QTextLayout* layout = block.layout();
  if (!layout || layout->lineCount() == 0) return {};
  QRectF r = layout->boundingRect().translated(layout->position());
  // A page line's band can reach beyond Qt's own line, so the bands are united into the rectangle.
  for (const Band& b : m_bands)
    if (b.block == block) r |= QRectF(r.left(), b.top, r.width(), b.bottom - b.top);
  return r;
}
