#pragma once
// Styled text as rich-edit controls hold it, and its RTF form.
//
// The text is one string in which '\r' ends a paragraph, U+000B is a line break
// inside a paragraph (RTF \line) and '\t' a tab. Every character has a character
// format; the final paragraph mark, which is not part of the text, has one too.
// Each paragraph has a paragraph format. Heights are in twips; colours are
// COLORREF values (0x00BBGGRR).
#include "platform/Rect.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Character-format mask and effect bits, with the values rich-edit controls use.
inline constexpr std::uint32_t CFM_BOLD = 0x00000001;
inline constexpr std::uint32_t CFM_ITALIC = 0x00000002;
inline constexpr std::uint32_t CFM_UNDERLINE = 0x00000004;
inline constexpr std::uint32_t CFM_STRIKEOUT = 0x00000008;
inline constexpr std::uint32_t CFM_LCID = 0x02000000;
inline constexpr std::uint32_t CFM_BACKCOLOR = 0x04000000;
inline constexpr std::uint32_t CFM_CHARSET = 0x08000000;
inline constexpr std::uint32_t CFM_FACE = 0x20000000;
inline constexpr std::uint32_t CFM_COLOR = 0x40000000;
inline constexpr std::uint32_t CFM_SIZE = 0x80000000;
inline constexpr std::uint32_t CFM_ALL = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_LCID |
                                         CFM_BACKCOLOR | CFM_CHARSET | CFM_FACE | CFM_COLOR | CFM_SIZE;
inline constexpr std::uint32_t CFE_BOLD = 0x00000001;
inline constexpr std::uint32_t CFE_ITALIC = 0x00000002;
inline constexpr std::uint32_t CFE_UNDERLINE = 0x00000004;
inline constexpr std::uint32_t CFE_STRIKEOUT = 0x00000008;
inline constexpr std::uint32_t CFE_AUTOBACKCOLOR = CFM_BACKCOLOR;
inline constexpr std::uint32_t CFE_AUTOCOLOR = CFM_COLOR;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;

inline constexpr std::uint32_t PFM_ALIGNMENT = 0x00000008;
inline constexpr int PFA_LEFT = 1, PFA_RIGHT = 2, PFA_CENTER = 3, PFA_JUSTIFY = 4;

// The character format of a run (the fields of CHARFORMAT2 that texts use).
struct CharFormat {
  std::uint32_t dwMask = CFM_ALL;
  std::uint32_t dwEffects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
  std::int32_t yHeight = 240;  // twips
  COLORREF crTextColor = 0;
  std::uint8_t bCharSet = DEFAULT_CHARSET;
  std::uint8_t bPitchAndFamily = 0;
  QString szFaceName;
  COLORREF crBackColor = 0xFFFFFF;
  std::int32_t lcid = 0;

  bool operator==(const CharFormat& o) const {
    return dwEffects == o.dwEffects && yHeight == o.yHeight && crTextColor == o.crTextColor && bCharSet == o.bCharSet &&
           bPitchAndFamily == o.bPitchAndFamily && szFaceName == o.szFaceName && crBackColor == o.crBackColor &&
           lcid == o.lcid;
  }
};

struct ParaFormat {
  int wAlignment = PFA_LEFT;
  int leftIndent = 0;    // \li, twips
  int rightIndent = 0;   // \ri
  int firstIndent = 0;   // \fi, relative to the left indent
  int spaceBefore = 0;   // \sb
  int spaceAfter = 0;    // \sa
  int lineSpacing = 0;   // \sl: > 0 at least, < 0 exactly, 0 single
  bool lineMultiple = false;  // \slmult1: \sl is in 240ths of a single line
  bool operator==(const ParaFormat&) const = default;
};

inline constexpr char16_t kLineBreak = 0x000B;

// What a text holds at most: characters (paragraph ends included, as in a
// rich-edit control's default limit) and bytes of RTF read. Longer input is
// cut there, as the control cuts what is streamed into it.
inline constexpr int kMaxTextLength = 32767;
inline constexpr qsizetype kMaxRtfBytes = qsizetype(16) << 20;

class RichText {
public:
  RichText();

  // The whole content replaced by plain text in the given formats ('\n' and
  // "\r\n" become paragraph ends).
  void SetPlainText(const QString& text, const CharFormat& cf, const ParaFormat& pf = {});
  void Clear(const CharFormat& cf);

  const QString& Text() const { return m_text; }
  int Length() const { return int(m_text.size()); }
  // True once text was cut at the limit: nothing more is taken.
  bool IsFull() const { return m_cut || Length() >= kMaxTextLength; }
  // Format of character i; i == Length() gives the final paragraph mark.
  const CharFormat& FormatAt(int i) const;
  void SetFormatAt(int i, const CharFormat& cf);
  int ParagraphCount() const { return int(m_paras.size()); }
  int ParagraphOf(int cp) const;
  int ParagraphStart(int para) const;
  // End of the paragraph's text (the position of its '\r', or Length()).
  int ParagraphEnd(int para) const;
  const ParaFormat& Paragraph(int para) const { return m_paras[size_t(para)]; }
  void SetParagraph(int para, const ParaFormat& pf) { m_paras[size_t(para)] = pf; }

  // Appends text in a format (used by the reader); beyond kMaxTextLength
  // nothing more is taken.
  void Append(const QString& s, const CharFormat& cf);
  void AppendParagraphEnd(const CharFormat& cf, const ParaFormat& pfOfEnded);
  // The reader's last step: the last paragraph takes pf, the end mark cf.
  void Finish(const CharFormat& endMark, const ParaFormat& lastPara);
  // The last step of a copy from an editing control's document, whose last
  // paragraph may be empty: the end mark and last paragraph are set as given.
  void FinishDocument(const CharFormat& endMark, const ParaFormat& lastPara);

  // The range [first, last) as a document of its own (last -1 = to the end).
  RichText Slice(int first, int last) const;

  bool operator==(const RichText& o) const;

private:
  int Intern(const CharFormat& cf);
  int Room() const { return kMaxTextLength - int(m_text.size()); }

  QString m_text;
  std::vector<std::uint16_t> m_fmt;  // per character
  std::uint16_t m_endFmt = 0;
  bool m_cut = false;
  std::vector<CharFormat> m_formats;
  std::unordered_multimap<std::size_t, int> m_formatIndex;  // hash of a format -> its index
  std::vector<ParaFormat> m_paras;
  std::vector<int> m_starts;  // first character of each paragraph
};

// Reads RTF bytes. Input that is not RTF is taken as plain text in the ANSI code
// page. Never fails: broken or hostile input gives what could be read.
RichText ReadRtf(const QByteArray& rtf, const CharFormat& defaultFormat);
// Writes the document, or the range [first, last), as rich-edit controls write RTF.
QByteArray WriteRtf(const RichText& doc, int first = 0, int last = -1);
// The code page that \'xx bytes of a font with this character set use; empty
// when the character set has none (then \ansicpg applies).
QByteArray CharsetCodePage(int charset);
