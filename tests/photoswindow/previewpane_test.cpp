// The picker's preview pane and photo information dialog, offscreen: the
// prompt before any photo, the photo fitted and turned by its EXIF
// orientation, refitted on resize, nothing shown for a broken file; the
// information dialog's fields.
#include "photos/window/EditPreView.h"
#include "photos/window/ImageInfoDlg.h"
#include "services/core/StringTable.h"
#include "tests/support/GuiTest.h"
#include "tests/support/JpegFixtures.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QAbstractFileIconProvider>
#include <QFileSystemModel>
#include <QTemporaryDir>

namespace {

class PreviewPane : public ::testing::Test {
protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QTemporaryDir m_dir;
};

TEST_F(PreviewPane, PromptsFitsTurnsAndRefits) {
  CEditPreView pane;
  pane.resize(226, 186);
  pane.show();
  EXPECT_EQ(pane.PreviewRect(), QRect(QPoint(5, 5), QPoint(216, 156)));
  EXPECT_EQ(pane.InfoButton()->geometry(), QRect(21, 161, 77, 25));
  EXPECT_EQ(pane.EditButton()->geometry(), QRect(103, 161, 102, 25));
  // Before any photo: the prompt, dark text on white.
  const QImage empty = ac::test::GrabWidget(&pane);
  int dark = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 226; ++x) dark += qGray(empty.pixel(x, y)) < 128;
  EXPECT_GT(dark, 30);

  // A landscape photo stored turned (orientation 6) shows upright: portrait.
  ac::test::JpegShape shape;
  shape.width = 400;
  shape.height = 300;
  const QString turned =
      Write("turned.jpg", ac::test::WithExif(ac::test::MakeJpeg(shape), {{"Exif.Image.Orientation", "6"}}));
  pane.SetPreviewImage(turned, "turned.jpg");
  ASSERT_FALSE(pane.Preview().isNull());
  EXPECT_LT(pane.Preview().width(), pane.Preview().height());
  EXPECT_LE(pane.Preview().height(), pane.PreviewRect().height());
  ac::test::GrabToPng(&pane, ac::test::ShotsFolder(), "picker_preview_pane");

  // A wider pane refits the photo.
  const int before = pane.Preview().height();
  pane.resize(400, 400);
  EXPECT_GT(pane.Preview().height(), before);

  // A broken file shows nothing, and no prompt either (a photo was chosen).
  pane.SetPreviewImage(Write("broken.jpg", QByteArray("not a picture")), "broken.jpg");
  EXPECT_TRUE(pane.Preview().isNull());
  const QImage blank = ac::test::GrabWidget(&pane);
  for (int y = 0; y < 370; y += 7)
    for (int x = 0; x < 400; x += 7) ASSERT_EQ(blank.pixel(x, y) | 0xFF000000, 0xFFFFFFFFu) << x << "," << y;
}

TEST_F(PreviewPane, InformationDialogShowsTheFields) {
  ac::test::JpegShape shape;
  shape.width = 64;
  shape.height = 48;
  QByteArray jpeg = ac::test::WithExif(ac::test::MakeJpeg(shape), {{"Exif.Image.Model", "PhotoCam 7"},
                                                                   {"Exif.Photo.DateTimeOriginal", "2012:05:06 07:08:09"}});
  jpeg.append(QByteArray(4229345 - jpeg.size(), '\0'));  // a camera's file size
  const QString photo = Write("camera.jpg", jpeg);
  CImageInfoDlg dlg("カメラの写真.jpg", photo);
  EXPECT_EQ(dlg.windowTitle(), "撮影情報");
  EXPECT_EQ(dlg.Info().fileName, "カメラの写真.jpg");
  EXPECT_EQ(dlg.Info().resolution, "64 x 48");
  EXPECT_EQ(dlg.Info().camera, "PhotoCam 7");
  QStringList shown;
  for (const QLabel* label : dlg.findChildren<QLabel*>()) shown << label->text();
  EXPECT_TRUE(shown.contains("カメラ :"));
  EXPECT_TRUE(shown.contains("PhotoCam 7"));
  EXPECT_TRUE(shown.contains("64 x 48"));
  EXPECT_TRUE(shown.contains("4 MB")) << shown.join(u'|').toStdString();  // as every other size reads
  EXPECT_TRUE(shown.contains("情報がありません。"));  // no shutter speed in the file
  // Every label is a text of the string table.
  for (unsigned n = 9411; n <= 9420; ++n) {
    EXPECT_TRUE(ac::LoadStringResource(n).endsWith(" :")) << n;
    EXPECT_TRUE(shown.contains(ac::LoadStringResource(n))) << n;
  }
}

}  // namespace

#include "photos/window/ShellTree.h"
#include "services/core/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

namespace {

// The folder tree selects the folder used last, or the home folder when that
// folder is gone; the top item cannot be collapsed.
TEST(FolderTree, ReopensTheLastFolderOrHome) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("写真/2026"));
  const QString last = dir.filePath("写真/2026");
  struct Case {
    QString stored;
    QString expected;
  } cases[] = {{last, last}, {dir.filePath("gone"), QDir::homePath()}, {QString(), QDir::homePath()}};
  for (const Case& c : cases) {
    SetINIString("PhotoSelect", "LastDIR", c.stored);
    CShellTree tree;
    QString chosen;
    QObject::connect(&tree, &CShellTree::folderSelected, [&](const QString& p) { chosen = p; });
    tree.resize(300, 400);
    tree.show();
    tree.FillTree();
    QString path;
    ASSERT_EQ(tree.GetSelectedPath(&path), 1) << c.stored.toStdString();
    EXPECT_EQ(QFileInfo(path).canonicalFilePath(), QFileInfo(c.expected).canonicalFilePath()) << c.stored.toStdString();
    EXPECT_EQ(chosen, path);
    QString labels;
    tree.GetSelectedLabelPath(&labels);
    EXPECT_TRUE(labels.endsWith(QFileInfo(c.expected).fileName())) << labels.toStdString();
  }
  CShellTree tree;
  tree.show();
  tree.FillTree();
  const QModelIndex top = tree.model()->index(0, 0);
  tree.collapse(top);
  EXPECT_TRUE(tree.isExpanded(top));
}

// The tree names and pictures a folder's entries by their kind alone: no
// file is read to guess its type (a kernel file that blocks on reading, as
// /proc/kmsg does, hung the window when the tree listed /proc).
TEST(FolderTree, NoFileIsReadToChooseItsIcon) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("2026"));
  QFile png(dir.filePath("noext"));
  ASSERT_TRUE(png.open(QIODevice::WriteOnly));
  png.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'));
  png.close();
  CShellTree tree;
  const auto* model = qobject_cast<const QFileSystemModel*>(tree.model());
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->iconProvider(), nullptr);
  EXPECT_EQ(model->iconProvider()->type(QFileInfo(png.fileName())), QStringLiteral("File"));  // not "PNG image"
  EXPECT_EQ(model->iconProvider()->type(QFileInfo(dir.filePath("2026"))),
            QAbstractFileIconProvider().type(QFileInfo(dir.filePath("2026"))));
}

}  // namespace
