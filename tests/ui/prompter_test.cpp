// The program's message boxes: the buttons read in Japanese, as the messages
// name them, and each answers with its designed result; Qt's own dialogs
// speak Japanese too.
#include "platform/Prompter.h"
#include "ui/dialogs/Translations.h"
#include "ui/dialogs/WidgetPrompter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

namespace {

// Reads the open box's button words and presses the one reading `press`.
struct BoxReader {
  QStringList words;
  void Arm(const QString& press) {
    QTimer::singleShot(0, qApp, [this, press] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      QAbstractButton* target = nullptr;
      for (QAbstractButton* b : box->buttons()) {
        words << b->text();
        if (b->text() == press) target = b;
      }
      words.sort();
      ASSERT_NE(target, nullptr) << press.toStdString();
      target->click();
    });
  }
};

}  // namespace

TEST(WidgetPrompter, ButtonsReadInJapaneseAndAnswerAsDesigned) {
  ac::WidgetPrompter prompter;
  struct Case {
    unsigned style;
    QStringList words;  // sorted
    QString press;
    int answer;
  };
  const Case cases[] = {
      {ac::MB_YESNOCANCEL, {QStringLiteral("いいえ"), QStringLiteral("はい"), QStringLiteral("キャンセル")},
       QStringLiteral("いいえ"), ac::IDNO},
      {ac::MB_YESNO, {QStringLiteral("いいえ"), QStringLiteral("はい")}, QStringLiteral("はい"), ac::IDYES},
      {ac::MB_OKCANCEL, {QStringLiteral("OK"), QStringLiteral("キャンセル")}, QStringLiteral("キャンセル"), ac::IDCANCEL},
      {ac::MB_OK, {QStringLiteral("OK")}, QStringLiteral("OK"), ac::IDOK},
      {ac::MB_RETRYCANCEL, {QStringLiteral("キャンセル"), QStringLiteral("再試行")}, QStringLiteral("再試行"), ac::IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    BoxReader reader;
    reader.Arm(c.press);
    EXPECT_EQ(prompter.MessageBox(QStringLiteral("保存しますか?"), QStringLiteral("確認"), c.style), c.answer);
    EXPECT_EQ(reader.words, c.words);
  }
}

TEST(Translations, QtsOwnDialogsSpeakJapanese) {
  ASSERT_TRUE(ac::InstallJapaneseTranslations(qApp));
  EXPECT_EQ(QLocale().language(), QLocale::Japanese);
  // the standard buttons and the file dialog's words that Qt draws itself
  const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
  EXPECT_NE(cancel, QStringLiteral("Cancel"));
  const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
  EXPECT_NE(lookIn, QStringLiteral("Look in:"));
  QFileDialog dialog(nullptr, QString(), QDir::tempPath());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  bool english = false;
  for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
    english |= b->text() == QStringLiteral("&Open") || b->text() == QStringLiteral("Cancel");
  EXPECT_FALSE(english);
}
