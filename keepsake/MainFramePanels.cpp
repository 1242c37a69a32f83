// The main window's side of the page panel and the editor's selection: the
// page panel shows the editor's own thumbnail list, and a selected photo
// that asks for the photo editing panel brings it up with its radio checked
// (the row the customer hid, once the hand has left the page).
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "editor/ThumbList.h"
#include "keepsake/ThumbListCtrl.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "panels/BackgroundImageListCtrl.h"
#include "panels/BgPanel.h"
#include "panels/PagePanel.h"
#include "panels/PhotoSelectPanel.h"
#include "photos/window/PhotoListCtrl.h"
#include "platform/Log.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "ui/skin/BalloonMsg.h"

#include <utility>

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
  // The row coming back lays the page out anew: not under the hand that made
  // the selection (the second click of a double-click would meet the row or
  // another place of the page).
  CKeepsakeEditView* editor = m_pKeepsakeView ? m_pKeepsakeView->EditView() : nullptr;
  if (m_bRowHidden && editor && editor->HandOnPage()) {
    m_nRowWaiting = index;
    editor->AfterHand([this] {
      const int waiting = std::exchange(m_nRowWaiting, -1);
      if (waiting >= 0 && m_bRowHidden) ShowPanelWithRadio(waiting);
    });
    return CreateSubView(index);
  }
  QWidget* panel = SwitchView(index);
  if (panel && m_pToolBar) m_pToolBar->CheckRadio(ac::RadioOfPanel(index));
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
