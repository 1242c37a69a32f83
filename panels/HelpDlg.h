#pragma once
// CHelpDlg: the help page of the service in a web view, shown in the overlay.
#include <QDialog>

class CWebView;
class QPushButton;

class CHelpDlg : public QDialog {
  Q_OBJECT
public:
  explicit CHelpDlg(QWidget* parent = nullptr);
  // Navigates to the page; false when the address is refused.
  bool SetPageAddress(const QString& address);
  CWebView* Browser() const { return m_pBrowser; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  CWebView* m_pBrowser = nullptr;
  QPushButton* m_btnClose = nullptr;
};
