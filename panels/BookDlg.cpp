/*
 * Lets the user choose a book's cover and size, either on an embedded web page or in two lists,
 * and closes with accept or reject. The constructor fills the lists from the offers and decides
 * which of the two is visible; Start loads the page on the first show and falls back to the lists
 * when it cannot be written. Addresses from the page pass through TakeChoice, so the lists follow
 * it. OK goes to OkFromPage or OkFromLists by the same PageEmbedded test, and both compare with
 * the earlier choice before asking about a new layout.
 */
#include "panels/BookDlg.h"

#include "panels/MainControlCore.h"
#include "panels/WebView.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <initializer_list>

namespace {
constexpr int kTextNoConnection = 322;
constexpr int kTextRelayout = 518;
constexpr int kTextNoChoice = 528;
constexpr int kTextKindLabel = 64403;
constexpr int kTextSizeLabel = 64404;
}  // namespace

CBookDlg::CBookDlg(QWidget* parent, const ac::BookChoice& current, ac::BookOffers offers)
    : QDialog(parent), m_bChangeBook(current.bookOpen ? 1 : 0), m_Choice(current), m_Current(current),
      m_offers(std::move(offers)) {
  setObjectName(QStringLiteral("CBookDlg"));
  setAutoFillBackground(true);
  if (!parent) resize(970, 545);
  m_pBrowser = ac::CreateWebView(this);
  m_pBrowser->setObjectName(QStringLiteral("browser1094"));
  m_lblKind = new QLabel(LoadFormatString(kTextKindLabel), this);
  m_lblType = new QLabel(LoadFormatString(kTextSizeLabel), this);
  m_cmbKind = new QComboBox(this);
  m_cmbKind->setObjectName(QStringLiteral("coverKind"));
  // An entry stands for a pair of kind and colour, the kind as its data and the colour under
  // kColorRole. Code that looks up an offer has to read both.
  for (const ac::BookOffer& k : ac::OfferedKinds(m_offers)) {
    m_cmbKind->addItem(k.kindTitle, k.kind);
    m_cmbKind->setItemData(m_cmbKind->count() - 1, k.colorId, kColorRole);
  }
  m_cmbType = new QComboBox(this);
  m_cmbType->setObjectName(QStringLiteral("bookType"));
  m_cmbType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Without a price list nothing is known to be sold: the lists stay empty.
  if (m_offers.empty()) {
    m_cmbKind->setEnabled(false);
    m_cmbType->setEnabled(false);
    m_cmbKind->setToolTip(ac::NoPriceListText(current.bookInEditor));
    m_cmbType->setToolTip(ac::NoPriceListText(current.bookInEditor));
  }
  // Another kind keeps the size shown when the kind is sold in it.
  connect(m_cmbKind, &QComboBox::currentIndexChanged, this, [this] {
    // The size list still holds the rows of the previous kind here, so its current row tells which
    // letter and size to look for in the new one.
    const int shownType = m_cmbType->currentIndex() < 0 ? -1 : m_cmbType->currentData().toInt();
    for (const ac::BookOffer& o : m_offers)
      if (o.bookType == shownType) return FillSizes(o.letter, o.size);
    FillSizes(m_Choice.letter, m_Choice.size);
  });
  m_btnCancel = new CxSkinButton(this);
  m_btnOK = new CxSkinButton(this);
  m_btnCancel->setObjectName(QStringLiteral("button2"));
  m_btnOK->setObjectName(QStringLiteral("button1"));
  m_btnCancel->SetSkin(337, 336, 338, 335, 0, 0, 0);
  m_btnOK->SetSkin(341, 340, 342, 339, 0, 0, 0);
  connect(m_btnCancel, &CxSkinButton::clicked, this, [this] { OnBnClickedCancel(); });
  connect(m_btnOK, &CxSkinButton::clicked, this, [this] { OnBnClickedOk(); });
  // A whole choice the page shows is followed by the lists.
  connect(m_pBrowser, &CWebView::AddressChanged, this, [this](const QString& address) {
    if (const auto choice = ac::ParseBookChoice(address)) TakeChoice(*choice);
  });
  // Done after both lists and the connections exist; it selects the entries that match the book
  // handed in.
  TakeChoice(current);
  // Without the page inside the program the lists are the whole chooser: a
  // page in the desktop's browser could never hand its choice back.
  ShowPageOrLists(PageEmbedded());
}

void CBookDlg::ShowPageOrLists(bool page) {
  m_pBrowser->setVisible(page);
  for (QWidget* w : std::initializer_list<QWidget*>{m_cmbType, m_cmbKind, m_lblKind, m_lblType}) w->setVisible(!page);
}

// Finds the offer behind the two lists by kind, colour and book type together. Null means that a
// list has no selection or that no offer fits, and the caller must handle it.
const ac::BookOffer* CBookDlg::ListedOffer() const {
  if (m_cmbKind->currentIndex() < 0 || m_cmbType->currentIndex() < 0) return nullptr;
  const int kind = m_cmbKind->currentData().toInt(), color = m_cmbKind->currentData(kColorRole).toInt();
  const int type = m_cmbType->currentData().toInt();
  for (const ac::BookOffer& o : m_offers)
    if (o.kind == kind && o.colorId == color && o.bookType == type) return &o;
  return nullptr;
}

