/*
 * Translates styled text into the blocks and fragments of a Qt document and back again. Replacing
 * the content and inserting at a cursor both go through Emit, which gives a paragraph its block
 * and a run of equal format one insertion. The original values travel as user properties beside
 * what Qt shows, and the reading side prefers them, so rounding in the visible font does not alter
 * a text. The property numbers are shared by the writing and reading functions and must stay
 * distinct.
 */
#include "model/text/RichTextDocument.h"

#include "model/text/RichTextLayout.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace ac {
namespace {

// 1440 twips per inch at 96 pixels per inch, so 240 twips are 16 pixels.
constexpr double kTwipsPerPixel = 15.0;

// Character properties.
constexpr int kPropHeight = QTextFormat::UserProperty + 1;
constexpr int kPropFace = QTextFormat::UserProperty + 2;
constexpr int kPropEffects = QTextFormat::UserProperty + 3;
constexpr int kPropColor = QTextFormat::UserProperty + 4;
constexpr int kPropBack = QTextFormat::UserProperty + 5;
constexpr int kPropCharset = QTextFormat::UserProperty + 6;
constexpr int kPropPitch = QTextFormat::UserProperty + 7;
constexpr int kPropLcid = QTextFormat::UserProperty + 8;
// Paragraph properties.
constexpr int kPropLeft = QTextFormat::UserProperty + 20;
constexpr int kPropRight = QTextFormat::UserProperty + 21;
constexpr int kPropFirst = QTextFormat::UserProperty + 22;
constexpr int kPropBefore = QTextFormat::UserProperty + 23;
constexpr int kPropAfter = QTextFormat::UserProperty + 24;
constexpr int kPropSpacing = QTextFormat::UserProperty + 25;
constexpr int kPropMultiple = QTextFormat::UserProperty + 26;
constexpr int kPropJustify = QTextFormat::UserProperty + 27;

// Zero, negative and NaN zooms become 1, because FromTextCharFormat divides by the result.
float SafeZoom(float zoom) { return zoom > 0.0f ? zoom : 1.0f; }

// COLORREF keeps red in its low byte: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor ToColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Qt gets the alignment alone as a real block property. Indents and spacing are user properties,
// which Qt's own layout does not act on.
QTextBlockFormat ToBlockFormat(const ParaFormat& pf) {
  QTextBlockFormat b;
  Qt::Alignment a = Qt::AlignLeft;
  if (pf.wAlignment == PFA_RIGHT) a = Qt::AlignRight;
  else if (pf.wAlignment == PFA_CENTER) a = Qt::AlignHCenter;
  else if (pf.wAlignment == PFA_JUSTIFY) a = Qt::AlignJustify;
  b.setAlignment(a);
  // The raw number is kept because a value such as 7 is shown as left and would otherwise come
  // back as PFA_LEFT.
  b.setProperty(kPropJustify, pf.wAlignment);
  b.setProperty(kPropLeft, pf.leftIndent);
  b.setProperty(kPropRight, pf.rightIndent);
  b.setProperty(kPropFirst, pf.firstIndent);
  b.setProperty(kPropBefore, pf.spaceBefore);
  b.setProperty(kPropAfter, pf.spaceAfter);
  b.setProperty(kPropSpacing, pf.lineSpacing);
  b.setProperty(kPropMultiple, pf.lineMultiple);
  return b;
}

ParaFormat FromBlockFormat(const QTextBlockFormat& b) {
  ParaFormat pf;
  const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
  if (a & Qt::AlignRight) pf.wAlignment = PFA_RIGHT;
  else if (a & Qt::AlignHCenter) pf.wAlignment = PFA_CENTER;
  else if (a & Qt::AlignJustify) pf.wAlignment = PFA_JUSTIFY;
  else pf.wAlignment = PFA_LEFT;
  // Alignment values outside 1..4 that a text carried stay as they were while
  // the visible alignment is unchanged.
  if (b.hasProperty(kPropJustify)) {
    const int stored = b.intProperty(kPropJustify);
    const bool visibleLeft = pf.wAlignment == PFA_LEFT;
    // With 7 stored and the block still left-aligned, 7 is returned; once the block has been
    // centred, the visible PFA_CENTER wins.
    if (visibleLeft && (stored < PFA_LEFT || stored > PFA_JUSTIFY)) pf.wAlignment = stored;
  }
  // A block without these properties reads as zeros and false, which are the defaults of
  // ParaFormat.
  pf.leftIndent = b.intProperty(kPropLeft);
  pf.rightIndent = b.intProperty(kPropRight);
  pf.firstIndent = b.intProperty(kPropFirst);
  pf.spaceBefore = b.intProperty(kPropBefore);
  pf.spaceAfter = b.intProperty(kPropAfter);
  pf.lineSpacing = b.intProperty(kPropSpacing);
  pf.lineMultiple = b.boolProperty(kPropMultiple);
  return pf;
}

QString Shown(QString s) {
  // One character replaces one character, so positions do not shift.
  s.replace(QChar(kLineBreak), QChar(QChar::LineSeparator));
  return s;
}

// Writes the text at the cursor; with wholeDocument the first block takes the
// first paragraph's formats too.
void Emit(const RichText& text, QTextCursor& cursor, float zoom, bool wholeDocument) {
  const QString& t = text.Text();
  for (int p = 0; p < text.ParagraphCount(); ++p) {
    const int start = text.ParagraphStart(p), end = text.ParagraphEnd(p);
    const QTextBlockFormat bf = ToBlockFormat(text.Paragraph(p));
    // An empty paragraph has no run to insert, so this mark alone carries its character format.
    const QTextCharFormat mark = ToTextCharFormat(text.FormatAt(end), zoom);
    if (p > 0) {
      // insertBlock splits the block at the cursor, so text that followed an insertion point ends
      // up in the last block made here. The first paragraph of an insertion joins the block
      // already there and leaves its formats alone.
      cursor.insertBlock(bf, mark);
    } else if (wholeDocument) {
      cursor.setBlockFormat(bf);
      cursor.setBlockCharFormat(mark);
    }
    int run = start;
    while (run < end) {
      // Starting at run + 1 guarantees progress. Formats A A B give one insertion of two
      // characters and one of a single character.
      int next = run + 1;
      while (next < end && text.FormatAt(next) == text.FormatAt(run)) ++next;
      cursor.insertText(Shown(t.mid(run, next - run)), ToTextCharFormat(text.FormatAt(run), zoom));
      run = next;
    }
  }
}

}  // namespace

