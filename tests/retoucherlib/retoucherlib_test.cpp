// libRetoucher.so as the photo picker uses it: loaded with dlopen, its one
// export looked up by name and called with a parent widget and a photo. A
// timer plays the user and closes the dialog.
#include "retoucher/RetoucherApi.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

namespace {

struct Library {
  void* handle = dlopen(RETOUCHER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ~Library() {
    if (handle) dlclose(handle);
  }
  ShowRetoucherDialogFn Export() const {
    return handle ? reinterpret_cast<ShowRetoucherDialogFn>(dlsym(handle, "ShowRetoucherDialog")) : nullptr;
  }
};

QString WritePhoto(const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  ac::test::JpegShape shape;
  shape.width = 320;
  shape.height = 240;
  EXPECT_TRUE(ac::test::WriteFile(path, ac::test::MakeJpeg(shape)));
  return path;
}

// Runs fn on the modal dialog once it is shown.
void WhenShown(std::function<void(QDialog*)> fn) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, fn] {
    if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      fn(dlg);
    }
  });
  timer->start();
}

}  // namespace

TEST(RetoucherLibrary, ExportsOnlyTheDialogFunction) {
  Library lib;
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  EXPECT_NE(lib.Export(), nullptr);
  // The library's own classes stay inside it.
  EXPECT_EQ(dlsym(lib.handle, "_ZN18CRetouchPreviewDlg6CreateEv"), nullptr);
}

TEST(RetoucherLibrary, CloseReturnsTwoAndKeysNeverClose) {
  Library lib;
  ASSERT_NE(lib.Export(), nullptr) << dlerror();
  QTemporaryDir dir;
  const QString path = WritePhoto(dir, QStringLiteral("IMG_0001.JPG"));
  const QByteArray before = ac::test::ReadFile(path);
  QWidget parent;
  bool stillOpenAfterKeys = false;
  QString title;
  WhenShown([&](QDialog* dlg) {
    title = dlg->windowTitle();
    for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(dlg->focusWidget() ? dlg->focusWidget() : dlg, &press);
    }
    stillOpenAfterKeys = dlg->isVisible() && QApplication::activeModalWidget() == dlg;
    auto* close = dlg->findChild<QAbstractButton*>(QStringLiteral("2008"));
    ASSERT_NE(close, nullptr);
    close->click();
  });
  const int result = lib.Export()(&parent, path.toUtf8().constData(), "IMG_0001.JPG");
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(stillOpenAfterKeys);
  EXPECT_EQ(title, QStringLiteral("IMG_0001.JPG"));
  EXPECT_EQ(ac::test::ReadFile(path), before);
}

TEST(RetoucherLibrary, CloseBoxReturnsTwo) {
  Library lib;
  ASSERT_NE(lib.Export(), nullptr);
  QTemporaryDir dir;
  const QString path = WritePhoto(dir, QStringLiteral("写真.jpg"));
  WhenShown([](QDialog* dlg) { dlg->close(); });
  EXPECT_EQ(lib.Export()(nullptr, path.toUtf8().constData(), "写真.jpg"), 2);
}

// A photo that cannot be read (gone, or its bytes not a picture) opens no
// dialog: one message box names it in words and says the file is kept, and
// the export answers -1; asked again, it says so again.
TEST(RetoucherLibrary, UnreadablePhotoOpensNoDialogAndSaysWhich) {
  Library lib;
  ASSERT_NE(lib.Export(), nullptr);
  QTemporaryDir dir;
  const QString noise = dir.filePath(QStringLiteral("壊れた写真.jpg"));
  QByteArray bytes(48 * 1024, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919 + (i >> 3) * 31) & 0xFF);
  ASSERT_TRUE(ac::test::WriteFile(noise, bytes));
  const struct {
    const char* name;
    QString path, shown;
  } cases[] = {{"gone", QStringLiteral("/nonexistent/none.jpg"), QStringLiteral("none.jpg")},
               {"random bytes", noise, QStringLiteral("壊れた写真.jpg")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int ask = 0; ask < 2; ++ask) {
      // Answers each message box and notes its words; a retouching dialog
      // (its close button) is closed and noted.
      QStringList boxes;
      bool opened = false;
      auto* timer = new QTimer;
      timer->setInterval(20);
      QObject::connect(timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* close = modal->findChild<QAbstractButton*>(QStringLiteral("2008"))) {
          opened = true;
          close->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
          boxes << box->text();
          box->accept();
        }
      });
      timer->start();
      const QByteArray path = c.path.toUtf8(), name = c.shown.toUtf8();
      EXPECT_EQ(lib.Export()(nullptr, path.constData(), name.constData()), -1);
      delete timer;
      EXPECT_FALSE(opened) << "no retouching dialog for a photo that cannot be read";
      ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
      const QString& told = boxes.front();
      EXPECT_TRUE(told.startsWith(QStringLiteral("写真「%1」を読み込めないため、レタッチできません。").arg(c.shown)))
          << told.toStdString();
      EXPECT_TRUE(told.contains(QStringLiteral("そのまま残っています"))) << told.toStdString();
      EXPECT_FALSE(told.contains(QStringLiteral("status"))) << told.toStdString();
    }
  }
  EXPECT_EQ(lib.Export()(nullptr, nullptr, "none.jpg"), -1);
}
