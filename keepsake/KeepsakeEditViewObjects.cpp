// The editor view's text commands: the in-place text editor over the page,
// thin forwards to the text logic (editor/TextObjects), and the clip-art
// picker the session's stamp road runs.
#include "keepsake/KeepsakeEditView.h"

#include "panels/ClipArtDlg.h"

#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "ui/richedit/RichEditWnd.h"

namespace {
constexpr int kInPlaceEditorId = 1001;
}

CRichEditCtrlExWnd* CKeepsakeEditView::RichEditInput() {
  if (m_RichEditInput) return m_RichEditInput;
  m_RichEditInput = new CRichEditCtrlExWnd(this);
  // Opaque: the page's own drawing of the text stays beneath it.
  m_RichEditInput->CreateRichEdit(this, false, QRect(), kInPlaceEditorId);
  m_RichEditInput->InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
  connect(m_RichEditInput, &CRichEditCtrlExWnd::endEditRequested, this, [this] { EndTextEdit(); });
  connect(m_RichEditInput, &CRichEditCtrlExWnd::requestResize, this, [this](const QSize& s) { OnEditorResize(s); });
  // Each edit goes to the text being edited; the panel and the view observe it there.
  connect(m_RichEditInput, &CRichEditCtrlExWnd::fontStyleChanged, this,
          [this](int align, const CharFormat& cf) { m_Texts.ApplyCaretFormat(align, cf); });
  connect(m_RichEditInput, &CRichEditCtrlExWnd::textChangedAt, this, [this](std::uint32_t caret) {
    m_Texts.ApplyChange({m_RichEditInput->Engine().Document(), caret});
  });
  return m_RichEditInput;
}

bool CKeepsakeEditView::IsTextEditorVisible() const { return m_RichEditInput && m_RichEditInput->isVisible(); }

void CKeepsakeEditView::AddText() {
  if (const int refused = m_Texts.CanAddText()) {
    AC_LOG("%s", LoadFormatString(refused));
    ac::ShowMessage(LoadFormatString(refused), ac::MB_OK | ac::MB_TOPMOST);
    return;
  }
  m_Editor.m_pEditLayout = nullptr;
  setCursor(Qt::IBeamCursor);
  CloseObjectTools();
  ShowTextEditPanel(5, false);
  update();
}

CTextObj* CKeepsakeEditView::AddTextObject(const QString& text, const QString& face, int points, int alignment,
                                           COLORREF color, bool bold, bool italic, bool underline, bool shadow) {
  int refused = 0;
  CTextObj* added =
      m_Texts.AddTextObject(text, face, points, alignment, color, bold, italic, underline, shadow, &refused);
  if (refused) ac::ShowMessage(LoadFormatString(refused), ac::MB_OK | ac::MB_TOPMOST);
  if (added) ShowTextEditPanel(5, false);
  update();
  return added;
}

// With the in-place editor open a command formats its selection only (the
// edit is recorded when it ends); otherwise it changes the selected text.
void CKeepsakeEditView::SetTextColor(COLORREF color) {
  if (IsTextEditorVisible()) RichEditInput()->SetCharColor(color);
  else m_Texts.SetTextColor(color);
}

void CKeepsakeEditView::SetTextBold(bool on) {
  if (IsTextEditorVisible()) RichEditInput()->SetCharEffect(CFE_BOLD, CFM_BOLD, on);
  else m_Texts.SetTextBold(on);
}

void CKeepsakeEditView::SetTextItalic(bool on) {
  if (IsTextEditorVisible()) RichEditInput()->SetCharEffect(CFE_ITALIC, CFM_ITALIC, on);
  else m_Texts.SetTextItalic(on);
}

void CKeepsakeEditView::SetTextUnderLine(bool on) {
  if (IsTextEditorVisible()) RichEditInput()->SetCharEffect(CFE_UNDERLINE, CFM_UNDERLINE, on);
  else m_Texts.SetTextUnderLine(on);
}

void CKeepsakeEditView::SetTextAlign(int alignment) {
  if (IsTextEditorVisible()) RichEditInput()->SetAlignment(alignment);
  else m_Texts.SetTextAlign(alignment);
}

void CKeepsakeEditView::SetTextFontSize(int points) {
  if (IsTextEditorVisible()) RichEditInput()->SetCharSize(CRichEditCtrlEx::kLogPixels, points);
  else m_Texts.SetTextFontSize(points);
}

