/*
 * Checks that the orientation and the embedded thumbnail can be read from the first bytes of a
 * JPEG. The fixture writes an EXIF block through exiv2 and, if asked, embeds a 160 by 120 JPEG
 * encoded in memory. One test reads good heads; the other damages a good one and expects a false
 * return with the result back at its defaults.
 */
#include "services/image/ExifThumbnail.h"

#include "tests/support/JpegFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace ac;
using namespace ac::test;

namespace {

QByteArray cameraJpeg(int orientation, bool withThumbnail) {
  QByteArray thumb;
  if (withThumbnail) {
    QBuffer buffer(&thumb);
    buffer.open(QIODevice::WriteOnly);
    PatternImage(160, 120).save(&buffer, "JPEG", 90);
  }
  return WithExifData(MakeJpeg(JpegShape()), [&](Exiv2::ExifData& exif) {
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    if (withThumbnail) {
      Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()),
                                              long(thumb.size()));
    }
  });
}

}  // namespace

TEST(ExifHead, ReadsThumbnailAndOrientationFromTheHead) {
  const QByteArray jpeg = cameraJpeg(6, true);
  ExifHead head;
  ASSERT_TRUE(ReadExifHead(jpeg.left(kExifHeadBytes), &head));
  EXPECT_EQ(head.orientation, 6);
  ASSERT_FALSE(head.thumbnail.isEmpty());
  EXPECT_TRUE(head.thumbnail.startsWith("\xFF\xD8"));

  // `head` still holds the first picture's values, so the checks below also show that a call
  // clears an old thumbnail.
  ASSERT_TRUE(ReadExifHead(cameraJpeg(0, false), &head));
  EXPECT_EQ(head.orientation, 1);  // zero means not turned
  EXPECT_TRUE(head.thumbnail.isEmpty());
}

TEST(ExifHead, BrokenHeadsGiveNothing) {
  const QByteArray good = cameraJpeg(3, true);
  const qsizetype app1 = good.indexOf("\xFF\xE1");
  ASSERT_GT(app1, 0);
  QByteArray longLength = good;
  longLength[app1 + 2] = char(0xFF);  // a segment running past the head
  longLength[app1 + 3] = char(0xFF);
  QByteArray badTiff = good;
  // Marker (2), length (2) and EXIF identifier (6) come first, so +10 is where the TIFF header
  // starts.
  badTiff.replace(app1 + 10, 4, "XXXX");  // no byte order mark
  const struct {
    const char* what;
    QByteArray head;
  } cases[] = {
      {"empty", QByteArray()},
      {"not a jpeg", QByteArray("GIF89a")},
      {"cut inside the EXIF block", good.left(app1 + 40)},
      {"length past the end", longLength},
      {"broken TIFF header", badTiff},
      {"no EXIF block", MakeJpeg(JpegShape())},
  };
  for (const auto& c : cases) {
    ExifHead head;
    // A value other than the default shows that a failed call resets the struct.
    head.orientation = 9;
    EXPECT_FALSE(ReadExifHead(c.head, &head)) << c.what;
    EXPECT_EQ(head.orientation, 1) << c.what;
    EXPECT_TRUE(head.thumbnail.isEmpty()) << c.what;
  }
}
