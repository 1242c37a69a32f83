/*
 * Holds rich text as a flat string with one format number per character, and converts it from and
 * to RTF. ReadRtf runs a Reader, which walks the bytes with a stack of group states, gathers raw
 * bytes until a control word or brace forces them to be decoded, and appends the result to a
 * RichText. WriteRtf runs a Writer, which first collects fonts and colours from the text and then
 * writes the tables and just the changes between neighbouring formats. Characters, format numbers,
 * paragraph formats and paragraph starts must be changed together, because later lookups index one
 * by positions in another.
 */
#include "model/text/RichText.h"

#include "platform/CodePage.h"

#include <QHash>
#include <algorithm>
#include <climits>
#include <map>
#include <optional>

// ---------------------------------------------------------------- the model

RichText::RichText() { Clear(CharFormat{}); }

// Leaves one empty paragraph starting at 0, so there is one more paragraph than there are '\r'
// marks. The tables are emptied before cf is interned, which gives cf index 0. For the same reason
// cf must not be a reference obtained from this object's own FormatAt.
void RichText::Clear(const CharFormat& cf) {
  m_text.clear();
  m_fmt.clear();
  m_formats.clear();
  m_formatIndex.clear();
  m_cut = false;
  m_paras.assign(1, ParaFormat{});
  m_starts.assign(1, 0);
  m_endFmt = std::uint16_t(Intern(cf));
}

void RichText::SetPlainText(const QString& text, const CharFormat& cf, const ParaFormat& pf) {
  Clear(cf);
  m_paras.assign(1, pf);
  QString s = text;
  // The pair has to go first: replacing '\n' alone would turn "\r\n" into two marks and add an
  // empty paragraph.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  s.replace(u'\n', u'\r');
  const std::uint16_t f = m_endFmt;
  // If the last unit that fits is the first half of a surrogate pair, the cut moves one unit
  // earlier so that no half character stays at the end.
  if (s.size() > kMaxTextLength) s.truncate(kMaxTextLength - (s[kMaxTextLength - 1].isHighSurrogate() ? 1 : 0));
  for (QChar c : s) {
    m_text.append(c);
    m_fmt.push_back(f);
    if (c == u'\r') {
      m_paras.push_back(pf);
      // The size is taken after the mark was appended, so the new paragraph starts just behind its
      // predecessor's '\r'. "ab\rcd" gives the starts 0 and 3.
      m_starts.push_back(int(m_text.size()));
    }
  }
}

// Returns the index of an equal stored format or adds a new one, so that the text needs just 16
// bits per character. The input is normalised on a copy, which lets formats that differ in
// meaningless fields share an entry.
int RichText::Intern(const CharFormat& in) {
  // An automatic colour has no value of its own.
  CharFormat c = in;
  // The mask tells which attributes a caller wants to change; a stored format has them all, so the
  // mask must not keep two entries apart.
  c.dwMask = CFM_ALL;
  if (c.dwEffects & CFE_AUTOCOLOR) c.crTextColor = 0;
  if (c.dwEffects & CFE_AUTOBACKCOLOR) c.crBackColor = 0xFFFFFF;
  const std::size_t key = qHashMulti(0, c.dwEffects, c.yHeight, c.crTextColor, c.bCharSet, c.bPitchAndFamily,
                                     c.szFaceName, c.crBackColor, c.lcid);
  // Different formats can have the same hash, so each candidate is compared in full before its
  // index is reused.
  for (auto [it, end] = m_formatIndex.equal_range(key); it != end; ++it)
    if (m_formats[size_t(it->second)] == c) return it->second;
  // Indexes are stored as std::uint16_t; stopping here keeps the highest one at 0xFFFE, so the
  // casts in the callers lose nothing.
  if (m_formats.size() >= 0xFFFF) return 0;  // more distinct formats than any text has: reuse the first
  m_formats.push_back(c);
  const int index = int(m_formats.size() - 1);
  m_formatIndex.emplace(key, index);
  return index;
}

// A position outside the text, including Length() itself, yields the format of the final mark.
// Loops that run up to and including Length() rely on this.
const CharFormat& RichText::FormatAt(int i) const {
  if (i >= 0 && i < Length()) return m_formats[m_fmt[size_t(i)]];
  return m_formats[m_endFmt];
}

void RichText::SetFormatAt(int i, const CharFormat& cf) {
  const auto f = std::uint16_t(Intern(cf));
  if (i >= 0 && i < Length())
    m_fmt[size_t(i)] = f;
  else if (i == Length())
    m_endFmt = f;
}

// For "ab\rcd" with the starts 0 and 3, position 2 (the mark) gives paragraph 0 and position 3
// gives paragraph 1: a mark belongs to the paragraph it ends.
int RichText::ParagraphOf(int cp) const {
  cp = std::clamp(cp, 0, Length());
  // The paragraph whose start is the last one at or before cp.
  return int(std::upper_bound(m_starts.begin(), m_starts.end(), cp) - m_starts.begin()) - 1;
}

int RichText::ParagraphStart(int para) const {
  if (para <= 0) return 0;
  if (para >= ParagraphCount()) return Length();
  return m_starts[size_t(para)];
}

// The end is the position of the paragraph's '\r', not the one behind it; the last paragraph has
// no mark of its own and ends at Length(). In "ab\rcd" paragraph 0 ends at 2 and paragraph 1 at 5.
int RichText::ParagraphEnd(int para) const {
  if (para < 0) para = 0;
  return para + 1 < ParagraphCount() ? m_starts[size_t(para) + 1] - 1 : Length();
}

