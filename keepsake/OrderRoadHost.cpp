#include "keepsake/OrderRoadHost.h"

#include "editor/EditSession.h"
#include "editor/PriceList.h"
#include "keepsake/EditViewOwner.h"
#include "keepsake/OrderJob.h"
#include "keepsake/shell/DefaultParams.h"
#include "keepsake/shell/PluginLink.h"
#include "keepsake/shell/StartupChain.h"
#include "order/PageCheck.h"
#include "order/window/CompositionDlg.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/queries/OrderQueries.h"
#include "services/net/ServiceQuery.h"
#include "platform/Log.h"

#include <QMetaObject>
#include <QWidget>

void CKeepsakeOrderHost::SetSession(ac::EditSession& session) {
  m_pSession = &session;
  m_pRoad = &session.Road();
}

void CKeepsakeOrderHost::EndTextEditing() { Session().Editor().Host()->CloseObjectTools(); }

void CKeepsakeOrderHost::SetRedraw(bool on) {
  m_pParent->setUpdatesEnabled(on);
  if (on) m_pParent->update();
}

void CKeepsakeOrderHost::ShowPage(CCartItem* page) {
  if (page) Session().Editor().OnUserSelectPage(page);
  m_pParent->update();
}

bool CKeepsakeOrderHost::IsAct() {
  const ac::EditorState& ed = Session().Editor();
  if (!m_pOwner || !ed.DefaultParam()) return true;
  // A price list that cannot be had says nothing about the product: only a
  // list that is there and does not offer the cover stops the order.
  ac::PriceList& prices = m_pOwner->Prices();
  if (!prices.GetPriceInfo() || prices.m_lstPriceKind.empty()) return true;
  return prices.IsAct(*ed.DefaultParam()) != 0;
}

bool CKeepsakeOrderHost::PluginRunning() { return m_pOwner && m_pOwner->Plugin().GetProcessStatus() == 1; }

void CKeepsakeOrderHost::SendOrderDone() {
  const ST_DEFAULT_PARAM* p = Session().Editor().DefaultParam();
  if (m_pOwner && p) m_pOwner->Plugin().SendFireEvent(6, p->m_strNewSessionID, p->m_dwBookType, p->m_chCoverCode);
}

bool CKeepsakeOrderHost::UpdateDefaultParam() {
  const ac::EditorState& ed = Session().Editor();
  ac::StartupState* app = m_pOwner ? m_pOwner->App() : nullptr;
  if (!app || !ed.DefaultParam()) return false;
  return ac::UpdateDefaultParam(true, app->run, &app->m_strParamURL, ed.DefaultParam()) != 0;
}

int CKeepsakeOrderHost::SaveUserData() { return Session().SaveUserData(); }

bool CKeepsakeOrderHost::Login() {
  CLoginDlg dlg(m_pParent);
  dlg.m_pEditView = this;
  return dlg.DoModal() == QDialog::Accepted;
}

ST_DEFAULT_PARAM* CKeepsakeOrderHost::DefaultParam() { return Session().Editor().DefaultParam(); }

void CKeepsakeOrderHost::SetBasketURL(const QString& url) {
  // The login's basket page is kept only on the service host.
  if (m_pRoad && ac::IsOnServiceHost(url)) m_pRoad->m_strBasketURL = url;
}

bool CKeepsakeOrderHost::RunComposition(const QString& folder) {
  const ac::EditorState& ed = Session().Editor();
  // Every printed photo is checked first: broken ones are marked (the editor
  // shows them so) and the pages holding them are named; nothing is composed.
  std::vector<CCartItem*> pages;
  for (const auto& page : ed.Pages()) pages.push_back(page.get());
  QString broken;
  if (!ac::CheckCartItem(pages, int(ed.CoverType()), &broken)) {
    AC_LOG("%s", broken);
    m_pParent->update();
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
  if (ed.DefaultParam()) in.colorId = ed.DefaultParam()->m_nColorID;  // the registration's color_id
  // The registration's savename: the saved or opened work's name.
  if (m_pOwner) in.saveName = m_pOwner->Work().name;
  if (ed.CoverType() == ac::kCoverHard && ed.DefaultParam())
    in.coverId = GetCoverID(ed.DefaultParam()->m_strNewSessionID).trimmed();
  std::optional<ac::CompositionJob> job = ac::BuildCompositionJob(in);
  if (!job) {
    AC_LOG("composition job could not be built");
    return false;
  }
  CCompositionDlg dlg(std::move(*job), m_pParent);
  const bool ok = dlg.exec() == QDialog::Accepted && dlg.Result().ok;
  // The plug-in hears of a failed upload: 4 a local file, 5 the request.
  const int code = dlg.Result().uploadCode;
  if (!ok && code != ac::kUploadOk) {
    if (m_pOwner)
      m_pOwner->Plugin().SendFireEvent(code == ac::kUploadLocalOpen || code == ac::kUploadLocalRead ? 4 : 5);
  }
  return ok;
}

bool CKeepsakeOrderHost::TextFits(const CCartItem& page, const CTextObj& text, const RECT& area) {
  return Session().Texts().TextFits(page, text, area);
}

void CKeepsakeOrderHost::CloseProgram() {
  QWidget* top = m_pParent->window();
  QMetaObject::invokeMethod(top, [top] { top->close(); }, Qt::QueuedConnection);
}
