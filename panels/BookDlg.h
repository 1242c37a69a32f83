#pragma once
// The book-size chooser and the help window: web pages in a window of
// ours. The chooser shows the local page book.html with the current choice
// in the address fragment and, on OK, reads the choice back from the
// fragment the page navigated to (editor/BookChoice.h decides). The help
// window shows the service's help page; without a web engine the help
// opens in the desktop's browser and the chooser says it cannot show.
#include "editor/BookChoice.h"

#include <QDialog>
#include <QUrl>
#include <memory>

class CxSkinButton;
class QLabel;
namespace ac { class IWebPage; }

class CBookDlg : public QDialog {
public:
  explicit CBookDlg(QWidget* parent = nullptr);
  ~CBookDlg() override;

  // Set by the tool bar before the run, read after OK.
  int m_bChangeBook = 1;
  ac::BookChoice m_choice;
  // The address given to the page, later the last accepted one.
  QUrl m_strURL;
  // The Book folder (empty: the data folder's).
  QString m_strBookFolder;

  void OnBnClickedOk();
  void OnBnClickedCancel();
  ac::IWebPage* Page() const { return m_pPage.get(); }
  CxSkinButton* OkButton() const { return m_btnOK; }
  CxSkinButton* CancelButton() const { return m_btnCancel; }

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void RecalcLayout();
  std::unique_ptr<ac::IWebPage> m_pPage;
  QLabel* m_pNoPage = nullptr;
  CxSkinButton* m_btnCancel = nullptr;
  CxSkinButton* m_btnOK = nullptr;
  bool m_bStarted = false;
};

class CHelpDlg : public QDialog {
public:
  explicit CHelpDlg(QWidget* parent = nullptr);
  ~CHelpDlg() override;
  QUrl m_strURL;  // the page to show, set by the creator

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  std::unique_ptr<ac::IWebPage> m_pPage;
  bool m_bStarted = false;
};
