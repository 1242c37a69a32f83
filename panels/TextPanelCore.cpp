/*
 * Turns what the user types, picks or clicks in the text panel into current text attributes, and
 * passes accepted changes to the editor. The free functions at the top are stateless parsers and
 * formatters; the class methods call them, store the result, then call the editor if one is set.
 * Input that is refused leaves the stored attributes as they were. Add uses the stored values for
 * a new text object, so a face, size, colour or alignment chosen without an editor still counts
 * later.
 */
#include "panels/TextPanelCore.h"

#include "editor/FontCatalogue.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

#include <algorithm>
#include <climits>

namespace ac {

int LeadingInteger(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' || text[i] == u'\v' ||
                   text[i] == u'\f'))
    ++i;
  bool negative = false;
  // The index moves past the sign in the same step, so "-5" enters the digit loop at "5"; a second
  // sign ends the number at 0.
  if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    // Tested after each digit, so the long long cannot overflow however long the text is. For a
    // negative number the magnitude becomes 2147483648, which the final negation turns into
    // INT_MIN.
    if (value > INT_MAX) {
      value = negative ? -(long long)INT_MIN : INT_MAX;  // saturated, as the C library does
      break;
    }
  }
  return int(negative ? -value : value);
}

std::optional<int> ParseTypedSize(const QString& text) {
  const int size = LeadingInteger(text);
  // Text without digits reads as 0 and fails the lower bound; "12pt" gives 12 and "1000" gives
  // nothing.
  if (size < kTypedSizeMin || size > kTypedSizeMax) return std::nullopt;
  return size;
}

QString NormalisedSizeText(const QString& text) {
  const int value = LeadingInteger(text);
  if (value == 0) return {};
  // "007" becomes "7", and "-5" becomes "4294967291".
  return QString::number(unsigned(value));
}

std::optional<COLORREF> ParseTypedColour(const QString& text, QString* digits) {
  QString kept;
  // Other characters are dropped wherever they stand, so "#ff 80-00" keeps FF8000. The caller's
  // digits are written only on success.
  for (QChar c : text.trimmed().toUpper())
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) kept += c;
  if (kept.size() != 6) return std::nullopt;
  const unsigned r = kept.mid(0, 2).toUInt(nullptr, 16);
  const unsigned g = kept.mid(2, 2).toUInt(nullptr, 16);
  const unsigned b = kept.mid(4, 2).toUInt(nullptr, 16);
  if (digits) *digits = kept;
  // COLORREF holds red in its low byte: FF8000 gives 0x000080FF.
  return COLORREF(r | (g << 8) | (b << 16));
}

QString ColourText(COLORREF colour) {
  return QString::asprintf("#%.2x%.2x%.2x", unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF),
                           unsigned((colour >> 16) & 0xFF));
}

int AlignmentOfButton(int id) {
  if (id == kTextAlignRight) return 2;
  if (id == kTextAlignCentre) return 3;
  return 1;
}

TextPanelEnable EnableStates(bool entry, bool inPlaceEditorOpen) {
  TextPanelEnable e;
  e.textField = e.add = entry;
  const bool format = !entry;
  e.font = e.size = e.colour = e.colourValue = format;
  e.bold = e.italic = e.underline = e.align = format;
  e.shadow = e.del = e.rotate = format && !inPlaceEditorOpen;
  return e;
}

int MirrorScrollLine(std::uint32_t caret, int lineCount) {
  // The cast makes the low word signed: 0xFFFF reads as -1 and falls back to 0. The high word is
  // ignored.
  const int line = int(std::int16_t(caret & 0xFFFF));
  return (line >= 0 && line <= lineCount) ? line : 0;
}

const std::vector<int>& TextSizes() {
  // The position here is the index SizeChosen takes and SizeIndex returns (entry 4 is 12 points),
  // so the size box must list its entries in the same order.
  static const std::vector<int> sizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
  return sizes;
}

int SizeIndex(int points) {
  const auto& s = TextSizes();
  const auto it = std::find(s.begin(), s.end(), points);
  return it == s.end() ? -1 : int(it - s.begin());
}

TextPanelCore::TextPanelCore() : m_strFaceName(DefaultTextFace()) {}

