#include "ui/dialogs/LoginDlg.h"

#include "services/net/Connectivity.h"
#include "services/core/DataPath.h"
#include "services/net/HttpClient.h"
#include "services/net/HttpTransfer.h"
#include "services/net/MultipartPost.h"
#include "services/core/OsHelpers.h"
#include "services/net/ServiceAddress.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/net/UrlEncode.h"
#include "services/xml/XML.h"
#include "platform/Constants.h"

#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/catalog/LoginReply.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Service addresses of the string table, moved onto the configured service.
QString serviceText(unsigned number) { return ac::RebaseServiceUrl(ac::LoadStringResource(number)); }

QString reissueAddress() { return ac::ServiceUrl(QStringLiteral("/photobook/password_reissue.php")); }

std::atomic<bool> g_unencryptedWarned{false};

// Once a run, before credentials first go to a service on plain http.
void warnIfUnencrypted() {
  if (ac::GetServiceEndpoint().scheme != u"http" || g_unencryptedWarned.exchange(true)) return;
  AC_LOG("the service address is not https: the login is sent unencrypted");
  ac::ShowMessage(LoadFormatString(9120), ac::MB_OK | ac::MB_ICONWARNING | ac::MB_TOPMOST);
}

struct Request {
  QString loginID, password, memberID, uniqueID, sessionID;
  int albumMode = 0;
  bool wantAlbums = false;
};

// The exchange with the service; runs on the worker thread with copies only.
CLoginDlg::Outcome runLogin(const Request& rq) {
  CLoginDlg::Outcome out;
  if (!InternetConnected()) {
    // Reported through the result so the dialog never waits for nothing.
    out.message = LoadFormatString(359);
    return out;
  }
  // The credentials go in the body of a POST form (fields id, pwd, mid),
  // never into an address, and are masked in every log line.
  CLog::AddSecret(rq.password);
  ac::http::MaskIdentifier(rq.loginID);
  ac::http::MaskIdentifier(rq.memberID);
  const auto body = ac::BuildFormBody({{QStringLiteral("id"), rq.loginID},
                                       {QStringLiteral("pwd"), rq.password},
                                       {QStringLiteral("mid"), rq.memberID}});
  QString url = ac::FormatPrintf(serviceText(rq.albumMode ? 377 : 294), QString());
  if (url.endsWith(u'?')) url.chop(1);
  AC_LOG("strURL : [%s]", url);
  const QString xmlFolder = GetDataPath(12);
  const QString local = xmlFolder + u'/' + LoadFormatString(184);
  if (!body || xmlFolder.isEmpty() || !GetXMLDataToPost(url, local, *body, 65001, 10)) {
    ac::ShowMessage(LoadFormatString(116));
    return out;
  }
  CXML xml(local, 1);
  if (!xml.m_bLoadStatus) {
    AC_LOG("XML Load Failed");
    return out;
  }
  ST_XML_LOGINRESULT result;
  out.albumsTouched = rq.wantAlbums;
  if (!GetLoginResult(xml, &result, rq.wantAlbums ? &out.albums : nullptr)) {
    out.albums.clear();
    AC_LOG("%s", LoadFormatString(115, QStringLiteral("LoginThread"), __LINE__));
    out.message = QStringLiteral("LoginThread Failed");
    return out;
  }
  const QString code = result.strResultCode;
  if (code == QLatin1String("0000")) {
    out.status = 1;
    AC_LOG("Login Successed");
  } else {
    out.albums.clear();
    if (code == QLatin1String("5555") || code == QLatin1String("6666")) out.message = LoadFormatString(295);
    else if (code == QLatin1String("4444")) out.message = LoadFormatString(516);
    else AC_LOG("Login Failed / ResultCode : %s", code);
  }
  out.memberID = result.strMemberID;
  const QString memberID = result.strMemberID.isEmpty() ? rq.memberID : result.strMemberID;
  ac::http::MaskIdentifier(memberID);
  out.basketURL = ac::FormatPrintf(serviceText(296), result.strBasketURL, rq.uniqueID, memberID, rq.sessionID);
  out.rebuiltBasket = true;
  return out;
}

