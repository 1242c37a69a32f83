// The main window's side of the page panel and the editor's selection: the
// page panel shows the editor's own thumbnail list, and a selected photo
// that asks for the photo editing panel brings it up with its radio checked.
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/ThumbListCtrl.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "panels/PagePanel.h"

QWidget* CMainFrame::CreatePagePanel(QWidget* parent) {
  CKeepsakeEditView* editor = m_pKeepsakeView ? m_pKeepsakeView->EditView() : nullptr;
  if (!editor) return ac::CreatePanel(Page, parent);
  auto* panel = new CSubViewPage(parent, [editor](QWidget* host) -> CxSkinListCtrl* {
    return new CThumbListCtrl(editor, host);
  });
  editor->SetThumbList(dynamic_cast<CThumbListCtrl*>(panel->ThumbList()));
  return panel;
}

void CMainFrame::ShowPanelWithRadio(int index) {
  SwitchView(index);
  if (m_pToolBar) m_pToolBar->CheckRadio(ac::RadioOfPanel(index));
}
