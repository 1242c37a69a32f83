/*
 * Writes small JPEG and PNG files and compares the texts that ReadPhotoInfo makes of them. The
 * fields are finished display strings, and string 186 takes the place of a value that is absent or
 * unusable, so a caller gets text even for a file that does not exist.
 */
#include "photos/PhotoInfo.h"

#include "services/core/StringTable.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace ac;
using namespace ac::test;

namespace {

QString none() { return LoadFormatString(186); }

}  // namespace

TEST(PhotoInfo, ReadsTheCameraValues) {
  TempFolder dir;
  const QByteArray jpeg = WithExifData(PlainJpeg(64, 48), [](Exiv2::ExifData& exif) {
    exif["Exif.Image.Model"] = "A camera model name longer than twenty bytes";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    // In EXIF the lowest bit of this value tells that the flash fired. 0x19 has it set, hence ON.
    exif["Exif.Photo.Flash"] = uint16_t(0x19);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(185, 10);
    exif["Exif.Photo.DateTimeOriginal"] = "2019:08:07 06:05:04";
  });
  // as large as a camera's file (the camera's pixels are not needed)
  ASSERT_TRUE(WriteFile(dir.File("p.jpg"), jpeg + QByteArray(4229345 - jpeg.size(), '\0')));
  // The name to show is passed apart from the path, so p.jpg appears as shown.jpg.
  const PhotoInfo info = ReadPhotoInfo(dir.File("p.jpg"), "shown.jpg");
  EXPECT_EQ(info.fileName, "shown.jpg");
  EXPECT_EQ(info.fileSize, "4 MB");  // the words of every other size the customer reads
  // Cut to 20 characters, which here leaves the space after "name" at the end.
  EXPECT_EQ(info.camera, "A camera model name ");
  EXPECT_EQ(info.resolution, "64 x 48");
  EXPECT_EQ(info.shutter, "1/250 Sec");
  EXPECT_EQ(info.fNumber, "f/2.8");
  EXPECT_EQ(info.iso, "400");
  EXPECT_EQ(info.flash, "ON");
  // 185 / 10 is written with two decimals, while the f-number 28 / 10 has one.
  EXPECT_EQ(info.focal, "18.50 mm");
  EXPECT_EQ(info.date, "2019.08.07 06:05:04");
}

TEST(PhotoInfo, ZeroDenominatorsAndBadDatesShowNoInformation) {
  TempFolder dir;
  const QByteArray jpeg = WithExifData(PlainJpeg(20, 10), [](Exiv2::ExifData& exif) {
    // A zero denominator must not be divided by; 0/0 is covered by the focal length below.
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 0);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 0);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(0, 0);
    exif["Exif.Photo.Flash"] = uint16_t(0);
    // Well formed, yet a time on the first day of 1970 is shown as no date.
    exif["Exif.Photo.DateTimeOriginal"] = "1970:01:01 08:00:00";
  });
  ASSERT_TRUE(WriteFile(dir.File("p.jpg"), jpeg));
  const PhotoInfo info = ReadPhotoInfo(dir.File("p.jpg"), "p.jpg");
  EXPECT_EQ(info.shutter, none());
  EXPECT_EQ(info.fNumber, none());
  EXPECT_EQ(info.focal, none());
  // A flash value of 0 is information and reads OFF; a file without the tag gets the
  // no-information text, as the PNG below does.
  EXPECT_EQ(info.flash, "OFF");
  EXPECT_EQ(info.date, none());
  EXPECT_EQ(info.camera, none());
  EXPECT_EQ(info.iso, none());
}

TEST(PhotoInfo, PngAndMissingFiles) {
  TempFolder dir;
  QImage png(30, 20, QImage::Format_RGB32);
  png.fill(Qt::red);
  ASSERT_TRUE(png.save(dir.File("p.png")));
  const PhotoInfo info = ReadPhotoInfo(dir.File("p.png"), "p.png");
  EXPECT_EQ(info.resolution, "30 x 20");
  // A file this small is given in bytes, with the unit in Japanese.
  EXPECT_TRUE(info.fileSize.endsWith(" バイト")) << info.fileSize.toStdString();
  for (const QString& f : {info.camera, info.date, info.shutter, info.fNumber, info.iso, info.focal, info.flash}) {
    EXPECT_EQ(f, none());
  }
  const PhotoInfo missing = ReadPhotoInfo(dir.File("gone.jpg"), "gone.jpg");
  // A missing file has a resolution text of zeros, not the no-information text that its size gets.
  EXPECT_EQ(missing.resolution, "0 x 0");
  EXPECT_EQ(missing.fileSize, none());
}
