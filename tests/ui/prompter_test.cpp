// The program's message boxes: the buttons read in Japanese, as the messages
// name them, and each answers with its own result; Qt's own dialogs
// speak Japanese too, the file dialog's dates and sizes included.
#include "platform/Prompter.h"
#include "tests/support/GuiTest.h"
#include "ui/dialogs/JapaneseFileDialog.h"
#include "ui/dialogs/Translations.h"
#include "ui/dialogs/WidgetPrompter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QHeaderView>
#include <QFontMetrics>

#include <functional>
#include <memory>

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

// The message box standing now, if any.
QMessageBox* ShownBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

// A click on the widget as the window system brings it: through its window,
// where Qt's modality lets it in or not (a click sent to the widget itself
// would pass by that).
void ClickAsTheCustomer(QWidget* widget) {
  QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    widget->mapTo(widget->window(), widget->rect().center()));
}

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

namespace {

// What the open file dialog shows of one file: the texts of its row and
// whether each column is as wide as its text.
struct FileRow {
  QString name, size, type, date;
  bool sizeFits = false, typeFits = false, dateFits = false, details = false;
  bool allInView = false;  // every column within the list's width
  QString openButton, filter;
};

// A file of that many bytes, last written at that time.
void WriteFileOfSize(const QString& path, qint64 bytes, const QDateTime& written) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(bytes));
  ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
  file.close();
}

// Waits (from the event loop the dialog runs) until the dialog lists `name`,
// reads its row and closes the dialog.
void ReadRowThenClose(const QString& name, FileRow* row) {
  // The pending timer holds the poll; the poll holds itself only weakly, so it
  // goes with the last timer.
  auto poll = std::make_shared<std::function<void(int)>>();
  *poll = [name, row, self = std::weak_ptr<std::function<void(int)>>(poll)](int left) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* view = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
    if (view && view->model()) {
      const QAbstractItemModel* model = view->model();
      for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
        if (model->index(r, 0, view->rootIndex()).data().toString() != name) continue;
        row->name = name;
        row->size = model->index(r, 1, view->rootIndex()).data().toString();
        row->type = model->index(r, 2, view->rootIndex()).data().toString();
        row->date = model->index(r, 3, view->rootIndex()).data().toString();
        const QFontMetrics metrics(view->font());
        row->sizeFits = view->header()->sectionSize(1) > metrics.horizontalAdvance(row->size);
        row->typeFits = view->header()->sectionSize(2) > metrics.horizontalAdvance(row->type);
        row->dateFits = view->header()->sectionSize(3) > metrics.horizontalAdvance(row->date);
        row->allInView = view->header()->length() <= view->viewport()->width();
        row->details = view->isVisible();
        row->filter = dialog->selectedNameFilter();
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
          if (b->isVisible() && b->text().contains(QStringLiteral("開"))) row->openButton = b->text();
        ac::test::GrabToPng(dialog, ac::test::ShotsFolder(),
                            dialog->acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("file_dialog_save")
                                                                            : QStringLiteral("file_dialog_open"));
        dialog->reject();
        return;
      }
    }
    if (left <= 0) {
      if (dialog) dialog->reject();
      return;
    }
    if (auto again = self.lock()) QTimer::singleShot(20, qApp, [again, left] { (*again)(left - 1); });
  };
  QTimer::singleShot(0, qApp, [poll] { (*poll)(250); });
}

}  // namespace

// Qt's own file dialog as the program opens it (an open dialog of saved
// work): Japanese buttons, the file's date written the Japanese way and its
// size readable, each in a column wide enough, whatever the system's
// language (the tests run in the C locale).
TEST(FileDialogs, DatesAndSizesReadInJapaneseAndFitTheirColumns) {
  ASSERT_TRUE(ac::InstallJapaneseTranslations(qApp));
  QTemporaryDir folder;
  const QString name = QStringLiteral("夏の旅行.wqk");
  ASSERT_NO_FATAL_FAILURE(WriteFileOfSize(folder.filePath(name), 1572864, QDateTime(QDate(2025, 3, 7), QTime(14, 5))));  // 1.5 MB

  ac::WidgetPrompter prompter;
  ac::FileDialogRequest rq;
  rq.kind = ac::FileDialogRequest::Open;
  rq.folder = folder.path();
  rq.filter = QStringLiteral("フォトブック (*.lumoalbum *.wqk)");
  FileRow row;
  ReadRowThenClose(name, &row);
  EXPECT_EQ(prompter.FileDialog(rq), QStringList());
  ASSERT_EQ(row.name, name) << "the dialog never listed the file";
  EXPECT_EQ(row.date, QStringLiteral("2025/03/07 14:05"));
  EXPECT_EQ(row.size, QStringLiteral("1.5 MB"));
  EXPECT_TRUE(row.sizeFits);
  EXPECT_TRUE(row.dateFits);
  EXPECT_TRUE(row.details);
  EXPECT_TRUE(row.openButton.startsWith(QStringLiteral("開"))) << row.openButton.toStdString();
  // the type in words: a saved work is a photobook
  EXPECT_EQ(row.type, QStringLiteral("フォトブック"));
  EXPECT_TRUE(row.typeFits);
  EXPECT_TRUE(row.allInView);
  EXPECT_EQ(row.filter, QStringLiteral("フォトブック (*.lumoalbum *.wqk)"));
}

