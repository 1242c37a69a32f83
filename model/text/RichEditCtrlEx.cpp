/*
 * Keeps one rich-text document and a selection, and offers an edit control's operations on them:
 * reading and writing RTF, formatting, finding lines, and measuring or painting a range. Loading
 * replaces the document and resets the selection; the formatting calls then work on the selection,
 * so SetSel has to come first. Painting builds a new layout from the document on each call, so
 * nothing needs refreshing after a change. Drawing line by line and drawing in title mode both
 * move the selection.
 */
#include "model/text/RichEditCtrlEx.h"

#include "model/text/RichTextLayout.h"
#include "platform/BoundedRead.h"
#include "platform/CodePage.h"
#include "platform/Fonts.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF kWindowColor = 0xFFFFFF;  // the window background colour
constexpr float kTwipsPerInch = 1440.0f;

QString InterfaceFace() {
  const QString face = LoadFormatString(102);
  return face.isEmpty() ? QStringLiteral("MS UI Gothic") : face;
}

// Copies just the attributes named in src.dwMask, so characters of a mixed selection keep whatever
// the caller did not set. The effect bits double as their own mask bits.
void ApplyMasked(CharFormat& dst, const CharFormat& src) {
  const std::uint32_t m = src.dwMask;
  for (std::uint32_t bit : {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT})
    if (m & bit) dst.dwEffects = (dst.dwEffects & ~bit) | (src.dwEffects & bit);
  if (m & CFM_SIZE) dst.yHeight = src.yHeight;
  if (m & CFM_COLOR) {
    dst.crTextColor = src.crTextColor;
    // The automatic flag travels with the colour; otherwise an explicit colour could stay marked
    // as automatic.
    dst.dwEffects = (dst.dwEffects & ~CFE_AUTOCOLOR) | (src.dwEffects & CFE_AUTOCOLOR);
  }
  if (m & CFM_BACKCOLOR) {
    dst.crBackColor = src.crBackColor;
    dst.dwEffects = (dst.dwEffects & ~CFE_AUTOBACKCOLOR) | (src.dwEffects & CFE_AUTOBACKCOLOR);
  }
  // A Windows face name field has 32 characters including the terminator, hence 31.
  if (m & CFM_FACE) dst.szFaceName = src.szFaceName.left(31);
  if (m & CFM_CHARSET) dst.bCharSet = src.bCharSet;
  if (m & CFM_LCID) dst.lcid = src.lcid;
}

// The line functions below share this test: a line ends at a paragraph mark or a manual line
// break, and wrapping does not count.
bool IsBreak(QChar c) { return c == u'\r' || c == QChar(kLineBreak); }

}  // namespace

CRichEditCtrlEx::CRichEditCtrlEx() {
  m_default.szFaceName = InterfaceFace();
  m_doc.Clear(m_default);
}

void CRichEditCtrlEx::InitDefaultCharFormat(int logPixelsY) {
  if (logPixelsY <= 0) logPixelsY = kLogPixels;
  m_default.dwEffects = 0;
  m_default.crTextColor = 0;
  m_default.crBackColor = kWindowColor;
  m_default.bCharSet = DEFAULT_CHARSET;
  // Heights are in twips, 20 to a point: 300 pixels per inch give 240, which is 12 points.
  m_default.yHeight = int(72000.0 / logPixelsY + 0.5);
  m_default.szFaceName = InterfaceFace();
  // Only an empty document takes over the new default; existing text keeps its formats.
  if (m_doc.Length() == 0) m_doc.Clear(m_default);
}

void CRichEditCtrlEx::SetRTF(const QString& rtf) {
  // RTF is a byte format, so the string goes back through the code page before it is parsed.
  m_doc = ReadRtf(ac::ToCodePage(rtf), m_default);
  m_selStart = m_selEnd = 0;
}

QString CRichEditCtrlEx::GetRTF(int flags) const {
  int first = 0, last = -1;
  if (flags & SFF_SELECTION) {
    first = m_selStart;
    // The selection may reach one past the text, onto the final mark, so it is cut back here.
    last = std::min(m_selEnd, m_doc.Length());
  }
  if (flags & SF_RTF) return QString::fromLatin1(WriteRtf(m_doc, first, last));
  QString text = m_doc.Text().mid(first, last < 0 ? -1 : last - first);
  // The document ends a paragraph with a lone \r, so positions in the result differ from the
  // document's: "a\rb" has 3 characters inside and 4 here.
  text.replace(u'\r', QStringLiteral("\r\n"));
  return text;
}

bool CRichEditCtrlEx::LoadRTFFile(const QString& path) {
  QFile f;
  if (!ac::OpenRegularFile(f, path)) {  // never waits on a pipe, never reads a device
    // The previous document and selection stay in place when the file cannot be opened.
    AC_LOG("cannot open [%s]", path);
    return false;
  }
  m_doc = ReadRtf(f.read(kMaxRtfBytes), m_default);  // what lies beyond the limit is never read
  m_selStart = m_selEnd = 0;
  return true;
}