// Appends as much of s as there is room for, in one format. s must not contain '\r', because no
// paragraph is opened here; paragraph ends go through AppendParagraphEnd.
void RichText::Append(const QString& s, const CharFormat& cf) {
  if (IsFull()) return;
  qsizetype n = std::min<qsizetype>(s.size(), Room());
  if (n > 0 && n == Room() && s[n - 1].isHighSurrogate()) {
    --n;  // never half a character at the limit
    m_cut = true;
  }
  if (n <= 0) return;
  const auto f = std::uint16_t(Intern(cf));
  m_text.append(QStringView(s).left(n));
  m_fmt.insert(m_fmt.end(), size_t(n), f);
}

void RichText::AppendParagraphEnd(const CharFormat& cf, const ParaFormat& pfOfEnded) {
  if (IsFull()) return;
  // The ended paragraph gets its format only now, since in RTF the properties in force at \par
  // decide it. The paragraph opened below starts with the same format until a later call replaces
  // it.
  m_paras.back() = pfOfEnded;
  m_text.append(u'\r');
  m_fmt.push_back(std::uint16_t(Intern(cf)));
  m_paras.push_back(pfOfEnded);
  m_starts.push_back(int(m_text.size()));
}

// Closes a text read from a stream, where the last paragraph also ends in \par. "A\r" becomes "A"
// with a single paragraph that keeps the format given at its \par, and lastPara is not used;
// "A\r\r" keeps one '\r' and so an empty second paragraph.
void RichText::Finish(const CharFormat& endMark, const ParaFormat& lastPara) {
  if (!m_text.isEmpty() && m_text.back() == u'\r') {
    // The last paragraph mark of a stream is the text's own final mark.
    m_endFmt = m_fmt.back();
    m_text.chop(1);
    m_fmt.pop_back();
    m_paras.pop_back();
    m_starts.pop_back();
  } else {
    m_endFmt = std::uint16_t(Intern(endMark));
    m_paras.back() = lastPara;
  }
}

// Unlike Finish, this keeps a trailing '\r' as content, so the empty paragraph behind it stays.
void RichText::FinishDocument(const CharFormat& endMark, const ParaFormat& lastPara) {
  m_endFmt = std::uint16_t(Intern(endMark));
  m_paras.back() = lastPara;
}

// Copies [first, last) into a new document; a negative or too large last means the end of the
// text. The format at last becomes the copy's final mark.
RichText RichText::Slice(int first, int last) const {
  const int len = Length();
  first = std::clamp(first, 0, len);
  last = (last < 0 || last > len) ? len : last;
  if (last < first) last = first;
  RichText out;
  out.Clear(FormatAt(last));
  out.m_paras.assign(1, m_paras[size_t(ParagraphOf(first))]);
  int para = ParagraphOf(first);
  for (int i = first; i < last; ++i) {
    const CharFormat& cf = FormatAt(i);
    if (m_text[i] == u'\r') {
      out.AppendParagraphEnd(cf, m_paras[size_t(para)]);
      ++para;
      // AppendParagraphEnd let the new paragraph inherit the ended one's format; here it gets its
      // own, which matters for the last paragraph of the slice, whose mark is not copied.
      out.m_paras.back() = m_paras[size_t(std::min(para, ParagraphCount() - 1))];
    } else {
      out.Append(QString(m_text[i]), cf);
    }
  }
  return out;
}

bool RichText::operator==(const RichText& o) const {
  if (m_text != o.m_text || m_paras != o.m_paras) return false;
  // Formats are compared by value because equal documents may have interned them in a different
  // order. Running to Length() inclusive also compares the final mark.
  for (int i = 0; i <= Length(); ++i)
    if (!(FormatAt(i) == o.FormatAt(i))) return false;
  return true;
}

// ------------------------------------------------------------- code pages

QByteArray CharsetCodePage(int charset) {
  switch (charset) {
    case 0: return "windows-1252";
    case 2: return "ISO-8859-1";  // symbol fonts: bytes are glyph numbers
    case 128: return "cp932";
    case 129: return "windows-949";
    case 134: return "windows-936";
    case 136: return "windows-950";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 163: return "windows-1258";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 204: return "windows-1251";
    case 222: return "windows-874";
    case 238: return "windows-1250";
    default: return {};
  }
}

// ------------------------------------------------------------------ reader

