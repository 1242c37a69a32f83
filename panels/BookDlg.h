#pragma once
// CBookDlg: the book-size chooser, shown by the tool bar in the overlay. It
// shows the program's own page book.html of the Book folder in the web view,
// with the current choice in the address fragment, and on OK reads the
// choice back from the fragment of the address the page went to
// (editor/BookChoice decides). Where the page cannot be shown inside the
// program (no web engine), the chooser is two lists of its own, without the
// page: the cover kinds the service's price list sells and, for the chosen
// kind, the sizes it sells with their prices, in the words of the service's
// page. Nothing else can be chosen there; without a price list nothing can
// be chosen at all (the tool bar's book flow does not show the chooser then).
// The lists are the chooser too where the page could not be written into the
// Book folder (its disk full): the page is never shown from a file that is
// not there.
#include "editor/BookChoice.h"
#include "panels/BookOffers.h"

#include <QDialog>
#include <QUrl>

class CWebView;
class CxSkinButton;
class QComboBox;
class QLabel;

class CBookDlg : public QDialog {
  Q_OBJECT
public:
  // current: the choice to start on; current.bookOpen: a book is open (the
  // start address carries the choice and a change must be confirmed).
  // offers: what the price list sells (SoldBooks), for the lists.
  explicit CBookDlg(QWidget* parent = nullptr, const ac::BookChoice& current = {}, ac::BookOffers offers = {});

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
  // The sizes of the chosen kind (item data: the book type) and the kinds
  // (item data: the kind; kColorRole: its colour).
  QComboBox* TypeList() const { return m_cmbType; }
  QComboBox* KindList() const { return m_cmbKind; }
  static constexpr int kColorRole = 0x0101;  // Qt::UserRole + 1
  // Picks a kind and one of its sizes in the lists, as a user does; false
  // when the lists do not offer them.
  bool Choose(int kind, int bookType, int colorId = -1);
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
  // The page is shown inside the program (false: the lists choose).
  bool PageEmbedded() const;
  void ShowPageOrLists(bool page);
  // Fills the size list with the sizes the current kind is sold in, keeping
  // the given one when it is among them.
  void FillSizes(QChar letter, const QString& size);
  // The offer the lists show, or null.
  const ac::BookOffer* ListedOffer() const;

  ac::BookChoice m_Current;
  CWebView* m_pBrowser = nullptr;
  QComboBox* m_cmbType = nullptr;
  QComboBox* m_cmbKind = nullptr;
  QLabel* m_lblKind = nullptr;
  QLabel* m_lblType = nullptr;
  ac::BookOffers m_offers;
  CxSkinButton* m_btnCancel = nullptr;
  CxSkinButton* m_btnOK = nullptr;
  bool m_bStarted = false;
  bool m_bPageUnwritten = false;  // book.html could not be written: the lists choose
};