void CKeepsakeEditView::SetTextFontName(const QString& face) {
  if (face.isEmpty()) return;
  if (IsTextEditorVisible()) RichEditInput()->SetCharName(face);
  else m_Texts.SetTextFontName(face);
}

void CKeepsakeEditView::SetTextShadow(bool on) {
  if (IsTextEditorVisible()) RichEditInput()->setFocus();
  else m_Texts.SetTextShadow(on);
}

void CKeepsakeEditView::RotateText() {
  if (IsTextEditorVisible()) RichEditInput()->setFocus();
  else m_Texts.RotateText();
}

void CKeepsakeEditView::DeleteTextObject() {
  if (!m_Editor.m_pEditText || !m_Editor.m_pEditCartItem) return;
  if (IsTextEditorVisible()) {
    RichEditInput()->setFocus();
    return;
  }
  if (m_Texts.DeleteTextObject()) {
    CloseObjectTools();
    ShowTextEditPanel(0, false);
  }
}

void CKeepsakeEditView::ShowTextEditor(CTextObj* text, bool title) {
  if (!text) return;
  m_Texts.BeginEdit(text, title);
  const ac::TextEditing::EditorPlacement place = m_Texts.PlaceTextEditor(text);
  CRichEditCtrlExWnd* editor = RichEditInput();
  editor->SetInputFull(place.full);
  editor->m_nTitleMode = title ? 1 : 0;
  // The spine title is typed down the narrow spine: its characters wrap one under another.
  editor->setLineWrapMode(title ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  editor->setWordWrapMode(title ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
  editor->SetZoom(place.zoom);  // a title on a thin spine is shown magnified
  editor->SetRTF(text->m_strRTF);
  if (place.show) {
    editor->setGeometry(place.window);
    editor->show();
  }
  editor->setFocus();
  if (m_pPanels) m_pPanels->ShowTextPanel(title, true);
  update();
}

void CKeepsakeEditView::EndTextEdit() {
  if (!IsTextEditorVisible()) return;
  // The control as it ends (formatting from the panel included) is the edit's last change.
  m_Texts.ApplyChange({m_RichEditInput->Engine().Document(), m_RichEditInput->CaretPosition()});
  const QRect window = m_RichEditInput->geometry();
  m_RichEditInput->hide();
  // An emptied text goes; a text typed on empty page space is added; an edited one is recorded.
  const std::optional<ac::TextAttributes> a = m_pPanels ? m_pPanels->TextPanelAttributes() : std::nullopt;
  m_Texts.EndEdit(window, a && a->shadow);
  m_RichEditInput->SetInputFull(false);
  m_RichEditInput->SetZoom(1.0f);
  if (m_pPanels) {
    const CTextObj* text = m_Editor.m_pEditText;
    const bool spine = text && m_Editor.m_pEditCartItem && text == &m_Editor.m_pEditCartItem->m_Title;
    if (text) {
      m_pPanels->ShowTextPanel(spine, false);
      m_pPanels->EnableTextControls(0);
      // The formatting state enables the object buttons; the spine title takes none of them.
      if (spine) m_pPanels->ShowTextPanel(spine, false);
    } else {
      ShowTextEditPanel(0, false);
    }
  }
  setFocus();
  update();
}

void CKeepsakeEditView::OnEditorResize(const QSize& size) {
  if (!IsTextEditorVisible()) return;
  const bool multiLine = !m_Texts.m_bEditTitle;
  const ac::TextEditing::ResizeAnswer a = m_Texts.OnEditorRequestResize(
      m_RichEditInput->geometry(), size, multiLine, m_RichEditInput->GetAlignment(), m_RichEditInput->IsInputFull());
  if (!a.changed) return;
  m_RichEditInput->SetInputFull(a.full);
  if (a.move) m_RichEditInput->setGeometry(a.window);
  update();
}

ac::ClipArtPick CKeepsakeEditView::RunClipArtPicker(int qrMode, int category) {
  ac::ClipArtPick pick;
  if (!m_pParentView) return pick;
  CClipArtDlg dlg(this, &m_pParentView->ClipArtCatalogue(), m_pParentView->ClipArtAddress(), category);
  dlg.m_nQRPage = qrMode;
  pick.ok = dlg.exec() == QDialog::Accepted;
  pick.qrPage = dlg.m_nQRPage == 1;
  pick.qrUrl = dlg.m_strQRCodeURL;
  pick.items = std::move(dlg.m_lstResult);
  pick.category = dlg.m_nItem;
  return pick;
}