// One exchange's outcome on its way from the worker to the GUI thread.
// Whichever thread lets go of the box last destroys it: it takes the lock
// first, so that what the other thread did inside the lock (filling or
// emptying the outcome) is over before the box goes.
struct OutcomeHandOff {
  OutcomeHandOff() = default;
  OutcomeHandOff(const OutcomeHandOff&) = delete;
  OutcomeHandOff& operator=(const OutcomeHandOff&) = delete;
  ~OutcomeHandOff() {
    std::lock_guard lock(mutex);
    outcome.reset();
  }
  std::mutex mutex;
  std::optional<CLoginDlg::Outcome> outcome;
};

}  // namespace

CLoginDlg::CLoginDlg(QWidget* parent) : QDialog(parent), m_pAlive(std::make_shared<std::atomic<bool>>(true)) {
  setWindowTitle(QStringLiteral("Corvela会員ログイン"));
  m_pUpper = new QTextEdit(this);
  m_pUpper->setReadOnly(true);
  m_pRadioMember = new QRadioButton(QStringLiteral("ログインして注文する"), this);
  auto* group = new QGroupBox(this);
  group->setObjectName(QStringLiteral("group1080"));
  auto* idLabel = new QLabel(QStringLiteral("ログインID"), this);
  idLabel->setObjectName(QStringLiteral("label1083"));
  m_pEditID = new QLineEdit(this);
  m_pEditID->setMaxLength(60);
  auto* pwLabel = new QLabel(QStringLiteral("パスワード"), this);
  pwLabel->setObjectName(QStringLiteral("label1084"));
  m_pEditPassword = new QLineEdit(this);
  m_pEditPassword->setMaxLength(20);
  m_pEditPassword->setEchoMode(QLineEdit::Password);
  m_pCheckSave = new QCheckBox(QStringLiteral("ID保存"), this);
  m_pLink = new QLabel(QStringLiteral("<a href=\"reissue\">パスワード再発行</a>"), this);
  connect(m_pLink, &QLabel::linkActivated, this, [] { GotoURL(reissueAddress()); });
  m_pLower = new QTextEdit(this);
  m_pLower->setReadOnly(true);
  m_pRadioGuest = new QRadioButton(QStringLiteral("非会員で注文する"), this);
  m_pConnecting = new QLabel(LoadFormatString(63508) + QStringLiteral("..."), this);
  m_pConnecting->hide();
  m_pOk = new QPushButton(QStringLiteral("確認"), this);
  m_pOk->setDefault(true);
  m_pCancelButton = new QPushButton(QStringLiteral("取り消し"), this);
  connect(m_pOk, &QPushButton::clicked, this, &CLoginDlg::OnOK);
  connect(m_pCancelButton, &QPushButton::clicked, this, [this] { reject(); });
  connect(&m_timer, &QTimer::timeout, this, &CLoginDlg::OnTimer);
}

void CLoginDlg::ResetUnencryptedWarning() { g_unencryptedWarned = false; }

CLoginDlg::~CLoginDlg() {
  // A worker still running finds this and keeps its result to itself.
  *m_pAlive = false;
}

void CLoginDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_bShown = true;
}

int CLoginDlg::DoModal() {
  OnInitDialog();
  return exec();
}

