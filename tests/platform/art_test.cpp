#include "platform/Art.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace ac;

namespace {

// The bounds the art registry asked its reader for, by the last one.
qint64 g_askedPixels = 0;

// A reader as the program's decoder is for this library's tests: the
// picture when it declares at most maxPixels pixels.
QImage ReadWithin(const QByteArray& bytes, qint64 maxPixels) {
  g_askedPixels = maxPixels;
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels) return {};
  return reader.read();
}

}  // namespace

TEST(Art, EveryListedPictureHasItsDesignedSize) {
  ASSERT_FALSE(art::Entries().empty());
  std::map<QString, int> seen;
  for (const art::Entry& e : art::Entries()) {
    ++seen[e.key];
    const QImage img = art::Image(e.key);
    ASSERT_FALSE(img.isNull()) << e.key.toStdString();
    if (!art::HasFile(e.key)) {
      EXPECT_EQ(img.size(), e.size) << e.key.toStdString();
    }
    EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied) << e.key.toStdString();
  }
  for (const auto& [key, n] : seen) EXPECT_EQ(n, 1) << key.toStdString() << " listed twice";
}

TEST(Art, LookupByNameAndNumber) {
  struct Case { QImage img; QSize size; };
  const Case cases[] = {
      {art::Bitmap(333), {339, 127}},
      {art::Image("IDR_PNG_QRIMG_a4h"), {645, 335}},
      {art::Image("IDR_PNG_WARNING"), {67, 24}},
      {art::Bitmap(928), {4, 4}},
      {art::Bitmap(490), {1, 13}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.img.size(), c.size);
  EXPECT_TRUE(art::Image("IDR_PNG_NO_SUCH_PICTURE").isNull());
  EXPECT_TRUE(art::Bitmap(1).isNull());
}

TEST(Art, PlaceholdersAreCleanAndStable) {
  const art::Entry* e = art::Find("IDR_PNG_IMAGE_LAYOUT");
  ASSERT_NE(e, nullptr);
  const QImage a = art::Placeholder(*e);
  EXPECT_EQ(test::MaxChannelDiff(a, art::Placeholder(*e)), 0);
  // opaque, framed, and free of the pure red that bitmap drawing keys out
  bool anyRed = false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      EXPECT_EQ(qAlpha(p), 255);
      anyRed |= (p & 0xFFFFFF) == 0xFF0000;
    }
  EXPECT_FALSE(anyRed);
  EXPECT_NE(a.pixel(0, 0), a.pixel(a.width() / 2, 5));
  // the list's colour is used where the list gives one
  EXPECT_EQ(art::Bitmap(928).pixel(1, 1) & 0xFFFFFF, 0xE9E9E9u);
}

TEST(Art, SafeFromWorkerThreads) {
  std::vector<std::thread> workers;
  std::vector<QSize> sizes(4);
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([i, &sizes] { sizes[i] = art::Image(i % 2 ? "IDR_PNG_FACE_ALARM" : "IDR_PNG_PAGEGUIDE").size(); });
  for (auto& t : workers) t.join();
  EXPECT_EQ(sizes[0], QSize(400, 60));
  EXPECT_EQ(sizes[1], QSize(256, 54));
}

// A picture the resource update installed is used before the program's own,
// read from its bytes; what is no regular file there is passed over.
TEST(Art, TheUserFolderComesFirstForRegularFilesOnly) {
  test::TempFolder dir;
  QImage mine(67, 24, QImage::Format_ARGB32_Premultiplied);
  mine.fill(QColor(10, 200, 30));
  ASSERT_TRUE(mine.save(dir.File("IDR_PNG_WARNING.png"), "PNG"));
  ASSERT_TRUE(QDir().mkpath(dir.File("IDR_PNG_IMAGE_LAYOUT.png")));  // a folder of a picture's name
  art::SetUserArtFolder(dir.Path(), &ReadWithin);
  EXPECT_EQ(art::FilePath("IDR_PNG_WARNING"), dir.File("IDR_PNG_WARNING.png"));
  EXPECT_EQ(art::Image("IDR_PNG_WARNING"), mine);
  EXPECT_NE(art::FilePath("IDR_PNG_IMAGE_LAYOUT"), dir.File("IDR_PNG_IMAGE_LAYOUT.png"));
  EXPECT_FALSE(art::Image("IDR_PNG_IMAGE_LAYOUT").isNull());
  art::SetUserArtFolder({}, nullptr);
  EXPECT_NE(art::Image("IDR_PNG_WARNING"), mine);
}

// A picture of the user folder may be twice as wide and twice as high as the
// windows lay it out (never held to less than 128 x 128): its reader is asked
// for that bound, and a picture it refuses leaves the program's own in its
// place, for the picture and for its bytes. A folder without a reader is
// not used.
TEST(Art, AUserPictureIsHeldToTwiceItsListedSize) {
  EXPECT_EQ(art::UserPicturePixels("IDR_PNG_QRIMG_a4h"), 4 * 645 * 335);
  EXPECT_EQ(art::UserPicturePixels("IDR_PNG_WARNING"), 128 * 128);  // listed at 67 x 24
  EXPECT_EQ(art::UserPicturePixels("IDR_PNG_NO_SUCH_PICTURE"), 128 * 128);

  test::TempFolder dir;
  struct Case {
    const char* key;
    QSize size;
    bool taken;
  };
  const Case cases[] = {
      {"IDR_PNG_FACE_ALARM", {512, 108}, true},   {"IDR_PNG_FACE_ALARM", {513, 108}, false},
      {"IDR_PNG_FACE_ALARM", {1000, 1000}, false}, {"IDR_PNG_WARNING", {128, 128}, true},
      {"IDR_PNG_WARNING", {129, 128}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.size.width() << " x " << c.size.height());
    art::SetUserArtFolder({}, nullptr);
    const QImage builtIn = art::Image(c.key);
    const QByteArray builtInBytes = art::FileBytes(c.key);
    QImage mine(c.size, QImage::Format_ARGB32_Premultiplied);
    mine.fill(QColor(10, 200, 30));
    const QString file = dir.File(QLatin1String(c.key) + ".png");
    ASSERT_TRUE(mine.save(file, "PNG"));
    art::SetUserArtFolder(dir.Path(), &ReadWithin);
    g_askedPixels = 0;
    EXPECT_EQ(art::Image(c.key), c.taken ? mine : builtIn);
    EXPECT_EQ(g_askedPixels, art::UserPicturePixels(c.key));
    EXPECT_EQ(art::FileBytes(c.key) == builtInBytes, !c.taken);
    EXPECT_EQ(art::HasFile(c.key), c.taken);  // neither has a compiled-in file
    // without a reader the folder is not used
    art::SetUserArtFolder(dir.Path(), nullptr);
    EXPECT_EQ(art::Image(c.key), builtIn);
    EXPECT_EQ(art::FileBytes(c.key), builtInBytes);
    QFile::remove(file);
  }
  art::SetUserArtFolder({}, nullptr);
}
