// Clip-art pictures: fitting into a cell and drawing a PNG and a metafile.
#include "clipshelf/core/ClipPicture.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>

namespace {

using ac::test::TempFolder;

// Checks how a picture is fitted into a cell and drawn there. FitPictureRect is tested alone
// against a table of rectangles; the drawing tests then write a file into a temporary folder, load
// it with ClipPicture::Load, paint it through DrawInCell and read single pixels whose places
// follow from the same fitting. The last test gives Load contents and a path from which no picture
// may come.
TEST(ClipPicture, FitsIntoTheCell) {
  struct Case {
    QRect target;
    QSize picture;
    QRect expected;
  };
  // In the fourth row a 3 x 2 picture meets a 200 x 200 cell at (10, 20): the width is 200 - 2 =
  // 198, the height 198 * 2 / 3 = 132, and the top 20 + (200 - 132) / 2 = 54. A picture without
  // width has no ratio to keep and gives an empty rectangle.
  const Case cases[] = {
      {{0, 0, 46, 46}, {50, 100}, {12, 1, 22, 44}},    // portrait: full height less 2, centred across
      {{0, 0, 46, 46}, {30, 30}, {1, 1, 44, 44}},      // square
      {{0, 0, 46, 46}, {100, 30}, {1, 16, 44, 13}},    // landscape: 44 * 0.3 = 13.2 -> 13
      {{10, 20, 200, 200}, {3, 2}, {11, 54, 198, 132}},
      {{0, 0, 46, 46}, {7, 9}, {6, 1, 34, 44}},        // 44 * 7 / 9 = 34.2 -> 34
      {{0, 0, 46, 46}, {0, 10}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, ac::FitPictureRect(c.target, c.picture))
        << c.picture.width() << "x" << c.picture.height();
  }
}

// Leaves alpha out and lets each channel be off by up to 8, so 247 still passes for 255.
bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 && std::abs(qBlue(a) - qBlue(b)) <= 8;
}

QImage DrawInCell(const ac::ClipPicture& picture, QSize cell, bool highQuality) {
  QImage image(cell, QImage::Format_ARGB32);
  // The margin checks need this white ground: whatever Draw leaves untouched must read as exactly
  // 255, 255, 255.
  image.fill(Qt::white);
  QPainter painter(&image);
  picture.Draw(painter, image.rect(), highQuality);
  return image;
}

TEST(ClipPicture, DrawsAPng) {
  TempFolder dir;
  QImage source(20, 40, QImage::Format_ARGB32);
  source.fill(QColor(0, 0, 255));
  ASSERT_TRUE(source.save(dir.File("item.png"), "PNG"));
  const auto picture = ac::ClipPicture::Load(dir.File("item.png"));
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->IsMetafile());
  EXPECT_EQ(QSize(20, 40), picture->Size());
  // The source has one colour, so smoothing has nothing to blend and both settings must give the
  // exact blue.
  for (bool hq : {false, true}) {
    const QImage cell = DrawInCell(*picture, {46, 46}, hq);
    // 22 x 44 from (12, 1): blue inside, white beside it and in the frame row.
    EXPECT_EQ(qRgb(0, 0, 255), cell.pixel(23, 23));
    EXPECT_EQ(qRgb(0, 0, 255), cell.pixel(13, 2));
    EXPECT_EQ(qRgb(255, 255, 255), cell.pixel(5, 23));
    EXPECT_EQ(qRgb(255, 255, 255), cell.pixel(40, 23));
    EXPECT_EQ(qRgb(255, 255, 255), cell.pixel(23, 0));
  }
}

TEST(ClipPicture, DrawsAMetafileAtTheCellSize) {
  TempFolder dir;
  // A 100 x 50 frame: red left half, green right half.
  ac::test::EmfBuilder emf(100, 50);
  emf.nullPen().solidBrush(1, 255, 0, 0).rect(0, 0, 50, 50).solidBrush(2, 0, 255, 0).rect(50, 0, 100, 50);
  ASSERT_TRUE(ac::test::WriteFile(dir.File("item.emf"), emf.done()));
  const auto picture = ac::ClipPicture::Load(dir.File("item.emf"));
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->IsMetafile());
  EXPECT_EQ(QSize(100, 50), picture->Size());
  const QImage cell = DrawInCell(*picture, {200, 200}, true);
  // Fitted to 198 x 99 from (1, 51).
  EXPECT_TRUE(Near(cell.pixel(50, 100), qRgb(255, 0, 0)));
  EXPECT_TRUE(Near(cell.pixel(150, 100), qRgb(0, 255, 0)));
  // The picture covers rows 51 to 149, so rows 20 and 180 lie in the bands above and below it.
  EXPECT_EQ(qRgb(255, 255, 255), cell.pixel(100, 20));
  EXPECT_EQ(qRgb(255, 255, 255), cell.pixel(100, 180));
}

TEST(ClipPicture, UnreadableFilesGiveNoPicture) {
  TempFolder dir;
  ac::test::EmfBuilder emf(100, 50);
  const QByteArray whole = emf.done();
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // Sixty bytes end inside the metafile's header, and the last case is a metafile whose frame has
  // no area.
  const Case cases[] = {
      {"empty.png", ""},
      {"text.png", "not a picture at all"},
      {"cut.emf", whole.left(60)},
      {"zero.emf", ac::test::EmfBuilder(0, 0).done()},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ac::test::WriteFile(dir.File(c.name), c.bytes));
    EXPECT_FALSE(ac::ClipPicture::Load(dir.File(c.name))) << c.name;
  }
  EXPECT_FALSE(ac::ClipPicture::Load(dir.File("missing.png")));
}

}  // namespace