void CLoginDlg::OnInitDialog() {
  m_pUpper->setPlainText(LoadFormatString(443));
  m_pLower->setPlainText(LoadFormatString(444));
  struct Place { QWidget* w; QRect order; QRect album; };
  QWidget* group = findChild<QWidget*>(QStringLiteral("group1080"));
  QWidget* idLabel = findChild<QWidget*>(QStringLiteral("label1083"));
  QWidget* pwLabel = findChild<QWidget*>(QStringLiteral("label1084"));
  const Place places[] = {
      {m_pUpper, {7, 9, 278, 44}, {17, 9, 278, 44}},
      {m_pRadioMember, {21, 51, 143, 23}, {}},
      {group, {39, 69, 246, 98}, {15, 51, 246, 98}},
      {idLabel, {52, 82, 63, 16}, {28, 64, 63, 16}},
      {m_pEditID, {118, 79, 158, 20}, {94, 61, 158, 20}},
      {pwLabel, {52, 115, 63, 16}, {28, 97, 63, 16}},
      {m_pEditPassword, {118, 112, 158, 20}, {94, 94, 158, 20}},
      {m_pCheckSave, {52, 144, 50, 16}, {28, 126, 50, 16}},
      {m_pLink, {110, 144, 150, 16}, {100, 126, 150, 16}},
      {m_pLower, {7, 188, 278, 74}, {}},
      {m_pRadioGuest, {21, 270, 175, 23}, {}},
      {m_pConnecting, {14, 293, 230, 18}, {24, 146, 230, 18}},
      {m_pOk, {130, 323, 75, 23}, {106, 170, 75, 23}},
      {m_pCancelButton, {210, 323, 75, 23}, {186, 170, 75, 23}},
  };
  setFixedSize(m_bAlbumMode ? QSize(285, 234) : QSize(307, 396));
  for (const Place& p : places) {
    const QRect r = m_bAlbumMode ? p.album : p.order;
    if (r.isEmpty()) {
      p.w->hide();
    } else {
      p.w->setGeometry(r);
      p.w->show();
    }
  }
  // The box's fixed place is narrower than its words in our fonts: it takes the
  // width its text needs and the reissue link moves right of it, inside the group.
  const int saveWidth = std::max(m_pCheckSave->width(), m_pCheckSave->sizeHint().width());
  m_pCheckSave->resize(saveWidth, m_pCheckSave->height());
  const int linkLeft = std::max(m_pLink->x(), m_pCheckSave->geometry().right() + 9);
  const int linkRight = group->geometry().right() - 4;
  m_pLink->setGeometry(linkLeft, m_pLink->y(), std::max(m_pLink->sizeHint().width(), linkRight - linkLeft + 1),
                       m_pLink->height());
  group->lower();
  if (m_bAlbumMode) {
    setWindowTitle(LoadFormatString(546));
    m_pUpper->setPlainText(LoadFormatString(547));
  } else {
    m_pRadioMember->setChecked(true);
  }
  m_pCheckSave->setChecked(true);
  m_strLoginID = GetINIString(QStringLiteral("Login"), QStringLiteral("ID"), QString());
  m_pConnecting->hide();
  m_pEditID->setText(m_strLoginID);
  m_pEditPassword->setText(m_strPassword);
  m_bInitialised = true;
}

void CLoginDlg::OnOK() {
  m_pOk->setEnabled(false);
  m_strLoginID = m_pEditID->text();
  m_strPassword = m_pEditPassword->text();
  if (m_bAlbumMode || m_pRadioMember->isChecked()) {
    if (m_strLoginID.isEmpty()) {
      m_pOk->setEnabled(true);
      ac::ShowMessage(LoadFormatString(292));
      return;
    }
    if (m_strPassword.isEmpty()) {
      m_pOk->setEnabled(true);
      ac::ShowMessage(LoadFormatString(293));
      return;
    }
    if (m_pCheckSave->isChecked()) SetINIString(QStringLiteral("Login"), QStringLiteral("ID"), m_strLoginID);
  } else {
    m_strLoginID.clear();
    m_strPassword.clear();
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_pConnecting->show();
  OpenThread();
}

void CLoginDlg::OnTimer() { m_pConnecting->setText(m_pConnecting->text() + u'.'); }

int CLoginDlg::OpenThread() {
  if (m_bThread) return 0;
  m_bCancel = 0;
  if (!m_pEditView || !m_pEditView->DefaultParam()) {
    // Nothing to log in for; reported like any failure so nobody waits.
    AC_LOG("CLoginDlg : 0x%08x / CKeepsakeEditView : 0x%08x", 1, 0);
    m_bThread = true;
    QMetaObject::invokeMethod(this, [this] { OnUserLoginChkstatus(2); }, Qt::QueuedConnection);
    return 1;
  }
  Request rq;
  rq.loginID = m_strLoginID;
  rq.password = m_strPassword;
  const ST_DEFAULT_PARAM* param = m_pEditView->DefaultParam();
  rq.memberID = param->m_strMemberID;
  rq.uniqueID = param->m_strUniqueID;
  rq.sessionID = param->m_strNewSessionID;
  rq.albumMode = m_bAlbumMode;
  rq.wantAlbums = m_pAlbumList != nullptr;
  if (!rq.loginID.isEmpty() || !rq.password.isEmpty()) warnIfUnencrypted();
  m_bThread = true;
  QPointer<CLoginDlg> self(this);
  std::shared_ptr<std::atomic<bool>> alive = m_pAlive;
  // The outcome goes to the GUI thread through this box, made here and
  // guarded by its mutex: the queued call only says that it is filled, so
  // the outcome is never handed over by Qt's event queue alone, whichever
  // thread lets go of the box last.
  auto handOff = std::make_shared<OutcomeHandOff>();
  try {
    std::thread([rq, self, alive, handOff] {
      CLoginDlg::Outcome outcome = runLogin(rq);
      if (!*alive) return;  // the dialog is gone: its result goes nowhere
      {
        std::lock_guard lock(handOff->mutex);
        handOff->outcome = std::move(outcome);
      }
      QMetaObject::invokeMethod(
          qApp, [self, handOff] {
            std::optional<CLoginDlg::Outcome> taken;
            {
              std::lock_guard lock(handOff->mutex);
              taken.swap(handOff->outcome);
            }
            if (self && taken) self->Apply(*taken);
          },
          Qt::QueuedConnection);
    }).detach();
  } catch (const std::system_error& e) {
    AC_LOG("thread start failed : %s", e.what());
    m_bThread = false;
    return 0;
  }
  AC_LOG("AfxBeginThread : 0x%08x(%d)", 1, 0);
  if (isVisible()) m_timer.start(1000);
  return 1;
}

namespace {

// Waits for the outcome of a login started without its window, and hands it
// on to whoever else was to hear of it.
class SilentWaiter : public ILoginNotify {
public:
  explicit SilentWaiter(ILoginNotify* next) : m_next(next) {}
  void OnLoginChkstatus(int wParam) override {
    m_status = wParam;
    m_loop.quit();
    if (m_next) m_next->OnLoginChkstatus(wParam);
  }
  int Wait(int limitMs) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &m_loop, [this] { m_loop.quit(); });
    guard.start(limitMs);
    if (m_status == 0) m_loop.exec(QEventLoop::ExcludeUserInputEvents);
    return m_status;
  }

private:
  ILoginNotify* m_next;
  QEventLoop m_loop;
  int m_status = 0;
};

}  // namespace

