// The editor view's clipboard and page-arrangement commands: the menus,
// accelerators, the thumbnail list and the page tool reach the widget-free
// clipboard (editor/PageClipboard) and the spread rearrangements
// (editor/PageMirror) through OnPageCommand.
#include "editor/EditCommandIds.h"
#include "editor/PageMirror.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/ThumbListCtrl.h"

bool CKeepsakeEditView::OnPageCommand(int id) {
  ac::EditorState& e = m_Editor;
  if (!m_Clipboard.m_autosave) m_Clipboard.m_autosave = [this] {
    if (m_onAutosave) m_onAutosave();
  };
  switch (id) {
    case ac::kCmdCopy: m_Clipboard.OnEditCopy(); return true;
    case ac::kCmdPageCopy: m_Clipboard.OnEditPageCopy(); return true;
    case ac::kCmdPaste: m_Clipboard.OnEditPaste(m_textPanelHasFocus && m_textPanelHasFocus()); return true;
    case ac::kCmdPagePaste: m_Clipboard.OnEditPagePaste(); return true;
    case ac::kCmdReversePage: ac::ReversePage(e); return true;
    case ac::kCmdExchangePage: ac::ExchangePage(e); return true;
    default: return false;
  }
}

void CKeepsakeEditView::SetThumbList(CThumbListCtrl* list) {
  m_pThumbList = list;
  RefreshThumbList();
}

void CKeepsakeEditView::RefreshThumbList() {
  if (m_pThumbList) m_pThumbList->Refresh();
}

void CKeepsakeEditView::SelectThumb(CCartItem* page) {
  if (m_pThumbList) m_pThumbList->SelectPageItem(page);
}
