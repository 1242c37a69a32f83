// Where the picker's folder tree opens: the folder used last, else the
// Pictures folder, else the home folder, and that folder in view even where
// many folders stand above it and the listing comes in late.
#include "photos/window/ShellTree.h"
#include "services/core/Settings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

TEST(FolderTree, StartFolderTable) {
  ac::test::TempFolder dir;
  const QString last = dir.File(QStringLiteral("last"));
  const QString pictures = dir.File(QStringLiteral("Pictures"));
  const QString home = dir.Path();
  QDir().mkpath(last);
  QDir().mkpath(pictures);
  EXPECT_EQ(CShellTree::StartFolder(last, pictures, home), last);
  EXPECT_EQ(CShellTree::StartFolder(QString(), pictures, home), pictures);
  EXPECT_EQ(CShellTree::StartFolder(dir.File(QStringLiteral("gone")), pictures, home), pictures);
  EXPECT_EQ(CShellTree::StartFolder(QString(), dir.File(QStringLiteral("none")), home), home);
  EXPECT_EQ(CShellTree::StartFolder(QString(), QString(), home), home);
}

class FolderTreeView : public ::testing::Test {
protected:
  void SetUp() override {
    QFile::remove(GetINIPath());
    // Many folders above the one the tree opens at.
    for (int i = 0; i < 120; ++i) QDir().mkpath(QDir::home().filePath(QStringLiteral("Album%1").arg(i, 3, 10, QLatin1Char('0'))));
  }
  void TearDown() override { QFile::remove(GetINIPath()); }
  // The tree as the picker shows it, small; true once the folder is selected and in view.
  bool OpensAt(const QString& folder) {
    QWidget window;
    window.resize(220, 180);
    auto* tree = new CShellTree(&window);
    tree->setGeometry(0, 0, 220, 180);
    tree->FillTree();
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto shown = [&] {
      QString path;
      if (!tree->GetSelectedPath(&path) || QDir(path) != QDir(folder)) return false;
      const QRect row = tree->visualRect(tree->currentIndex());
      return row.isValid() && tree->viewport()->rect().contains(row);
    };
    const QDeadlineTimer deadline(20000);
    while (!shown() && !deadline.hasExpired()) QTest::qWait(50);
    // and it stays in view once every folder above it is listed
    QTest::qWait(300);
    QString path;
    tree->GetSelectedPath(&path);
    EXPECT_TRUE(shown()) << "selected " << path.toStdString() << ", wanted " << folder.toStdString() << ", row at "
                         << tree->visualRect(tree->currentIndex()).y();
    return shown();
  }
};

TEST_F(FolderTreeView, OpensAtThePicturesFolderFirst) {
  const QString pictures = QDir::home().filePath(QStringLiteral("Pictures"));
  QDir().mkpath(pictures);
  EXPECT_TRUE(OpensAt(pictures));
  QDir(pictures).removeRecursively();
  EXPECT_TRUE(OpensAt(QDir::homePath())) << "without Pictures: the home folder";
}

TEST_F(FolderTreeView, OpensAtTheLastFolderInView) {
  const QString last = QDir::home().filePath(QStringLiteral("Album119/2026/summer"));
  QDir().mkpath(last);
  ASSERT_NE(SetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR"), last), 0);
  EXPECT_TRUE(OpensAt(last));
}

}  // namespace
