// The photo of the retoucher: EXIF orientation applied on load, the EXIF
// items written back without the orientation and the embedded thumbnail,
// quality 99, and the replacement of the file that never loses the photo.
#include "retoucher/RetouchPhoto.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace ac::retouch;

namespace {

// A photo with EXIF items, an orientation and an embedded thumbnail.
QByteArray PhotoWithExif(int orientation, const std::string& date = "2012:05:06 07:08:09") {
  ac::test::JpegShape shape;
  shape.width = 64;
  shape.height = 48;
  const QByteArray jpeg = ac::test::MakeJpeg(shape);
  ac::test::JpegShape thumbShape;
  thumbShape.width = 16;
  thumbShape.height = 12;
  const QByteArray thumb = ac::test::MakeJpeg(thumbShape);
  // Exiv2's log level is global to the process, so it stays muted for the tests that follow.
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
  image->readMetadata();
  Exiv2::ExifData exif;
  exif["Exif.Image.Make"] = std::string("Corvela");
  exif["Exif.Image.Model"] = std::string("K-1");
  // The cast picks the EXIF type: from a uint16_t Exiv2 stores an unsigned short, the type the
  // standard gives this tag, while a plain int would be stored as a signed long.
  exif["Exif.Image.Orientation"] = uint16_t(orientation);
  exif["Exif.Photo.DateTimeOriginal"] = date;
  exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
  exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
  // This adds the Exif.Thumbnail entries to exif itself, so it has to come before setExifData
  // copies the items into the image.
  Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()), long(thumb.size()));
  image->setExifData(exif);
  image->writeMetadata();
  // The image works on memory, so the finished file is read back from its io object and not from
  // jpeg. The seek is needed because reading starts at the current position.
  Exiv2::BasicIo& io = image->io();
  io.seek(0, Exiv2::BasicIo::beg);
  const Exiv2::DataBuf buf = io.read(long(io.size()));
  // The QByteArray takes its own copy, since buf frees its memory on return.
  return QByteArray(reinterpret_cast<const char*>(buf.pData_), qsizetype(buf.size_));
}

// Returns a copy of the items, as the image that holds them ends with this function. A JPEG
// without EXIF gives an empty set, which the check on the plain photo relies on.
Exiv2::ExifData ReadExif(const QByteArray& jpeg) {
  auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
  image->readMetadata();
  return image->exifData();
}

// Uses findKey because operator[] on ExifData adds a missing key, which would make an absence
// check meaningless.
bool HasKey(const Exiv2::ExifData& exif, const char* key) { return exif.findKey(Exiv2::ExifKey(key)) != exif.end(); }

// The luminance quantisation table a JPEG file was written with.
std::vector<unsigned> LumaTable(const QByteArray& jpeg) {
  // Needs a valid JPEG: the standard error handler of libjpeg ends the whole process on a fatal
  // error.
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Reading the header is enough to fill the tables, so no pixels are decoded. Slot 0 is the one
  // libjpeg's defaults use for luminance. The 64 values are copied out before the destroy call
  // frees them.
  std::vector<unsigned> table(cinfo.quant_tbl_ptrs[0]->quantval, cinfo.quant_tbl_ptrs[0]->quantval + 64);
  jpeg_destroy_decompress(&cinfo);
  return table;
}

// Gives the table to compare with LumaTable without compressing a picture: jpeg_set_quality fills
// the tables at once. The input colour space must be set before jpeg_set_defaults, which derives
// the file's colour space from it.
std::vector<unsigned> LumaTableForQuality(int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  cinfo.in_color_space = JCS_RGB;
  cinfo.input_components = 3;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  std::vector<unsigned> table(cinfo.quant_tbl_ptrs[0]->quantval, cinfo.quant_tbl_ptrs[0]->quantval + 64);
  jpeg_destroy_compress(&cinfo);
  return table;
}

}  // namespace

