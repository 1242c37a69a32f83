/*
 * Fills a dialog with one web page. The first show starts the navigation unless SetPageAddress has
 * already run, and showing or resizing the dialog stretches the view over its whole area.
 */
#include "panels/HelpDlg.h"

#include "panels/WebView.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

#include <QKeyEvent>

CHelpDlg::CHelpDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CHelpDlg"));
  if (!parent) resize(970, 360);
  m_pBrowser = ac::CreateWebView(this);
  m_pBrowser->setObjectName(QStringLiteral("browser1094"));
}

bool CHelpDlg::SetPageAddress(const QString& address) {
  m_strURL = address;
  // Set before the attempt, so that a refused address is not tried again, with its message, the
  // next time the dialog shows.
  m_bStarted = true;
  if (m_pBrowser->Navigate(address)) return true;
  AC_LOG("Navigate Failed");
  ac::ShowMessage(LoadFormatString(322), ac::MB_OK);
  return false;
}

void CHelpDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_pBrowser->setGeometry(rect());
  if (!m_bStarted) SetPageAddress(m_strURL);
}

void CHelpDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (width() > 0 && height() > 0) m_pBrowser->setGeometry(rect());
}

void CHelpDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape do nothing: the overlay closes the window.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}
