/*
 * Runs the small window that edits a QR code's web address and hands the result to the editor.
 * SetQRCodeData loads the mode and address, typing keeps m_strURL and the buttons in step, and
 * OnOK checks the address before it adds or changes the code. Applying, deleting and the close
 * mark all hide the window, so the same object can be shown again. m_pEditor always points to an
 * editor, the built-in null one if none was given, so the handlers call it unchecked.
 */
#include "panels/QRCodeToolDlg.h"

#include "model/graphics/DrawUtil.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QUrl>

namespace {
constexpr int kTextNoAddress = 423;
constexpr int kTextNoAnswer = 422;
}  // namespace

CQRCodeToolDlg::CQRCodeToolDlg(QWidget* parent, ac::IToolWindowEditor* editor)
    : CToolWindow(parent), m_pEditor(editor ? editor : &m_NullEditor) {
  setObjectName(QStringLiteral("CQRCodeToolDlg"));
  m_edtURL = new QLineEdit(this);
  m_edtURL->setObjectName(QStringLiteral("edit1115"));
  m_edtURL->setGeometry(14, 95, 210, 24);
  m_btnCheck = new CxSkinButton(this);
  m_btnCheck->setObjectName(QStringLiteral("button1116"));
  m_btnCheck->SetSkin(505, 506, 506, 503, 0, 0, 0);
  m_btnCheck->setGeometry(121, 125, 103, 18);
  m_btnApply = new CxSkinButton(this);
  m_btnApply->setObjectName(QStringLiteral("button1"));
  m_btnApply->SetSkin(501, 500, 502, 499, 0, 0, 0);
  m_btnApply->setGeometry(17, 166, 104, 26);
  m_btnDelete = new CxSkinButton(this);
  m_btnDelete->setObjectName(QStringLiteral("button2"));
  m_btnDelete->SetSkin(497, 496, 498, 495, 0, 0, 0);
  m_btnDelete->setGeometry(133, 166, 87, 26);
  // The field starts empty and textChanged has not fired yet, so the buttons are disabled by hand.
  m_btnApply->setEnabled(false);
  m_btnCheck->setEnabled(false);
  connect(m_btnApply, &QAbstractButton::clicked, this, [this] { OnOK(); });
  connect(m_btnDelete, &QAbstractButton::clicked, this, [this] { OnDelete(); });
  connect(m_btnCheck, &QAbstractButton::clicked, this, [this] { OnCheck(); });
  connect(m_edtURL, &QLineEdit::textChanged, this, [this](const QString& t) { OnEditChanged(t); });
  const QImage picture = ac::QrToolPicture();
  SetPicture(picture, BitmapToRegion(picture));
}

void CQRCodeToolDlg::SetQRCodeData(int mode, const QString& address) {
  m_nMode = mode;
  m_strURL = address;
  m_edtURL->setText(address);
  // setText emits textChanged only when the text differs, so the buttons are set here too and do
  // not depend on OnEditChanged.
  m_btnApply->setEnabled(!address.isEmpty());
  m_btnCheck->setEnabled(!address.isEmpty());
}

void CQRCodeToolDlg::ShowForObject(const QRect& object, const QRect& workArea) {
  ShowAt(ac::PlaceBesideObject(object, size(), workArea));
}

void CQRCodeToolDlg::OnEditChanged(const QString& text) {
  m_strURL = text;
  m_btnApply->setEnabled(!text.isEmpty());
  m_btnCheck->setEnabled(!text.isEmpty());
}

void CQRCodeToolDlg::OnOK() {
  m_strURL = m_edtURL->text();
  // Enter gets here even while the apply button is disabled, so an empty address has to be caught
  // again.
  if (m_strURL.isEmpty()) {
    ac::ShowMessage(LoadFormatString(kTextNoAddress), ac::MB_OK | ac::MB_TOPMOST);
    m_edtURL->setText(m_strURL);
    m_edtURL->setFocus();
    return;
  }
  QString reason;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int answers = ac::CheckQrAddress(m_strURL, &reason);
  // Restored before any message appears, so that the wait cursor does not stay over the message
  // box.
  QApplication::restoreOverrideCursor();
  // With no answer the window stays open and the typed address can be corrected; the reason goes
  // into the message text.
  if (!answers) {
    ac::ShowMessage(LoadFormatString(kTextNoAnswer, reason), ac::MB_OK);
    return;
  }
  // The code is built from the address as typed.
  if (m_nMode == 1) m_pEditor->ModifyQRCode(m_strURL);
  else m_pEditor->AddQRCode(m_strURL);
  hide();
}

void CQRCodeToolDlg::OnDelete() {
  m_pEditor->DeleteQRCode();
  hide();
}

void CQRCodeToolDlg::OnCheck() {
  m_strURL = m_edtURL->text();
  // Opens the address without the CheckQrAddress test that OnOK makes. An address that gives no
  // browsable URL is only logged, with no message to the user.
  const auto url = ac::QrBrowsableUrl(m_strURL);
  if (!url) {
    AC_LOG("not opened (only http and https): %s", m_strURL);
    return;
  }
  if (m_openUrl) m_openUrl(*url);
  else QDesktopServices::openUrl(QUrl(*url));
}

void CQRCodeToolDlg::OnCloseMark() {
  // Unlike applying or deleting, the close mark also releases the editor's selection; the code
  // itself is left unchanged.
  m_pEditor->ReleaseSelect();
  hide();
}

void CQRCodeToolDlg::keyPressEvent(QKeyEvent* event) {
  // Esc closes the window (the base) and never deletes the code.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnOK();
    return;
  }
  CToolWindow::keyPressEvent(event);
}
