// The plan of an order's files: names, sizes, resolutions and upload
// records per book type and cover type, and the index sheet's layout.
#include "order/OrderFiles.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QStringList>

using namespace ac;

namespace {

// A small book: sizes keep the arithmetic visible, not the real print sizes.
OrderPlanInput smallBook(int bookType, int coverType, int spreads) {
  OrderPlanInput in;
  in.bookType = bookType;
  in.coverType = coverType;
  // The id mixes both letter cases, digits, an underscore and a hyphen, so the expected file names
  // also show that none of these is altered.
  in.sessionId = QStringLiteral("S12_ab-C");
  in.page = QSize(600, 300);
  in.cover = coverType == kHardCover ? QSize(640, 320) : QSize(600, 300);
  // Four different values, so a mix-up shows in the canvas: with 20 and 30 exchanged, the soft
  // cover would come out 680 x 370 instead of 690 x 360.
  in.margins = {10, 20, 30, 40};
  in.spineLimit = 50;
  // The cover is unit 0. Its 24 widens the slide and thumbnail proportions (600 + 24 = 624, or 640
  // + 24 = 664 for a hard cover), while the print canvas takes the full spineLimit of 50 instead.
  in.units.push_back({kCover, 1, 24});
  if (coverType == kHardCover) in.units.push_back({kInsideFront, 2, 0});
  // Image counts start at 3 and rise by one per spread, so a page file matched to the wrong unit
  // shows up in its imageCount. Inside covers go before and after the spreads because the page
  // plan keeps this order.
  for (int i = 0; i < spreads; ++i) in.units.push_back({kSpread, 3 + i, 0});
  if (coverType == kHardCover) in.units.push_back({kInsideBack, 1, 0});
  return in;
}

QStringList names(const std::vector<PlannedFile>& files) {
  QStringList out;
  for (const auto& f : files) out << f.name;
  return out;
}

}  // namespace

TEST(OrderFiles, SessionIdsThatMayNameFiles) {
  for (const char* ok : {"abc", "A-9_z", "0"}) EXPECT_TRUE(IsValidSessionId(QString::fromLatin1(ok))) << ok;
  // The é is read as UTF-8 so that it arrives as one non-ASCII letter. The empty id is refused
  // too, as it would leave names such as cover_.jpg with nothing to tell orders apart.
  for (const char* bad : {"", "../x", "a/b", "a\\b", "a.b", "a b", "é", "a\nb"})
    EXPECT_FALSE(IsValidSessionId(QString::fromUtf8(bad))) << bad;
}

TEST(OrderFiles, CoverFilesPerCoverType) {
  struct Case {
    int bookType, coverType;
    QSize canvas, front, slide, thumb;
  };
  // Soft: canvas (10+600+30+50) x (20+300+40); front 500 x round(300*500/300);
  // slide 810 x round(300*810/624); thumb 160 x round(300*160/624) or, for a
  // horizontal book, round(624*100/300) x 100.
  const Case cases[] = {
      {6, kSoftCover, {690, 360}, {500, 500}, {810, 389}, {160, 77}},
      {1, kSoftCover, {690, 360}, {500, 500}, {810, 389}, {208, 100}},
      {0, kHardCover, {730, 380}, {500, 500}, {810, 390}, {160, 77}},
      {10, kHardCover, {730, 380}, {500, 500}, {810, 390}, {208, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "book " << c.bookType << " cover " << c.coverType);
    const auto files = PlanCoverFiles(smallBook(c.bookType, c.coverType, 2));
    // Stops the whole test on a wrong count, since the checks below index up to files[3].
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(names(files), (QStringList{"front_cover_S12_ab-C.jpg", "slide_cover_S12_ab-C.jpg",
                                         "thum_cover_S12_ab-C.jpg", "cover_S12_ab-C.jpg"}));
    // The print canvas comes last, after the three previews made from the same cover. For the hard
    // cover it is 10 + 640 + 30 + 50 = 730 wide and 20 + 320 + 40 = 380 high.
    EXPECT_EQ(files[3].size, c.canvas);
    EXPECT_EQ(files[3].dpi, 300);
    EXPECT_TRUE(files[3].reportErrors);
    EXPECT_EQ(files[3].previewKind, 6);
    EXPECT_EQ(files[0].size, c.front);
    EXPECT_EQ(files[1].size, c.slide);
    EXPECT_EQ(files[2].size, c.thumb);
    // The previews carry no resolution and their failures are not reported; among the cover files
    // only the print canvas does both.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(files[i].dpi, 0);
      EXPECT_FALSE(files[i].reportErrors);
    }
  }
  EXPECT_TRUE(PlanCoverFiles(smallBook(6, kNoCover, 2)).empty());
  // Book type 12 has no thumbnail size, so the result is empty rather than a default size.
  EXPECT_FALSE(ThumbCoverSize(12, 600, 300));
}

