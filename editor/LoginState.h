#pragma once
// The login of this run to the service, kept in one place. The program's
// start hands it what it found (the service notice's login pass, the command
// line's member id); every login through the login dialog, whether the
// order's or the shared albums', marks it here. The order road asks it
// whether the order must log in first, the panels and the photo picker
// whether a member is logged in. The editing session owns it.
#include "services/xml/DefaultParam.h"

#include <QString>

#include <cstdint>

namespace ac {

// What the program's start leaves for the login, given to the session once.
struct OrderRun {
  bool loginPass = false;  // the service notice allows use without login
  QString memberIdArg;     // the command line's member id
};

class LoginState {
public:
  void Start(const OrderRun& run);
  // A login through the dialog succeeded (login 1); param holds the member
  // id it wrote (null: none). A start without a member id of its own takes
  // the first member logged in as the run's.
  void SetLoggedIn(int login, const ST_DEFAULT_PARAM* param);

  // A login of this run succeeded.
  bool IsLoggedIn() const { return m_bLogin != 0; }
  // The service notice allows use without login.
  bool LoginPass() const { return m_run.loginPass; }
  // The run's member: the command line's, else the first one logged in.
  const QString& MemberId() const { return m_strMemberID; }
  // The order logs in first: a stand-alone start (run type bit 1) until a
  // login of this run succeeded, a start with parameters (bit 2) while the
  // run has no member; never when the notice allows use without login.
  bool OrderNeedsLogin(std::uint32_t runType) const;

private:
  OrderRun m_run;
  QString m_strMemberID;
  int m_bLogin = 0;
};

}  // namespace ac
