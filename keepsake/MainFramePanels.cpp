// The main window's side of the page panel and the editor's selection: the
// page panel shows the editor's own thumbnail list, and a selected photo
// that asks for the photo editing panel brings it up with its radio checked
// (readied in the row the customer hid, which a mode tab shows again).
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "editor/ThumbList.h"
#include "keepsake/FixSplitterWnd.h"
#include "keepsake/ThumbListCtrl.h"
#include "model/page/CartItem.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "panels/BackgroundImageListCtrl.h"
#include "panels/BgPanel.h"
#include "panels/PagePanel.h"
#include "panels/PanelHub.h"
#include "panels/PhotoSelectPanel.h"
#include "photos/window/PhotoListCtrl.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "ui/skin/BalloonMsg.h"

QWidget* CMainFrame::CreatePagePanel(QWidget* parent) {
  CKeepsakeEditView* editor = m_pKeepsakeView ? m_pKeepsakeView->EditView() : nullptr;
  if (!editor) return ac::CreatePanel(Page, parent);
  auto* panel = new CSubViewPage(parent, [editor](QWidget* host) -> CxSkinListCtrl* {
    return new CThumbListCtrl(editor, editor->Session(), host);
  });
  editor->SetThumbList(dynamic_cast<CThumbListCtrl*>(panel->ThumbList()));
  return panel;
}

QWidget* CMainFrame::ShowPanelWithRadio(int index) {
  // A row the customer hid comes back only for a mode tab: laying the
  // window out anew would move the page and the page strip under the hand
  // that made the selection. The panel waits in the hidden row, its tab
  // pressed; no panel counts as shown (a click on that tab shows the row).
  QWidget* panel = nullptr;
  if (m_bRowHidden) {
    panel = PutPanelInSlot(index);
    if (panel) ac::OnPanelShown(panel);
  } else {
    panel = SwitchView(index);
  }
  if (panel && m_pToolBar) m_pToolBar->CheckRadio(ac::RadioOfPanel(index));
  return panel;
}

QWidget* CMainFrame::PutPanelInSlot(int index) {
  // Layouts are not for end papers: the user is told at once, and the panel shown stays.
  CKeepsakeEditView* editor = m_pKeepsakeView ? m_pKeepsakeView->EditView() : nullptr;
  const CCartItem* current = editor ? editor->Session().Editor().EditCartItem() : nullptr;
  if (index == Layout && current &&
      (current->m_PageType == PAGETYPE_INSIDE_FRONT || current->m_PageType == PAGETYPE_INSIDE_BACK)) {
    ac::ShowMessage(LoadFormatString(457, LoadFormatString(465)), ac::MB_OK | ac::MB_TOPMOST);
    return nullptr;
  }
  const bool bottom = PanelLayout() == 0;
  CFixSplitterWnd* splitter = bottom ? m_wndSplitter : m_wndSubSplitter;
  const int slot = bottom ? 2 : 0;
  QWidget* panel = CreateSubView(index);
  if (!panel) {
    AC_LOG("CreateSubView Failed(%d)", index);
    return nullptr;
  }
  if (panel->parentWidget() != splitter) panel->setParent(splitter);
  QWidget* old = splitter->Pane(slot);
  if (old != panel) {
    if (old) old->hide();
    splitter->SetPane(slot, panel);
  }
  // (the layout shows the panel in a row of its height, and leaves it hidden in a hidden row)
  splitter->RecalcLayout();
  return panel;
}

bool CMainFrame::AcceleratorActsOn(QObject* focused, int command) const {
  CKeepsakeEditView* editor = m_pKeepsakeView ? m_pKeepsakeView->EditView() : nullptr;
  CThumbListCtrl* list = editor ? editor->ThumbList() : nullptr;
  const bool inList = list && (focused == list || focused == list->viewport());
  return !inList || ac::IsThumbListCommand(command);
}

void CMainFrame::ShowToolTip(int index) {
  QWidget* panel = ExistingSubView(index);
  if (!panel || !panel->isVisible()) {
    AC_LOG("Invalidate parameter");
    return;
  }
  ShowToolTip(index, panel);
}
