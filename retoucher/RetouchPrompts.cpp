#include "retoucher/RetouchPrompts.h"

#include "retoucher/RetouchRules.h"

#include <QFileDialog>
#include <QMessageBox>

namespace ac::retouch {

Prompts& CurrentPrompts() {
  static Prompts prompts{
      [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
      },
      [](QWidget* parent, const QString& folder, const QString& proposed) {
        QFileDialog dialog(parent, QString(), JoinFolderName(folder, proposed), QStringLiteral("JPG Files(*.jpg)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().constFirst();
      },
      {}};
  return prompts;
}

void ShowRetoucherMessage(QWidget* parent, const QString& text) {
  if (CurrentPrompts().message) CurrentPrompts().message(parent, text);
}

}  // namespace ac::retouch
