/*
 * Runs a modal dialog on a web page; an address that fails the service host check is logged and
 * replaced by about:blank at the same size.
 */
#include "keepsake/NoticeWnd.h"

#include "keepsake/shell/RunParams.h"
#include "panels/NoticeInfoDlg.h"
#include "platform/Log.h"

void ShowNoticeWindow(QWidget* parent, const QString& url, int width, int height) {
  CNoticeInfoDlg dlg(parent);
  // Only a page of the service is shown.
  if (ac::IsServiceHostUrl(url)) {
    dlg.m_strURL = url;
  } else {
    AC_LOG("notice page not on the service host: %s", url);
    dlg.m_strURL = QStringLiteral("about:blank");
  }
  dlg.m_nWidth = width;
  dlg.m_nHeight = height;
  dlg.exec();
}
