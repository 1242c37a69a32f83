#include "keepsake/NoticeWnd.h"

#include "services/core/OsHelpers.h"
#include "services/core/StringTable.h"
#include "keepsake/shell/RunParams.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void ShowNoticeWindow(QWidget* parent, const QString& url, int width, int height) {
  QDialog dlg(parent);
  dlg.setObjectName(QStringLiteral("CNoticeInfoDlg"));
  dlg.setWindowTitle(LoadFormatString(57344));
  dlg.resize(std::clamp(width, 320, 1600), std::clamp(height, 200, 1200));
  auto* layout = new QVBoxLayout(&dlg);
  auto* label = new QLabel(url.toHtmlEscaped(), &dlg);
  label->setWordWrap(true);
  layout->addWidget(label, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
  // Only a page of the service is offered to the browser.
  if (ac::IsServiceHostUrl(url)) {
    QPushButton* open = buttons->addButton(QStringLiteral("ブラウザで開く"), QDialogButtonBox::ActionRole);
    QObject::connect(open, &QPushButton::clicked, &dlg, [url] { GotoURL(url); });
  }
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  layout->addWidget(buttons);
  dlg.exec();
}
