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

TEST(RetoucherLibrary, MissingPhotoStillOpensAndCloses) {
  Library lib;
  ASSERT_NE(lib.Export(), nullptr);
  // The load error is a message box: answer it, then close the dialog.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* close = modal->findChild<QAbstractButton*>(QStringLiteral("2008"))) {
      timer->stop();
      timer->deleteLater();
      close->click();
    } else if (auto* dlg = qobject_cast<QDialog*>(modal)) {
      dlg->accept();  // the message box
    }
  });
  timer->start();
  EXPECT_EQ(lib.Export()(nullptr, "/nonexistent/none.jpg", "none.jpg"), 2);
  EXPECT_EQ(lib.Export()(nullptr, nullptr, "none.jpg"), -1);
}
