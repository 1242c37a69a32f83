// Files dropped from the desktop onto the editor view: the photo goes into
// the empty frame under the drop point, a metafile as it is (cut to the
// frame on the screen and in the order's print file), a GIF is refused with
// text 434.
#include "editor/PageSnapshot.h"
#include "editor/Recording.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "order/CompositionWorker.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/ResidentPeak.h"
#include "tests/support/TestSupport.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/SessionSetUp.h"

#include <QApplication>
#include <QBuffer>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <functional>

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

// A 4:3 metafile dropped on a portrait frame fills the frame and reaches
// beyond it on both sides: the editor and the order's print file of the
// page draw only the frame's part of it, as they do a photo of any other
// kind, and both draw the same.
TEST_F(EditDrop, AMetafileOnAPortraitFrameIsCutToItOnTheScreenAndInThePrint) {
  CImageObj* frame = m_frames[0];
  frame->m_rtLayout = frame->m_rtImage = RECT{500, 200, 900, 1000};
  // Yellow outer bands, which lie beyond the frame; magenta and blue inside it.
  ac::test::EmfBuilder b(400, 300);
  b.nullPen().solidBrush(1, 255, 255, 0).rect(0, 0, 400, 300);
  b.solidBrush(2, 255, 0, 255).rect(140, 0, 200, 300);
  b.solidBrush(3, 0, 0, 255).rect(200, 0, 260, 300);
  const QString path = m_tmp.File(QStringLiteral("wide.emf"));
  ASSERT_TRUE(ac::test::WriteFile(path, b.done()));

  Drop({path}, 700, 600);
  EXPECT_TRUE(m_prompter.Messages().empty()) << m_prompter.Messages().front().text.toStdString();
  ASSERT_TRUE(frame->m_strPath.endsWith(QStringLiteral(".emf")));
  ASSERT_TRUE(frame->m_rtLayout == (RECT{500, 200, 900, 1000}));
  const RECT pic = frame->m_rtImage;
  ASSERT_TRUE(pic.left < 300 && pic.right > 1100) << "the picture fills the frame beyond its sides";
  // Where a band's edge of the metafile lies on the page.
  const auto edge = [&pic](int u) { return pic.left + u * pic.Width() / 400; };

  // The page without the selection's whole translucent picture.
  Editor().SetEditLayout(nullptr);
  const QImage shown = m_view->grab().toImage();
  const RECT& f = Editor().Frame();
  const float z = Editor().GetZoom();
  const auto onScreen = [&](int x, int y) { return shown.pixelColor(int(f.left + x * z), int(f.top + y * z)); };

  // The order's copy of the page, without the other frame (an order has no empty frame).
  CCartItem* page = Editor().Pages().front().get();
  auto snapshot = std::make_shared<ac::PageSnapshot>(Editor(), std::vector<const CCartItem*>{page});
  CCartItem* copy = snapshot->Pages()[0].get();
  ASSERT_EQ(copy->m_ImageObjList.size(), 2u);
  copy->RemoveObject(copy->m_ImageObjList.back().get());
  ac::CartItemAlbum album(snapshot.get(), {std::shared_ptr<const CCartItem>(snapshot, copy)});
  QImage printed(f.Width(), f.Height(), QImage::Format_RGB32);
  printed.fill(Qt::white);
  {
    QPainter p(&printed);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    ASSERT_TRUE(album.DrawUnit(0, p, printed.size(), nullptr));
  }
  const auto inPrint = [&](int x, int y) { return printed.pixelColor(x, y); };

  const auto yellow = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; };
  const auto near = [](QColor c, QColor want) {
    return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
           std::abs(c.blue() - want.blue()) < 40;
  };
  for (const auto& [where, at] : {std::pair{"the screen", std::function<QColor(int, int)>(onScreen)},
                                  std::pair{"the print", std::function<QColor(int, int)>(inPrint)}}) {
    SCOPED_TRACE(where);
    for (int x : {300, 400, 480, 920, 1000, 1100}) {
      for (int y : {300, 600, 900}) {
        const QColor c = at(x, y);
        EXPECT_FALSE(yellow(c)) << "beyond the frame at " << x << ", " << y << ": " << c.name().toStdString();
      }
    }
    const int magenta = (edge(140) + edge(200)) / 2, blue = (edge(200) + edge(260)) / 2;
    EXPECT_TRUE(near(at(magenta, 600), QColor(255, 0, 255))) << at(magenta, 600).name().toStdString();
    EXPECT_TRUE(near(at(blue, 600), QColor(0, 0, 255))) << at(blue, 600).name().toStdString();
    EXPECT_TRUE(yellow(at((500 + edge(140)) / 2, 600)) && yellow(at((edge(260) + 900) / 2, 600)))
        << "the outer bands' parts inside the frame";
  }
  // Both draw the same along a line across the picture, edges apart.
  const int edges[] = {500, 900, edge(140), edge(200), edge(260)};
  for (int x = 150; x < 1250; x += 10) {
    if (std::any_of(std::begin(edges), std::end(edges), [x](int e) { return std::abs(x - e) < 12; })) continue;
    const QColor a = onScreen(x, 600), c = inPrint(x, 600);
    EXPECT_TRUE(near(a, c)) << x << ": " << a.name().toStdString() << " on the screen, " << c.name().toStdString()
                            << " in the print";
  }
}

// A PNG whose chunks are all whole (each CRC right, IEND there) but whose
// picture data cannot be inflated passes its copy and fails its load: it is
// refused with one message naming the file dropped, never its work copy.
TEST_F(EditDrop, APngThatCannotBeReadIsToldByItsOwnName) {
  QByteArray garbage(400, '\0');
  for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 151 + 17) & 0xFF);
  using ac::test::Be32;
  using ac::test::PngChunk;
  const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                         PngChunk("IHDR", Be32(200) + Be32(100) + QByteArray("\x08\x02\x00\x00\x00", 5)) +
                         PngChunk("IDAT", QByteArray("\x78\x9c", 2) + garbage) + PngChunk("IEND", {});
  const QString path = m_tmp.File(QStringLiteral("broken.png"));
  ASSERT_TRUE(ac::test::WriteFile(path, png));
  Drop({path}, 700, 600);
  EXPECT_TRUE(m_frames[0]->m_strPath.isEmpty());
  EXPECT_TRUE(m_frames[0]->m_strFilePath.isEmpty());
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages().front().text, LoadFormatString(203, 1, QStringLiteral("\nbroken.png")));
}

// A whole PNG whose tEXt chunk claims 2 GB is refused at once, at next to
// no cost, with one message naming the file dropped.
TEST_F(EditDrop, APngWithALyingChunkIsRefusedAtNoCost) {
  const QString path = m_tmp.File(QStringLiteral("lying.png"));
  ASSERT_TRUE(ac::test::WriteFile(path, ac::test::LyingChunkPng()));
  const ac::test::ResidentPeak peak;
  QElapsedTimer clock;
  clock.start();
  Drop({path}, 700, 600);
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_LT(peak.GrowthMb(), 64.0);
  EXPECT_TRUE(m_frames[0]->m_strPath.isEmpty());
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_TRUE(m_prompter.Messages().front().text.contains(QStringLiteral("lying.png")))
      << m_prompter.Messages().front().text.toStdString();
}

TEST_F(EditDrop, GifIsRefused) {
  Drop({ac::test::FixturePath(QStringLiteral("drops/anim.gif"))}, 600, 600);
  EXPECT_TRUE(m_frames[0]->m_strPath.isEmpty());
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages().front().text, LoadFormatString(434));
}

}  // namespace