QTextCharFormat ToTextCharFormat(const CharFormat& cf, float zoom) {
  QTextCharFormat f;
  // The page's font at the zoom, its size unrounded: on a device of 72 dots
  // per inch (the editing control's layout) points are pixels, so that the
  // letters stand and advance as the page draws them (FontFor takes the
  // face by FaceFont, its style name with it).
  QFont font = RichTextLayout::FontFor(cf);
  // 240 twips give 16 points, and a zoom of 1.5 makes them 24.
  font.setPointSizeF(font.pointSizeF() * SafeZoom(zoom));
  f.setFont(font, QTextCharFormat::FontPropertiesAll);
  // Automatic colour is shown as black, while the stored crTextColor below stays as the text had
  // it.
  f.setForeground(ToColor((cf.dwEffects & CFE_AUTOCOLOR) ? 0 : cf.crTextColor));
  // FromTextCharFormat takes this property as the sign that the whole set is present, so the eight
  // must be written together.
  f.setProperty(kPropHeight, cf.yHeight);
  f.setProperty(kPropFace, cf.szFaceName);
  // Unsigned values are read back through property().toUInt(), since intProperty returns 0 for a
  // variant that is not an int.
  f.setProperty(kPropEffects, uint(cf.dwEffects));
  f.setProperty(kPropColor, uint(cf.crTextColor));
  f.setProperty(kPropBack, uint(cf.crBackColor));
  f.setProperty(kPropCharset, int(cf.bCharSet));
  f.setProperty(kPropPitch, int(cf.bPitchAndFamily));
  f.setProperty(kPropLcid, cf.lcid);
  return f;
}

