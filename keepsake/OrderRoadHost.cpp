#include "keepsake/OrderRoadHost.h"

#include "editor/EditSession.h"
#include "editor/PriceList.h"
#include "keepsake/EditViewOwner.h"
#include "keepsake/shell/DefaultParams.h"
#include "keepsake/shell/PluginLink.h"
#include "keepsake/shell/StartupChain.h"
#include "panels/PagePanelCore.h"
#include "composition/CompositionDlg.h"
#include "ui/dialogs/LoginDlg.h"

#include <QMetaObject>
#include <QWidget>

void CKeepsakeOrderHost::SetSession(ac::EditSession& session) { m_pSession = &session; }

void CKeepsakeOrderHost::SetRedraw(bool on) {
  m_pParent->setUpdatesEnabled(on);
  if (on) m_pParent->update();
}

void CKeepsakeOrderHost::ShowPage(CCartItem* page) {
  if (page) Session().SelectPage(page);
  m_pParent->update();
}

bool CKeepsakeOrderHost::IsAct() {
  const ac::EditorState& ed = Session().Editor();
  if (!m_pOwner || !ed.DefaultParam()) return true;
  // A price list that cannot be had says nothing about the product: only a
  // list that is there and does not offer the cover stops the order.
  ac::PriceList& prices = m_pOwner->Prices();
  // (a list in hand is only read: the book chooser's script waits for the chooser)
  if (prices.m_lstPriceKind.empty() && !prices.GetPriceInfo()) return true;
  if (prices.m_lstPriceKind.empty()) return true;
  return prices.IsAct(*ed.DefaultParam()) != 0;
}

bool CKeepsakeOrderHost::PluginRunning() { return m_pOwner && m_pOwner->Plugin().GetProcessStatus() == 1; }

void CKeepsakeOrderHost::SendOrderDone() {
  const ST_DEFAULT_PARAM* p = Session().Editor().DefaultParam();
  if (m_pOwner && p) m_pOwner->Plugin().SendFireEvent(6, p->m_strNewSessionID, p->m_dwBookType, p->m_chCoverCode);
}

bool CKeepsakeOrderHost::UpdateDefaultParam(ST_DEFAULT_PARAM& params) {
  ac::StartupState* app = m_pOwner ? m_pOwner->App() : nullptr;
  if (!app) return false;
  return ac::RefreshDefaultParamForOrder(app->run, &app->m_strParamURL, &params) != 0;
}

bool CKeepsakeOrderHost::RefreshPriceList() {
  if (!m_pOwner) return true;  // no price list to bring up to date
  if (!m_pOwner->Prices().Refresh()) return false;
  Session().UpdatePageInfo();  // the summary shows the price that stands
  return true;
}

QString CKeepsakeOrderHost::OrderPrice() {
  const ac::EditorState& ed = Session().Editor();
  const ST_DEFAULT_PARAM* p = ed.DefaultParam();
  if (!m_pOwner || !p) return {};
  // the summary's price line, from the same list
  return ac::PriceLineFor(p->m_strCoverName, ed.GetPageCount(), m_pOwner->Prices().m_lstPriceKind,
                          int(p->m_dwBookType), {})
      .text;
}

int CKeepsakeOrderHost::SaveUserData() { return Session().SaveUserData(); }

QString CKeepsakeOrderHost::WorkName() { return m_pOwner ? m_pOwner->Work().name : QString(); }

bool CKeepsakeOrderHost::Login(ILoginEditor& editor) {
  CLoginDlg dlg(m_pParent);
  dlg.m_pEditView = &editor;
  return dlg.DoModal() == QDialog::Accepted;
}

ac::CompositionEnd CKeepsakeOrderHost::ShowComposition(ac::CompositionJob job) {
  if (m_runComposition) return {m_runComposition(job), ac::kUploadOk};
  CCompositionDlg dlg(std::move(job), m_pParent);
  ac::CompositionEnd end;
  end.ok = dlg.exec() == QDialog::Accepted && dlg.Result().ok;
  end.uploadCode = dlg.Result().uploadCode;
  return end;
}

void CKeepsakeOrderHost::SendUploadFailed(int event) {
  if (m_pOwner) m_pOwner->Plugin().SendFireEvent(event);
}

bool CKeepsakeOrderHost::TextFits(const CCartItem& page, const CTextObj& text, const RECT& area) {
  return Session().Texts().TextFits(page, text, area);
}

void CKeepsakeOrderHost::CloseProgram() {
  QWidget* top = m_pParent->window();
  QMetaObject::invokeMethod(top, [top] { top->close(); }, Qt::QueuedConnection);
}
