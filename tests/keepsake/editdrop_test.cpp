// Files dropped from the desktop onto the editor view: the photo goes into
// the empty frame under the drop point, a metafile as it is, a GIF is
// refused with text 434.
#include "editor/Recording.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/TestSupport.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/SessionSetUp.h"

#include <QApplication>
#include <QBuffer>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class EditDrop : public ac::test::EditViewFixture {
protected:
  void SetUp() override {
    EditViewFixture::SetUp();
    Param().m_dwPageMax = 4;
    m_view->Session().Placer().imagesFolder = m_tmp.File(QStringLiteral("images"));
    auto page = ac::test::EditorOf(m_view->Session()).NewPage();
    for (int x : {300, 2200}) {
      auto frame = std::make_unique<CImageObj>();
      frame->m_dwImageType = IMAGETYPE_PHOTO;
      frame->m_rtLayout = frame->m_rtImage = RECT{x, 300, x + 800, 900};
      m_frames.push_back(static_cast<CImageObj*>(page->AddObject(std::move(frame))));
    }
    ac::test::EditorOf(m_view->Session()).PutPage(ac::test::EditorOf(m_view->Session()).Pages().size(), std::move(page));
    ac::test::EditorOf(m_view->Session()).OnUserSelectPage(ac::test::EditorOf(m_view->Session()).Pages().front().get());
  }
  // Drops the files at page point (x, y).
  void Drop(const QStringList& files, int x, int y) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    const RECT& f = ac::test::EditorOf(m_view->Session()).Frame();
    const float z = ac::test::EditorOf(m_view->Session()).GetZoom();
    const QPointF at(f.left + x * z, f.top + y * z);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the view: without a drag of the window system the
    // application would not route a drop at all.
    static_cast<QObject*>(m_view)->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
  }

  ac::test::TempFolder m_tmp;
  std::vector<CImageObj*> m_frames;
};

TEST_F(EditDrop, PhotoGoesIntoTheFrameUnderThePoint) {
  EXPECT_TRUE(m_view->acceptDrops());
  Drop({ac::test::FixturePath(QStringLiteral("drops/rgb.jpg"))}, 2600, 600);
  EXPECT_TRUE(m_frames[0]->m_strPath.isEmpty()) << "the frame before the drop frame stays empty";
  EXPECT_FALSE(m_frames[1]->m_strPath.isEmpty());
  ASSERT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().size(), 1u);
  EXPECT_EQ(ac::test::EditorOf(m_view->Session()).UndoLists().UndoActions().back()->Id(), ac::CommandId::SetPhoto);
}

// A metafile goes into the frame as it is (its work copy the same file) and
// is drawn there.
TEST_F(EditDrop, MetafileGoesIntoTheFrameAsItIsAndIsDrawn) {
  QImage magenta(200, 200, QImage::Format_RGB32);
  magenta.fill(QColor(255, 0, 255));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  magenta.save(&buffer, "PNG");
  ac::test::EmfBuilder b(100, 100);
  b.stretchPictureFile(0, 0, 100, 100, 200, 200, 5, png);
  const QByteArray emf = b.done();
  const QString path = m_tmp.File(QStringLiteral("clip.emf"));
  ASSERT_TRUE(ac::test::WriteFile(path, emf));

  Drop({path}, 700, 600);
  EXPECT_TRUE(m_prompter.Messages().empty()) << m_prompter.Messages().front().text.toStdString();
  ASSERT_FALSE(m_frames[0]->m_strPath.isEmpty());
  EXPECT_TRUE(m_frames[0]->m_strPath.endsWith(QStringLiteral(".emf")));
  EXPECT_EQ(ac::test::ReadFile(m_frames[0]->m_strPath), emf);
  const RECT& f = ac::test::EditorOf(m_view->Session()).Frame();
  const float z = ac::test::EditorOf(m_view->Session()).GetZoom();
  const QImage shown = m_view->grab().toImage();
  // Beside the selected photo's handles at its middle and corners.
  const QColor inside = shown.pixelColor(int(f.left + 500 * z), int(f.top + 700 * z));
  EXPECT_TRUE(std::abs(inside.red() - 255) < 16 && inside.green() < 16 && std::abs(inside.blue() - 255) < 16)
      << inside.name().toStdString();
}

TEST_F(EditDrop, GifIsRefused) {
  Drop({ac::test::FixturePath(QStringLiteral("drops/anim.gif"))}, 600, 600);
  EXPECT_TRUE(m_frames[0]->m_strPath.isEmpty());
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages().front().text, LoadFormatString(434));
}

}  // namespace