// Rebuilds the size list for the selected kind and colour and selects the row with the given
// letter and size. When none matches, the first row is selected; without a selected kind the list
// stays empty.
void CBookDlg::FillSizes(QChar letter, const QString& size) {
  const QSignalBlocker block(m_cmbType);
  m_cmbType->clear();
  if (m_cmbKind->currentIndex() < 0) return;
  const int kind = m_cmbKind->currentData().toInt(), color = m_cmbKind->currentData(kColorRole).toInt();
  int keep = 0;
  for (const ac::BookOffer& o : m_offers) {
    if (o.kind != kind || o.colorId != color) continue;
    // count() before addItem is the index the new row will get: with two rows present, a match on
    // the third offer sets keep to 2.
    if (o.letter == letter && o.size == size) keep = m_cmbType->count();
    m_cmbType->addItem(QStringLiteral("%1　%2").arg(o.sizeLabel, o.price), o.bookType);
  }
  if (m_cmbType->count() > 0) m_cmbType->setCurrentIndex(keep);
}

// A negative colorId accepts the first entry of the kind in whatever colour. False for a missing
// size comes after the kind was switched, and that switch stays.
bool CBookDlg::Choose(int kind, int bookType, int colorId) {
  for (int k = 0; k < m_cmbKind->count(); ++k) {
    if (m_cmbKind->itemData(k).toInt() != kind || (colorId >= 0 && m_cmbKind->itemData(k, kColorRole).toInt() != colorId))
      continue;
    // A changed index runs the handler that refills the size list, so findData below searches the
    // sizes of the new kind.
    m_cmbKind->setCurrentIndex(k);
    const int type = m_cmbType->findData(bookType);
    if (type < 0) return false;
    m_cmbType->setCurrentIndex(type);
    return true;
  }
  return false;
}

// Tells whether the page is the chooser in use. It turns false for good once Start could not write
// the page, which also sends OK to the lists.
bool CBookDlg::PageEmbedded() const { return m_pBrowser && m_pBrowser->Embedded() && !m_bPageUnwritten; }

void CBookDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RecalcLayout();
  Start();
}

void CBookDlg::Start() {
  // A dialog can be shown more than once; a second show must not reset the choice or load the page
  // again.
  if (m_bStarted) return;
  m_bStarted = true;
  // m_Current is the state that OkFromLists later compares with to tell whether anything changed.
  m_Current = m_Choice;
  TakeChoice(m_Choice);
  if (!PageEmbedded()) return;
  const QString folder = m_strBookFolder.isEmpty() ? GetDataPath(13) : m_strBookFolder;
  if (!ac::InstallBookPage(folder)) {
    // (a full disk): the web engine would show its own error page in place
    // of the chooser, so the lists choose, which need no file.
    AC_LOG("book.html not written in %s: the chooser shows its lists", folder);
    // Set before the switch so that PageEmbedded and the visible widgets agree from here on.
    m_bPageUnwritten = true;
    ShowPageOrLists(false);
    return;
  }
  // From here m_strURL holds the accepted address, which OkFromPage hands to DecideBookOk along
  // with the shown one.
  m_strURL = ac::BookStartUrl(folder, m_bChangeBook != 0, m_Choice);
  if (!m_pBrowser->NavigateLocal(m_strURL)) {
    AC_LOG("Navigate Failed");
    ac::ShowMessage(LoadFormatString(kTextNoConnection), ac::MB_OK);
  }
}

// Selects the kind in two passes, first by kind and colour, then by kind alone, and falls back to
// the first entry. Example: with entries (1,0), (2,3), (2,5), a choice of kind 2 and colour 5
// selects index 2, while colour 7 selects index 1.
void CBookDlg::TakeChoice(const ac::BookChoice& choice) {
  int kind = -1;
  for (int k = 0; k < m_cmbKind->count() && kind < 0; ++k)
    if (m_cmbKind->itemData(k).toInt() == choice.kind && m_cmbKind->itemData(k, kColorRole).toInt() == choice.colorId) kind = k;
  for (int k = 0; k < m_cmbKind->count() && kind < 0; ++k)
    if (m_cmbKind->itemData(k).toInt() == choice.kind) kind = k;
  {
    // Without the blocker the change of kind would first refill the sizes from the old selection;
    // FillSizes below does it once with the right letter and size.
    const QSignalBlocker block(m_cmbKind);
    m_cmbKind->setCurrentIndex(kind < 0 ? (m_cmbKind->count() > 0 ? 0 : -1) : kind);
  }
  FillSizes(choice.letter, choice.size);
  // The colour is the one field stored here; OkFromLists writes kind, letter and size from the
  // selected offer.
  m_Choice.colorId = choice.colorId;
}

void CBookDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  RecalcLayout();
}

