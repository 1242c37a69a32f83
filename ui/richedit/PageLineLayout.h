#pragma once
// The layout of the rich-text editing control's document: the text stands
// and is drawn as the page draws it. The page's own layout of the text
// (RichTextLayout, its line heights and baselines from the faces' line
// metrics, its letters in the page's fonts) is drawn scaled by the control's
// zoom, so that a line mixing a face without Japanese letters with Japanese
// (taken from the Japanese face) is neither lower nor taller in the control
// than on the page, the letters advance as on the page, and the text fits the
// box the page measured for it; the caret, the selection and clicks follow
// that layout. The document's blocks are laid out too, their lines on the
// page's baselines in the fonts at the zoom, for what the text control asks
// of them (the caret's rectangle for an input method, moving up and down);
// while an input method composes, those lines are drawn with its text.
// While the document wraps (the spine title, a character a line) the blocks'
// lines are stacked at their own heights and drawn as they are.
#include "model/text/RichText.h"
#include "model/text/RichTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>

#include <functional>
#include <memory>
#include <vector>

class PageLineLayout final : public QAbstractTextDocumentLayout {
public:
  // text gives the document's content as the engine reads it; zoom the scale
  // from page pixels to the control's pixels.
  PageLineLayout(QTextDocument* doc, std::function<RichText()> text, std::function<float()> zoom);
  ~PageLineLayout() override;

  // The control goes: nothing more is read from it.
  void Detach();
  // Where the page's text begins within the control's first pixel (the
  // control stands on whole pixels, the page's text at the zoom need not).
  void SetOrigin(QPointF origin);

  void draw(QPainter* painter, const PaintContext& context) override;
  int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
  int pageCount() const override { return 1; }
  QSizeF documentSize() const override { return m_size; }
  QRectF frameBoundingRect(QTextFrame* frame) const override;
  QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
  void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
  void Relayout();
  void DrawBlocks(QPainter* painter, const PaintContext& context);
  void DrawPage(QPainter* painter, const PaintContext& context);
  // The page's line holding the caret before pos: the last one starting at or before it.
  int PageLineOf(int pos) const;
  QRectF PageLineRect(int line, double x0, double x1) const;
  // A line's band on the control: from its top to the next line's top.
  struct Band {
    QTextBlock block;
    int line;
    double top, bottom;
  };
  std::function<RichText()> m_text;
  std::function<float()> m_zoom;
  QImage m_device;  // 72 dots per inch
  QPointF m_origin;
  double m_scale = 1.0;
  std::unique_ptr<RichTextLayout> m_page;  // none while the document wraps
  std::vector<RichTextLayout::PlacedLine> m_pageLines;
  std::vector<Band> m_bands;
  QSizeF m_size;
};