void CRichEditCtrlEx::SetDocument(const RichText& doc) {
  m_doc = doc;
  // The selection survives the exchange, cut to the new text; its end may still cover the final
  // mark, as in SetSel.
  m_selStart = std::min(m_selStart, m_doc.Length());
  m_selEnd = std::min(m_selEnd, m_doc.Length() + 1);
}

void CRichEditCtrlEx::SetWindowText(const QString& text) {
  m_doc.SetPlainText(text, m_default);
  m_selStart = m_selEnd = 0;
}

QString CRichEditCtrlEx::GetWindowText() const { return GetRTF(SF_TEXT); }

// An end that is negative or beyond the text also takes in the final mark: SetSel(0, -1) on 5
// characters stores 0 to 6, so a format change reaches the mark too. An end before the start
// collapses to the start.
void CRichEditCtrlEx::SetSel(int start, int end) {
  const int len = m_doc.Length();
  if (start < 0) {  // -1: no selection, caret at the end
    m_selStart = m_selEnd = len;
    return;
  }
  m_selStart = std::min(start, len);
  m_selEnd = (end < 0 || end > len) ? len + 1 : std::max(end, m_selStart);
}

// Hides the final mark from the caller: the stored end 6 of a 5-character text is reported as 5.
void CRichEditCtrlEx::GetSel(int& start, int& end) const {
  start = m_selStart;
  end = std::min(m_selEnd, m_doc.Length());
}

int CRichEditCtrlEx::SelMax() const { return std::min(m_selEnd, m_doc.Length() + 1); }

// The values are those of the first selected character, and a mask bit is cleared where a later
// character differs. Bold "a" before plain "b" gives the bold effect without its mask bit, which
// means mixed. The final mark is not compared.
CharFormat CRichEditCtrlEx::GetSelectionCharFormat() const {
  CharFormat cf = m_doc.FormatAt(m_selStart);
  cf.dwMask = CFM_ALL;
  for (int i = m_selStart + 1; i < std::min(SelMax(), m_doc.Length()); ++i) {
    const CharFormat& o = m_doc.FormatAt(i);
    for (std::uint32_t bit : {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT})
      if ((o.dwEffects & bit) != (cf.dwEffects & bit)) cf.dwMask &= ~bit;
    if (o.yHeight != cf.yHeight) cf.dwMask &= ~CFM_SIZE;
    if (o.crTextColor != cf.crTextColor || (o.dwEffects & CFE_AUTOCOLOR) != (cf.dwEffects & CFE_AUTOCOLOR))
      cf.dwMask &= ~CFM_COLOR;
    if (o.crBackColor != cf.crBackColor) cf.dwMask &= ~CFM_BACKCOLOR;
    if (o.szFaceName != cf.szFaceName) cf.dwMask &= ~CFM_FACE;
    if (o.bCharSet != cf.bCharSet) cf.dwMask &= ~CFM_CHARSET;
  }
  return cf;
}

void CRichEditCtrlEx::ApplyTo(int i, const CharFormat& cf) {
  CharFormat f = m_doc.FormatAt(i);
  ApplyMasked(f, cf);
  m_doc.SetFormatAt(i, f);
}

// With a bare caret a non-empty text changes only if wordIfEmpty is set, and then over the word
// around the caret: position 2 in "one two" covers 0 to 3.
void CRichEditCtrlEx::SetSelectionCharFormat(const CharFormat& cf, bool wordIfEmpty) {
  int first = m_selStart, last = SelMax();
  const int len = m_doc.Length();
  if (first == last) {
    if (len == 0) {
      last = 1;  // an empty text: its final mark
    } else if (wordIfEmpty) {
      const QString& t = m_doc.Text();
      while (first > 0 && !t[first - 1].isSpace() && !IsBreak(t[first - 1])) --first;
      while (last < len && !t[last].isSpace() && !IsBreak(t[last])) ++last;
    }
  }
  for (int i = first; i < last; ++i) ApplyTo(i, cf);
}

void CRichEditCtrlEx::SetCharName(const QString& faceName) {
  const CharFormat cur = GetSelectionCharFormat();
  AC_LOG("(%d)%s -> %s", int(cur.bCharSet), cur.szFaceName, faceName);
  CharFormat cf;
  cf.dwMask = CFM_FACE | CFM_CHARSET;
  // The character set is written along with the name, so the one belonging to the previous face
  // does not stay behind.
  cf.bCharSet = DEFAULT_CHARSET;
  cf.szFaceName = faceName;
  SetSelectionCharFormat(cf, true);
  // When the converted name differs it replaces the first one in the document; GetCharName
  // converts in the other direction.
  const QString english = ac::ConvertFaceName(faceName, true);
  if (english != faceName) {
    AC_LOG("(%d)%s -> %s", int(cf.bCharSet), faceName, english);
    cf.szFaceName = english;
    SetSelectionCharFormat(cf, true);
  }
}