void CBookDlg::RecalcLayout() {
  const QRect in = rect().adjusted(10, 10, -10, -10);
  if (in.width() <= 0 || in.height() <= 0) return;
  m_pBrowser->setGeometry(in.left(), in.top(), in.width(), in.height() - 50);
  // bottom() and right() are the last pixel inside the rectangle, hence the + 1. At 970 x 545 the
  // inner area ends at y 534, so the buttons start at 502, below the page's last row at 484.
  const int buttonTop = in.bottom() + 1 - 33;
  m_btnCancel->setGeometry(in.left(), buttonTop, 99, 33);
  m_btnOK->setGeometry(in.right() + 1 - 176, buttonTop, 176, 33);
  // The lists (without a web engine) are a form in the body, each after its
  // label: the cover above, its sizes with their prices below.
  const int label = std::max(m_lblKind->sizeHint().width(), m_lblType->sizeHint().width());
  const int form = std::min(in.width(), 640);
  const int left = in.left() + (in.width() - form) / 2;
  const int listLeft = left + label + 12, listWidth = std::max(0, form - label - 12);
  constexpr int kRow = 32, kGap = 16;
  // The form takes a third of the free height above itself. At 970 x 545 that is (502 - 10 - 64 -
  // 16) / 3 = 137, so the first row starts at 147 and the second at 195.
  const int top = in.top() + std::max(0, (buttonTop - in.top() - 2 * kRow - kGap) / 3);
  m_lblKind->setGeometry(left, top, label, kRow);
  m_cmbKind->setGeometry(listLeft, top, listWidth, kRow);
  m_lblType->setGeometry(left, top + kRow + kGap, label, kRow);
  m_cmbType->setGeometry(listLeft, top + kRow + kGap, listWidth, kRow);
}

void CBookDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnBnClickedOk();
    return;
  }
  if (event->key() == Qt::Key_Escape) return;  // the chooser is left with its buttons only
  QDialog::keyPressEvent(event);
}

void CBookDlg::OnBnClickedOk() {
  AC_LOG("OnBnClickedOk");
  if (PageEmbedded()) OkFromPage();
  else OkFromLists();
}

void CBookDlg::OkFromPage() {
  const QUrl shown(m_pBrowser->Address());
  AC_LOG("strURL : %s", shown.toString());
  // DecideBookOk gets pointers to m_strURL and m_Choice and may change both, so the accepted
  // address is kept for the case that the user declines.
  const QUrl accepted = m_strURL;
  switch (ac::DecideBookOk(shown, m_bChangeBook != 0, &m_strURL, &m_Choice)) {
    case ac::BookOk::kNoChoice:
      AC_LOG("%s", LoadFormatString(kTextNoChoice));
      ac::ShowMessage(LoadFormatString(kTextNoChoice), ac::MB_OK);
      return;
    case ac::BookOk::kUnchanged:
      // An unchanged book closes as a cancel does, so the caller does not take it for a new
      // choice.
      reject();
      return;
    case ac::BookOk::kConfirm:
      TakeChoice(m_Choice);
      if (ac::ShowMessage(LoadFormatString(kTextRelayout), ac::MB_OKCANCEL) != ac::IDOK) {
        // A declined choice is no accepted one: the next OK on it asks again
        // instead of counting as unchanged and closing without a word.
        m_strURL = accepted;
        return;
      }
      accept();
      return;
    case ac::BookOk::kAccept:
      TakeChoice(m_Choice);
      accept();
      return;
  }
}

void CBookDlg::OkFromLists() {
  if (m_offers.empty()) {
    AC_LOG("no price list: nothing to choose");
    ac::ShowMessage(ac::NoPriceListText(m_Current.bookInEditor), ac::MB_OK | ac::MB_ICONWARNING);
    return;
  }
  const ac::BookOffer* offer = ListedOffer();
  if (!offer) {
    ac::ShowMessage(ac::NotSoldText(m_offers, m_Choice, m_Current.bookInEditor), ac::MB_OK | ac::MB_ICONWARNING);
    return;
  }
  // Starting from m_Choice keeps the fields that an offer does not supply.
  ac::BookChoice c = m_Choice;
  c.kind = offer->kind;
  c.colorId = offer->colorId;
  c.letter = offer->letter;
  c.size = offer->size;
  const bool same = c.letter == m_Current.letter && c.size == m_Current.size && c.kind == m_Current.kind &&
                    c.colorId == m_Current.colorId;
  // With no book open, even the same choice is accepted, because there is nothing yet that it
  // could leave unchanged.
  if (m_bChangeBook && same) {
    reject();
    return;
  }
  m_Choice = c;
  // Declining keeps the dialog open. m_Current is untouched, so another OK on the same offer asks
  // again.
  if (m_bChangeBook && ac::ShowMessage(LoadFormatString(kTextRelayout), ac::MB_OKCANCEL) != ac::IDOK) return;
  accept();
}

void CBookDlg::OnBnClickedCancel() {
  AC_LOG("OnBnClickedCancel");
  reject();
}
