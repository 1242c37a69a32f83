#pragma once
// The rich-text editing control: a QTextEdit that shows a text of the RTF
// engine (CRichEditCtrlEx) at the editor's zoom and gives it back as RTF.
// Formatting commands act on the current selection, through the engine, so
// that the control and the page drawing format a text the same way. The
// control tells its owner through signals what window messages carry on
// other systems: the format at the caret, focus changes, text changes with the
// caret position, the end of editing (Esc, or Enter on a spine title) and the
// size its text asks for. While its input limit is set (the text fills its
// area) it takes only deleting and moving keys. It keeps no undo history:
// its undo and redo keys and menu entries do nothing, the text stays as it
// was loaded and typed. Its lines are laid out with
// the page drawing's line metrics (PageLineLayout), so that a text stands in
// the control where the page draws it.
#include "model/text/RichEditCtrlEx.h"

#include <QPointF>
#include <QTextEdit>

#include <cstdint>

class PageLineLayout;

class CRichEditCtrlExWnd : public QTextEdit {
  Q_OBJECT
public:
  explicit CRichEditCtrlExWnd(QWidget* owner = nullptr);
  ~CRichEditCtrlExWnd() override;

  // Makes the control a hidden child of the owner at rect; id is its object
  // name ("1001", ...). transparent leaves the page visible behind the text.
  bool CreateRichEdit(QWidget* owner, bool transparent, const QRect& rect, int id);

  // 1 while the text is a spine title: Enter ends editing.
  int m_nTitleMode = 0;

  void InitDefaultCharFormat(int logPixelsY);
  void SetRTF(const QString& rtf);
  // flags: SF_RTF, SF_TEXT, with SFF_SELECTION only the selection.
  QString GetRTF(int flags = SF_RTF);
  // Replaces the content with a file's RTF; false (logged, content unchanged)
  // when the file cannot be opened.
  bool LoadRTFFile(const QString& path);

  void SetCharName(const QString& faceName);
  QString GetCharName();
  void SetCharSize(int logPixelsY, int points);
  void SetCharColor(COLORREF color);
  void SetCharEffect(std::uint32_t effects, std::uint32_t mask, bool on);
  int GetAlignment();
  void SetAlignment(int alignment);
  void ScaleCharSize(float oldScale, float newScale);
  // Shows the text at the scale (page pixels to screen pixels).
  void SetZoom(float scale);
  // Where, within the control's first pixel, the page draws the text's
  // top-left corner (0 to 1 each way): the lines take that fraction too.
  void SetOrigin(QPointF origin);
  float Zoom() const { return m_fZoom; }
  // The input limit: while set, only deleting and moving keys, selecting,
  // copying and cutting act; typed, composed and pasted text is refused. The
  // owner sets it as the text grows past its area and clears it when editing ends.
  void SetInputFull(bool full) { m_bInputFull = full; }
  bool IsInputFull() const { return m_bInputFull; }
  // Sends fontStyleChanged with the selection's format (face name local).
  void NotifyCharFormat();

  // The caret position packed as one number: column << 16 | line.
  std::uint32_t CaretPosition() const;
  // The size (screen pixels) the text asks for without wrapping.
  QSize RequestedSize();
  // The engine holding a copy of the shown text with the control's selection.
  CRichEditCtrlEx& Engine();

signals:
  void fontStyleChanged(int alignment, const CharFormat& format);  // WM_USER+51
  void focusGained();                                               // WM_USER+52
  void focusLost();                                                 // WM_USER+53
  void textChangedAt(std::uint32_t caret);                          // WM_USER+54
  void endEditRequested();                                          // click at the owner's origin
  void requestResize(const QSize& size);                            // EN_REQUESTRESIZE

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

private:
  // Engine from the document (with the selection), and back after a change.
  void ToEngine();
  void FromEngine();
  void ShowDocument(const RichText& text);
  void OnContentsChanged();

  CRichEditCtrlEx m_engine;
  PageLineLayout* m_layout = nullptr;  // owned by the document
  float m_fZoom = 1.0f;
  bool m_bLoading = false;
  bool m_bInputFull = false;
  bool m_bComposing = false;  // an input-method composition is open
  bool m_bImeNotified = false;
  QSize m_lastRequest;
};

// Keys the control takes while the input-limit flag is set.
bool IsKeyAllowedWhenFull(int qtKey);
// The MIME type of rich text on the clipboard.
inline constexpr char kRtfMimeType[] = "text/rtf";