TEST(OrderFiles, PageFilesPerCoverType) {
  {
    const auto files = PlanPageFiles(smallBook(6, kSoftCover, 3));
    // Each spread gives two files, slide first. The number in the name is the spread's left page,
    // 2 * k + 1, so three spreads give 1, 3 and 5.
    EXPECT_EQ(names(files), (QStringList{"slide_Keepsake1.jpg", "Keepsake1.jpg", "slide_Keepsake3.jpg", "Keepsake3.jpg",
                                         "slide_Keepsake5.jpg", "Keepsake5.jpg"}));
    EXPECT_EQ(files[1].size, QSize(600, 300));
    // The slide is 810 wide and keeps the page's proportions: 300 * 810 / 600 = 405.
    EXPECT_EQ(files[0].size, QSize(810, 405));
    // The print file of spread k sits at 2 * k + 1 and its slide at 2 * k. The page number and the
    // unit index both start at 1, the latter because the cover holds index 0.
    for (int k = 0; k < 3; ++k) {
      const PlannedFile& p = files[2 * k + 1];
      EXPECT_EQ(p.kind, 2);
      EXPECT_EQ(p.page, k + 1);
      EXPECT_EQ(p.imageCount, 3 + k);
      EXPECT_EQ(p.unit, k + 1);
      EXPECT_TRUE(p.reportErrors);
      EXPECT_FALSE(files[2 * k].reportErrors);
    }
    // The preview kind depends on position: first 5, middle 1, last 10 for this book type.
    EXPECT_EQ(files[1].previewKind, 5);
    EXPECT_EQ(files[3].previewKind, 1);
    EXPECT_EQ(files[5].previewKind, 10);
  }
  {
    // A hard cover: the inside covers are pages too; spreads keep 1, 3, 5 and
    // go up as pages 1, 2, 3.
    const auto files = PlanPageFiles(smallBook(6, kHardCover, 3));
    EXPECT_EQ(names(files),
              (QStringList{"slide_prologue_S12_ab-C.jpg", "prologue_S12_ab-C.jpg", "slide_Keepsake1.jpg", "Keepsake1.jpg",
                           "slide_Keepsake3.jpg", "Keepsake3.jpg", "slide_Keepsake5.jpg", "Keepsake5.jpg",
                           "slide_epilogue_S12_ab-C.jpg", "epilogue_S12_ab-C.jpg"}));
    EXPECT_EQ(files[1].kind, 0);
    EXPECT_EQ(files[1].page, 0);
    EXPECT_EQ(files[1].imageCount, 2);
    EXPECT_EQ(files[3].page, 1);
    EXPECT_EQ(files[7].page, 3);
    // The first and last kinds go to the inside covers here, as they now open and close the list
    // of pages.
    EXPECT_EQ(files[1].previewKind, 5);
    EXPECT_EQ(files[9].previewKind, 10);
  }
  {
    const auto files = PlanPageFiles(smallBook(1, kNoCover, 2));
    ASSERT_EQ(files.size(), 4u);
    // The kind of the last page also depends on the book type: 9 for type 1, where type 6 has 10.
    EXPECT_EQ(files[3].previewKind, 9);
  }
  {
    // A repeat order plans no page files under a soft cover, but a hard cover still needs some.
    OrderPlanInput repeat = smallBook(6, kSoftCover, 2);
    repeat.repeatOrder = true;
    EXPECT_TRUE(PlanPageFiles(repeat).empty());
    repeat.coverType = kHardCover;
    EXPECT_FALSE(PlanPageFiles(repeat).empty());
  }
}

TEST(OrderFiles, IndexSheetSizes) {
  auto a = LayoutIndexSheet(1, kSoftCover, QSize(2400, 1800), {});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->sheet, QSize(2400, 1800));
  EXPECT_EQ(a->thumb, QSize(247, 185));
  EXPECT_FALSE(a->vertical);
  auto b = LayoutIndexSheet(0, kSoftCover, QSize(3600, 1200), {});
  ASSERT_TRUE(b);
  // The 3600 x 1200 input comes back with width and height exchanged, and the vertical flag tells
  // the caller so.
  EXPECT_EQ(b->sheet, QSize(1200, 3600));
  EXPECT_EQ(b->thumb, QSize(338, 120));
  EXPECT_TRUE(b->vertical);
  EXPECT_FALSE(LayoutIndexSheet(12, kSoftCover, QSize(2400, 1800), {}));
}