TEST(RetouchPhoto, OrientationTurnsThePicture) {
  struct Case {
    int orientation;
    QSize size;
    QPoint redAt;  // where the stored top-left (red) quadrant ends up
  };
  // The point (5, 5) of the stored 64 x 48 picture is followed through each turn. Orientation 3 is
  // a half turn: (63 - 5, 47 - 5) = (58, 42). Orientation 6 turns clockwise: (47 - 5, 5) = (42,
  // 5), and 8 the other way: (5, 63 - 5) = (5, 58). The mirrored orientations 2 and 5 are expected
  // to leave the picture as stored.
  const Case cases[] = {
      {1, {64, 48}, {5, 5}},  {3, {64, 48}, {58, 42}}, {6, {48, 64}, {42, 5}},
      {8, {48, 64}, {5, 58}}, {2, {64, 48}, {5, 5}},   {5, {64, 48}, {5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    CRetouchPhoto photo;
    ASSERT_TRUE(photo.LoadBytes(PhotoWithExif(c.orientation)));
    EXPECT_EQ(photo.Working().size(), c.size);
    // JPEG is lossy, so the red is compared with a tolerance.
    EXPECT_TRUE(ac::test::SameColour(photo.Working().pixel(c.redAt), qRgb(255, 0, 0), 40));
  }
}

TEST(RetouchPhoto, WrittenPhotoKeepsItsExifButNotOrientationOrThumbnail) {
  CRetouchPhoto photo;
  const QByteArray source = PhotoWithExif(6);
  // Makes sure the source really has a thumbnail; otherwise the check that it is gone would prove
  // nothing.
  ASSERT_TRUE(HasKey(ReadExif(source), "Exif.Thumbnail.JPEGInterchangeFormat"));
  ASSERT_TRUE(photo.LoadBytes(source));
  photo.RotateFlip(1);
  photo.Commit();
  const QByteArray written = photo.Encode();
  ASSERT_FALSE(written.isEmpty());
  Exiv2::ExifData exif = ReadExif(written);
  EXPECT_FALSE(HasKey(exif, "Exif.Image.Orientation"));
  for (const auto& datum : exif) EXPECT_NE(datum.groupName(), "Thumbnail") << datum.key();
  // If an item were lost, operator[] would add an empty one here and the comparison would fail, so
  // no separate HasKey is needed.
  EXPECT_EQ(exif["Exif.Photo.DateTimeOriginal"].toString(), "2012:05:06 07:08:09");
  EXPECT_EQ(exif["Exif.Image.Make"].toString(), "Corvela");
  EXPECT_EQ(exif["Exif.Image.Model"].toString(), "K-1");
  EXPECT_EQ(exif["Exif.Photo.ISOSpeedRatings"].toLong(), 200);
  EXPECT_EQ(exif["Exif.Photo.ExposureTime"].toString(), "1/125");
  // Written upright, at quality 99, at the turned size.
  EXPECT_EQ(LumaTable(written), LumaTableForQuality(99));
  const QImage back = DecodeJpegFile(written);
  // Two quarter turns meet here: orientation 6 makes 64 x 48 into 48 x 64 on load, and
  // RotateFlip(1) brings it back to 64 x 48.
  EXPECT_EQ(back.size(), QSize(64, 48));
  // A photo without EXIF is written without it.
  CRetouchPhoto plain;
  ASSERT_TRUE(plain.LoadBytes(ac::test::MakeJpeg({})));
  EXPECT_TRUE(ReadExif(plain.Encode()).empty());
}

TEST(RetouchPhoto, ShootingDateFromTheFile) {
  QTemporaryDir dir;
  struct Case {
    std::string date;
    QString text;
  };
  // An accepted date gets dots between year, month and day and keeps the colons of the time. A
  // refused one, such as month 13 or 09:00:00 on the first day of 1970, gives an empty text; noon
  // on that same day is accepted.
  const Case cases[] = {{"2012:05:06 07:08:09", QStringLiteral("2012.05.06 07:08:09")},
                        {"1970:01:01 09:00:00", QString()},
                        {"1970:01:01 12:00:00", QStringLiteral("1970.01.01 12:00:00")},
                        {"2012:13:01 10:00:00", QString()}};
  for (const Case& c : cases) {
    // Each case overwrites the same path, so the text has to come from the file's present contents
    // and not from an earlier read.
    const QString path = dir.filePath(QStringLiteral("d.jpg"));
    ASSERT_TRUE(ac::test::WriteFile(path, PhotoWithExif(1, c.date)));
    EXPECT_EQ(GetExifDateText(path), c.text) << c.date;
  }
  EXPECT_EQ(GetExifDateText(dir.filePath(QStringLiteral("missing.jpg"))), QString());
}

TEST(RetouchPhoto, BrokenFilesAreRefused) {
  CRetouchPhoto photo;
  QString error;
  EXPECT_FALSE(photo.LoadBytes(QByteArray("not a jpeg"), &error));
  EXPECT_FALSE(error.isEmpty());
  QByteArray cut = ac::test::MakeJpeg({});
  // The data is a real JPEG whose header claims 60000 x 60000, or 3.6 billion pixels, about 14 GB
  // at four bytes each. Loading must refuse it, here also without an error string to fill.
  EXPECT_FALSE(photo.LoadBytes(ac::test::WithDeclaredSize(cut, 60000, 60000)));
  EXPECT_FALSE(photo.IsLoaded());
  EXPECT_FALSE(photo.Load(QStringLiteral("/nonexistent/x.jpg"), &error));
}

TEST(RetouchSave, InterruptedReplacementKeepsTheOriginal) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("IMG_0001.JPG"));
  const QByteArray original = PhotoWithExif(1);
  ASSERT_TRUE(ac::test::WriteFile(path, original));
  QString reason;
  // Stopped after the new photo is written and flushed, before it replaces the old one.
  EXPECT_FALSE(ReplaceFileContents(path, QByteArray(5000, 'x'), &reason, [] { return false; }));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_EQ(ac::test::ReadFile(path), original);
  // Hidden entries are listed too, because the temporary names of a save start with a dot and
  // would otherwise go unnoticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("IMG_0001.JPG")});
  // The customer's own "<photo>.tmp" (here a link to elsewhere) is none of ours: left as it is.
  const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(ac::test::WriteFile(elsewhere, "keep"));
  // Writing through this link would change the file elsewhere, so the checks below would show a
  // save that used this name for its own temporary file.
  ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path + ".tmp").constData()), 0);
  EXPECT_TRUE(ReplaceFileContents(path, QByteArray("new")));
  EXPECT_EQ(ac::test::ReadFile(elsewhere), QByteArray("keep"));
  EXPECT_EQ(ac::test::ReadFile(path), QByteArray("new"));
  EXPECT_TRUE(QFileInfo(path + ".tmp").isSymLink());
  ::unlink(QFile::encodeName(path + ".tmp").constData());
  // A folder that does not exist: nothing is written anywhere.
  EXPECT_FALSE(ReplaceFileContents(dir.filePath(QStringLiteral("no/such.jpg")), QByteArray("x"), &reason));
}

TEST(RetouchSave, ReplacementKeepsThePermissions) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.jpg"));
  ASSERT_TRUE(ac::test::WriteFile(path, "old"));
  // 0640 differs from the 0644 a new file commonly gets, so a replacement that did not carry the
  // mode over would show.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  ASSERT_TRUE(ReplaceFileContents(path, QByteArray("new")));
  EXPECT_EQ(ac::test::ReadFile(path), QByteArray("new"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(RetouchSave, FileExistsCountsEmptyFilesAsFree) {
  QTemporaryDir dir;
  ASSERT_TRUE(ac::test::WriteFile(dir.filePath(QStringLiteral("empty.jpg")), QByteArray()));
  ASSERT_TRUE(ac::test::WriteFile(dir.filePath(QStringLiteral("full.jpg")), "x"));
  EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("empty.jpg"))));
  EXPECT_TRUE(FileExists(dir.filePath(QStringLiteral("full.jpg"))));
  // A folder counts as existing, so its name is not free for a photo.
  EXPECT_TRUE(FileExists(dir.path()));
  EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("none.jpg"))));
  EXPECT_FALSE(FileExists(QString()));
}
