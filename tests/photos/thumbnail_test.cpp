#include "photos/ThumbnailEngine.h"

#include "services/image/DecodeLimits.h"
#include "services/image/Picture.h"
#include "services/image/PictureDecode.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LargePictures.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/ResidentPeak.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QSignalSpy>
#include <QThread>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace ac;
using namespace ac::test;

namespace {

QImage solid(int w, int h, QColor c) {
  QImage i(w, h, QImage::Format_RGB32);
  i.fill(c);
  return i;
}

QColor centre(const QImage& i) { return i.pixelColor(i.width() / 2, i.height() / 2); }

bool near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// Runs the event loop until the predicate holds or ten seconds pass.
template <typename F>
bool waitFor(F done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// A builder that records the order in which jobs are taken and how often.
struct Recorder {
  std::mutex mutex;
  std::vector<int> order;
  std::map<std::thread::id, std::vector<int>> byThread;
  std::map<int, int> calls;
  std::set<int> failing;
  std::chrono::milliseconds delay{0};

  CThumbnailEngine::Builder builder() {
    return [this](const ThumbJob& job, QString* error) -> std::optional<ThumbResult> {
      const int index = job.path.toInt();
      {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(index);
        byThread[std::this_thread::get_id()].push_back(index);
        ++calls[index];
      }
      if (delay.count()) std::this_thread::sleep_for(delay);
      if (failing.count(index)) {
        *error = "unreadable";
        return std::nullopt;
      }
      return ThumbResult{solid(4, 3, Qt::green), QSize(40, 30), {}};
    };
  }
};

std::vector<ThumbJob> jobs(int n) {
  std::vector<ThumbJob> out;
  for (int i = 0; i < n; ++i) out.push_back(ThumbJob{QString::number(i), {}, {}, QSize(90, 90)});
  return out;
}

}  // namespace

TEST(Thumbnail, FitsIntoTheCellBox) {
  EXPECT_EQ(FitThumbRect(QSize(4000, 3000)), QRect(11, 16, 90, 67));
  EXPECT_EQ(FitThumbRect(QSize(3000, 4000)), QRect(22, 5, 67, 90));
  EXPECT_EQ(FitThumbRect(QSize(10, 10)), QRect(11, 5, 90, 90));
  EXPECT_EQ(FitThumbRect(QSize(10000, 1)), QRect(11, 49, 90, 1));
  EXPECT_EQ(FitThumbRect(QSize(0, 10)).size(), QSize(0, 0));
}

TEST(Thumbnail, TakesTheExifThumbnailAndTurnsIt) {
  TempFolder dir;
  // The picture is red/green/blue/white; its camera thumbnail is plain
  // yellow, so the colour tells which one was used.
  const QByteArray withThumb = WithExifAndThumbnail(
      PlainJpeg(400, 300), [](Exiv2::ExifData& exif) { exif["Exif.Image.Orientation"] = uint16_t(6); },
      solid(160, 120, Qt::yellow));
  ASSERT_TRUE(WriteFile(dir.File("thumb.jpg"), withThumb));
  QString error;
  const auto t = MakeThumbnail(dir.File("thumb.jpg"), QSize(90, 90), &error);
  ASSERT_TRUE(t) << error.toStdString();
  EXPECT_EQ(t->pictureSize, QSize(300, 400));  // upright
  EXPECT_EQ(t->image.size(), QSize(67, 90));
  EXPECT_TRUE(near(centre(t->image), Qt::yellow));

  // Without a camera thumbnail the picture itself is decoded and turned:
  // its top-left red quadrant lies top-right after a quarter turn clockwise.
  const QByteArray turned =
      WithExifData(PlainJpeg(400, 300), [](Exiv2::ExifData& exif) { exif["Exif.Image.Orientation"] = uint16_t(6); });
  ASSERT_TRUE(WriteFile(dir.File("turned.jpg"), turned));
  const auto d = MakeThumbnail(dir.File("turned.jpg"), QSize(90, 90), &error);
  ASSERT_TRUE(d) << error.toStdString();
  EXPECT_EQ(d->image.size(), QSize(67, 90));
  EXPECT_TRUE(near(d->image.pixelColor(d->image.width() - 5, 5), Qt::red));

  // A camera thumbnail smaller than the box is not blown up.
  const QByteArray tiny = WithExifAndThumbnail(PlainJpeg(400, 300), [](Exiv2::ExifData&) {}, solid(16, 12, Qt::yellow));
  ASSERT_TRUE(WriteFile(dir.File("tiny.jpg"), tiny));
  const auto s = MakeThumbnail(dir.File("tiny.jpg"), QSize(90, 90), &error);
  ASSERT_TRUE(s);
  EXPECT_FALSE(near(centre(s->image), Qt::yellow));
}

TEST(Thumbnail, PngBrokenAndMissingFiles) {
  TempFolder dir;
  ASSERT_TRUE(solid(200, 100, Qt::blue).save(dir.File("p.png")));
  const auto png = MakeThumbnail(dir.File("p.png"), QSize(90, 90));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->image.size(), QSize(90, 45));
  ASSERT_TRUE(WriteFile(dir.File("broken.jpg"), PlainJpeg(64, 64).left(200)));
  QString error;
  EXPECT_FALSE(MakeThumbnail(dir.File("broken.jpg"), QSize(90, 90), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(MakeThumbnail(dir.File("none.jpg"), QSize(90, 90)));
  ASSERT_TRUE(WriteFile(dir.File("garbage.png"), "garbage"));
  EXPECT_FALSE(MakeThumbnail(dir.File("garbage.png"), QSize(90, 90)));
}

// Files a customer's folder may hold that are no photos, or too large to be
// read: each fails with its reason, without blocking or reading it whole.
TEST(Thumbnail, PipesDevicesAndHugeFilesAreRefused) {
  TempFolder dir;
  const QStringList pipes{dir.File("pipe.jpg"), dir.File("pipe.png")};
  for (const QString& pipe : pipes) ASSERT_TRUE(MakeFifo(pipe));
  ASSERT_TRUE(QFile::link("/dev/zero", dir.File("zero.jpg")));
  ASSERT_TRUE(QFile::link("/dev/zero", dir.File("zero.png")));
  // a JPEG head, then a sparse gigabyte
  ASSERT_TRUE(WriteFile(dir.File("huge.jpg"), PlainJpeg(64, 48).left(400)));
  ASSERT_TRUE(QFile::resize(dir.File("huge.jpg"), kMaxPhotoFileBytes + 1));
  for (const char* name : {"pipe.jpg", "pipe.png", "zero.jpg", "zero.png", "huge.jpg"}) {
    SCOPED_TRACE(name);
    QString error;
    const auto made = RunBesidePipes([&] { return MakeThumbnail(dir.File(name), QSize(90, 90), &error); }, pipes);
    EXPECT_FALSE(made);
    EXPECT_FALSE(error.isEmpty());
  }
  QString error;
  EXPECT_FALSE(MakeThumbnail(dir.File("huge.jpg"), QSize(90, 90), &error));
  EXPECT_TRUE(error.contains("too large")) << error.toStdString();
}

namespace {

quint32 crc32(const QByteArray& bytes) {
  quint32 c = 0xFFFFFFFFu;
  for (const char b : bytes) {
    c ^= quint8(b);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
  QByteArray out;
  auto be32 = [&out](quint32 v) {
    for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xFF);
  };
  be32(quint32(data.size()));
  out += type + data;
  be32(crc32(type + data));
  return out;
}

// A small PNG whose header declares an RGBA picture of w x h; its data holds
// the first row only.
QByteArray declaredPng(quint32 w, quint32 h) {
  QByteArray ihdr;
  for (quint32 v : {w, h})
    for (int s = 24; s >= 0; s -= 8) ihdr += char((v >> s) & 0xFF);
  ihdr += QByteArray("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, not interlaced
  const QByteArray row = QByteArray(1 + qsizetype(w) * 4, '\0');
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", qCompress(row).mid(4)) +
         pngChunk("IEND", {});
}

}  // namespace

// Pictures whose decode would cost hundreds of megabytes (eight workers at
// once: gigabytes) get no thumbnail: the header decides, nothing is decoded.
TEST(Thumbnail, PicturesTooLargeForAThumbnailAreRefusedFromTheirHeaders) {
  TempFolder dir;
  // 582 bytes that declare a progressive 16000 x 16000 colour picture: its
  // coefficient buffer alone takes 768 MB whatever the scale of the output
  const QByteArray progressive =
      WithDeclaredSize(MakeJpeg(JpegShape{.width = 16, .height = 16, .progressive = true}), 16000, 16000);
  ASSERT_LT(progressive.size(), 2000);
  ASSERT_TRUE(WriteFile(dir.File("progressive.jpg"), progressive));
  ASSERT_TRUE(WriteFile(dir.File("rgba.png"), declaredPng(16000, 16000)));
  for (const char* name : {"progressive.jpg", "rgba.png"}) {
    SCOPED_TRACE(name);
    QString error;
    EXPECT_FALSE(MakeThumbnail(dir.File(name), QSize(90, 90), &error));
    EXPECT_TRUE(error.contains("too large for a thumbnail")) << error.toStdString();
    EXPECT_EQ(DecodeBytesHeld(), 0);
  }
  // pictures of a camera's size still get theirs
  ASSERT_TRUE(WriteFile(dir.File("small.jpg"), MakeJpeg(JpegShape{.width = 640, .height = 480, .progressive = true})));
  ASSERT_TRUE(PatternImage(640, 480).convertToFormat(QImage::Format_ARGB32).save(dir.File("small.png")));
  for (const char* name : {"small.jpg", "small.png"}) {
    SCOPED_TRACE(name);
    const auto made = MakeThumbnail(dir.File(name), QSize(90, 90));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->image.width(), 90);
  }
}

// Tiny files declaring huge pictures, whatever their format and whatever
// their name says, are refused by every decode road before a pixel is
// decoded (they would fill hundreds of megabytes with nothing); a large
// picture of a format that can be reduced as it decodes gets its thumbnail
// within a budget far below its full size.
TEST(Thumbnail, TinyFilesDeclaringHugePicturesAreRefusedOnEveryRoad) {
  TempFolder dir;
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"gif.jpg", ac::test::TinyGif(8000, 8000)},
      {"gif.gif", ac::test::TinyGif(8000, 8000)},
      {"png.jpg", ac::test::FlatPng(8000, 8000, Qt::green, false, false, 2)},
      {"rgb.png", ac::test::FlatPng(6000, 6000, Qt::green, true, false, 1)},
      {"bmp.bmp", ac::test::BmpHeaderOnly(8000, 8000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.bytes.size(), 2000);
    ASSERT_TRUE(WriteFile(dir.File(c.name), c.bytes));
    QString error;
    EXPECT_FALSE(MakeThumbnail(dir.File(c.name), QSize(90, 90), &error));
    EXPECT_TRUE(error.contains("too short")) << error.toStdString();
    const DecodedPicture fromFile = DecodePictureFile(dir.File(c.name));
    EXPECT_TRUE(fromFile.image.isNull());
    EXPECT_EQ(fromFile.status, kStatusGenericError) << fromFile.error.toStdString();
    EXPECT_EQ(DecodePictureData(c.bytes).status, kStatusGenericError);
    EXPECT_EQ(CPicture::FromData(c.bytes).Status(), kStatusGenericError);
    EXPECT_EQ(DecodeBytesHeld(), 0);
  }

  // 3000 x 2000 pixels: 24 MB at full size, a thumbnail within 1 MB.
  ASSERT_TRUE(WriteFile(dir.File("large.png"), ac::test::FlatPng(3000, 2000, Qt::green, true)));
  SetDecodeBudgetForTesting(1 << 20);
  QString error;
  const auto made = MakeThumbnail(dir.File("large.png"), QSize(90, 90), &error);
  SetDecodeBudgetForTesting(0);
  ASSERT_TRUE(made) << error.toStdString();
  EXPECT_EQ(made->image.size(), QSize(90, 60));
  EXPECT_EQ(made->pictureSize, QSize(3000, 2000));
  EXPECT_TRUE(near(centre(made->image), Qt::green));
  EXPECT_EQ(DecodeBytesHeld(), 0);
}

// A whole picture whose tEXt chunk claims 2 GB gets no thumbnail, at once
// and at next to no cost, however many such files are in the folder.
TEST(Thumbnail, APngWithALyingChunkIsRefusedAtNoCost) {
  TempFolder dir;
  ASSERT_TRUE(WriteFile(dir.File("a.png"), LyingChunkPng()));
  ASSERT_TRUE(WriteFile(dir.File("b.png"), LyingChunkPng()));
  const ResidentPeak peak;
  QElapsedTimer clock;
  clock.start();
  for (const char* name : {"a.png", "b.png"}) {
    QString error;
    EXPECT_FALSE(MakeThumbnail(dir.File(name), QSize(90, 90), &error)) << name;
    EXPECT_TRUE(error.contains("chunk")) << error.toStdString();
  }
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_LT(peak.GrowthMb(), 64.0);
  EXPECT_EQ(DecodeBytesHeld(), 0);
}

// PNG and GIF files cut short (a copy broken off, a download stopped) get a
// thumbnail of the rows they hold: rows in order down to where the file
// ends, the rest left transparent; an interlaced picture whole, coarser
// where its later passes are missing.
TEST(Thumbnail, PngAndGifFilesCutShortShowTheRowsTheyHold) {
  TempFolder dir;
  struct Case {
    const char* name;
    QByteArray bytes;
    bool interlaced;
  };
  const Case cases[] = {
      {"rows.png", QuarterPng({.width = 2000, .height = 2000}), false},
      {"deep.png", QuarterPng({.width = 2000, .height = 2000, .depth = 16}), false},
      {"interlaced.png", QuarterPng({.width = 2000, .height = 2000, .interlaced = true}), true},
      {"lines.gif", QuarterGif(2000, 2000), false},
      {"interlaced.gif", QuarterGif(2000, 2000, true), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two thirds of the file: more than half of its rows.
    ASSERT_TRUE(WriteFile(dir.File(c.name), c.bytes.left(c.bytes.size() * 2 / 3)));
    QString error;
    const auto made = MakeThumbnail(dir.File(c.name), QSize(90, 90), &error);
    ASSERT_TRUE(made) << error.toStdString();
    const QImage& image = made->image;
    ASSERT_EQ(image.size(), QSize(90, 90));
    const QColor topLeft = image.pixelColor(20, 20), bottomRight = image.pixelColor(70, 85);
    EXPECT_TRUE(near(topLeft, QuarterColours()[0]) && topLeft.alpha() == 255) << topLeft.name(QColor::HexArgb).toStdString();
    if (c.interlaced) {
      EXPECT_TRUE(near(bottomRight, QuarterColours()[3]) && bottomRight.alpha() == 255)
          << bottomRight.name(QColor::HexArgb).toStdString();
    } else {
      EXPECT_EQ(bottomRight.alpha(), 0) << bottomRight.name(QColor::HexArgb).toStdString();
    }
    EXPECT_EQ(DecodeBytesHeld(), 0);
  }
}

TEST(Thumbnail, CacheKeyedByModificationTime) {
  ClearThumbnailCache();
  TempFolder dir;
  const QString path = dir.File("p.png");
  ASSERT_TRUE(solid(50, 50, Qt::blue).save(path));
  const auto first = CachedThumbnail(path, QSize(90, 90));
  ASSERT_TRUE(first);
  EXPECT_EQ(CachedThumbnail(path, QSize(90, 90))->image.cacheKey(), first->image.cacheKey());
  ASSERT_TRUE(solid(50, 50, Qt::red).save(path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
  f.close();
  const auto second = CachedThumbnail(path, QSize(90, 90));
  ASSERT_TRUE(second);
  EXPECT_TRUE(near(centre(second->image), Qt::red));
}

TEST(ThumbnailEngine, FourWorkersBuildEachJobOnceFromTheFirstVisible) {
  Recorder rec;
  CThumbnailEngine engine(4, nullptr, rec.builder());
  std::map<int, int> ready, failed;
  QObject::connect(&engine, &CThumbnailEngine::ThumbnailReady, [&](int i, const QImage& img, QSize size) {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    EXPECT_FALSE(img.isNull());
    EXPECT_EQ(size, QSize(40, 30));
    ++ready[i];
  });
  QObject::connect(&engine, &CThumbnailEngine::ThumbnailFailed, [&](int i, const QString&) { ++failed[i]; });
  QSignalSpy finished(&engine, &CThumbnailEngine::Finished);
  rec.failing = {7, 160};
  rec.delay = std::chrono::milliseconds(1);

  engine.Start(jobs(200), 150);
  ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
  EXPECT_FALSE(engine.IsRunning());

  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(rec.calls[i], 1) << i;
    const bool fails = rec.failing.count(i) > 0;
    EXPECT_EQ(ready[i], fails ? 0 : 1) << i;
    EXPECT_EQ(failed[i], fails ? 1 : 0) << i;
  }
  // Jobs are taken one after the other from the first visible item on,
  // wrapping at the end: each worker's own jobs follow that order, and
  // the first visible item is the first job of one of them.
  const auto rank = [](int i) { return (i - 150 + 200) % 200; };
  EXPECT_LE(rec.byThread.size(), 4u);
  EXPECT_GE(rec.byThread.size(), 2u);  // the workers really shared the run
  bool firstVisibleFirst = false;
  for (const auto& [thread, taken] : rec.byThread) {
    ASSERT_FALSE(taken.empty());
    firstVisibleFirst |= taken.front() == 150;
    for (size_t k = 1; k < taken.size(); ++k) EXPECT_LT(rank(taken[k - 1]), rank(taken[k]));
  }
  EXPECT_TRUE(firstVisibleFirst);
  QCoreApplication::processEvents();
  EXPECT_EQ(finished.count(), 1);
}

TEST(ThumbnailEngine, ScrollingMovesTheWorkerToTheNewlyVisibleItems) {
  // One worker held in its first job until the list has scrolled.
  Recorder rec;
  std::atomic<bool> go{false}, entered{false};
  auto inner = rec.builder();
  CThumbnailEngine engine(1, nullptr, [&](const ThumbJob& job, QString* error) {
    entered = true;
    while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return inner(job, error);
  });
  QSignalSpy finished(&engine, &CThumbnailEngine::Finished);
  engine.Start(jobs(40));
  while (!entered.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  engine.SetFirstVisible(30);
  go = true;
  ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
  ASSERT_EQ(rec.order.size(), 40u);
  EXPECT_EQ(rec.order[0], 0);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(rec.order[size_t(1 + k)], 30 + k);
  for (int k = 0; k < 29; ++k) EXPECT_EQ(rec.order[size_t(11 + k)], 1 + k);
}

TEST(ThumbnailEngine, StopWhileRunningDeliversNothingMoreAndRestarts) {
  Recorder rec;
  rec.delay = std::chrono::milliseconds(2);
  CThumbnailEngine engine(4, nullptr, rec.builder());
  int delivered = 0;
  QObject::connect(&engine, &CThumbnailEngine::ThumbnailReady, [&](int, const QImage&, QSize) { ++delivered; });
  QSignalSpy finished(&engine, &CThumbnailEngine::Finished);
  engine.Start(jobs(2000));
  ASSERT_TRUE(waitFor([&] { return delivered >= 20; }));
  engine.Stop();
  EXPECT_FALSE(engine.IsRunning());
  const int atStop = delivered;
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(delivered, atStop);
  EXPECT_EQ(finished.count(), 0);
  EXPECT_LT(rec.order.size(), 2000u);

  // A refill while a run is going: only the new run's results arrive.
  std::set<int> second;
  QObject::disconnect(&engine, &CThumbnailEngine::ThumbnailReady, nullptr, nullptr);
  QObject::connect(&engine, &CThumbnailEngine::ThumbnailReady, [&](int i, const QImage&, QSize) {
    EXPECT_TRUE(second.insert(i).second);
  });
  engine.Start(jobs(500));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  engine.Start(jobs(30));
  ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
  for (int i : second) EXPECT_LT(i, 30);
  EXPECT_EQ(second.size(), 30u);
}

TEST(ThumbnailEngine, DestroyedWhileRunning) {
  Recorder rec;
  rec.delay = std::chrono::milliseconds(1);
  int delivered = 0;
  {
    CThumbnailEngine engine(4, nullptr, rec.builder());
    QObject::connect(&engine, &CThumbnailEngine::ThumbnailReady, [&](int, const QImage&, QSize) { ++delivered; });
    engine.Start(jobs(1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const int atEnd = delivered;
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(delivered, atEnd);
}

TEST(ThumbnailEngine, RealFilesAndAnEmptyRun) {
  ClearThumbnailCache();
  TempFolder dir;
  std::vector<ThumbJob> list;
  for (int i = 0; i < 12; ++i) {
    const QString p = dir.File(QString("p%1.jpg").arg(i));
    ASSERT_TRUE(WriteFile(p, i == 5 ? QByteArray("broken") : PlainJpeg(320, 240)));
    list.push_back(ThumbJob{p, {}, {}, QSize(90, 90)});
  }
  CThumbnailEngine engine(4);
  std::set<int> ready, failed;
  QObject::connect(&engine, &CThumbnailEngine::ThumbnailReady, [&](int i, const QImage& img, QSize size) {
    EXPECT_EQ(img.size(), QSize(90, 67));
    EXPECT_EQ(size, QSize(320, 240));
    ready.insert(i);
  });
  QObject::connect(&engine, &CThumbnailEngine::ThumbnailFailed, [&](int i, const QString&) { failed.insert(i); });
  QSignalSpy finished(&engine, &CThumbnailEngine::Finished);
  engine.Start(list);
  ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
  EXPECT_EQ(ready.size(), 11u);
  EXPECT_EQ(failed, std::set<int>{5});

  engine.Start({});
  ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }));
}

// Large GIF and PNG pictures in small files get their thumbnails through the
// picker's engine reduced as they decode, within a decode budget of 1 MB
// where any of them decoded whole needs 16 MB or more (an 8000 x 8000 one
// 256 MB). Each thumbnail shows the picture's four quarters where they
// stand; the half transparent picture stays half transparent.
TEST(ThumbnailEngine, LargeGifAndPngPicturesAreReducedAsTheyDecode) {
  ClearThumbnailCache();
  TempFolder dir;
  struct Case {
    const char* name;
    QByteArray bytes;
    QSize size;
    int alpha;
  };
  const Case cases[] = {
      {"lines.gif", QuarterGif(8000, 8000), {8000, 8000}, 255},
      {"interlaced.gif", QuarterGif(6000, 4500, true), {6000, 4500}, 255},
      {"interlaced.png", QuarterPng({.width = 8000, .height = 8000, .interlaced = true}), {8000, 8000}, 255},
      {"deep.png", QuarterPng({.width = 8000, .height = 8000, .depth = 16}), {8000, 8000}, 255},
      {"palette.png", QuarterPng({.width = 4000, .height = 3000, .colourType = 3}), {4000, 3000}, 255},
      {"rgba-interlaced.png", QuarterPng({.width = 2000, .height = 2000, .colourType = 6, .interlaced = true}),
       {2000, 2000}, 128},
  };
  std::vector<ThumbJob> list;
  for (const Case& c : cases) {
    EXPECT_LT(c.bytes.size(), 1 << 20) << c.name;
    ASSERT_TRUE(WriteFile(dir.File(c.name), c.bytes));
    list.push_back(ThumbJob{dir.File(c.name), {}, {}, QSize(90, 90)});
  }
  SetDecodeBudgetForTesting(1 << 20);
  CThumbnailEngine engine(2);
  std::map<int, std::pair<QImage, QSize>> ready;
  std::map<int, QString> failed;
  QObject::connect(&engine, &CThumbnailEngine::ThumbnailReady,
                   [&](int i, const QImage& img, QSize size) { ready[i] = {img, size}; });
  QObject::connect(&engine, &CThumbnailEngine::ThumbnailFailed, [&](int i, const QString& e) { failed[i] = e; });
  QSignalSpy finished(&engine, &CThumbnailEngine::Finished);
  engine.Start(list);
  const bool done = waitFor([&] { return finished.count() == 1; });
  SetDecodeBudgetForTesting(0);
  ASSERT_TRUE(done);
  EXPECT_EQ(DecodeBytesHeld(), 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (ready.count(int(i)) != 1) {
      ADD_FAILURE() << "no thumbnail: " << failed[int(i)].toStdString();
      continue;
    }
    const QImage& image = ready[int(i)].first;
    EXPECT_EQ(ready[int(i)].second, c.size);
    EXPECT_EQ(image.size(), FitThumbRect(c.size, QRect(0, 0, 90, 90)).size());
    for (int q = 0; q < 4; ++q) {
      const QPoint at(image.width() * (q % 2 ? 3 : 1) / 4, image.height() * (q / 2 ? 3 : 1) / 4);
      const QColor got = image.pixelColor(at);
      EXPECT_TRUE(near(got, QuarterColours()[size_t(q)]) && std::abs(got.alpha() - c.alpha) <= 2)
          << "quarter " << q << ": " << got.name(QColor::HexArgb).toStdString() << " for "
          << QuarterColours()[size_t(q)].name().toStdString();
    }
  }
}