int CLoginDlg::RunSilent(int limitMs) {
  ILoginNotify* const next = m_pNotifyWnd;
  SilentWaiter waiter(next);
  m_pNotifyWnd = &waiter;
  const int status = OpenThread() ? waiter.Wait(limitMs) : 0;
  // A worker still out reports nowhere: its result comes too late to be waited for.
  m_pNotifyWnd = status == 0 ? nullptr : next;
  if (status == 0) AC_LOG("the silent login did not answer in time");
  return status;
}

void CLoginDlg::Apply(Outcome& outcome) {
  // The editor's state changes here, on the GUI thread.
  if (m_pEditView && m_pEditView->DefaultParam()) {
    if (!outcome.memberID.isEmpty()) {
      m_pEditView->SetMemberID(outcome.memberID);
      m_pEditView->SetLoginFlag(1);
    }
    if (outcome.rebuiltBasket) m_pEditView->SetBasketURL(outcome.basketURL);
  }
  if (m_pAlbumList && outcome.albumsTouched) {
    m_pAlbumList->clear();
    for (auto& a : outcome.albums) m_pAlbumList->push_back(std::move(a));
  }
  if (!outcome.message.isEmpty()) m_strMessage = outcome.message;
  if (m_bCancel) {
    m_bThread = false;
    return;
  }
  if (m_bShown && isVisible()) {
    OnUserLoginChkstatus(outcome.status);
  } else {
    m_bThread = false;
    if (m_pNotifyWnd && (m_pNotifyObject || !m_pNotifyObject.isNull() || true)) m_pNotifyWnd->OnLoginChkstatus(outcome.status);
  }
}

void CLoginDlg::OnUserLoginChkstatus(int wParam) {
  AC_LOG("wParam : %d", wParam);
  if (m_strMessage.isEmpty()) m_strMessage = LoadFormatString(297);
  AC_LOG("EndThread");
  m_bThread = false;
  m_timer.stop();
  m_pConnecting->hide();
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  if (wParam == 1) {
    if (m_pNotifyWnd) m_pNotifyWnd->OnLoginChkstatus(1);
    accept();
  } else {
    ac::ShowMessage(m_strMessage);
    m_pOk->setEnabled(true);
  }
}

void CLoginDlg::closeEvent(QCloseEvent* event) {
  if (m_bThread) m_bCancel = 1;
  m_pOk->setEnabled(true);
  m_timer.stop();
  QDialog::closeEvent(event);
}
