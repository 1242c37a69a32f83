#pragma once
// The rich-text engine of the program: loads and saves RTF, formats the
// selection, measures and draws. It holds no window: the page drawing, the
// editor's hidden measuring and converting instances and (later) the editing
// widget all sit on it. Sizes follow the fixed logical resolution of 96 dpi.
// One instance belongs to one thread at a time.
#include "model/text/RichText.h"

#include <QSize>
#include <QString>
#include <vector>

class QPainter;

// Stream flags of GetRTF.
inline constexpr int SF_TEXT = 0x0001;
inline constexpr int SF_RTF = 0x0002;
inline constexpr int SFF_SELECTION = 0x8000;

// A measured rectangle in pixels of the target.
struct MeasuredRect {
  float left = 0, top = 0, width = 0, height = 0;
};

class CRichEditCtrlEx {
public:
  // Logical pixels per inch of every context the engine draws into.
  static constexpr int kLogPixels = 96;

  CRichEditCtrlEx();

  // 1 while the text is a spine title: drawing centres the single line vertically.
  int m_nTitleMode = 0;
  // Free vertical space of the title box (pixels); half of it is added to the top in title mode.
  float m_fTitleSpace = 0.0f;

  // The default format: no effects (neither automatic colour), black on the
  // window colour, default character set, 12 points by the size rule, the
  // program's interface face.
  void InitDefaultCharFormat(int logPixelsY);
  const CharFormat& GetDefaultCharFormat() const { return m_default; }

  // Replaces the whole content by the RTF (a wide string holding 7-bit RTF;
  // other characters are served in the ANSI code page, as the stream does).
  void SetRTF(const QString& rtf);
  // The content (or with SFF_SELECTION the selection) as RTF, or with SF_TEXT as plain text.
  QString GetRTF(int flags = SF_RTF) const;
  // Replaces the content with a file's RTF; false (logged) when it cannot be
  // read or is no regular file (a pipe or a device is refused at once).
  bool LoadRTFFile(const QString& path);
  // Plain text in the default format ("\r\n", "\r" and "\n" end paragraphs).
  void SetWindowText(const QString& text);
  QString GetWindowText() const;
  int GetTextLength() const { return m_doc.Length(); }
  const RichText& Document() const { return m_doc; }
  // Replaces the content with a document (the editing control's copy); the
  // selection is kept where it still fits.
  void SetDocument(const RichText& doc);

  // Selection [start, end); end -1 selects everything including the final mark.
  void SetSel(int start, int end);
  void GetSel(int& start, int& end) const;

  // Format of the selection: its first character's, with the mask bits of the
  // attributes that differ inside the selection cleared.
  CharFormat GetSelectionCharFormat() const;
  // Applies the masked attributes to the selection; an empty selection applies
  // them to the word at the caret with wordIfEmpty, or to the whole of an empty text.
  void SetSelectionCharFormat(const CharFormat& cf, bool wordIfEmpty = false);

  void SetCharName(const QString& faceName);
  QString GetCharName() const;
  void SetCharSize(int logPixelsY, int points);
  void SetCharColor(COLORREF color);
  void SetCharEffect(std::uint32_t effects, std::uint32_t mask, bool on);
  int GetAlignment() const;
  void SetAlignment(int alignment);
  void ScaleCharSize(float oldScale, float newScale);

  // Draws or measures [first, last) (0, -1 the whole text) in the box given in
  // pixels of the painter's logical coordinates. 0 without a painter, or when
  // only measuring without a rectangle to fill; 1 otherwise.
  int DrawFormatRange(QPainter* dc, float x, float y, float width, float height, bool measureOnly,
                      MeasuredRect* rect, int first, int last);
  // The whole text; with lineByLine each line is drawn by itself without
  // wrapping, keeping its alignment, and the next line follows at its height.
  int DrawWindowText(QPainter* dc, float x, float y, float width, float height, bool measureOnly,
                     MeasuredRect* rect, bool lineByLine);

  // Lines as the engine holds them: paragraphs and line breaks (no wrapping).
  int GetLineCount() const;
  int LineIndex(int line) const;
  // Length of the line holding the character, without its break.
  int LineLength(int charIndex) const;
  int LineFromChar(int charIndex) const;
  // The size the content asks for without wrapping (pixels, rounded up).
  QSize RequestSize() const;
  QSize RequestSize(int first, int last) const;
  // First character of every line.
  std::vector<int> LineStarts() const;

private:
  int SelMax() const;
  void ApplyTo(int i, const CharFormat& cf);

  RichText m_doc;
  CharFormat m_default;
  CharFormat m_applyFormat;
  int m_selStart = 0;
  int m_selEnd = 0;  // may be Length() + 1: the final mark is selected
};
