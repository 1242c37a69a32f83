/*
 * Places an address edit and a button over a centred, fixed-size picture and keeps the buttons in
 * step with the typed text. Each text change runs onEditUpdate, which tests the trimmed text, so
 * blanks alone count as no address. The same trimmed text goes to the opener and to the caller of
 * GetQRCodeURL.
 */
#include "photos/window/QRCodeView.h"

#include "services/core/OsHelpers.h"
#include "services/core/StringTable.h"
#include "platform/Prompter.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinCommon.h"

#include <QLineEdit>
#include <QPainter>

namespace {

constexpr QSize kPicture{658, 477};
constexpr unsigned kBmpPicture = 511;
constexpr int kTextEnterUrl = 423;

}  // namespace

CQRCodeView::CQRCodeView(QWidget* parent)
    : QWidget(parent),
      m_edit(new QLineEdit(this)),
      m_btnCheckURL(new CxSkinButton(this)),
      m_opener([](const QString& url) { return GotoURL(url); }) {
  m_edit->setObjectName(QStringLiteral("qrAddress"));
  m_btnCheckURL->SetSkin(509, 508, 510, 507, 0, 0, 0);
  m_btnCheckURL->setEnabled(false);
  connect(m_edit, &QLineEdit::textChanged, this, &CQRCodeView::onEditUpdate);
  // m_opener is looked up at the click, so one set after construction is used.
  connect(m_btnCheckURL, &QAbstractButton::clicked, this, [this] {
    if (!Address().isEmpty()) m_opener(Address());
  });
  layoutControls();
}

// The button is not owned and is touched on each text change, so it must outlive its use here. The
// update gives it the right state at once.
void CQRCodeView::SetOwnerButton(QAbstractButton* button) {
  m_pOwnerButton = button;
  onEditUpdate();
}

QString CQRCodeView::Address() const { return m_edit->text().trimmed(); }

QString CQRCodeView::GetQRCodeURL() {
  const QString address = Address();
  if (!address.isEmpty()) return address;
  ac::ShowMessage(LoadFormatString(kTextEnterUrl), ac::MB_OK | ac::MB_ICONWARNING | ac::MB_TOPMOST);
  m_edit->setFocus();
  return QString();
}

void CQRCodeView::onEditUpdate() {
  const bool typed = !Address().isEmpty();
  m_btnCheckURL->setEnabled(typed);
  if (m_pOwnerButton) m_pOwnerButton->setEnabled(typed);
}

void CQRCodeView::layoutControls() {
  // Centred on the picture; on a smaller view, at the picture's offsets.
  const QPoint origin((width() - kPicture.width()) / 2, (height() - kPicture.height()) / 2);
  // Offsets from the picture's corner, which paintEvent computes the same way: in a 758 x 577 view
  // the corner is (50, 50) and the edit starts at (231, 301).
  m_edit->setGeometry(origin.x() + 181, origin.y() + 251, 283, 26);
  m_btnCheckURL->setGeometry(origin.x() + 499, origin.y() + 251, 121, 26);
}

void CQRCodeView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (width() > 0 && height() > 0) layoutControls();
}

void CQRCodeView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  const QImage picture = ac::skin::SkinBitmap(kBmpPicture);
  if (!picture.isNull())
    p.drawImage(QRect(QPoint((width() - kPicture.width()) / 2, (height() - kPicture.height()) / 2), kPicture), picture);
}