namespace {

// Where the text of a group goes: into the document, into font names, into the colour list or
// nowhere.
enum class Dest { Text, FontTable, ColorTable, Skip };

struct FontEntry {
  QByteArray nameBytes;
  QString name;
  int charset = DEFAULT_CHARSET;
  int pitchFamily = 0;
};

// The character groups of \loch, \hich and \dbch. Word processors give each
// group of a run its own font, size, weight and slant (a Japanese heading in
// a Gothic face, its Latin letters in another).
enum Group { kNoGroup = -1, kLowAnsi = 0, kHighAnsi = 1, kDoubleByte = 2 };

// A group's own properties; unset ones are the run's regular ones.
struct Associated {
  int font = -1;
  int height = 0;  // twips
  int bold = -1, italic = -1;
};

// Everything that a '{' saves and its '}' restores. Values that must outlive a group, such as the
// font and colour tables, are members of Reader instead.
struct State {
  Dest dest = Dest::Text;
  CharFormat cf;
  ParaFormat pf;
  int font = -1;  // \fN in force, -1 none yet
  int uc = 1;
  int group = kNoGroup;  // the group of the following characters
  Associated associated[3];
};

// \fs and \afs: half points to twips, at most 1638 points.
int HeightFromHalfPoints(int p) { return int(std::min<long long>(1638 * 20, (long long)p * 10)); }

// Limits the stored states, including the base state below the document group, so that deeply
// nested input cannot grow the stack without end.
constexpr int kMaxDepth = 1000;

// Control characters other than tab and line break have no place in a text.
QString StripControls(QString t) {
  // '\r' is removed as well: Append would store it without opening a paragraph, and the paragraph
  // starts would no longer match the text.
  t.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != u'\t' && c != QChar(kLineBreak)) || c.unicode() == 0x7F; });
  return t;
}
constexpr int kMaxWordLength = 32;

// Reads one RTF stream in a single pass. It keeps a reference to the input, which must outlive it,
// and Run moves the document out, so an instance serves for one run.
class Reader {
public:
  Reader(const QByteArray& in, const CharFormat& base) : m_in(in), m_base(base) {
    // Size, colours and language start from fixed values, whatever the caller's format says. The
    // caller's face remains for text whose font number is not in the font table.
    m_base.dwEffects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    m_base.yHeight = 240;
    m_base.lcid = 0;
  }

  RichText Run() {
    State st;
    st.cf = m_base;
    m_stack.push_back(st);
    // Keeps the state of the document group at its closing brace, because popping it leaves just
    // the base state and the final mark needs the formats in force at the end.
    std::optional<State> closing;
    while (m_pos < m_in.size()) {
      const char c = m_in[m_pos];
      if (c == '{') {
        ++m_pos;
        // Pending bytes belong to the state before the brace, so they are decoded before the stack
        // changes; the same holds for '}' below.
        Flush();
        m_skip = 0;
        if (int(m_stack.size()) >= kMaxDepth) {
          // Groups beyond the limit are counted, not stored. Their text uses the innermost stored
          // state, and their closing braces reduce the count instead of popping a state that
          // belongs to an outer group.
          ++m_overflow;
        } else {
          State s = m_stack.back();
          m_stack.push_back(s);
          m_groupStart = true;
        }
        continue;
      }
      if (c == '}') {
        ++m_pos;
        Flush();
        m_skip = 0;
        if (m_overflow > 0) {
          --m_overflow;
        } else if (m_stack.size() > 1) {
          EndGroup();
          if (m_stack.size() == 2) closing = m_stack.back();
          m_stack.pop_back();
          if (m_stack.size() == 1) break;  // end of the document group
        }
        m_groupStart = false;
        continue;
      }
      if (c == '\\') {
        ++m_pos;
        ControlWord();
        m_groupStart = false;
        continue;
      }
      ++m_pos;
      m_groupStart = false;
      // Line ends in the stream are mere layout and are not counted as fallback characters either;
      // paragraphs come from \par.
      if (c == '\r' || c == '\n' || c == 0) continue;
      if (m_skip > 0) {
        --m_skip;
        continue;
      }
      if (c == '\t') {
        Flush();
        Text(QStringLiteral("\t"));
        continue;
      }
      // Bytes are collected rather than decoded singly, because a double-byte character may be
      // spread over plain bytes and \'xx escapes.
      m_bytes.append(c);
    }
    Flush();
    const State& last = closing ? *closing : m_stack.back();
    m_doc.Finish(Resolve(last), last.pf);
    return std::move(m_doc);
  }

private:
  State& Cur() { return m_stack.back(); }

  // The font of the characters that follow: their group's own, else the run's.
  int FontOf(const State& s) const {
    if (s.group != kNoGroup && s.associated[s.group].font >= 0) return s.associated[s.group].font;
    return s.font >= 0 ? s.font : m_deff;
  }

  // The font in force decides how bytes are read. Without a font entry, or with a character set
  // that has no page of its own, the page from \ansicpg or the default applies.
  QByteArray CodePageFor(const State& s) const {
    const int font = FontOf(s);
    const auto it = m_fonts.find(font);
    if (it != m_fonts.end()) {
      const QByteArray cp = CharsetCodePage(it->second.charset);
      if (!cp.isEmpty()) return cp;
    }
    return m_ansi;
  }

  // Builds the format of the next characters: the run's format, then the properties of the
  // character group in force, then face, character set and pitch from the font table. It is worked
  // out at each use, so s.cf itself stays free of group overrides.
  CharFormat Resolve(const State& s) const {
    CharFormat cf = s.cf;
    if (s.group != kNoGroup) {
      const Associated& a = s.associated[s.group];
      if (a.height > 0) cf.yHeight = a.height;
      if (a.bold >= 0) cf.dwEffects = a.bold ? (cf.dwEffects | CFE_BOLD) : (cf.dwEffects & ~CFE_BOLD);
      if (a.italic >= 0) cf.dwEffects = a.italic ? (cf.dwEffects | CFE_ITALIC) : (cf.dwEffects & ~CFE_ITALIC);
    }
    const int font = FontOf(s);
    const auto it = m_fonts.find(font);
    if (it != m_fonts.end()) {
      cf.szFaceName = it->second.name;
      cf.bCharSet = std::uint8_t(it->second.charset);
      cf.bPitchAndFamily = std::uint8_t(it->second.pitchFamily);
    }
    return cf;
  }

