#include "keepsake/OrderRoadHost.h"

#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/OrderJob.h"
#include "keepsake/shell/DefaultParams.h"
#include "keepsake/shell/StartupChain.h"
#include "order/PageCheck.h"
#include "order/window/CompositionDlg.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/queries/OrderQueries.h"
#include "services/net/ServiceQuery.h"
#include "platform/Log.h"

#include <QMetaObject>

void CKeepsakeOrderHost::EndTextEditing() { m_pView->Session().Editor().Host()->CloseObjectTools(); }

void CKeepsakeOrderHost::SetRedraw(bool on) {
  m_pView->setUpdatesEnabled(on);
  if (on) m_pView->update();
}

void CKeepsakeOrderHost::ShowPage(CCartItem* page) {
  if (page) m_pView->Session().Editor().OnUserSelectPage(page);
  m_pView->update();
}

bool CKeepsakeOrderHost::IsAct() {
  ac::EditorState& ed = m_pView->Session().Editor();
  CKeepsakeView* outer = dynamic_cast<CKeepsakeView*>(m_pView->parentWidget());
  if (!outer || !ed.m_pDefaultParam) return true;
  // A price list that cannot be had says nothing about the product: only a
  // list that is there and does not offer the cover stops the order.
  if (!outer->m_PriceList.GetPriceInfo() || outer->m_PriceList.m_lstPriceKind.empty()) return true;
  return outer->m_PriceList.IsAct(*ed.m_pDefaultParam) != 0;
}

bool CKeepsakeOrderHost::PluginRunning() {
  CKeepsakeView* outer = dynamic_cast<CKeepsakeView*>(m_pView->parentWidget());
  return outer && outer->m_PluginLink.GetProcessStatus() == 1;
}

void CKeepsakeOrderHost::SendOrderDone() {
  CKeepsakeView* outer = dynamic_cast<CKeepsakeView*>(m_pView->parentWidget());
  const ST_DEFAULT_PARAM* p = m_pView->Session().Editor().m_pDefaultParam;
  if (outer && p) outer->m_PluginLink.SendFireEvent(6, p->m_strNewSessionID, p->m_dwBookType, p->m_chCoverCode);
}

bool CKeepsakeOrderHost::UpdateDefaultParam() {
  ac::EditorState& ed = m_pView->Session().Editor();
  if (!m_pApp || !ed.m_pDefaultParam) return false;
  return ac::UpdateDefaultParam(true, m_pApp->run, &m_pApp->m_strParamURL, ed.m_pDefaultParam) != 0;
}

int CKeepsakeOrderHost::SaveUserData() { return m_pView->Session().m_saveUserData ? m_pView->Session().m_saveUserData() : 0; }

bool CKeepsakeOrderHost::Login() {
  CLoginDlg dlg(m_pView);
  dlg.m_pEditView = this;
  return dlg.DoModal() == QDialog::Accepted;
}

ST_DEFAULT_PARAM* CKeepsakeOrderHost::DefaultParam() { return m_pView->Session().Editor().m_pDefaultParam; }

void CKeepsakeOrderHost::SetBasketURL(const QString& url) {
  // The login's basket page is kept only on the service host.
  if (m_pRoad && ac::IsOnServiceHost(url)) m_pRoad->m_strBasketURL = url;
}

bool CKeepsakeOrderHost::RunComposition(const QString& folder) {
  ac::EditorState& ed = m_pView->Session().Editor();
  // Every printed photo is checked first: broken ones are marked (the editor
  // shows them so) and the pages holding them are named; nothing is composed.
  std::vector<CCartItem*> pages;
  for (const auto& page : ed.Pages()) pages.push_back(page.get());
  QString broken;
  if (!ac::CheckCartItem(pages, int(ed.CoverType()), &broken)) {
    AC_LOG("%s", broken);
    m_pView->update();
    ac::ShowMessage(broken, ac::MB_OK | ac::MB_TOPMOST);
    return false;
  }
  if (m_runComposition) return m_runComposition(folder);
  ac::OrderJobInput in;
  in.editor = &ed;
  in.road = m_pRoad;
  in.folder = folder;
  in.workFolder = GetDataPath(2);
  in.logFolder = GetDataPath(11);
  if (CLog* log = GetLog()) in.logPath = log->Path();
  if (ed.m_pDefaultParam) in.colorId = ed.m_pDefaultParam->m_nColorID;  // the registration's color_id
  // The registration's savename: the saved or opened work's name.
  if (auto* outer = dynamic_cast<CKeepsakeView*>(m_pView->parentWidget())) in.saveName = outer->m_strWorkName;
  if (ed.CoverType() == ac::kCoverHard && ed.m_pDefaultParam)
    in.coverId = GetCoverID(ed.m_pDefaultParam->m_strNewSessionID).trimmed();
  std::optional<ac::CompositionJob> job = ac::BuildCompositionJob(in);
  if (!job) {
    AC_LOG("composition job could not be built");
    return false;
  }
  CCompositionDlg dlg(std::move(*job), m_pView);
  const bool ok = dlg.exec() == QDialog::Accepted && dlg.Result().ok;
  // The plug-in hears of a failed upload: 4 a local file, 5 the request.
  const int code = dlg.Result().uploadCode;
  if (!ok && code != ac::kUploadOk) {
    if (CKeepsakeView* outer = dynamic_cast<CKeepsakeView*>(m_pView->parentWidget()))
      outer->m_PluginLink.SendFireEvent(code == ac::kUploadLocalOpen || code == ac::kUploadLocalRead ? 4 : 5);
  }
  return ok;
}

bool CKeepsakeOrderHost::TextFits(const CCartItem& page, const CTextObj& text, const RECT& area) {
  return m_pView->Session().Texts().TextFits(page, text, area);
}

void CKeepsakeOrderHost::CloseProgram() {
  QWidget* top = m_pView->window();
  QMetaObject::invokeMethod(top, [top] { top->close(); }, Qt::QueuedConnection);
}
