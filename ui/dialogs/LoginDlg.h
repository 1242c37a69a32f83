#pragma once
// The member login. The dialog asks for the login ID and password; a worker
// sends them to the service's login page as a POST form (fields id, pwd and
// mid, never in the address), stores the reply as Login.xml and reads it.
// When the service's address is plain http, the first login of the run warns
// that the connection is not encrypted. The outcome arrives as WM_USER_LOGIN_CHKSTATUS (1 success, 2
// failure) on the dialog, or on the notify object when the dialog was never
// shown (a silent login).
//
// Order mode offers member login or ordering as a non-member; album mode
// (the shared album folders) offers only the member login and fills the
// caller's folder list.
//
// The worker never touches the dialog or the editor: it gets copies of what
// it needs when it starts and hands its result back to the GUI thread, where
// the editor's login state, the basket address and the folder list are
// updated, as long as the dialog still exists. The password is never logged,
// never stored; the login ID is stored only with "ID保存" ticked.
#include "editor/LoginEditor.h"
#include "services/catalog/Catalog.h"
#include "services/xml/DefaultParam.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

inline constexpr int WM_USER_LOGIN_CHKSTATUS = 0x400 + 41;


// Receives the login's outcome (WM_USER_LOGIN_CHKSTATUS) as a call: the
// window that started a login without showing the dialog hears of it here.
class ILoginNotify {
public:
  virtual ~ILoginNotify() = default;
  virtual void OnLoginChkstatus(int wParam) = 0;
};

class CLoginDlg : public QDialog {
  Q_OBJECT
public:
  explicit CLoginDlg(QWidget* parent = nullptr);
  ~CLoginDlg() override;

  QPointer<QObject> m_pNotifyObject;        // keeps the notify target's lifetime known
  ILoginNotify* m_pNotifyWnd = nullptr;     // the owner that also receives the result
  ILoginEditor* m_pEditView = nullptr;      // required
  AlbumDataList* m_pAlbumList = nullptr;    // album mode: receives the shared folders
  int m_bAlbumMode = 0;
  QString m_strLoginID;
  QString m_strPassword;
  int m_bCancel = 0;
  QString m_strMessage;

  // Shows the dialog modally; QDialog::Accepted after a successful login.
  int DoModal();
  // Starts the worker without showing anything when none is running; 1 started, 0 not.
  int OpenThread();
  // A silent login: the worker started without the window, waited for while
  // the program keeps painting (no input reaches it) for at most limitMs.
  // 1 when the service answered with a login, 2 when it refused or failed,
  // 0 when nothing came in time. The result goes to the notify target too.
  int RunSilent(int limitMs);
  bool IsThreadRunning() const { return m_bThread; }
  // Tests: the next login over plain http warns again.
  static void ResetUnencryptedWarning();

  // Controls, reachable for tests.
  QLineEdit* LoginIDEdit() const { return m_pEditID; }
  QLineEdit* PasswordEdit() const { return m_pEditPassword; }
  QRadioButton* MemberRadio() const { return m_pRadioMember; }
  QRadioButton* GuestRadio() const { return m_pRadioGuest; }
  QCheckBox* SaveIDCheck() const { return m_pCheckSave; }
  QLabel* ReissueLink() const { return m_pLink; }
  QPushButton* OkButton() const { return m_pOk; }
  QLabel* ConnectingLabel() const { return m_pConnecting; }

  // What one exchange gives back to the GUI thread.
  struct Outcome {
    int status = 2;  // 1 success, 2 failure, 0 nothing to report
    QString message;
    QString memberID;   // the reply's MemberID
    QString basketURL;  // the rebuilt basket address
    bool rebuiltBasket = false;
    AlbumDataList albums;
    bool albumsTouched = false;
  };

private slots:
  void OnOK();
  void OnTimer();

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void OnInitDialog();
  void Apply(Outcome& outcome);
  void OnUserLoginChkstatus(int wParam);

  QTextEdit* m_pUpper = nullptr;
  QTextEdit* m_pLower = nullptr;
  QRadioButton* m_pRadioMember = nullptr;
  QRadioButton* m_pRadioGuest = nullptr;
  QLineEdit* m_pEditID = nullptr;
  QLineEdit* m_pEditPassword = nullptr;
  QCheckBox* m_pCheckSave = nullptr;
  QLabel* m_pLink = nullptr;
  QLabel* m_pConnecting = nullptr;
  QPushButton* m_pOk = nullptr;
  QPushButton* m_pCancelButton = nullptr;
  QTimer m_timer;
  bool m_bThread = false;
  bool m_bInitialised = false;
  bool m_bShown = false;
  std::shared_ptr<std::atomic<bool>> m_pAlive;
};
