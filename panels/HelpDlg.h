#pragma once
// CHelpDlg: the service's help page in the web view, shown by the tool bar
// in the overlay, which closes it (the window has no buttons). Without a web
// engine the view names the page and opens it in the desktop's browser.
#include <QDialog>
#include <QString>

class CWebView;

class CHelpDlg : public QDialog {
  Q_OBJECT
public:
  explicit CHelpDlg(QWidget* parent = nullptr);
  // The page to show, set by the creator before the dialog shows.
  QString m_strURL;
  // Navigates to the page; false (logged, text 322 shown) when the address is refused.
  bool SetPageAddress(const QString& address);
  CWebView* Browser() const { return m_pBrowser; }

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  CWebView* m_pBrowser = nullptr;
  bool m_bStarted = false;
};
