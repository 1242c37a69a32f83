// The editor view and the text panel: the panel's formatted text coming
// back, the in-place editor opened for a new text in the panel's format, and
// the in-place editor's frame on the page.
#include "keepsake/KeepsakeEditView.h"

#include "platform/Art.h"
#include "platform/Log.h"
#include "ui/richedit/RichEditWnd.h"

#include <QPainter>

void CKeepsakeEditView::OpenNewTextEditor(const RECT& client) {
  m_Texts.BeginNewText();
  CRichEditCtrlExWnd* editor = RichEditInput();
  editor->m_nTitleMode = 0;
  editor->SetZoom(m_Editor.m_fZoom);
  // The new text takes the panel's format: a formatted character, removed
  // again, leaves its format at the caret.
  const std::optional<ac::TextAttributes> a = m_pPanels ? m_pPanels->TextPanelAttributes() : std::nullopt;
  if (a) {
    CRichEditCtrlEx seed;
    seed.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
    seed.SetWindowText(QStringLiteral("x"));
    seed.SetSel(0, -1);
    if (!a->face.isEmpty()) seed.SetCharName(a->face);
    seed.SetCharSize(CRichEditCtrlEx::kLogPixels, a->points);
    seed.SetAlignment(a->alignment);
    seed.SetCharColor(a->colour);
    seed.SetCharEffect(CFE_BOLD, CFM_BOLD, a->bold);
    seed.SetCharEffect(CFE_ITALIC, CFM_ITALIC, a->italic);
    seed.SetCharEffect(CFE_UNDERLINE, CFM_UNDERLINE, a->underline);
    editor->SetRTF(seed.GetRTF(SF_RTF));
    editor->selectAll();
    QTextCursor c = editor->textCursor();
    const QTextCharFormat format = c.charFormat();
    c.removeSelectedText();
    c.setCharFormat(format);
    editor->setTextCursor(c);
  } else {
    editor->SetRTF(QString());
  }
  editor->SetInputFull(false);
  editor->setGeometry(QRect(client.left, client.top, client.right - client.left, client.bottom - client.top));
  editor->show();
  editor->setFocus();
  update();
}

void CKeepsakeEditView::DrawTextEditorFrame(QPainter& p) {
  if (!IsTextEditorVisible()) return;
  // Around the editor's window, which covers what lies inside it.
  const QRect r = m_RichEditInput->geometry().adjusted(-1, -1, 0, 0);
  p.save();
  p.setPen(QPen(QColor(255, 0, 0), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
  if (m_RichEditInput->IsInputFull())
    p.drawImage(QRect(r.left() + 1, r.top() + 1 - 36, 160, 36), ac::art::Image(QStringLiteral("IDR_PNG_WARNING_INPUT")));
  p.restore();
}

void CKeepsakeEditView::OpenSelectedTextEditor() {
  CTextObj* text = m_Editor.m_pEditText;
  const CCartItem* page = m_Editor.m_pEditCartItem;
  if (!text || !page) return;
  const bool title = text == &page->m_Title;
  ShowTextEditor(text, title);
  ShowTextEditPanel(5, title);
}