  // Decodes the bytes gathered so far in the current font's code page.
  void Flush() {
    if (m_bytes.isEmpty()) return;
    const QByteArray bytes = std::move(m_bytes);
    m_bytes.clear();
    State& s = Cur();
    if (s.dest == Dest::FontTable) {
      // Font names end at ';' and are decoded in the font's own character set.
      QByteArray cp = CharsetCodePage(m_fonts[m_defFont].charset);
      if (cp.isEmpty()) cp = m_ansi;
      QByteArray part;
      for (char b : bytes) {
        if (b == ';') {
          m_fontUnicode += ac::FromCodePage(part, cp.constData());
          part.clear();
          FinishFontName();
        } else {
          part.append(b);
        }
      }
      m_fontUnicode += ac::FromCodePage(part, cp.constData());
      return;
    }
    if (s.dest == Dest::ColorTable) {
      // Just the ';' counts here: it closes a colour whose components the control words have
      // already stored.
      for (char b : bytes)
        if (b == ';') PushColor();
      return;
    }
    if (s.dest != Dest::Text || m_doc.IsFull()) return;
    Text(ac::FromCodePage(bytes, CodePageFor(s).constData()));
  }

  void Text(const QString& in) {
    const QString t = StripControls(in);
    State& s = Cur();
    if (s.dest == Dest::FontTable) {
      m_fontUnicode.append(t);
      return;
    }
    if (s.dest != Dest::Text || t.isEmpty()) return;
    m_doc.Append(t, Resolve(s));
  }

  void FinishFontName() {
    QString name = m_fontUnicode;
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    // The face is limited to 31 characters; the second trim removes a space that the cut may have
    // left at the end.
    m_fonts[m_defFont].name = name.trimmed().left(31).trimmed();
    m_fontUnicode.clear();
  }

  // An entry without components, such as the usual empty first one, is stored as no value and
  // means the automatic colour. \red255\green128\blue0 gives 0x0080FF, with red in the lowest
  // byte.
  void PushColor() {
    if (m_colorSet)
      m_colors.push_back(COLORREF(m_red | (m_green << 8) | (m_blue << 16)));
    else
      m_colors.push_back(std::nullopt);
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
  }

  void EndGroup() {
    State& s = Cur();
    if (s.dest == Dest::FontTable && !m_fontUnicode.isEmpty()) FinishFontName();  // an entry without its ';'

  }

  // An index outside the table is treated like an automatic entry, so a bad \cf number leads to
  // the automatic colour.
  std::optional<COLORREF> Color(int index) const {
    if (index < 0 || index >= int(m_colors.size())) return std::nullopt;
    return m_colors[size_t(index)];
  }

  static bool IsSkippedDestination(const QByteArray& w) {
    static const char* const kSkip[] = {
        "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "annotation", "listtable", "listoverridetable", "revtbl", "rsidtbl",
        "xmlnstbl", "mmathPr", "themedata", "colorschememapping", "latentstyles", "datastore", "fldinst",
        "pntext", "pntxta", "pntxtb", "listtext", "bkmkstart", "bkmkend", "field_inst", "filetbl", "generator",
        "nonshppict", "shp", "shpinst", "txfieldtext", "userprops", "docvar", "operator", "author", "title",
        "subject", "comment", "keywords", "company"};
    for (const char* k : kSkip)
      if (w == k) return true;
    return false;
  }

