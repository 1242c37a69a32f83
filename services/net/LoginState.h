#pragma once
// The application's login to the service: one user is logged in to the one
// service per run. The login writes it; the order road reads whether a login
// succeeded.
#include <QString>

#include <cstdint>

// The application object's login members (run type 1 stand-alone, 2 with run
// parameters; the member identifier and the logged-in flag it keeps).
struct CLoginAppState {
  std::uint32_t m_dwRunType = 1;
  QString m_strMemberID;
  int m_bLogin = 0;
};
CLoginAppState& LoginAppState();
