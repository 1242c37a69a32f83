/*
 * Passes the editor view's requests on to the outer view: progress, the work's location, loading
 * hooks, book data and the plug-in's closing event. The outer view may be null, so the calls test
 * for it; without one, requests to act are mostly dropped and questions get an empty or offline
 * answer.
 */
#include "keepsake/EditOuterLink.h"

#include "editor/PriceList.h"
#include "keepsake/EditViewOwner.h"
#include "keepsake/OrderRoadHost.h"
#include "keepsake/shell/PluginLink.h"
#include "keepsake/shell/StartupChain.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

CEditOuterLink::CEditOuterLink(QWidget* view, ac::IEditViewOwner* outer, CKeepsakeOrderHost& orderHost)
    : m_view(view), m_outer(outer), m_orderHost(orderHost) {}

void CEditOuterLink::ShowProgress(const QString& title, const QString& text, int count) {
  if (m_outer) m_outer->ShowProgress(m_view, title, text, count);
}
void CEditOuterLink::StepProgress(int mode) {
  // Mode 1 is passed on as true, any other value as false.
  if (m_outer) m_outer->StepProgress(mode == 1);
}
void CEditOuterLink::CloseProgress() {
  if (m_outer) m_outer->CloseProgress();
}

bool CEditOuterLink::IsBookOpen() const { return m_outer && m_outer->BookOpen(); }

ac::WorkLocation CEditOuterLink::Work() const {
  if (!m_outer) return {};
  return m_outer->Work();
}

void CEditOuterLink::SetWork(const ac::WorkLocation& location) {
  if (!m_outer) return;
  m_outer->SetWork(location);
}

ac::SaveWorkHooks CEditOuterLink::SaveHooks(const ac::SaveWorkHooks& base) {
  ac::SaveWorkHooks h = base;
  if (!m_outer) return h;
  // Hooks the caller has set are kept, and each of the two is filled in separately. The lambdas
  // use this link and its outer view when they run, so both must outlive the hooks.
  if (!h.showProgress)
    h.showProgress = [this](const QString& title, const QString& text, int steps) {
      m_outer->ShowProgress(m_view, title, text, steps);
      return m_outer->ProgressSink();
    };
  if (!h.closeProgress) h.closeProgress = [this] { m_outer->CloseProgress(); };
  return h;
}

std::optional<ac::OpenWorkHooks> CEditOuterLink::OpenHooks(const ac::OpenWorkHooks& base) {
  // Unlike SaveHooks, which hands back the base hooks, this gives no hooks at all without an outer
  // view.
  if (!m_outer) return std::nullopt;
  return m_outer->OpenHooks(base);
}

ac::IAlbumLoadHost& CEditOuterLink::AlbumLoadHost() {
  return m_outer ? m_outer->AlbumLoadHost() : ac::OfflineAlbumLoadHost();
}

ac::BookSize CEditOuterLink::BookSizeOf(int bookType, QChar coverCode) {
  return m_outer ? m_outer->BookSizeOf(bookType, coverCode) : ac::BookSize{};
}

ac::ParamFetch CEditOuterLink::FetchParams(ST_DEFAULT_PARAM& params) {
  // Without an outer view the parameters are left untouched.
  return m_outer ? m_outer->FetchParams(params) : ac::ParamFetch::Offline;
}

QString CEditOuterLink::FullDiskFolder() const { return m_outer ? m_outer->FullDiskFolder() : QString(); }

void CEditOuterLink::WorkOpened(const ac::WorkLocation& location) {
  if (m_outer) m_outer->WorkOpened(location);
}

void CEditOuterLink::AlbumNotOpened() {
  ac::StartupState* app = m_outer ? m_outer->App() : nullptr;
  // The message is held back only for a start with parameters; a missing outer view or startup
  // state still shows it.
  if (!(app && (app->run.m_dwRunType & ac::kRunWithParams))) ac::ShowMessage(LoadFormatString(170));
}

QString CEditOuterLink::LeatherCoverPath(const ST_DEFAULT_PARAM& param, bool thumbnail) {
  return m_outer ? m_outer->Prices().GetLeatherCoverPath(param, thumbnail) : QString();
}

void CEditOuterLink::TellPluginOfTheEnd(std::uint32_t runType) {
  if (!m_outer || m_outer->Plugin().GetProcessStatus() != 1) return;
  // A sent order outranks the run type: it gives 2 whatever the bits are. Otherwise run type 6
  // gives 1, as it contains bit 4, and run type 3 gives 0.
  const int event = m_orderHost.m_bOrderSent ? 2 : ((runType & 4) ? 1 : 0);
  m_outer->Plugin().SendFireEvent(event);
}
