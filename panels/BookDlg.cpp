#include "panels/BookDlg.h"

#include "panels/WebView.h"
#include "platform/Log.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>

namespace {
// Cover kinds the chooser offers.
constexpr int kKinds[] = {14, 4, 5, 6, 7, 8, 9, 15, 16};
}  // namespace

CBookDlg::CBookDlg(QWidget* parent, const ac::BookChoice& current) : QDialog(parent), m_Choice(current), m_Current(current) {
  setObjectName(QStringLiteral("CBookDlg"));
  setAutoFillBackground(true);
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
  m_btnOK = new QPushButton(QStringLiteral("OK"), this);
  m_btnOK->setObjectName(QStringLiteral("button1"));
  m_btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  m_btnCancel->setObjectName(QStringLiteral("button2"));
  connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_pBrowser, &CWebView::AddressChanged, this, [this](const QString& address) {
    if (const auto choice = ac::ParseBookChoice(address)) TakeChoice(*choice);
  });
  TakeChoice(current);
  if (!m_pBrowser->Navigate(ac::BookChooserUrl(current))) AC_LOG("Navigate Failed");
}

void CBookDlg::TakeChoice(const ac::BookChoice& choice) {
  m_cmbType->setCurrentIndex(ac::LetterSizeToBookType(choice.letter, choice.size));
  const int kind = m_cmbKind->findData(choice.kind);
  m_cmbKind->setCurrentIndex(kind < 0 ? 0 : kind);
  m_Choice.colorId = choice.colorId;
}

void CBookDlg::OnOK() {
  ac::BookChoice c = m_Choice;
  ac::BookTypeToLetterSize(m_cmbType->currentData().toInt(), &c.letter, &c.size);
  c.kind = m_cmbKind->currentData().toInt();
  const bool same = c.letter == m_Current.letter && c.size == m_Current.size && c.kind == m_Current.kind &&
                    c.colorId == m_Current.colorId;
  if (m_Current.bookOpen && same) {
    reject();
    return;
  }
  m_Choice = c;
  accept();
}

void CBookDlg::resizeEvent(QResizeEvent*) {
  const int w = width(), h = height();
  m_pBrowser->setGeometry(10, 10, w - 20, h - 60);
  m_cmbType->setGeometry(10, h - 40, 160, 26);
  m_cmbKind->setGeometry(180, h - 40, 200, 26);
  m_btnCancel->setGeometry(w - 230, h - 40, 100, 26);
  m_btnOK->setGeometry(w - 120, h - 40, 100, 26);
}
