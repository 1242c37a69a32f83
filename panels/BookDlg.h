#pragma once
// CBookDlg: the book-size chooser, shown by the tool bar in the overlay. It
// shows the program's own page book.html of the Book folder in the web view,
// with the current choice in the address fragment, and on OK reads the
// choice back from the fragment of the address the page went to
// (editor/BookChoice decides). Where the page cannot be shown inside the
// program (no web engine), the page opens in the desktop's browser from the
// view's link, and two lists under it (book type, cover kind) make the
// choice instead.
#include "editor/BookChoice.h"

#include <QDialog>
#include <QUrl>

class CWebView;
class CxSkinButton;
class QComboBox;

class CBookDlg : public QDialog {
  Q_OBJECT
public:
  // current: the choice to start on; current.bookOpen: a book is open (the
  // start address carries the choice and a change must be confirmed).
  explicit CBookDlg(QWidget* parent = nullptr, const ac::BookChoice& current = {});

  // The exchange fields: set before the run, read after OK.
  int m_bChangeBook = 1;
  ac::BookChoice m_Choice;
  // The address given to the page, later the last accepted one.
  QUrl m_strURL;
  // The Book folder (empty: the data folder's).
  QString m_strBookFolder;

  void OnBnClickedOk();
  void OnBnClickedCancel();
  // Takes a choice into the lists (the page's, or the start).
  void TakeChoice(const ac::BookChoice& choice);

  CWebView* Browser() const { return m_pBrowser; }
  QComboBox* TypeList() const { return m_cmbType; }
  QComboBox* KindList() const { return m_cmbKind; }
  CxSkinButton* OkButton() const { return m_btnOK; }
  CxSkinButton* CancelButton() const { return m_btnCancel; }

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void Start();
  void RecalcLayout();
  // OK with the page's fragment; OK with the lists.
  void OkFromPage();
  void OkFromLists();
  bool PageEmbedded() const;

  ac::BookChoice m_Current;
  CWebView* m_pBrowser = nullptr;
  QComboBox* m_cmbType = nullptr;
  QComboBox* m_cmbKind = nullptr;
  CxSkinButton* m_btnCancel = nullptr;
  CxSkinButton* m_btnOK = nullptr;
  bool m_bStarted = false;
};
