#include "panels/BookDlg.h"

#include "services/core/DataPath.h"
#include "services/core/OsHelpers.h"
#include "services/core/StringTable.h"
#include "ui/dialogs/WebView.h"
#include "ui/skin/SkinButton.h"
#include "platform/Log.h"
#include "platform/Prompter.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

CBookDlg::CBookDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CBookDlg"));
  resize(970, 545);
  m_pPage = ac::CreateWebPage(this);
  if (!m_pPage) {
    m_pNoPage = new QLabel(LoadFormatString(322), this);
    m_pNoPage->setAlignment(Qt::AlignCenter);
  }
  m_btnCancel = new CxSkinButton(this);
  m_btnOK = new CxSkinButton(this);
  m_btnCancel->SetSkin(337, 336, 338, 335, 0, 0, 0);
  m_btnOK->SetSkin(341, 340, 342, 339, 0, 0, 0);
  connect(m_btnCancel, &CxSkinButton::clicked, this, [this] { OnBnClickedCancel(); });
  connect(m_btnOK, &CxSkinButton::clicked, this, [this] { OnBnClickedOk(); });
}

CBookDlg::~CBookDlg() = default;

void CBookDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RecalcLayout();
  if (m_bStarted) return;
  m_bStarted = true;
  const QString folder = m_strBookFolder.isEmpty() ? GetDataPath(13) : m_strBookFolder;
  if (!ac::InstallBookPage(folder)) AC_LOG("book.html not written in %s", folder);
  m_strURL = ac::BookStartUrl(folder, m_bChangeBook != 0, m_choice);
  if (!m_pPage) {
    AC_LOG("WebBrowser interface not supported.");
    return;
  }
  m_pPage->Navigate(m_strURL);
}

void CBookDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  RecalcLayout();
}

void CBookDlg::RecalcLayout() {
  const QRect in = rect().adjusted(10, 10, -10, -10);
  if (in.width() <= 0 || in.height() <= 0) return;
  QWidget* view = m_pPage ? m_pPage->Widget() : m_pNoPage;
  if (view) view->setGeometry(in.left(), in.top(), in.width(), in.height() - 50);
  m_btnCancel->setGeometry(in.left(), in.bottom() + 1 - 33, 99, 33);
  m_btnOK->setGeometry(in.right() + 1 - 176, in.bottom() + 1 - 33, 176, 33);
}

void CBookDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnBnClickedOk();
    return;
  }
  if (event->key() == Qt::Key_Escape) return;  // the chooser is left with its buttons only
  QDialog::keyPressEvent(event);
}

void CBookDlg::OnBnClickedOk() {
  AC_LOG("OnBnClickedOk");
  if (!m_pPage) {
    AC_LOG("m_Explorer handle is nothing");
    QDialog::reject();
    return;
  }
  const QUrl shown = m_pPage->Location();
  AC_LOG("strURL : %s", shown.toString());
  switch (ac::DecideBookOk(shown, m_bChangeBook != 0, &m_strURL, &m_choice)) {
    case ac::BookOk::kNoChoice:
      AC_LOG("%s", LoadFormatString(528));
      ac::ShowMessage(LoadFormatString(528), ac::MB_OK);
      return;
    case ac::BookOk::kUnchanged:
      QDialog::reject();
      return;
    case ac::BookOk::kConfirm:
      if (ac::ShowMessage(LoadFormatString(518), ac::MB_OKCANCEL) != ac::IDOK) return;
      QDialog::accept();
      return;
    case ac::BookOk::kAccept:
      QDialog::accept();
      return;
  }
}

void CBookDlg::OnBnClickedCancel() {
  AC_LOG("OnBnClickedCancel");
  QDialog::reject();
}

CHelpDlg::CHelpDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CHelpDlg"));
  resize(970, 360);
  m_pPage = ac::CreateWebPage(this);
}

CHelpDlg::~CHelpDlg() = default;

void CHelpDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_pPage) m_pPage->Widget()->setGeometry(rect());
  if (m_bStarted) return;
  m_bStarted = true;
  if (m_pPage) {
    m_pPage->Navigate(m_strURL);
    return;
  }
  // Without a web engine the desktop's browser shows the help.
  GotoURL(m_strURL.toString());
  QTimer::singleShot(0, this, [this] { QDialog::reject(); });
}

void CHelpDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (m_pPage) m_pPage->Widget()->setGeometry(rect());
}

void CHelpDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}
