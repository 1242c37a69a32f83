// Photo-file helpers: accepted formats, EXIF dates and orientation, the
// list sort, and the work copy of a photo.
#include "services/catalog/BookGeometry.h"
#include "services/image/ImageFile.h"
#include "services/image/PictureDecode.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/TestSupport.h"

#include "tests/support/RecordedNotices.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <thread>

using namespace ac::test;

using ac::CPicture;

namespace {

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  image.save(&buf, format);
  return bytes;
}

CPhotoItem item(const QString& name, int64_t date = 0, uint32_t flags = CPhotoItem::kLocal) {
  CPhotoItem it;
  it.m_szFileName = name;
  it.m_tDate = date;
  it.m_dwFlags = flags;
  return it;
}

// A soft-cover book of type 0 whose spine allowance is 100 pixels.
class FixedLimits : public IPhotoCopyLimits {
public:
  explicit FixedLimits(QSize cover) : m_cover(cover) {
    m_tables.m_Cover[0].m_fSpace = 8.5f;  // mm: 8.5 x 1200 / 102 = 100 px
    SetAppGuideTables(&m_tables);
  }
  ~FixedLimits() override { SetAppGuideTables(nullptr); }
  QSize CoverSizePixels() const override { return m_cover; }
  int BookType() const override { return 0; }
  uint32_t PageMax() const override { return 0; }
  int CoverType() const override { return 1; }

private:
  QSize m_cover;
  CGuideTables m_tables;
};

}  // namespace

TEST(ImageFile, CheckImageFormat) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool accepted;
    QUuid format;
  };
  const QImage pattern = PatternImage(8, 8);
  const Case cases[] = {
      {"jpeg", MakeJpeg({}), true, ImageFormat::JPEG},
      {"grey jpeg", MakeJpeg({.space = JCS_GRAYSCALE}), true, ImageFormat::JPEG},
      {"rgb jpeg", MakeJpeg({.space = JCS_RGB}), true, ImageFormat::JPEG},
      {"cmyk jpeg", MakeJpeg({.space = JCS_CMYK}), false, ImageFormat::JPEG},
      {"ycck jpeg", MakeJpeg({.space = JCS_YCCK}), false, ImageFormat::JPEG},
      {"png", encoded(pattern, "PNG"), true, ImageFormat::PNG},
      {"grey png", encoded(pattern.convertToFormat(QImage::Format_Grayscale8), "PNG"), true, ImageFormat::PNG},
      {"bmp", encoded(pattern, "BMP"), true, ImageFormat::BMP},
      {"gif", encoded(pattern, "GIF"), false, ImageFormat::GIF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CPicture picture = CPicture::FromData(c.bytes, false);
    CPhotoItem it;
    EXPECT_EQ(CheckImageFormat(&picture, &it), c.accepted);
    if (c.format != ImageFormat::GIF || picture.IsOk()) { EXPECT_EQ(it.m_guidFormat, c.format); }
  }
  EXPECT_FALSE(CheckImageFormat(nullptr, nullptr));
}

