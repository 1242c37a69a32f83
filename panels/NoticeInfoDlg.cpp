/*
 * Shows a web page in a dialog that sizes itself, centres on the parent's screen and starts
 * loading when it is first shown. The caller sets the address and size fields before that, since
 * showEvent runs OnInitDialog once and later shows skip it. The two rectangle helpers give the
 * layout both then and on a resize, with the button placed from the page's bottom edge.
 */
#include "panels/NoticeInfoDlg.h"

#include "panels/WebView.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace ac {

QSize ClampNoticeSize(int width, int height, const QRect& workArea) {
  // A work area below the minimum is raised to it, because std::clamp needs a low bound that does
  // not exceed the high one. An unset size of 0 x 0 becomes 200 x 150.
  const QSize most = workArea.isValid() ? workArea.size().expandedTo(kNoticeMinSize) : QSize(1024, 768);
  return QSize(std::clamp(width, kNoticeMinSize.width(), most.width()),
               std::clamp(height, kNoticeMinSize.height(), most.height()));
}

QRect NoticeBrowserRect(QSize client) {
  // QRect takes its second corner as inclusive, hence the - 1: a 400 x 300 client gives x 10 to
  // 389 and y 10 to 249, and the button then lands at (170, 260).
  return QRect(QPoint(10, 10), QPoint(client.width() - 10 - 1, client.height() - 50 - 1));
}

QRect NoticeButtonRect(QSize client) {
  const QRect browser = NoticeBrowserRect(client);
  return QRect((client.width() - 60) / 2, browser.bottom() + 1 + 10, 60, 30);
}

}  // namespace ac

CNoticeInfoDlg::CNoticeInfoDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CNoticeInfoDlg"));
  setWindowTitle(QStringLiteral("重要なお知らせ"));
  m_pBrowser = ac::CreateWebView(this);
  m_pBrowser->setObjectName(QStringLiteral("browser1094"));
  m_pBrowser->hide();
  m_btnClose = new QPushButton(QStringLiteral("閉じる"), this);
  m_btnClose->setObjectName(QStringLiteral("button1"));
  m_btnClose->setDefault(true);
  connect(m_btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

int CNoticeInfoDlg::OnInitDialog() {
  m_bInitDone = true;
  QScreen* screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect();
  const QSize size = ac::ClampNoticeSize(m_nWidth, m_nHeight, work);
  if (size != QSize(m_nWidth, m_nHeight)) AC_LOG("notice size %d x %d taken as %d x %d", m_nWidth, m_nHeight,
                                                 size.width(), size.height());
  resize(size);
  if (work.isValid()) move(work.center() - QPoint(size.width() / 2, size.height() / 2));
  m_pBrowser->setGeometry(ac::NoticeBrowserRect(size));
  m_btnClose->setGeometry(ac::NoticeButtonRect(size));
  // On failure the page stays hidden but the dialog still opens with its close button, as
  // showEvent ignores the result.
  if (!m_pBrowser->Navigate(m_strURL)) {
    AC_LOG("Navigate Failed");
    ac::ShowMessage(LoadFormatString(322), ac::MB_OK);
    return 0;
  }
  m_pBrowser->show();
  return 1;
}

void CNoticeInfoDlg::showEvent(QShowEvent* event) {
  if (!m_bInitDone) OnInitDialog();
  QDialog::showEvent(event);
}

void CNoticeInfoDlg::resizeEvent(QResizeEvent*) {
  m_pBrowser->setGeometry(ac::NoticeBrowserRect(size()));
  m_btnClose->setGeometry(ac::NoticeButtonRect(size()));
}
