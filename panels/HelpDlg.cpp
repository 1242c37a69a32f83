#include "panels/HelpDlg.h"

#include "panels/WebView.h"
#include "platform/Log.h"

#include <QPushButton>

CHelpDlg::CHelpDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CHelpDlg"));
  m_pBrowser = ac::CreateWebView(this);
  m_pBrowser->setObjectName(QStringLiteral("browser1094"));
  m_btnClose = new QPushButton(QStringLiteral("閉じる"), this);
  m_btnClose->setObjectName(QStringLiteral("button2"));
  connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool CHelpDlg::SetPageAddress(const QString& address) {
  if (m_pBrowser->Navigate(address)) return true;
  AC_LOG("Navigate Failed");
  return false;
}

void CHelpDlg::resizeEvent(QResizeEvent*) {
  m_pBrowser->setGeometry(10, 10, width() - 20, height() - 60);
  m_btnClose->setGeometry((width() - 80) / 2, height() - 40, 80, 26);
}