TEST(ImageFile, CheckDateTime) {
  const std::pair<const char*, bool> cases[] = {
      {"2012:05:06 07:08:09", true},
      {"1970:01:01 09:00:00", false},
      {"1970:01:01 11:59:59", false},
      {"1970:01:01 12:00:00", true},
      {"1970:01:02 00:00:00", true},
      {"1969:12:31 23:59:59", false},
      {"3000:12:31 23:59:59", true},
      {"3001:01:01 00:00:00", false},
      {"2012:13:01 10:00:00", false},
      {"2012:00:01 10:00:00", false},
      {"2012:01:00 10:00:00", false},
      {"2012:01:32 10:00:00", false},
      {"2012:01:01 24:00:00", false},
      {"2012:01:01 10:60:00", false},
      {"2012:01:01 10:00:60", false},
      {"2012:01:01 10:00", false},
      {"    :  :     :  :  ", false},
      {"", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(CheckDateTime(QString::fromLatin1(text)), valid) << text;
}

TEST(ImageFile, ExifDates) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> exif;
    QString expected;
  };
  const Case cases[] = {
      {"shooting date first",
       {{"Exif.Photo.DateTimeOriginal", "2012:05:06 07:08:09"}, {"Exif.Image.DateTime", "2013:01:01 00:00:00"}},
       QStringLiteral("2012:05:06 07:08:09")},
      {"file date alone", {{"Exif.Image.DateTime", "2013:02:03 04:05:06"}}, QStringLiteral("2013:02:03 04:05:06")},
      {"invalid shooting date skipped",
       {{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}, {"Exif.Photo.DateTimeDigitized", "2011:11:11 11:11:11"}},
       QStringLiteral("2011:11:11 11:11:11")},
      {"no date", {{"Exif.Image.Orientation", "1"}}, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CPicture picture = CPicture::FromData(WithExif(MakeJpeg({}), c.exif), false);
    EXPECT_EQ(GetDateTime(&picture), c.expected);
    CPhotoItem it = item(QStringLiteral("a.jpg"), 0);
    it.m_guidFormat = ImageFormat::JPEG;
    SetDateTime(&picture, &it);
    const int64_t expected =
        c.expected.isEmpty() ? 0 : QDateTime::fromString(c.expected, QStringLiteral("yyyy:MM:dd HH:mm:ss")).toSecsSinceEpoch();
    EXPECT_EQ(it.m_tDate, expected);
  }
  // A PNG item keeps its date; a picture without properties gives no date.
  const CPicture png = CPicture::FromData(encoded(PatternImage(4, 4), "PNG"), false);
  CPhotoItem pngItem = item(QStringLiteral("a.png"), 0);
  pngItem.m_guidFormat = ImageFormat::PNG;
  SetDateTime(&png, &pngItem);
  EXPECT_EQ(pngItem.m_tDate, 0);
  EXPECT_EQ(GetDateTime(&png), QString());
}

TEST(ImageFile, OrientationTurnsPixels) {
  // 8 x 4 quadrant pattern: red top-left, green top-right, blue bottom-left, white bottom-right.
  struct Case {
    int orientation;
    QSize size;
    QColor topLeft, topRight;
  };
  const Case cases[] = {
      {1, {8, 4}, Qt::red, Qt::green},  {2, {8, 4}, Qt::red, Qt::green},   // mirrored values are left alone
      {3, {8, 4}, Qt::white, Qt::blue}, {4, {8, 4}, Qt::red, Qt::green},
      {5, {8, 4}, Qt::red, Qt::green},  {6, {4, 8}, Qt::blue, Qt::red},    // turned right
      {7, {8, 4}, Qt::red, Qt::green},  {8, {4, 8}, Qt::green, Qt::white}, // turned left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const QByteArray jpeg = WithExif(MakeJpeg({.width = 8, .height = 4, .quality = 100}),
                                     {{"Exif.Image.Orientation", std::to_string(c.orientation)}});
    CPicture picture = CPicture::FromData(jpeg);
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(GetOrientation(&picture), c.orientation);
    EXPECT_TRUE(RotateImage(&picture, GetOrientation(&picture)));
    const QImage& img = picture.Image();
    ASSERT_EQ(img.size(), c.size);
    const auto near = [](QColor a, QColor b) {
      return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
    };
    EXPECT_TRUE(near(img.pixelColor(0, 0), c.topLeft)) << img.pixelColor(0, 0).name().toStdString();
    EXPECT_TRUE(near(img.pixelColor(img.width() - 1, 0), c.topRight)) << img.pixelColor(img.width() - 1, 0).name().toStdString();
  }
}

TEST(ImageFile, OrientationAbsentOrZero) {
  const CPicture plain = CPicture::FromData(MakeJpeg({}), false);
  EXPECT_EQ(GetOrientation(&plain), 1);
  const CPicture zero = CPicture::FromData(WithExif(MakeJpeg({}), {{"Exif.Image.Orientation", "0"}}), false);
  EXPECT_EQ(GetOrientation(&zero), 1);
  EXPECT_EQ(GetOrientation(nullptr), 1);
  CPicture broken = CPicture::FromData(QByteArray("not a picture"));
  EXPECT_FALSE(broken.IsOk());
  EXPECT_EQ(GetOrientation(&broken), 1);
  EXPECT_FALSE(RotateImage(&broken, 6));
}