QString CRichEditCtrlEx::GetCharName() const {
  return ac::ConvertFaceName(GetSelectionCharFormat().szFaceName, false);
}

void CRichEditCtrlEx::SetCharSize(int logPixelsY, int points) {
  if (logPixelsY <= 0) return;
  CharFormat cf;
  cf.dwMask = CFM_SIZE;
  // At 300 pixels per inch a point is 20 twips, so 10 points become 200.
  cf.yHeight = int(points * 6000.0 / logPixelsY + 0.5);
  SetSelectionCharFormat(cf);
}

void CRichEditCtrlEx::SetCharColor(COLORREF color) {
  CharFormat cf = GetSelectionCharFormat();
  cf.dwEffects &= ~CFE_AUTOCOLOR;
  cf.crTextColor = color;
  // The background is replaced together with the text colour, so a highlight does not keep its
  // colour.
  cf.crBackColor = kWindowColor;
  cf.dwMask = CFM_COLOR | CFM_BACKCOLOR;
  SetSelectionCharFormat(cf);
}

void CRichEditCtrlEx::SetCharEffect(std::uint32_t effects, std::uint32_t mask, bool on) {
  CharFormat cf = GetSelectionCharFormat();
  if (on) cf.dwEffects |= effects;
  else cf.dwEffects &= ~effects;
  // The format read above also carries the first character's other effects; the mask keeps them
  // from spreading over the selection.
  cf.dwMask = mask;
  SetSelectionCharFormat(cf);
}

// Looks only at the paragraph where the selection starts; a value outside the known range reads as
// left.
int CRichEditCtrlEx::GetAlignment() const {
  const int a = m_doc.Paragraph(m_doc.ParagraphOf(m_selStart)).wAlignment;
  return (a >= PFA_LEFT && a <= PFA_CENTER) ? a : PFA_LEFT;
}

void CRichEditCtrlEx::SetAlignment(int alignment) {
  const int p0 = m_doc.ParagraphOf(m_selStart);
  // One before the end is the last selected character, so a selection ending right after a
  // paragraph mark leaves the next paragraph alone. The max covers a bare caret.
  const int p1 = m_doc.ParagraphOf(std::max(m_selStart, SelMax() - 1));
  for (int p = p0; p <= p1 && p < m_doc.ParagraphCount(); ++p) {
    ParaFormat pf = m_doc.Paragraph(p);
    pf.wAlignment = alignment;
    m_doc.SetParagraph(p, pf);
  }
}

void CRichEditCtrlEx::ScaleCharSize(float oldScale, float newScale) {
  if (newScale == 0.0f || newScale == oldScale) return;
  const int len = m_doc.Length();
  for (int i = 0; i < len; ++i) {
    CharFormat cf = m_doc.FormatAt(i);
    const double h = cf.yHeight;
    const double scaled = oldScale == 1.0f ? double(newScale) * h + 0.5 : double(newScale) * (h / double(oldScale)) + 0.5;
    // Going from scale 1 to 1.5 turns 240 twips into 360. The clamp keeps a tiny height from
    // becoming 0 and a huge one within int.
    cf.yHeight = int(std::clamp(scaled, 1.0, 1e7));
    m_doc.SetFormatAt(i, cf);
  }
  // Whatever was selected before, the last character is selected afterwards.
  if (len > 0) {
    m_selStart = len - 1;
    m_selEnd = len;
  }
}