// The retouching library's save dialog (a photo saved under a new name, over
// a small window): the JPEG type and its filter in Japanese, and every
// column of the list in view, none of them cut off by the dialog's width.
TEST(FileDialogs, TheSaveDialogOfAPhotoShowsEveryColumnInJapanese) {
  ASSERT_TRUE(ac::InstallJapaneseTranslations(qApp));
  QTemporaryDir folder;
  const QString name = QStringLiteral("IMG_0001.jpg");
  ASSERT_NO_FATAL_FAILURE(WriteFileOfSize(folder.filePath(name), 2400000, QDateTime::currentDateTime()));
  QWidget owner;
  owner.resize(320, 240);
  owner.show();
  ac::CJapaneseFileDialog dialog(&owner, QString(), folder.path(), QStringLiteral("JPEG 画像 (*.jpg)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("jpg"));
  dialog.selectFile(QStringLiteral("IMG_0001_1.jpg"));
  FileRow row;
  ReadRowThenClose(name, &row);
  dialog.exec();
  ASSERT_EQ(row.name, name) << "the dialog never listed the photo";
  EXPECT_EQ(row.type, QStringLiteral("JPEG 画像"));
  EXPECT_TRUE(row.sizeFits);
  EXPECT_TRUE(row.typeFits);
  EXPECT_TRUE(row.dateFits);
  EXPECT_TRUE(row.allInView);
  EXPECT_EQ(row.filter, QStringLiteral("JPEG 画像 (*.jpg)"));
}

// The type column names a file by its extension, never "不明".
TEST(FileDialogs, TypesAreNamedInJapanese) {
  const struct {
    const char* suffix;
    bool folder;
    const char* type;
  } cases[] = {
      {"wqk", false, "フォトブック"}, {"lumoalbum", false, "フォトブック"}, {"JPG", false, "JPEG 画像"},
      {"jpeg", false, "JPEG 画像"},   {"png", false, "PNG 画像"},          {"tiff", false, "TIFF 画像"},
      {"txt", false, "TXT ファイル"}, {"", false, "ファイル"},              {"", true, "フォルダー"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ac::CJapaneseFileColumns::TypeText(QString::fromUtf8(c.suffix), c.folder), QString::fromUtf8(c.type))
        << c.suffix;
}

// A box asked for just before a modal window opens by itself (the photo
// picker, opened by a panel's timer while the box's own loop runs): the box
// takes the customer's click or Return and answers as it reads; the window
// that opened over it then takes its own click.
TEST(WidgetPrompter, ABoxTakesItsAnswerWhenAModalWindowOpensAfterIt) {
  QWidget main;
  main.resize(900, 700);
  main.show();
  ac::WidgetPrompter prompter(&main);
  struct Case {
    const char* name;
    unsigned style;
    QString press;  // a click on the button reading this; empty: Return
    int answer;
  };
  const Case cases[] = {
      {"a click on OK", ac::MB_OK | ac::MB_TOPMOST, QStringLiteral("OK"), ac::IDOK},
      {"Return", ac::MB_OK | ac::MB_TOPMOST, QString(), ac::IDOK},
      {"a click on いいえ", ac::MB_YESNO, QStringLiteral("いいえ"), ac::IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool boxAnswered = false;
    bool laterClosedByClick = false;
    QTimer::singleShot(50, &main, [&] {
      QDialog later(&main);
      later.resize(700, 500);
      auto* close = new QPushButton(QStringLiteral("閉じる"), &later);
      QObject::connect(close, &QPushButton::clicked, &later, &QDialog::reject);
      QTimer::singleShot(200, &later, [&] {
        auto* box = ShownBox();
        ASSERT_NE(box, nullptr) << "the box went when the window opened";
        if (c.press.isEmpty()) {
          QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        } else {
          for (QAbstractButton* b : box->buttons())
            if (b->text() == c.press) ClickAsTheCustomer(b);
        }
        QApplication::processEvents();
        boxAnswered = !box->isVisible();
        if (!boxAnswered) box->done(QMessageBox::Cancel);  // the test goes on
        ClickAsTheCustomer(close);
        QApplication::processEvents();
        laterClosedByClick = !later.isVisible();
        if (!laterClosedByClick) later.reject();
      });
      later.exec();
    });
    const int answer = prompter.MessageBox(QStringLiteral("写真を読み込めませんでした。"), QStringLiteral("確認"), c.style);
    EXPECT_TRUE(boxAnswered) << "the box took no answer while the window opened after it stood";
    if (boxAnswered) EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(laterClosedByClick) << "the window that opened took no click after the box was answered";
  }
}