TEST(ImageFile, ComparePhotoItems) {
  const CPhotoItem img9 = item(QStringLiteral("IMG9.jpg"), 200), img10 = item(QStringLiteral("img10.jpg"), 100);
  const CPhotoItem folder = item(QStringLiteral("A"), 0, CPhotoItem::kFolder);
  struct Case {
    const CPhotoItem* a;
    const CPhotoItem* b;
    int mode;
    int result;
  };
  const Case cases[] = {
      {&img9, &img10, 0, 0}, {&img10, &img9, 0, 1},  // IMG9 before img10
      {&img9, &img10, 1, 1}, {&img10, &img9, 1, 0},  // descending
      {&img9, &img10, 2, 1}, {&img10, &img9, 2, 0},  // oldest first
      {&img9, &img10, 3, 0}, {&img10, &img9, 3, 1},  // newest first
      {&img10, &img9, 7, 1},                         // unknown mode sorts by name
      {&folder, &img9, 0, 0}, {&img9, &folder, 1, 0}, {nullptr, &img9, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ComparePhotoItem(c.a, c.b, c.mode), c.result) << c.mode;
  EXPECT_LT(CompareItemIndex(2, 5), 0);
  EXPECT_EQ(CompareItemIndex(5, 5), 0);

  const std::tuple<const char*, const char*, int> logical[] = {
      {"a2", "a10", -1}, {"A10", "a2", 1}, {"abc", "ABC", 0}, {"x007", "x7", 0}, {"x1y2", "x1y10", -1}, {"a", "ab", -1},
  };
  for (const auto& [a, b, sign] : logical) {
    const int r = CompareLogical(QString::fromLatin1(a), QString::fromLatin1(b));
    EXPECT_EQ((r > 0) - (r < 0), sign) << a << " " << b;
  }
}

TEST(ImageFile, FileCopyToResize) {
  RecordedNotices notices;  // the copy's failures, reported for the editor to tell
  TempFolder tmp;
  const FixedLimits limits(QSize(600, 500));  // 700 x 500 with the spine
  struct Case {
    const char* name;
    QByteArray source;
    const IPhotoCopyLimits* limits;
    QSize expected;
    bool sameBytes;
  };
  const QByteArray turned = WithExif(MakeJpeg({.width = 80, .height = 60}), {{"Exif.Image.Orientation", "6"}});
  const Case cases[] = {
      {"no limits, upright: copied", MakeJpeg({.width = 80, .height = 60}), nullptr, {80, 60}, true},
      {"no limits, turned", turned, nullptr, {60, 80}, false},
      {"larger both ways: downsized to cover", MakeJpeg({.width = 800, .height = 600}), &limits, {700, 525}, false},
      {"larger one way: copied", MakeJpeg({.width = 800, .height = 400}), &limits, {800, 400}, true},
      {"larger one way, turned", WithExif(MakeJpeg({.width = 800, .height = 400}), {{"Exif.Image.Orientation", "8"}}),
       &limits, {400, 800}, false},
      {"png stays png", encoded(PatternImage(900, 600), "PNG"), &limits, {750, 500}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString src = tmp.File(QStringLiteral("in/photo.jpg"));
    ASSERT_TRUE(WriteFile(src, c.source));
    QDir().mkpath(tmp.File(QStringLiteral("work")));
    QString dst = tmp.File(QStringLiteral("work/photo.jpg"));
    ASSERT_TRUE(FileCopyToResize(src, dst, c.limits));
    EXPECT_NE(QFileInfo(dst).fileName(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(QFileInfo(dst).absolutePath(), QFileInfo(tmp.File(QStringLiteral("work"))).absoluteFilePath());
    EXPECT_TRUE(dst.endsWith(QStringLiteral(".jpg")));
    const CPicture copy = CPicture::FromFile(dst);
    ASSERT_TRUE(copy.IsOk());
    EXPECT_EQ(copy.Size(), c.expected);
    EXPECT_EQ(GetOrientation(&copy), 1);  // never turned twice
    if (c.sameBytes) { EXPECT_EQ(ReadFile(dst), c.source); }
    if (c.source.startsWith("\x89PNG")) { EXPECT_EQ(copy.RawFormat(), ImageFormat::PNG); }
  }
  EXPECT_TRUE(notices.Notices().empty());
}

// A metafile is drawn from its records at any size: its work copy is the
// file as it is, however large its frame, never a picture saved in its place.
TEST(ImageFile, AMetafileGoesOverAsItIs) {
  RecordedNotices notices;  // the copy's failures, reported for the editor to tell
  TempFolder tmp;
  QDir().mkpath(tmp.File(QStringLiteral("work")));
  ac::test::EmfBuilder b(5000, 4000);
  b.nullPen().solidBrush(1, 0, 0, 255).rect(0, 0, 5000, 4000);
  const QByteArray emf = b.done();
  const QString src = tmp.File(QStringLiteral("clip.emf"));
  ASSERT_TRUE(WriteFile(src, emf));
  const FixedLimits limits(QSize(600, 500));
  for (const IPhotoCopyLimits* l : {static_cast<const IPhotoCopyLimits*>(nullptr), static_cast<const IPhotoCopyLimits*>(&limits)}) {
    QString dst = tmp.File(QStringLiteral("work/clip.emf"));
    ASSERT_TRUE(FileCopyToResize(src, dst, l));
    EXPECT_TRUE(dst.endsWith(QStringLiteral(".emf")));
    EXPECT_EQ(ReadFile(dst), emf);
  }
  EXPECT_TRUE(notices.Notices().empty()) << notices.Notices().front().text.toStdString();
}

TEST(ImageFile, WorkCopiesOfSameNameNeverCollide) {
  TempFolder tmp;
  QDir().mkpath(tmp.File(QStringLiteral("work")));
  const QString a = tmp.File(QStringLiteral("one/IMG_0001.JPG")), b = tmp.File(QStringLiteral("two/IMG_0001.JPG"));
  ASSERT_TRUE(WriteFile(a, MakeJpeg({.width = 10, .height = 10})));
  ASSERT_TRUE(WriteFile(b, MakeJpeg({.width = 20, .height = 20})));
  QString da = tmp.File(QStringLiteral("work/IMG_0001.JPG")), db = da;
  ASSERT_TRUE(FileCopyToResize(a, da, nullptr));
  ASSERT_TRUE(FileCopyToResize(b, db, nullptr));
  EXPECT_NE(da, db);
  EXPECT_EQ(ReadFile(da), ReadFile(a));
  EXPECT_EQ(ReadFile(db), ReadFile(b));
  // Only the two copies: no temporary files left behind.
  EXPECT_EQ(QDir(tmp.File(QStringLiteral("work"))).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(ImageFile, FileCopyToResizeFailures) {
  RecordedNotices notices;  // the copy's failures, reported for the editor to tell
  TempFolder tmp;
  QDir().mkpath(tmp.File(QStringLiteral("work")));
  const QString bad = tmp.File(QStringLiteral("bad.jpg"));
  ASSERT_TRUE(WriteFile(bad, QByteArray("no picture here")));
  for (const QString& src : {bad, tmp.File(QStringLiteral("missing.jpg"))}) {
    notices.Clear();
    QString dst = tmp.File(QStringLiteral("work/x.jpg"));
    EXPECT_FALSE(FileCopyToResize(src, dst, nullptr));
    EXPECT_NE(dst, tmp.File(QStringLiteral("work/x.jpg")));  // the new name is given back
    EXPECT_FALSE(QFileInfo::exists(dst));                     // and no file holds it
    ASSERT_EQ(notices.Notices().size(), 1u);
    EXPECT_TRUE(notices.Notices()[0].text.startsWith(QStringLiteral("Error28")));
  }
  EXPECT_TRUE(QDir(tmp.File(QStringLiteral("work"))).isEmpty());

  // A turned picture too large to decode within the allocation limit.
  notices.Clear();
  QByteArray huge = MakeJpeg({});
  const int sof = int(huge.indexOf(QByteArray("\xFF\xC0", 2)));
  for (int i : {5, 7}) {  // height and width: 20000
    huge[sof + i] = char(20000 >> 8);
    huge[sof + i + 1] = char(20000 & 0xFF);
  }
  const QString hugePath = tmp.File(QStringLiteral("huge.jpg"));
  ASSERT_TRUE(WriteFile(hugePath, WithExif(huge, {{"Exif.Image.Orientation", "6"}})));
  QString hugeDst = tmp.File(QStringLiteral("work/h.jpg"));
  EXPECT_FALSE(FileCopyToResize(hugePath, hugeDst, nullptr));
  ASSERT_EQ(notices.Notices().size(), 1u);
  EXPECT_TRUE(notices.Notices()[0].text.endsWith(QStringLiteral("(") + hugePath + QStringLiteral(")")));
  EXPECT_FALSE(QFileInfo::exists(hugeDst));

  // A work folder that does not exist: nothing can be saved.
  notices.Clear();
  const QString good = tmp.File(QStringLiteral("good.jpg"));
  ASSERT_TRUE(WriteFile(good, MakeJpeg({})));
  QString dst = tmp.File(QStringLiteral("nowhere/x.jpg"));
  EXPECT_FALSE(FileCopyToResize(good, dst, nullptr));
  ASSERT_EQ(notices.Notices().size(), 1u);
  EXPECT_TRUE(notices.Notices()[0].text.startsWith(QStringLiteral("Error27")));
}

// A PNG copied as it is into the work folder is judged by its chunks, as a
// JPEG by its markers: one cut short (inside a chunk, or before IEND) or
// with a critical chunk's CRC wrong is refused with one message and leaves
// nothing; one declaring a picture beyond the decode's limits is told too
// large; bytes after IEND and an ancillary chunk's wrong CRC pass, as the
// decoder lets them. A file whose chunks are whole but whose picture data
// end early is copied (its load tells it cut), and the order's check, which
// decodes, refuses it.
TEST(ImageFile, APngCopiedAsItIsIsJudgedByItsChunks) {
  RecordedNotices notices;  // the copy's failures, reported for the editor to tell
  TempFolder tmp;
  const QByteArray whole = encoded(PatternImage(300, 200), "PNG");
  const qsizetype iend = whole.size() - 12;
  const qsizetype idat = whole.indexOf("IDAT");
  QByteArray flipped = whole;
  flipped[idat + 40] = char(flipped[idat + 40] ^ 0x10);
  // A tEXt chunk whose CRC is wrong, after IHDR.
  const qsizetype afterHeader = 8 + 25;
  QByteArray text = PngChunk("tEXt", QByteArray("Comment\0hello", 13));
  text[text.size() - 1] = char(text[text.size() - 1] ^ 0x01);
  const QByteArray badAncillary = whole.left(afterHeader) + text + whole.mid(afterHeader);
  // A broken critical CRC in the header itself.
  QByteArray badHeader = whole;
  badHeader[8 + 8 + 3] = char(badHeader[8 + 8 + 3] ^ 0x01);  // the width's low byte, CRC kept
  const QByteArray shortData = FlatPng(400, 300, QColor(20, 90, 160), true, false, 100);
  struct Case {
    const char* name;
    QByteArray bytes;
    ac::PictureState walked;
    int refusal;  // 0: copied; else the text told
  };
  const Case cases[] = {
      {"whole", whole, ac::PictureState::Whole, 0},
      {"cut at half", whole.left(whole.size() / 2), ac::PictureState::Cut, 28},
      {"cut before IEND", whole.left(iend), ac::PictureState::Cut, 28},
      {"a byte of IDAT changed", flipped, ac::PictureState::Unreadable, 28},
      {"IHDR changed", badHeader, ac::PictureState::Unreadable, 28},
      {"bytes after IEND", whole + QByteArray(300, 'x'), ac::PictureState::Whole, 0},
      {"an ancillary chunk's CRC wrong", badAncillary, ac::PictureState::Whole, 0},
      {"60000 x 60000 declared", FlatPng(60000, 60000, QColor(20, 90, 160), false, false, 1),
       ac::PictureState::TooLarge, 555},
      {"picture data end early", shortData, ac::PictureState::Whole, 0},
  };
  QDir().mkpath(tmp.File(QStringLiteral("work")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notices.Clear();
    const QString src = tmp.File(QStringLiteral("in/picture.png"));
    ASSERT_TRUE(WriteFile(src, c.bytes));
    EXPECT_EQ(ac::CheckPictureFileEnds(src), c.walked);
    QString dst = tmp.File(QStringLiteral("work/picture.png"));
    EXPECT_EQ(FileCopyToResize(src, dst, nullptr), c.refusal == 0);
    if (c.refusal == 0) {
      EXPECT_EQ(ReadFile(dst), c.bytes);
      EXPECT_TRUE(notices.Notices().empty());
      QFile::remove(dst);
    } else {
      EXPECT_FALSE(QFileInfo::exists(dst));
      ASSERT_EQ(notices.Notices().size(), 1u);
      if (c.refusal == 28) { EXPECT_TRUE(notices.Notices()[0].text.startsWith(QStringLiteral("Error28"))); }
      EXPECT_TRUE(notices.Notices()[0].text.contains(src));
    }
  }
  EXPECT_TRUE(QDir(tmp.File(QStringLiteral("work"))).isEmpty());
  // The order's check decodes: the picture whose data end early is cut.
  const QString src = tmp.File(QStringLiteral("in/short.png"));
  ASSERT_TRUE(WriteFile(src, shortData));
  EXPECT_EQ(ac::CheckPictureFileWhole(src), ac::PictureState::Cut);
}

TEST(ImageFile, FillSize) {
  EXPECT_EQ(ac::FillSize(7000, 5000, 8000, 6000), QSize(7000, 5250));
  EXPECT_EQ(ac::FillSize(200, 200, 400, 100), QSize(800, 200));
  EXPECT_EQ(ac::FillSize(200, 100, 0, 0), QSize(200, 100));
}

// Copies made on a thread of their own (the picker keeps its windows painted
// meanwhile) on a full disk: the step around them hears the full disk and
// tells it once, naming the copies' folder, as it does for copies made on
// its own thread; none is left half written.
TEST(ImageFile, WorkCopiesMadeAsideOnAFullDiskAreToldOnceByTheirStep) {
  RecordedNotices notices;  // the copy's failures, reported for the editor to tell
  TempFolder tmp;
  const QString work = tmp.File(QStringLiteral("work"));
  ASSERT_TRUE(QDir().mkpath(work));
  SmallDisk disk(work, 1 << 20);
  if (!disk.Mounted()) {
    GTEST_SKIP() << "mounting a small disk needs root";
  }
  const QString src = tmp.File(QStringLiteral("in/photo.jpg"));
  ASSERT_TRUE(WriteFile(src, MakeJpeg({.width = 800, .height = 600})));
  ASSERT_TRUE(disk.FillLeaving(0));
  const auto aside = [](const std::function<void()>& copy) { std::thread(copy).join(); };
  struct Runner {
    const char* name;
    std::function<void(const std::function<void()>&)> run;
  };
  const Runner runners[] = {{"on this thread", {}}, {"on a thread of its own", aside}};
  for (const Runner& r : runners) {
    SCOPED_TRACE(r.name);
    notices.Clear();
    ac::WorkCopyBatch batch;
    int copied = 0;
    for (int i = 0; i < 3 && !batch.DiskFull(); ++i) {
      QString dst = work + QStringLiteral("/photo.jpg");
      bool ok = false;
      ac::RunWorkCopy(r.run, [&] { ok = FileCopyToResize(src, dst, nullptr); });
      copied += ok ? 1 : 0;
    }
    EXPECT_EQ(copied, 0);
    EXPECT_TRUE(batch.DiskFull());
    ASSERT_EQ(notices.Notices().size(), 1u);
    EXPECT_EQ(notices.Notices().front().text, ac::WorkCopyDiskFullText(QFileInfo(work).absoluteFilePath()));
    EXPECT_EQ(QDir(work).entryList({QStringLiteral("photo*")}, QDir::Files | QDir::Hidden), QStringList());
  }
}