// Pixels become whole twips and then pixels again, so drawing and measuring share the same
// rounding. An empty text succeeds without writing *rect; a missing painter, or measuring without
// a rect, gives 0.
int CRichEditCtrlEx::DrawFormatRange(QPainter* dc, float x, float y, float width, float height, bool measureOnly,
                                     MeasuredRect* rect, int first, int last) {
  if (!dc) return 0;
  if (GetTextLength() == 0) return 1;
  const float lpx = kLogPixels, lpy = kLogPixels;
  float tx = x * kTwipsPerInch / lpx, tw = width * kTwipsPerInch / lpx;
  float ty = y * kTwipsPerInch / lpy, th = height * kTwipsPerInch / lpy;
  if (m_nTitleMode) {
    SetSel(0, -1);
    const CharFormat cf = GetSelectionCharFormat();
    const int cell = int((cf.yHeight / 20.0) * lpy / 300.0);
    const int leading = RichTextLayout::InternalLeading(cf, cell);
    // Half the internal leading comes off the top and half the title space is added: a leading of
    // 4 and a space of 20 move the text down by 8 pixels.
    ty -= leading * kTwipsPerInch / lpy / 2;
    if (m_fTitleSpace != 0.0f) ty += m_fTitleSpace * kTwipsPerInch / lpy / 2;
  }
  const int left = int(tx), top = int(ty), right = int(tx + tw), bottom = int(ty + th);
  const double pxLeft = left * double(lpx) / kTwipsPerInch, pxTop = top * double(lpy) / kTwipsPerInch;
  const RichTextLayout layout(m_doc, first, last, pxLeft, pxTop, (right - left) * double(lpx) / kTwipsPerInch,
                              bottom * double(lpy) / kTwipsPerInch, true);
  if (measureOnly && !rect) return 0;
  if (!measureOnly) layout.Draw(dc);
  if (rect) {
    rect->left = float(pxLeft);
    rect->top = float(pxTop);
    // This is the width asked for, not that of the text; callers needing the text's own width use
    // RequestSize.
    rect->width = float((right - left) * double(lpx) / kTwipsPerInch);
    rect->height = float(layout.Bottom() - pxTop);
  }
  return 1;
}

int CRichEditCtrlEx::DrawWindowText(QPainter* dc, float x, float y, float width, float height, bool measureOnly,
                                    MeasuredRect* rect, bool lineByLine) {
  // Measuring ignores lineByLine and treats the text as one block.
  if (!lineByLine || measureOnly) return DrawFormatRange(dc, x, y, width, height, measureOnly, rect, 0, -1);
  if (!dc) return 0;
  if (GetTextLength() == 0) return 1;
  const std::vector<int> starts = LineStarts();
  const QString& t = m_doc.Text();
  for (size_t n = 0; n < starts.size(); ++n) {
    const int start = starts[n];
    const int end = n + 1 < starts.size() ? starts[n + 1] - 1 : int(t.size());
    const int len = std::max(1, end - start);
    SetSel(start, start + len);
    const int align = GetAlignment();
    // The extra 10000 pixels keep a line from wrapping and are added away from its anchor. With x
    // 100 and width 50, a right-aligned box runs from -9900 to 150 and a centred one from -9900 to
    // 10150, its middle still at 125.
    float bx = x, bw = width + 10000;
    if (align == PFA_RIGHT) {
      bx = x - 10000;
    } else if (align == PFA_CENTER) {
      bx = x - 10000;
      bw = width + 20000;
    }
    MeasuredRect line;
    if (!DrawFormatRange(dc, bx, y, bw, height, false, &line, start, start + len)) {
      AC_LOG("DrawFailed / nLine : %d / strLineText [%s]", int(n), t.mid(start, len));
      break;
    }
    // The next line starts below the measured height of this one, so lines of different sizes do
    // not overlap.
    y += line.height;
  }
  return 1;
}

// There is at least one start, and a break at the end opens an empty last line: "ab\r" gives 0 and
// 3.
std::vector<int> CRichEditCtrlEx::LineStarts() const {
  std::vector<int> starts{0};
  const QString& t = m_doc.Text();
  for (int i = 0; i < t.size(); ++i)
    if (IsBreak(t[i])) starts.push_back(i + 1);
  return starts;
}

int CRichEditCtrlEx::GetLineCount() const {
  const QString& t = m_doc.Text();
  return int(std::count_if(t.begin(), t.end(), IsBreak)) + 1;
}

int CRichEditCtrlEx::LineIndex(int line) const {
  if (line <= 0) return 0;
  const QString& t = m_doc.Text();
  int seen = 0;
  for (int i = 0; i < t.size(); ++i)
    if (IsBreak(t[i]) && ++seen == line) return i + 1;
  return -1;
}

// Counts without the break. LineFromChar clamps the index, so LineIndex finds a line here.
int CRichEditCtrlEx::LineLength(int charIndex) const {
  const int start = LineIndex(LineFromChar(charIndex));
  const QString& t = m_doc.Text();
  int end = start;
  while (end < t.size() && !IsBreak(t[end])) ++end;
  return end - start;
}

int CRichEditCtrlEx::LineFromChar(int charIndex) const {
  const QString& t = m_doc.Text();
  charIndex = std::clamp(charIndex, 0, int(t.size()));
  return int(std::count_if(t.begin(), t.begin() + charIndex, IsBreak));
}

QSize CRichEditCtrlEx::RequestSize() const { return RequestSize(0, -1); }

QSize CRichEditCtrlEx::RequestSize(int first, int last) const {
  const QSizeF s = RichTextLayout::NaturalSize(m_doc, first, last);
  // Rounding up keeps the text from being cut, and the small subtraction stops a width of
  // 50.0000001 from becoming 51.
  return {int(std::ceil(s.width() - 1e-6)), int(std::ceil(s.height() - 1e-6))};
}
