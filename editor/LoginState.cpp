/*
 * Keeps the run's member id and login flag and decides from them whether ordering needs a login.
 */
#include "editor/LoginState.h"

namespace ac {

void LoginState::Start(const OrderRun& run) {
  m_run = run;
  m_strMemberID = run.memberIdArg;
}

void LoginState::SetLoggedIn(int login, const ST_DEFAULT_PARAM* param) {
  m_bLogin = login;
  if (login && param && m_strMemberID.isEmpty()) m_strMemberID = param->m_strMemberID;
}

bool LoginState::OrderNeedsLogin(std::uint32_t runType) const {
  if (m_run.loginPass) return false;
  // Bit 1 wins: run type 3 goes by the login flag, not the member id.
  if (runType & 1) return m_bLogin == 0;
  if (runType & 2) return m_strMemberID.isEmpty();
  return false;
}

}  // namespace ac