  // Reads the word, an optional signed number and one delimiting space, and then passes them to
  // Word. m_pos stands behind the backslash on entry.
  void ControlWord() {
    if (m_pos >= m_in.size()) return;
    const char c = m_in[m_pos];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) {
      ++m_pos;
      ControlSymbol(c);
      return;
    }
    QByteArray word;
    while (m_pos < m_in.size() && word.size() < kMaxWordLength) {
      const char d = m_in[m_pos];
      if (!((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z'))) break;
      word.append(d);
      ++m_pos;
    }
    while (m_pos < m_in.size() && ((m_in[m_pos] >= 'a' && m_in[m_pos] <= 'z') || (m_in[m_pos] >= 'A' && m_in[m_pos] <= 'Z')))
      ++m_pos;  // an over-long word: the rest is dropped
    bool hasParam = false;
    long long value = 0;
    bool negative = false;
    // A minus sign belongs to the number just when a digit follows; otherwise it stays in the
    // stream as text.
    if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size() && m_in[m_pos + 1] >= '0' &&
        m_in[m_pos + 1] <= '9') {
      negative = true;
      ++m_pos;
    }
    while (m_pos < m_in.size() && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
      hasParam = true;
      // Further digits are consumed but no longer added, so value stays far inside long long
      // before it is clamped to int.
      if (value < 10000000000LL) value = value * 10 + (m_in[m_pos] - '0');
      ++m_pos;
    }
    // Exactly one space belongs to the control word; a second one is text.
    if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
    if (negative) value = -value;
    const int param = int(std::clamp<long long>(value, INT_MIN, INT_MAX));
    // The bytes before the word must be decoded with the old state. In the colour table this also
    // closes the previous entry at its ';' before the next \red changes the components.
    Flush();
    Word(word, hasParam, param);
  }

  // Handles a backslash followed by a character that is not a letter. Escaped bytes are added
  // without a flush, so that \'82\'a0 reaches the decoder as one double-byte character.
  void ControlSymbol(char c) {
    switch (c) {
      case '\'': {
        int v = 0, digits = 0;
        while (digits < 2 && m_pos < m_in.size()) {
          const char h = m_in[m_pos];
          int d;
          if (h >= '0' && h <= '9') d = h - '0';
          else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
          else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
          else break;
          v = v * 16 + d;
          ++digits;
          ++m_pos;
        }
        // A \'xx escape counts as one fallback character however many digits it has, so it is read
        // completely before it is dropped.
        if (m_skip > 0) {
          --m_skip;
          return;
        }
        if (digits > 0) m_bytes.append(char(v));
        return;
      }
      case '\\': case '{': case '}':
        if (m_skip > 0) {
          --m_skip;
          return;
        }
        m_bytes.append(c);  // may be the trail byte of a double-byte character
        return;
      case '*':
        Flush();
        // The mark \* has its meaning just directly behind '{'. The whole group is then dropped,
        // and groups inside it inherit Skip with the copied state.
        if (m_groupStart) Cur().dest = Dest::Skip;
        return;
      case '~': Flush(); Text(QString(QChar(0x00A0))); return;
      case '_': Flush(); Text(QString(QChar(0x2011))); return;
      case '\r': case '\n': Flush(); Word("par", false, 0); return;
      default: Flush(); return;  // \- \| \: and others
    }
  }

  void Word(const QByteArray& w, bool hasParam, int p) {
    State& s = Cur();
    m_groupStart = false;
    if (w == "u") {
      Flush();
      if (s.dest == Dest::Text || s.dest == Dest::FontTable) Text(QString(QChar(char16_t(std::uint16_t(p)))));
      m_skip = std::max(0, s.uc);
      return;
    }
    if (m_skip > 0) {
      --m_skip;
      return;
    }
    if (w == "bin") {
      // Binary data: skip the given number of bytes.
      if (hasParam && p > 0) m_pos = std::min<qsizetype>(m_in.size(), m_pos + p);
      return;
    }
    if (s.dest == Dest::Skip) return;
    if (w == "fonttbl") { s.dest = Dest::FontTable; return; }
    if (w == "colortbl") { s.dest = Dest::ColorTable; return; }
    if (IsSkippedDestination(w)) { s.dest = Dest::Skip; return; }
    if (s.dest == Dest::FontTable) {
      FontWord(w, hasParam, p);
      return;
    }
    if (s.dest == Dest::ColorTable) {
      const int v = std::clamp(p, 0, 255);
      if (w == "red") { m_red = COLORREF(v); m_colorSet = true; }
      else if (w == "green") { m_green = COLORREF(v); m_colorSet = true; }
      else if (w == "blue") { m_blue = COLORREF(v); m_colorSet = true; }
      return;
    }
    TextWord(s, w, hasParam, p);
  }

  // Fills the font table. \fN selects the entry that the following words and the name belong to; a
  // name still open is first given to the previous entry.
  void FontWord(const QByteArray& w, bool hasParam, int p) {
    if (w == "f" && hasParam) {
      if (!m_fontUnicode.isEmpty()) FinishFontName();
      m_defFont = p;
      m_fonts[p];
      return;
    }
    if (w == "panose" || w == "falt" || w == "fname") { Cur().dest = Dest::Skip; return; }
    FontEntry& f = m_fonts[m_defFont];
    static const char* const kFamilies[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fbidi"};
    for (int i = 0; i < 8; ++i)
      if (w == kFamilies[i]) {
        // The family sits in the upper four bits and the pitch in the lower ones, and each word
        // keeps the other part. \fswiss is entry 2 and gives 0x20; \ftech and \fbidi give family
        // 0.
        f.pitchFamily = (f.pitchFamily & 0x0F) | ((i < 6 ? i : 0) << 4);
        return;
      }
    if (w == "fprq") f.pitchFamily = (f.pitchFamily & 0xF0) | (std::clamp(p, 0, 3));
    else if (w == "fcharset") f.charset = std::clamp(p, 0, 255);
  }

  void TextWord(State& s, const QByteArray& w, bool hasParam, int p) {
    // A switch such as \b turns its effect on without a number or with a nonzero one; \b0 turns it
    // off.
    const bool on = !hasParam || p != 0;
    auto effect = [&](std::uint32_t bit, bool set) {
      if (set) s.cf.dwEffects |= bit;
      else s.cf.dwEffects &= ~bit;
    };
    if (w == "rtf" || w == "ansi") return;
    if (w == "ansicpg") {
      const QByteArray cp = ac::CodePageName(p);
      // An unknown page number leaves the current page in force.
      if (!cp.isEmpty()) m_ansi = cp;
    } else if (w == "deff") {
      m_deff = p;
    } else if (w == "uc") {
      s.uc = std::clamp(p, 0, 10);
    } else if (w == "par") {
      m_doc.AppendParagraphEnd(Resolve(s), s.pf);
    } else if (w == "line") {
      Text(QString(QChar(kLineBreak)));
    } else if (w == "tab") {
      Text(QStringLiteral("\t"));
    } else if (w == "emdash") {
      Text(QString(QChar(0x2014)));
    } else if (w == "endash") {
      Text(QString(QChar(0x2013)));
    } else if (w == "lquote") {
      Text(QString(QChar(0x2018)));
    } else if (w == "rquote") {
      Text(QString(QChar(0x2019)));
    } else if (w == "ldblquote") {
      Text(QString(QChar(0x201C)));
    } else if (w == "rdblquote") {
      Text(QString(QChar(0x201D)));
    } else if (w == "bullet") {
      Text(QString(QChar(0x2022)));
    } else if (w == "pard") {
      s.pf = ParaFormat{};
    } else if (w == "ql") {
      s.pf.wAlignment = PFA_LEFT;
    } else if (w == "qr") {
      s.pf.wAlignment = PFA_RIGHT;
    } else if (w == "qc") {
      s.pf.wAlignment = PFA_CENTER;
    } else if (w == "qj") {
      s.pf.wAlignment = PFA_JUSTIFY;
    } else if (w == "li") {
      s.pf.leftIndent = p;
    } else if (w == "ri") {
      s.pf.rightIndent = p;
    } else if (w == "fi") {
      s.pf.firstIndent = p;
    } else if (w == "sb") {
      s.pf.spaceBefore = p;
    } else if (w == "sa") {
      s.pf.spaceAfter = p;
    } else if (w == "sl") {
      s.pf.lineSpacing = p;
    } else if (w == "slmult") {
      s.pf.lineMultiple = p != 0;
    } else if (w == "plain") {
      // Resets the character format, the font and the group properties. The paragraph format, the
      // fallback count and the destination are not character properties and stay.
      s.cf = m_base;
      s.font = -1;
      s.group = kNoGroup;
      for (Associated& a : s.associated) a = Associated{};
    } else if (w == "loch") {
      s.group = kLowAnsi;
    } else if (w == "hich") {
      s.group = kHighAnsi;
    } else if (w == "dbch") {
      s.group = kDoubleByte;
    } else if (w == "f" || w == "af") {
      // A font given after a group keyword is that group's; \af alone (for
      // the complex scripts of right-to-left runs) changes nothing shown.
      if (!hasParam) return;
      // In \hich\af1\dbch\af2\loch\f3 the groups get the fonts 1, 2 and 3 and the run gets 3. The
      // text that follows uses font 3, and a later \dbch switches it to font 2.
      if (s.group != kNoGroup) s.associated[s.group].font = p;
      if (w == "f") s.font = p;
    } else if (w == "fs" || w == "afs") {
      if (!hasParam || p <= 0) return;
      if (s.group != kNoGroup) s.associated[s.group].height = HeightFromHalfPoints(p);
      if (w == "fs") s.cf.yHeight = HeightFromHalfPoints(p);
    } else if (w == "ab" || w == "ai") {
      if (s.group != kNoGroup) (w == "ab" ? s.associated[s.group].bold : s.associated[s.group].italic) = on ? 1 : 0;
    } else if (w == "cf") {
      const auto c = Color(p);
      effect(CFE_AUTOCOLOR, !c);
      if (c) s.cf.crTextColor = *c;
    } else if (w == "highlight" || w == "cb") {
      const auto c = Color(p);
      effect(CFE_AUTOBACKCOLOR, !c);
      if (c) s.cf.crBackColor = *c;
    } else if (w == "b") {
      effect(CFE_BOLD, on);
      // The group's value is set too, because Resolve prefers it: an earlier \ab0 in the same
      // group would otherwise keep hiding this \b.
      if (s.group != kNoGroup) s.associated[s.group].bold = on ? 1 : 0;
    } else if (w == "i") {
      effect(CFE_ITALIC, on);
      if (s.group != kNoGroup) s.associated[s.group].italic = on ? 1 : 0;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" ||
               w == "ulwave" || w == "ulhair" || w == "uldashd" || w == "uldashdd") {
      effect(CFE_UNDERLINE, on);
    } else if (w == "ulnone") {
      effect(CFE_UNDERLINE, false);
    } else if (w == "strike") {
      effect(CFE_STRIKEOUT, on);
    } else if (w == "lang") {
      s.cf.lcid = p;
    }
  }

  const QByteArray& m_in;
  qsizetype m_pos = 0;
  CharFormat m_base;
  std::vector<State> m_stack;
  int m_overflow = 0;
  // True just directly behind a '{', for the test of \*.
  bool m_groupStart = false;
  int m_skip = 0;
  QByteArray m_bytes;
  QByteArray m_ansi = ac::kAnsiCodePage;
  int m_deff = 0;
  std::map<int, FontEntry> m_fonts;
  int m_defFont = 0;
  QString m_fontUnicode;
  std::vector<std::optional<COLORREF>> m_colors;
  COLORREF m_red = 0, m_green = 0, m_blue = 0;
  bool m_colorSet = false;
  RichText m_doc;
};

bool LooksLikeRtf(const QByteArray& in) {
  qsizetype i = 0;
  while (i < in.size() && (in[i] == ' ' || in[i] == '\r' || in[i] == '\n' || in[i] == '\t')) ++i;
  return in.mid(i, 5) == "{\\rtf";
}

}  // namespace

RichText ReadRtf(const QByteArray& rtf, const CharFormat& defaultFormat) {
  // Input without the RTF signature is taken as plain text in the ANSI code page. '\r' and '\n'
  // survive the filter because SetPlainText turns them into paragraph ends.
  if (!LooksLikeRtf(rtf)) {
    QString text = ac::FromCodePage(rtf);
    text.removeIf([](QChar c) {
      return (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n' && c != QChar(kLineBreak)) || c.unicode() == 0x7F;
    });
    RichText doc;
    doc.SetPlainText(text, defaultFormat);
    return doc;
  }
  const QByteArray input = rtf.size() > kMaxRtfBytes ? rtf.left(kMaxRtfBytes) : rtf;
  Reader reader(input, defaultFormat);
  return reader.Run();
}

// ------------------------------------------------------------------ writer

namespace {

struct FontKey {
  QString face;
  int charset;
  int pitchFamily;
  bool operator==(const FontKey&) const = default;
};

// Writes one document in one run. It holds a reference, so the document must outlive it.
class Writer {
public:
  explicit Writer(const RichText& doc) : m_doc(doc) {}

  QByteArray Run() {
    // Tables first: every format in the text and the end mark.
    for (int i = 0; i <= m_doc.Length(); ++i) {
      const CharFormat& cf = m_doc.FormatAt(i);
      FontIndex(cf);
      if (!(cf.dwEffects & CFE_AUTOCOLOR)) ColorIndex(cf.crTextColor);
      if (!(cf.dwEffects & CFE_AUTOBACKCOLOR)) ColorIndex(cf.crBackColor);
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl";
    for (size_t i = 0; i < m_fonts.size(); ++i) {
      const FontKey& f = m_fonts[i];
      static const char* const kFamilies[] = {"\\fnil", "\\froman", "\\fswiss", "\\fmodern", "\\fscript", "\\fdecor"};
      const int family = (f.pitchFamily >> 4) & 0x0F;
      // The number in \fN is the position in m_fonts, which is also what WriteFormat writes for
      // the text.
      out += "{\\f" + QByteArray::number(qulonglong(i)) + (family < 6 ? kFamilies[family] : "\\fnil");
      if (f.pitchFamily & 0x03) out += "\\fprq" + QByteArray::number(f.pitchFamily & 0x03);
      if (f.charset != DEFAULT_CHARSET) out += "\\fcharset" + QByteArray::number(f.charset);
      out += ' ';
      out += Escape(f.face, f.charset, true);
      out += ";}";
    }
    out += "}\r\n";
    if (!m_colors.empty()) {
      // The empty first entry is index 0, the automatic colour. ColorIndex therefore counts from
      // 1.
      out += "{\\colortbl ;";
      for (COLORREF c : m_colors)
        out += "\\red" + QByteArray::number(c & 0xFF) + "\\green" + QByteArray::number((c >> 8) & 0xFF) + "\\blue" +
               QByteArray::number((c >> 16) & 0xFF) + ';';
      out += "}\r\n";
    }
    out += "{\\*\\generator albumcraft;}\\viewkind4\\uc1";
    m_out = std::move(out);
    m_word = true;

    const QString& text = m_doc.Text();
    int para = 0;
    WritePara(m_doc.Paragraph(0), true);
    for (int i = 0; i < m_doc.Length(); ++i) {
      const CharFormat& cf = m_doc.FormatAt(i);
      WriteFormat(cf);
      const QChar c = text[i];
      if (c == u'\r') {
        Word("\\par");
        m_out += "\r\n";
        m_word = false;  // the line end delimits the control word
        ++para;
        WritePara(m_doc.Paragraph(para), false);
      } else if (c == u'\t') {
        Word("\\tab");
      } else if (c == QChar(kLineBreak)) {
        Word("\\line");
      } else {
        Char(c, cf);
      }
    }
    WriteFormat(m_doc.FormatAt(m_doc.Length()));
    // The final mark is written as a \par of its own, which Finish takes off again on reading.
    // Without it a text ending in '\r' would lose its last empty paragraph.
    Word("\\par");
    m_out += "\r\n}\r\n";
    return m_out;
  }

private:
  int FontIndex(const CharFormat& cf) {
    const FontKey k{cf.szFaceName, cf.bCharSet, cf.bPitchAndFamily};
    for (size_t i = 0; i < m_fonts.size(); ++i)
      if (m_fonts[i] == k) return int(i);
    m_fonts.push_back(k);
    return int(m_fonts.size() - 1);
  }
  int ColorIndex(COLORREF c) {
    for (size_t i = 0; i < m_colors.size(); ++i)
      if (m_colors[i] == c) return int(i + 1);
    m_colors.push_back(c);
    return int(m_colors.size());
  }

  void Word(const QByteArray& w) {
    m_out += w;
    m_word = true;
  }

  // Text bytes: ASCII as it is (with \\ \{ \} escaped), other characters as \'xx
  // in the font's code page when it holds them, otherwise as \uN with '?'.
  QByteArray Escape(const QString& s, int charset, bool inTable) {
    QByteArray out;
    QByteArray cp = CharsetCodePage(charset);
    if (cp.isEmpty()) cp = ac::kAnsiCodePage;
    for (qsizetype i = 0; i < s.size(); ++i) {
      const QChar c = s[i];
      const char16_t u = c.unicode();
      if (u < 0x80) {
        if (u == '\\' || u == '{' || u == '}') out += '\\';
        // A ';' would end the name in the font table too early, so it is left out there.
        if (inTable && u == ';') continue;
        if (u >= 0x20) out += char(u);
        continue;
      }
      QString one(c);
      if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) one += s[i + 1];
      bool lossless = false;
      const QByteArray bytes = one.size() == 1 ? ac::ToCodePage(one, cp.constData(), &lossless) : QByteArray();
      if (lossless && !bytes.isEmpty() && !(bytes.size() == 1 && bytes[0] == '?')) {
        for (char b : bytes) out += "\\'" + QByteArray::number(std::uint8_t(b), 16).rightJustified(2, '0');
      } else {
        for (QChar unit : one) out += "\\u" + QByteArray::number(std::int16_t(unit.unicode())) + '?';
        // Moves past the second half of a pair that was written together with the first; for a
        // single unit it adds nothing.
        i += one.size() - 1;
      }
    }
    return out;
  }

  void Char(QChar c, const CharFormat& cf) {
    const QByteArray bytes = Escape(QString(c), cf.bCharSet, false);
    if (bytes.isEmpty()) return;
    // After \b the letter A is written as "\b A", since "\bA" would be another word. A text that
    // itself begins with a space gets two, of which the reader consumes one. An escape needs none
    // because its backslash ends the word.
    if (m_word && !bytes.startsWith('\\')) m_out += ' ';  // ends the control word before literal text
    m_out += bytes;
    m_word = false;
  }

  void WritePara(const ParaFormat& pf, bool first) {
    // The first paragraph is written even if it equals the initial m_pf; later ones just when
    // their format differs from the one before.
    if (!first && pf == m_pf) return;
    m_pf = pf;
    // \pard resets the paragraph properties, so below it just the values that differ from zero or
    // from left alignment are needed.
    Word("\\pard");
    if (pf.wAlignment == PFA_RIGHT) Word("\\qr");
    else if (pf.wAlignment == PFA_CENTER) Word("\\qc");
    else if (pf.wAlignment == PFA_JUSTIFY) Word("\\qj");
    if (pf.leftIndent) Word("\\li" + QByteArray::number(pf.leftIndent));
    if (pf.rightIndent) Word("\\ri" + QByteArray::number(pf.rightIndent));
    if (pf.firstIndent) Word("\\fi" + QByteArray::number(pf.firstIndent));
    if (pf.spaceBefore) Word("\\sb" + QByteArray::number(pf.spaceBefore));
    if (pf.spaceAfter) Word("\\sa" + QByteArray::number(pf.spaceAfter));
    if (pf.lineSpacing || pf.lineMultiple) Word("\\sl" + QByteArray::number(pf.lineSpacing) + "\\slmult" + (pf.lineMultiple ? "1" : "0"));
  }

  // Writes the difference to the last written format. For the first one there is nothing to
  // compare with, so automatic colours, a zero language and effects that are off are left out, as
  // the reader starts with these.
  void WriteFormat(const CharFormat& cf) {
    if (m_have && cf == m_cf) return;
    const CharFormat prev = m_have ? m_cf : CharFormat{};
    const bool all = !m_have;
    auto effect = [&](std::uint32_t bit, const char* on, const char* off) {
      if (all ? (cf.dwEffects & bit) != 0 : (cf.dwEffects & bit) != (prev.dwEffects & bit))
        Word((cf.dwEffects & bit) ? on : off);
    };
    const bool autoColor = cf.dwEffects & CFE_AUTOCOLOR;
    if (all || autoColor != bool(prev.dwEffects & CFE_AUTOCOLOR) || (!autoColor && cf.crTextColor != prev.crTextColor))
      if (!(all && autoColor)) Word("\\cf" + QByteArray::number(autoColor ? 0 : ColorIndex(cf.crTextColor)));
    const bool autoBack = cf.dwEffects & CFE_AUTOBACKCOLOR;
    if (all || autoBack != bool(prev.dwEffects & CFE_AUTOBACKCOLOR) || (!autoBack && cf.crBackColor != prev.crBackColor))
      if (!(all && autoBack)) Word("\\highlight" + QByteArray::number(autoBack ? 0 : ColorIndex(cf.crBackColor)));
    effect(CFE_BOLD, "\\b", "\\b0");
    effect(CFE_ITALIC, "\\i", "\\i0");
    effect(CFE_UNDERLINE, "\\ul", "\\ulnone");
    effect(CFE_STRIKEOUT, "\\strike", "\\strike0");
    if (all ? cf.lcid != 0 : cf.lcid != prev.lcid) Word("\\lang" + QByteArray::number(cf.lcid));
    const int font = FontIndex(cf);
    // The order of the test matters: for the first format prev is a mere placeholder, and looking
    // it up could add a font after the table was written.
    if (all || font != FontIndex(prev)) Word("\\f" + QByteArray::number(font));
    // Twips are rounded to half points: 240 gives \fs24, and 205 gives \fs21, which reads back as
    // 210.
    if (all || cf.yHeight != prev.yHeight) Word("\\fs" + QByteArray::number((cf.yHeight + 5) / 10));
    m_cf = cf;
    m_have = true;
  }

  const RichText& m_doc;
  std::vector<FontKey> m_fonts;
  std::vector<COLORREF> m_colors;
  QByteArray m_out;
  bool m_word = false;
  CharFormat m_cf;
  bool m_have = false;
  ParaFormat m_pf;
};

}  // namespace

QByteArray WriteRtf(const RichText& doc, int first, int last) {
  // The whole text is written straight from the document. A part is first copied by Slice, so that
  // its tables hold just the fonts and colours it uses and it gets a final mark of its own.
  if (first == 0 && (last < 0 || last >= doc.Length())) return Writer(doc).Run();
  const RichText part = doc.Slice(first, last);
  return Writer(part).Run();
}