bool TextPanelCore::Add(const QString& text, const Effects& fx) {
  if (text.isEmpty()) return false;
  // The effects come from the caller because the core stores none. Without an editor the result is
  // still true; false means only that the text was empty.
  if (m_pEditor)
    m_pEditor->AddTextObject(text, m_strFaceName, m_nFontSize, m_nAlignment, m_crColor, fx.bold, fx.italic,
                             fx.underline, fx.shadow);
  return true;
}

std::optional<QString> TextPanelCore::ColourEntered(const QString& text) {
  QString digits;
  const std::optional<COLORREF> colour = ParseTypedColour(text, &digits);
  if (!colour) {
    ShowMessage(LoadFormatString(478), MB_OK | MB_TOPMOST);
    return std::nullopt;
  }
  m_crColor = *colour;
  if (m_pEditor) m_pEditor->SetTextColor(m_crColor);
  // The digits are upper-case here, while ColourText gives lower-case ones for the dialog's
  // choice.
  return QStringLiteral("#") + digits;
}

QString TextPanelCore::ColourChosen(COLORREF colour) {
  m_crColor = colour;
  if (m_pEditor) m_pEditor->SetTextColor(colour);
  return ColourText(colour);
}

bool TextPanelCore::SizeChosen(int index, const QString& typed) {
  int size = 0;
  // A valid index wins and the typed text is ignored. With index -1 a typed "13" is accepted
  // although the list has no such entry.
  if (index >= 0 && index < int(TextSizes().size())) {
    size = TextSizes()[size_t(index)];
  } else if (const std::optional<int> t = ParseTypedSize(typed)) {
    size = *t;
  } else {
    return false;
  }
  m_nFontSize = size;
  if (m_pEditor) m_pEditor->SetTextFontSize(size);
  return true;
}

void TextPanelCore::AlignmentClicked(int id) {
  m_nAlignment = AlignmentOfButton(id);
  if (m_pEditor) m_pEditor->SetTextAlign(m_nAlignment);
}

void TextPanelCore::EffectClicked(int id, bool on) {
  // The core keeps no effect state, so without an editor a click changes nothing.
  if (!m_pEditor) return;
  switch (id) {
    case kTextBold: m_pEditor->SetTextBold(on); break;
    case kTextItalic: m_pEditor->SetTextItalic(on); break;
    case kTextUnderline: m_pEditor->SetTextUnderLine(on); break;
    case kTextShadow: m_pEditor->SetTextShadow(on); break;
    default: break;
  }
}

void TextPanelCore::Rotate() {
  if (m_pEditor) m_pEditor->RotateText();
}

void TextPanelCore::Delete() {
  if (m_pEditor) m_pEditor->DeleteTextObject();
}

std::optional<QString> TextPanelCore::FontChosen(int row, const FontGroups& groups,
                                                 const std::function<bool(int)>& makeAvailable) {
  if (row < 0) {
    AC_LOG("%d nIndex", row);
    return std::nullopt;
  }
  const QString text = groups.RowText(row);
  if (groups.GetGroupAt(row) || groups.IsGroupTitle(text)) {
    AC_LOG("%s is group header.", text);
    return std::nullopt;
  }
  // The face is stored only after this succeeds, so a failed font keeps the previous one. An empty
  // function counts as a failure, since calling it would throw.
  if (!makeAvailable || !makeAvailable(row)) {
    AC_LOG("AddResource Failed(%d:%s)", row, text);
    return std::nullopt;
  }
  m_strFaceName = text;
  if (m_pEditor) m_pEditor->SetTextFontName(m_strFaceName);
  return text;
}

bool TextPanelCore::FaceTyped(const QString& text, const FontGroups& groups,
                              const std::function<bool(int)>& makeAvailable) {
  if (text.isEmpty()) return false;
  const int row = groups.FindPrefix(text);
  if (row < 0) return false;
  bool taken = false;
  // Copied before makeAvailable runs, so nothing that call does can alter the name stored below.
  const QString face = groups.RowText(row);
  if (!groups.GetGroupAt(row) && makeAvailable && makeAvailable(row)) {
    m_strFaceName = face;
    taken = true;
  }
  // Runs even when the row was refused; the editor then gets the face already in use.
  if (m_pEditor) m_pEditor->SetTextFontName(m_strFaceName);
  return taken;
}

}  // namespace ac