TEST(OrderFiles, IndexSheetPlacesAndHardCoverSkips) {
  std::vector<QString> files = {"c/prologue_S.jpg", "c/Keepsake1.jpg", "c/Keepsake3.jpg", "c/epilogue_S.jpg"};
  auto hard = LayoutIndexSheet(1, kHardCover, QSize(2400, 1800), files);
  ASSERT_TRUE(hard);
  // drawn holds indices into the file list, without the prologue at 0 and the epilogue at 3.
  // places runs parallel to drawn, so places[0] belongs to files[1].
  EXPECT_EQ(hard->drawn, (std::vector<int>{1, 2}));
  // First place: x 65, y 3 * 185 + 545; the next one th + 30 lower.
  EXPECT_EQ(hard->places[0], QPoint(65, 1100));
  EXPECT_EQ(hard->places[1], QPoint(65, 1315));
  // Many spreads: the first region fills column by column, then the right half.
  std::vector<QString> many(40, QStringLiteral("Keepsake.jpg"));
  auto full = LayoutIndexSheet(1, kSoftCover, QSize(2400, 1800), many);
  ASSERT_TRUE(full);
  ASSERT_EQ(full->places.size(), 40u);
  EXPECT_EQ(full->places[2], QPoint(65, 1530));
  // A fourth thumbnail in the first column would start at 1530 + 215 = 1745 and end at 1930, below
  // the 1800 high sheet. So the next column begins, one thumbnail width plus 25 to the right, and
  // starts higher, at 455.
  EXPECT_EQ(full->places[3], QPoint(65 + 247 + 25, 455));
  bool secondRegion = false;
  for (const QPoint& p : full->places) {
    EXPECT_LE(p.y() + 185, 1800);
    // The right half starts at 2400 / 2 + 5 = 1205. The loop looks for that corner at any index,
    // so the test does not fix how many thumbnails the left half takes.
    if (p.x() == 1205 && p.y() == 50) secondRegion = true;
  }
  EXPECT_TRUE(secondRegion);
}

#include "order/OrderTexts.h"
#include "services/core/StringTable.h"

TEST(OrderTexts, MessagesOfTheComposition) {
  EXPECT_TRUE(UploadErrorText(kUploadLocalOpen, {}, "Keepsake1.jpg").contains("Keepsake1.jpg"));
  EXPECT_TRUE(UploadErrorText(kUploadLocalOpen, {}, "x").startsWith(QStringLiteral("[ローカルファイル引き取りに失敗しました]")));
  // The advice containing 戻る depends on the error code inside the detail text: 12030 brings it, a
  // plain HTTP 500 does not.
  EXPECT_TRUE(UploadErrorText(kUploadSend, "(ErrorCode : 12030) x", "f").contains(QStringLiteral("戻る")));
  EXPECT_FALSE(UploadErrorText(kUploadSend, "HTTP 500", "f").contains(QStringLiteral("戻る")));
  // A code without wording of its own is still shown, as its number in brackets.
  EXPECT_TRUE(UploadErrorText(9, {}, "f").contains("[9]"));
  CompositionResult r;
  r.failure = kCompPage;
  r.uploadCode = kUploadLocalRead;
  r.message = "Keepsake1.jpg: Input/output error";
  r.fileName = "Keepsake1.jpg";
  const QString text = CompositionErrorText(r);
  EXPECT_TRUE(text.contains("Keepsake1.jpg"));
  EXPECT_FALSE(text.contains("Input/output")) << "the log's words stay in the log";
  EXPECT_TRUE(text.startsWith(QStringLiteral("ページ作成中エラーが発生しました。")));
  EXPECT_TRUE(text.contains("Error301"));
  EXPECT_TRUE(text.contains(QStringLiteral("ローカルファイル読み込み")));
  // A file the service refused twice is the service's doing, not the
  // customer's: the text says so in our own words, without the file's name.
  r.uploadCode = kUploadRefused;
  // The failure and file name keep their values from above, so the upload code alone replaces the
  // whole text.
  r.message = "refused twice (HTTP 503): Keepsake1.jpg";
  EXPECT_EQ(CompositionErrorText(r), LoadStringResource(64020));
  // 3725 = 1 * 3600 + 2 * 60 + 5. Each part is padded to two digits, and the hours are dropped
  // when zero, as 65 shows.
  EXPECT_EQ(RemainingTimeText(3725), QStringLiteral("01 時 02 分 05 秒"));
  EXPECT_EQ(RemainingTimeText(65), QStringLiteral("01 分 05 秒"));
  // 70 is (5 + 9) / (10 + 10). In the next call 15 of 10 would give 24 / 20 = 120, which is held
  // at 100.
  EXPECT_EQ(ProgressPercent({5, 10, 9, 10, 0}), 70);
  EXPECT_EQ(ProgressPercent({15, 10, 9, 10, 0}), 100);
}