CharFormat FromTextCharFormat(const QTextCharFormat& f, float zoom, const CharFormat& fallback) {
  CharFormat cf = fallback;
  cf.dwMask = CFM_ALL;
  // With the stored set present, zoom, fallback and the visible font play no part, so a change to
  // the font alone is not read back.
  if (f.hasProperty(kPropHeight)) {
    cf.yHeight = f.intProperty(kPropHeight);
    cf.szFaceName = f.stringProperty(kPropFace);
    cf.dwEffects = f.property(kPropEffects).toUInt();
    cf.crTextColor = f.property(kPropColor).toUInt();
    cf.crBackColor = f.property(kPropBack).toUInt();
    cf.bCharSet = std::uint8_t(f.intProperty(kPropCharset));
    cf.bPitchAndFamily = std::uint8_t(f.intProperty(kPropPitch));
    cf.lcid = f.intProperty(kPropLcid);
    return cf;
  }
  // A character the control formatted by itself: what it shows.
  if (f.hasProperty(QTextFormat::FontPointSize))
    cf.yHeight = int(std::lround(f.doubleProperty(QTextFormat::FontPointSize) / SafeZoom(zoom) * kTwipsPerPixel));
  else if (f.hasProperty(QTextFormat::FontPixelSize))
    cf.yHeight = int(std::lround(f.intProperty(QTextFormat::FontPixelSize) / SafeZoom(zoom) * kTwipsPerPixel));
  // The four style bits come from what is shown, not from the fallback; its other effects, such as
  // the automatic colours, are kept.
  std::uint32_t e = cf.dwEffects & ~(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT);
  if (f.fontWeight() >= QFont::Bold) e |= CFE_BOLD;
  if (f.fontItalic()) e |= CFE_ITALIC;
  if (f.fontUnderline()) e |= CFE_UNDERLINE;
  if (f.fontStrikeOut()) e |= CFE_STRIKEOUT;
  cf.dwEffects = e;
  return cf;
}

void ToTextDocument(const RichText& text, QTextDocument* doc, float zoom) {
  if (!doc) return;
  // Clearing leaves one empty block, which Emit then formats as the first paragraph instead of
  // adding another.
  doc->clear();
  QTextCursor cursor(doc);
  Emit(text, cursor, zoom, true);
}

void InsertRichText(const RichText& text, QTextCursor& cursor, float zoom) {
  // The edit block makes the removal and the insertions a single undo step.
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  Emit(text, cursor, zoom, false);
  cursor.endEditBlock();
}

RichText FromTextDocument(const QTextDocument& doc, float zoom, const CharFormat& fallback) {
  RichText out;
  out.Clear(fallback);
  QTextBlock block = doc.begin();
  while (block.isValid()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      QString s = frag.text();
      s.replace(QChar(QChar::LineSeparator), QChar(kLineBreak));
      // A separator inside a fragment becomes a line break, because '\r' would start a paragraph
      // for which no block exists.
      s.replace(QChar(QChar::ParagraphSeparator), QChar(kLineBreak));
      out.Append(s, FromTextCharFormat(frag.charFormat(), zoom, fallback));
    }
    const CharFormat mark = FromTextCharFormat(block.charFormat(), zoom, fallback);
    const ParaFormat pf = FromBlockFormat(block.blockFormat());
    const QTextBlock next = block.next();
    // The last block has no '\r' in the text, so its mark becomes the end mark. A document has at
    // least one block, so this step is reached.
    if (next.isValid()) out.AppendParagraphEnd(mark, pf);
    else out.FinishDocument(mark, pf);
    block = next;
  }
  return out;
}

}  // namespace ac
