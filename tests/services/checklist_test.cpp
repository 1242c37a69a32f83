/*
 * Writes a mixed list of whole pictures, cut-short ones and a text file, noting the expected
 * verdict beside each path, then compares the verdicts of CheckFiles entry by entry with that
 * record. The overall result is true only for a list in which every file passes.
 */
#include "services/image/CheckList.h"
#include "services/image/JpegCodec.h"
#include "tests/support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(CheckList, EveryFileJudgedOnThePool) {
  ac::test::TempFolder folder;
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(qRgb(10, 120, 200));
  const QByteArray jpeg = ac::EncodeJpeg(picture, 90);
  ASSERT_FALSE(jpeg.isEmpty());
  QStringList files;
  std::vector<bool> expected;
  // The remainder is 1 for i = 1, 4, 7 and 10, so four of the twelve files are cut in half.
  for (int i = 0; i < 12; ++i) {
    const QString path = folder.File(QStringLiteral("f%1.jpg").arg(i));
    // every third file cut short: it does not decode completely
    ASSERT_TRUE(ac::test::WriteFile(path, i % 3 == 1 ? jpeg.left(jpeg.size() / 2) : jpeg));
    files << path;
    expected.push_back(i % 3 != 1);
  }
  const QString text = folder.File(QStringLiteral("notes.txt"));  // no picture: fails
  ASSERT_TRUE(ac::test::WriteFile(text, "text"));
  files << text;
  expected.push_back(false);

  std::vector<bool> verdicts;
  EXPECT_FALSE(ac::CheckFiles(files, &verdicts));
  EXPECT_EQ(verdicts, expected);
  std::vector<bool> one;
  EXPECT_FALSE(ac::CheckFiles(files, &one, 1));
  EXPECT_EQ(one, expected);
  // Indexes 0 and 2 are both whole files, and the verdict list may be left out.
  EXPECT_TRUE(ac::CheckFiles({files[0], files[2]}));

  const std::atomic<bool> stop{true};  // stopped before it began: nothing checked, nothing passes
  // The vector still holds the passes of the first call, so this also shows that a stopped run
  // overwrites old verdicts.
  EXPECT_FALSE(ac::CheckFiles(files, &verdicts, 0, &stop));
  EXPECT_EQ(verdicts, std::vector<bool>(files.size(), false));
}

}  // namespace
