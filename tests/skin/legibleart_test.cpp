// The pictures of the art lists are drawn at their listed sizes, say what
// they are, and never use the colour key of bitmap drawing.
#include "platform/Art.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace ac;

namespace {
bool HasPureRed(const QImage& img0) {
  const QImage img = img0.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF0000 && qAlpha(img.pixel(x, y)) == 255) return true;
  return false;
}

// Share of pixels that differ clearly from the picture's main colour.
double Marked(const QImage& img) {
  const QRgb main = test::DominantColour(img, img.rect());
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += !test::SameColour(img.pixel(x, y), main, 40);
  return double(n) / (img.width() * img.height());
}
}  // namespace

TEST(LegibleArt, EveryPictureHasItsSizeAndNoColourKey) {
  for (const art::Entry& e : art::Entries()) {
    const QImage img = art::Image(e.key);
    ASSERT_FALSE(img.isNull()) << e.key.toStdString();
    if (!art::HasFile(e.key)) {
      EXPECT_EQ(img.size(), e.size) << e.key.toStdString();
    }
    EXPECT_FALSE(HasPureRed(img)) << e.key.toStdString();
  }
}

TEST(LegibleArt, ButtonFacesCarryTheirCaptionAndDifferByState) {
  // the tool bar's Save (normal, pressed, hover, disabled) and Undo faces, the dock palette's toggles
  struct Set {
    int normal, pressed, hover, disabled;
  };
  for (const Set s : {Set{518, 517, 519, 516}, Set{446, 445, 447, 444}, Set{462, 461, 463, 460}, Set{361, 360, 362, 359},
                     // the dock palette's page, snap, zoom-in and zoom-out toggles
                     Set{977, 976, 978, 975}, Set{357, 356, 358, 355}, Set{931, 930, 932, 929}, Set{935, 934, 936, 933}}) {
    const QImage n = art::Bitmap(s.normal), p = art::Bitmap(s.pressed), h = art::Bitmap(s.hover),
                 d = art::Bitmap(s.disabled);
    EXPECT_GT(Marked(n), 0.04) << s.normal;  // a caption or an icon, not a bare plate
    EXPECT_GT(Marked(d), 0.02) << s.disabled;
    for (const QImage* other : {&p, &h, &d}) EXPECT_GT(test::DiffRatio(n, *other, 8), 0.2) << s.normal;
    // the drawn face, not the run-time placeholder
    const art::Entry* e = art::Find(QString::number(s.normal));
    ASSERT_NE(e, nullptr);
    EXPECT_GT(test::DiffRatio(n, art::Placeholder(*e), 8), 0.2) << s.normal;
  }
}

TEST(LegibleArt, SkinPartsHaveTheirDesignedSizes) {
  struct Case {
    int number;
    QSize size;
  };
  const Case cases[] = {{593, {14, 13}}, {594, {1, 13}},  {595, {39, 13}}, {926, {100, 100}},
                        {927, {100, 100}}, {397, {400, 85}}, {398, {400, 25}}, {490, {1, 13}}, {492, {1, 13}}};
  for (const Case& c : cases) EXPECT_EQ(art::Bitmap(c.number).size(), c.size) << c.number;
  // the close mark is white on a clear ground
  const QImage close = art::Image(QStringLiteral("IDR_PNG_CLOSE_WHITE"));
  EXPECT_EQ(qAlpha(close.pixel(0, close.height() / 2)), 0);
  EXPECT_GT(qGray(close.pixel(close.width() / 2, close.height() / 2)), 200);
}

TEST(LegibleArt, TallNarrowFacesWriteTheirCaptionDownwards) {
  // The stamp panel's picker button in the row layout (26 x 75): 「スタンプ一覧」 written
  // down the face, not an icon alone on an empty plate.
  for (int number : {678, 679, 680, 681}) {
    const QImage face = art::Bitmap(number).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(face.size(), QSize(26, 75)) << number;
    const QImage lower = face.copy(QRect(3, 40, 20, 32));
    EXPECT_GT(Marked(lower), 0.05) << number;
  }
}

TEST(LegibleArt, EditTipIsANoteWithWordsAndACloseMark) {
  // Under the page: the tip's words at the left and a close mark in its right 30 pixels,
  // not a bare coloured block.
  const QImage tip = art::Image(QStringLiteral("IDR_PNG_EDITTIP")).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(tip.size(), QSize(326, 41));
  EXPECT_GT(Marked(tip.copy(QRect(4, 4, 200, 33))), 0.05);
  EXPECT_GT(Marked(tip.copy(QRect(326 - 28, 8, 24, 25))), 0.03);
  const art::Entry* e = art::Find(QStringLiteral("IDR_PNG_EDITTIP"));
  ASSERT_NE(e, nullptr);
  EXPECT_GT(test::DiffRatio(tip, art::Placeholder(*e), 8), 0.05);
}
