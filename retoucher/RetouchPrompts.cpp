/*
 * Holds one process-wide set of replaceable callbacks through which messages and the save-path
 * question reach the user, with Qt dialogs as the defaults.
 */
#include "retoucher/RetouchPrompts.h"

#include "retoucher/RetouchRules.h"
#include "retoucher/RetouchTexts.h"
#include "ui/dialogs/JapaneseFileDialog.h"

#include <QMessageBox>

namespace ac::retouch {

Prompts& CurrentPrompts() {
  // Built on the first call and returned by reference, so a callback assigned by a caller stays in
  // force for later calls.
  static Prompts prompts{
      [](QWidget* parent, const QString& text) {
        const QString caption = MessageCaption(parent ? parent->window()->windowTitle() : QString());
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
      },
      [](QWidget* parent, const QString& folder, const QString& proposed) {
        ac::CJapaneseFileDialog dialog(parent, QString(), folder, QStringLiteral("JPEG 画像 (*.jpg)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
        dialog.selectFile(proposed);
        // Cancelling and an empty selection both come back as an empty string.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().constFirst();
      },
      {}};
  return prompts;
}

void ShowRetoucherMessage(QWidget* parent, const QString& text) {
  // Calling an empty std::function would throw, so a cleared callback drops the message.
  if (CurrentPrompts().message) CurrentPrompts().message(parent, text);
}

}  // namespace ac::retouch
