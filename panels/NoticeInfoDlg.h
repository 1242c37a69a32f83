#pragma once
// CNoticeInfoDlg: the print service's important notice, a web page, in a
// modal window of the size the notice list asks for (kept within sane
// bounds) with a close button under the page.
#include <QDialog>
#include <QSize>

class CWebView;
class QPushButton;
class QRect;

namespace ac {
inline constexpr QSize kNoticeMinSize{200, 150};
// The window size of a notice: the list's width and height, at least the
// minimum and at most the work area.
QSize ClampNoticeSize(int width, int height, const QRect& workArea);
// Where the page and the close button go in a client area of that size.
QRect NoticeBrowserRect(QSize client);
QRect NoticeButtonRect(QSize client);
}  // namespace ac

class CNoticeInfoDlg : public QDialog {
  Q_OBJECT
public:
  explicit CNoticeInfoDlg(QWidget* parent = nullptr);

  // Set by the caller before exec().
  QString m_strURL;
  int m_nWidth = 0;
  int m_nHeight = 0;

  // Sizes, lays out and navigates; 1 when the page was asked for.
  int OnInitDialog();
  CWebView* Browser() const { return m_pBrowser; }

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  CWebView* m_pBrowser = nullptr;
  QPushButton* m_btnClose = nullptr;
  bool m_bInitDone = false;
};
