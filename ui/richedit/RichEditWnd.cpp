/*
 * Edits one rich text held twice: in the QTextDocument at the current zoom, where typing lands,
 * and in m_engine, which reads, writes and formats RTF. An operation on the text first copies
 * document and selection into the engine with ToEngine; a formatting change then runs there and
 * FromEngine rebuilds the document from the result. Key, input-method, mouse and paste events are
 * filtered for the input limit and the maximum length before they reach the text, and the owner
 * hears of the outcome through signals. m_fZoom must match the scale the document was built at,
 * since both directions convert by it.
 */
#include "ui/richedit/RichEditWnd.h"

#include "model/text/RichTextDocument.h"
#include "platform/CodePage.h"
#include "ui/richedit/PageLineLayout.h"
#include "platform/Fonts.h"
#include "platform/Log.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

bool IsKeyAllowedWhenFull(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Delete:
      return true;
    default:
      return false;
  }
}

namespace {
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
// Relies on Qt numbering Home, End, the four arrows, PageUp and PageDown consecutively, so the
// range takes in the arrows too.
bool IsPaging(int key) { return key >= Qt::Key_Home && key <= Qt::Key_PageDown; }
}  // namespace

CRichEditCtrlExWnd::CRichEditCtrlExWnd(QWidget* owner) : QTextEdit(owner) {
  setAcceptRichText(true);
  setLineWrapMode(QTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameStyle(QFrame::NoFrame);
  document()->setDocumentMargin(0);
  // No undo history of its own: loading a text and each format rebuild the
  // document, so its undo (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z, the context menu)
  // would walk back through the load and empty the text. The album's steps
  // are the only undo, and they wait until the editing ends.
  document()->setUndoRedoEnabled(false);
  // Lines stand where the page draws them.
  m_layout = new PageLineLayout(
      document(), [this] { return ac::FromTextDocument(*document(), m_fZoom, m_engine.GetDefaultCharFormat()); },
      [this] { return m_fZoom; });
  // The document takes ownership of the layout. The layout asks for text and zoom through the two
  // callbacks, so a later change of m_fZoom needs no extra call to pass it on.
  document()->setDocumentLayout(m_layout);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  ShowDocument(m_engine.Document());
  connect(document(), &QTextDocument::contentsChanged, this, &CRichEditCtrlExWnd::OnContentsChanged);
}

// The members go before the QTextEdit base destroys the document and its layout, so the layout
// must drop the callbacks that read m_engine and m_fZoom first.
CRichEditCtrlExWnd::~CRichEditCtrlExWnd() { m_layout->Detach(); }

bool CRichEditCtrlExWnd::CreateRichEdit(QWidget* owner, bool transparent, const QRect& rect, int id) {
  setParent(owner);
  setObjectName(QString::number(id));
  if (transparent) {
    setAttribute(Qt::WA_TranslucentBackground, true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background: transparent;"));
  }
  setGeometry(rect);
  hide();
  return true;
}

void CRichEditCtrlExWnd::InitDefaultCharFormat(int logPixelsY) {
  m_engine.InitDefaultCharFormat(logPixelsY);
  // Only an empty document is rebuilt; a text already on show is left as it is.
  if (document()->isEmpty()) ShowDocument(m_engine.Document());
}

void CRichEditCtrlExWnd::ShowDocument(const RichText& text) {
  // Rebuilding the document fires contentsChanged on half-built text. The flag mutes those
  // signals, and the direct call below then measures the finished text once.
  m_bLoading = true;
  ac::ToTextDocument(text, document(), m_fZoom);
  m_bLoading = false;
  OnContentsChanged();
}

// Overwrites whatever text and selection the engine held. The selection arrives as start and end,
// so its direction is lost here; FromEngine takes the direction from the control's cursor instead.
void CRichEditCtrlExWnd::ToEngine() {
  m_engine.SetDocument(ac::FromTextDocument(*document(), m_fZoom, m_engine.GetDefaultCharFormat()));
  const QTextCursor c = textCursor();
  m_engine.SetSel(c.selectionStart(), c.selectionEnd());
}

void CRichEditCtrlExWnd::FromEngine() {
  const QTextCursor old = textCursor();
  const int anchor = old.anchor(), pos = old.position();
  ShowDocument(m_engine.Document());
  QTextCursor c(document());
  // Qt counts a closing paragraph separator: "abc" has characterCount 4, so the last caret
  // position is 3. Both ends are clamped to it in case the rebuilt text is shorter.
  const int last = std::max(0, document()->characterCount() - 1);
  c.setPosition(std::min(anchor, last));
  c.setPosition(std::min(pos, last), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

// Changes made through the returned reference do not show in the control, and the next ToEngine
// replaces the engine's text with the control's.
CRichEditCtrlEx& CRichEditCtrlExWnd::Engine() {
  ToEngine();
  return m_engine;
}

void CRichEditCtrlExWnd::SetRTF(const QString& rtf) {
  m_engine.SetRTF(rtf);
  ShowDocument(m_engine.Document());
  moveCursor(QTextCursor::Start);
}

QString CRichEditCtrlExWnd::GetRTF(int flags) {
  ToEngine();
  return m_engine.GetRTF(flags);
}

bool CRichEditCtrlExWnd::LoadRTFFile(const QString& path) {
  if (!m_engine.LoadRTFFile(path)) return false;
  ShowDocument(m_engine.Document());
  moveCursor(QTextCursor::Start);
  return true;
}

void CRichEditCtrlExWnd::SetCharName(const QString& faceName) {
  ToEngine();
  m_engine.SetCharName(faceName);
  FromEngine();
}

QString CRichEditCtrlExWnd::GetCharName() {
  ToEngine();
  return m_engine.GetCharName();
}

void CRichEditCtrlExWnd::SetCharSize(int logPixelsY, int points) {
  ToEngine();
  m_engine.SetCharSize(logPixelsY, points);
  FromEngine();
}

void CRichEditCtrlExWnd::SetCharColor(COLORREF color) {
  ToEngine();
  m_engine.SetCharColor(color);
  FromEngine();
}

void CRichEditCtrlExWnd::SetCharEffect(std::uint32_t effects, std::uint32_t mask, bool on) {
  ToEngine();
  m_engine.SetCharEffect(effects, mask, on);
  FromEngine();
}

int CRichEditCtrlExWnd::GetAlignment() {
  ToEngine();
  return m_engine.GetAlignment();
}

void CRichEditCtrlExWnd::SetAlignment(int alignment) {
  ToEngine();
  m_engine.SetAlignment(alignment);
  FromEngine();
}

void CRichEditCtrlExWnd::ScaleCharSize(float oldScale, float newScale) {
  ToEngine();
  m_engine.ScaleCharSize(oldScale, newScale);
  FromEngine();
}

void CRichEditCtrlExWnd::SetZoom(float scale) {
  // A zoom is kept in thousandths, truncated; exactly 1 turns it off.
  if (!std::isfinite(scale)) {
    AC_LOG("fScale : %0.3f", double(scale));
    return;
  }
  // 1.2345 becomes 1234 thousandths and is kept as 1.234.
  const double thousandths = std::trunc(scale * 1000.0f);  // in single precision, as the zoom is kept
  // Beyond 1/64 to 64 the scale is only logged: 0.01 gives 10 thousandths and is still applied.
  // 0.0005 truncates to 0 and is turned down by the next test.
  if (thousandths / 1000.0 <= 1.0 / 64.0 || thousandths / 1000.0 >= 64.0) AC_LOG("fScale : %0.3f", double(scale));
  if (thousandths < 1.0 || thousandths > 1.0e6) return;  // no size to show the text at: the previous zoom stays
  const float zoom = scale == 1.0f ? 1.0f : float(thousandths / 1000.0);
  if (zoom == m_fZoom) return;
  // The document's sizes are still at the old zoom, so it must be read back before m_fZoom
  // changes; the other way round, the text's own sizes would shift with each zoom.
  ToEngine();
  m_fZoom = zoom;
  FromEngine();
}

void CRichEditCtrlExWnd::SetOrigin(QPointF origin) { m_layout->SetOrigin(origin); }

void CRichEditCtrlExWnd::NotifyCharFormat() {
  ToEngine();
  CharFormat cf = m_engine.GetSelectionCharFormat();
  cf.szFaceName = ac::ConvertFaceName(cf.szFaceName, false);
  emit fontStyleChanged(m_engine.GetAlignment(), cf);
}

// Describes the start of the selection, whichever end the caret is on. With the paragraphs "ab"
// and "c", line break, "de" and the caret after d, the line is 1 + 1 = 2 and the column 3 - (1 +
// 1) = 1, giving 0x00010002. Without a break lastIndexOf yields -1 and the column is the whole
// head. Each half wraps at 65536.
std::uint32_t CRichEditCtrlExWnd::CaretPosition() const {
  const QTextCursor c = textCursor();
  const int start = c.selectionStart();
  const QTextBlock block = document()->findBlock(start);
  // Lines as the engine counts them: paragraphs and line breaks.
  int line = 0;
  for (QTextBlock b = document()->begin(); b.isValid() && b != block; b = b.next())
    line += 1 + int(b.text().count(QChar(QChar::LineSeparator)));
  const QString head = block.text().left(start - block.position());
  line += int(head.count(QChar(QChar::LineSeparator)));
  const int lastBreak = int(head.lastIndexOf(QChar(QChar::LineSeparator)));
  const int column = int(head.size()) - (lastBreak + 1);
  return (std::uint32_t(column & 0xFFFF) << 16) | std::uint32_t(line & 0xFFFF);
}

QSize CRichEditCtrlExWnd::RequestedSize() {
  ToEngine();
  const QSize s = m_engine.RequestSize();
  // Rounded up so that the last partial pixel still fits: 101 page pixels at zoom 1.234 ask for
  // 125.
  return {int(std::ceil(s.width() * double(m_fZoom))), int(std::ceil(s.height() * double(m_fZoom)))};
}

void CRichEditCtrlExWnd::OnContentsChanged() {
  if (m_bLoading) return;
  const QSize s = RequestedSize();
  // Only a changed size is sent. The constructor's own call already records one before an owner
  // can connect, so an owner should ask RequestedSize for the starting size.
  if (s == m_lastRequest) return;
  m_lastRequest = s;
  emit requestResize(s);
}

// ---- the key filter ------------------------------------------------------------------

void CRichEditCtrlExWnd::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  // At the limit the text may still be selected, copied and cut away.
  const bool shrinks = e->matches(QKeySequence::SelectAll) || e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut);
  // Esc and Enter are among the allowed keys, so ending the edit below still works at the limit.
  if (m_bInputFull && !IsKeyAllowedWhenFull(key) && !shrinks) {
    QApplication::beep();
    e->accept();
    return;
  }
  if (key == Qt::Key_Escape || (IsEnter(key) && m_nTitleMode)) {
    e->accept();
    emit endEditRequested();
    return;
  }
  // Sent before the base class inserts the break, so it carries the line being left; the key's
  // release reports the new one.
  if (IsEnter(key)) emit textChangedAt(CaretPosition());
  // A text holds at most kMaxTextLength characters.
  const bool typing = !e->text().isEmpty() && (e->text()[0].isPrint() || IsEnter(key));
  const QTextCursor c = textCursor();
  // With a selection the typed character replaces it and the text does not grow, so the limit is
  // not checked.
  if (typing && !c.hasSelection() && document()->characterCount() - 1 >= kMaxTextLength) {
    QApplication::beep();
    e->accept();
    return;
  }
  QTextEdit::keyPressEvent(e);
}

void CRichEditCtrlExWnd::keyReleaseEvent(QKeyEvent* e) {
  NotifyCharFormat();
  const int key = e->key();
  // Outside a composition each release reports the caret. Within one, nothing is reported while
  // m_bImeNotified is set; releasing Enter or pressing the mouse clears it, after which only the
  // caret keys report.
  if (!m_bComposing) {
    emit textChangedAt(CaretPosition());
  } else if (m_bImeNotified) {
    if (IsEnter(key)) m_bImeNotified = false;
  } else if (IsPaging(key)) {
    emit textChangedAt(CaretPosition());
  }
  QTextEdit::keyReleaseEvent(e);
}

void CRichEditCtrlExWnd::inputMethodEvent(QInputMethodEvent* e) {
  m_bImeNotified = true;
  if (m_bInputFull && !e->commitString().isEmpty()) {
    // The composition is dropped: nothing more may be typed.
    QApplication::beep();
    // An empty event makes QTextEdit drop its preedit text; passing on the original would insert
    // the committed string.
    QInputMethodEvent empty;
    QTextEdit::inputMethodEvent(&empty);
    m_bComposing = false;
    e->accept();
    return;
  }
  QTextEdit::inputMethodEvent(e);
  // One event can commit text and carry new preedit text, so the composition counts as open by the
  // preedit string alone.
  m_bComposing = !e->preeditString().isEmpty();
  if (!e->commitString().isEmpty()) {
    m_bImeNotified = false;
    emit textChangedAt(CaretPosition());
  }
}

void CRichEditCtrlExWnd::mousePressEvent(QMouseEvent* e) {
  m_bImeNotified = false;
  QTextEdit::mousePressEvent(e);
}

void CRichEditCtrlExWnd::mouseReleaseEvent(QMouseEvent* e) {
  // The base class settles the selection first, so the format and caret sent below are the final
  // ones.
  QTextEdit::mouseReleaseEvent(e);
  if (e->button() != Qt::LeftButton) return;
  NotifyCharFormat();
  emit textChangedAt(CaretPosition());
}

void CRichEditCtrlExWnd::focusInEvent(QFocusEvent* e) {
  QTextEdit::focusInEvent(e);
  emit focusGained();
}

void CRichEditCtrlExWnd::focusOutEvent(QFocusEvent* e) {
  QTextEdit::focusOutEvent(e);
  emit focusLost();
}

// ---- the clipboard -----------------------------------------------------------------------

QMimeData* CRichEditCtrlExWnd::createMimeDataFromSelection() const {
  // Qt declares this override const, but GetRTF refreshes the engine from the document before it
  // writes the selection.
  auto* self = const_cast<CRichEditCtrlExWnd*>(this);
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kRtfMimeType), ac::ToCodePage(self->GetRTF(SF_RTF | SFF_SELECTION)));
  data->setText(self->GetRTF(SF_TEXT | SFF_SELECTION));
  return data;
}

