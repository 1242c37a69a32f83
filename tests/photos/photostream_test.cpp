// A photo whose frame header lies far into its file (hundreds of kilobytes
// of segments before it) is listed and gets its thumbnail from the file read
// piece by piece, as any other photo; the decode goes through the shared
// budget and gives all of it back.
#include "photos/PhotoList.h"
#include "photos/Thumbnail.h"
#include "services/image/DecodeLimits.h"
#include "services/image/ExifThumbnail.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace ac;
using namespace ac::test;

namespace {

// The JPEG with `count` comment segments of 64 KiB inserted before its
// quantisation tables (after its EXIF block).
QByteArray withCommentsBeforeFrame(QByteArray jpeg, int count) {
  QByteArray segment("\xFF\xFE\xFF\xFF", 4);
  segment += QByteArray(0xFFFF - 2, 'c');
  const qsizetype at = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
  for (int i = 0; i < count; ++i) jpeg.insert(at, segment);
  return jpeg;
}

}  // namespace

TEST(PhotoStream, AFrameHeaderFarIntoTheFileIsReadPieceByPiece) {
  TempFolder dir;
  const QByteArray dated = WithExifData(MakeJpeg(JpegShape{.width = 320, .height = 240}), [](Exiv2::ExifData& exif) {
    exif["Exif.Photo.DateTimeOriginal"] = "2012:05:06 07:08:09";
  });
  const QByteArray far = withCommentsBeforeFrame(dated, 5);
  ASSERT_GT(far.size(), 2 * kExifHeadBytes);
  ASSERT_TRUE(WriteFile(dir.File("far.jpg"), far));

  const auto items = ListLocalPhotos(dir.Path(), kSortDateAscending);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].m_guidFormat, ImageFormat::JPEG);
  const QDateTime shot(QDate(2012, 5, 6), QTime(7, 8, 9), Qt::LocalTime);
  EXPECT_EQ(items[0].m_tDate, shot.toSecsSinceEpoch());

  QString error;
  const auto made = MakeThumbnail(dir.File("far.jpg"), QSize(90, 90), &error);
  ASSERT_TRUE(made) << error.toStdString();
  EXPECT_EQ(made->image.size(), QSize(90, 67));
  EXPECT_EQ(made->pictureSize, QSize(320, 240));
  EXPECT_EQ(DecodeBytesHeld(), 0);
}
