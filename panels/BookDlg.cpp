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

namespace {
// Cover kinds the lists offer.
constexpr int kKinds[] = {14, 4, 5, 6, 7, 8, 9, 15, 16};
constexpr int kTextNoConnection = 322;
constexpr int kTextRelayout = 518;
constexpr int kTextNoChoice = 528;
}  // namespace

CBookDlg::CBookDlg(QWidget* parent, const ac::BookChoice& current)
    : QDialog(parent), m_bChangeBook(current.bookOpen ? 1 : 0), m_Choice(current), m_Current(current) {
  setObjectName(QStringLiteral("CBookDlg"));
  setAutoFillBackground(true);
  if (!parent) resize(970, 545);
  m_pBrowser = ac::CreateWebView(this);
  m_pBrowser->setObjectName(QStringLiteral("browser1094"));
  m_cmbType = new QComboBox(this);
  m_cmbType->setObjectName(QStringLiteral("bookType"));
  for (int i = 0; i < ac::kBookTypeCount; ++i) {
    QChar letter;
    QString size;
    ac::BookTypeToLetterSize(i, &letter, &size);
    m_cmbType->addItem(QStringLiteral("%1 %2").arg(size, letter), i);
  }
  m_cmbKind = new QComboBox(this);
  m_cmbKind->setObjectName(QStringLiteral("coverKind"));
  for (int k : kKinds) m_cmbKind->addItem(QStringLiteral("%1 %2").arg(ac::CoverKindToCode(k)).arg(ac::CoverKindToName(k)), k);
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
  TakeChoice(current);
  const bool embedded = PageEmbedded();
  m_cmbType->setVisible(!embedded);
  m_cmbKind->setVisible(!embedded);
}

bool CBookDlg::PageEmbedded() const { return m_pBrowser && m_pBrowser->Embedded(); }

void CBookDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RecalcLayout();
  Start();
}

void CBookDlg::Start() {
  if (m_bStarted) return;
  m_bStarted = true;
  m_Current = m_Choice;
  TakeChoice(m_Choice);
  const QString folder = m_strBookFolder.isEmpty() ? GetDataPath(13) : m_strBookFolder;
  if (!ac::InstallBookPage(folder)) AC_LOG("book.html not written in %s", folder);
  m_strURL = ac::BookStartUrl(folder, m_bChangeBook != 0, m_Choice);
  if (!m_pBrowser->NavigateLocal(m_strURL)) {
    AC_LOG("Navigate Failed");
    ac::ShowMessage(LoadFormatString(kTextNoConnection), ac::MB_OK);
  }
}

void CBookDlg::TakeChoice(const ac::BookChoice& choice) {
  m_cmbType->setCurrentIndex(ac::LetterSizeToBookType(choice.letter, choice.size));
  const int kind = m_cmbKind->findData(choice.kind);
  m_cmbKind->setCurrentIndex(kind < 0 ? 0 : kind);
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
  const int buttonTop = in.bottom() + 1 - 33;
  m_btnCancel->setGeometry(in.left(), buttonTop, 99, 33);
  m_btnOK->setGeometry(in.right() + 1 - 176, buttonTop, 176, 33);
  // The lists (without a web engine) stand between the buttons.
  m_cmbType->setGeometry(in.left() + 99 + 20, buttonTop + 4, 160, 26);
  m_cmbKind->setGeometry(in.left() + 99 + 190, buttonTop + 4, 200, 26);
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
  switch (ac::DecideBookOk(shown, m_bChangeBook != 0, &m_strURL, &m_Choice)) {
    case ac::BookOk::kNoChoice:
      AC_LOG("%s", LoadFormatString(kTextNoChoice));
      ac::ShowMessage(LoadFormatString(kTextNoChoice), ac::MB_OK);
      return;
    case ac::BookOk::kUnchanged:
      reject();
      return;
    case ac::BookOk::kConfirm:
      TakeChoice(m_Choice);
      if (ac::ShowMessage(LoadFormatString(kTextRelayout), ac::MB_OKCANCEL) != ac::IDOK) return;
      accept();
      return;
    case ac::BookOk::kAccept:
      TakeChoice(m_Choice);
      accept();
      return;
  }
}

void CBookDlg::OkFromLists() {
  ac::BookChoice c = m_Choice;
  ac::BookTypeToLetterSize(m_cmbType->currentData().toInt(), &c.letter, &c.size);
  c.kind = m_cmbKind->currentData().toInt();
  const bool same = c.letter == m_Current.letter && c.size == m_Current.size && c.kind == m_Current.kind &&
                    c.colorId == m_Current.colorId;
  if (m_bChangeBook && same) {
    reject();
    return;
  }
  m_Choice = c;
  if (m_bChangeBook && ac::ShowMessage(LoadFormatString(kTextRelayout), ac::MB_OKCANCEL) != ac::IDOK) return;
  accept();
}

void CBookDlg::OnBnClickedCancel() {
  AC_LOG("OnBnClickedCancel");
  reject();
}