bool CRichEditCtrlExWnd::canInsertFromMimeData(const QMimeData* source) const {
  return source && (source->hasFormat(QString::fromLatin1(kRtfMimeType)) || source->hasText());
}

void CRichEditCtrlExWnd::insertFromMimeData(const QMimeData* source) {
  if (!source) return;
  if (m_bInputFull) {
    QApplication::beep();
    return;
  }
  QTextCursor c = textCursor();
  // Taken back out of the zoom, so that pasted text without formatting of its own matches its
  // surroundings once InsertRichText scales it again.
  const CharFormat here = ac::FromTextCharFormat(c.charFormat(), m_fZoom, m_engine.GetDefaultCharFormat());
  RichText text;
  if (source->hasFormat(QString::fromLatin1(kRtfMimeType))) {
    text = ReadRtf(source->data(QString::fromLatin1(kRtfMimeType)).left(kMaxRtfBytes), here);
  } else {
    // Plain text takes the format at the caret; paragraphs keep the paragraph's format.
    text.SetPlainText(source->text(), here);
  }
  // Nothing beyond what a text may hold.
  const int room = kMaxTextLength - std::max(0, document()->characterCount() - 1) + (c.selectionEnd() - c.selectionStart());
  // Selected characters count as free room: 10 short of the limit with 4 selected leaves 14. A
  // longer paste is cut to fit, not refused.
  if (room <= 0) {
    QApplication::beep();
    return;
  }
  if (text.Length() > room) text = text.Slice(0, room);
  ac::InsertRichText(text, c, m_fZoom);
  // textCursor() returned a copy, so the control's caret follows the paste only once the copy is
  // set back.
  setTextCursor(c);
  emit textChangedAt(CaretPosition());
}
