// PNG files whose chunks would cost Qt's reader (libpng) far more than the
// file: refused by the walk of their chunk lengths before any reader, on the
// decode roads from a file and from memory; files cut short or merely
// unusual left to the reader; the decoder's warnings written once a file.
#include "services/image/DecodeLimits.h"
#include "services/image/Picture.h"
#include "services/image/PictureDecode.h"
#include "services/image/PngGuard.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/ResidentPeak.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

using ac::test::Be32;
using ac::test::PngChunk;
using ac::test::PngWithChunks;

// The lines written to the error output (descriptor 2) while work runs.
template <typename Work>
int ErrorLinesOf(Work&& work) {
  std::fflush(stderr);
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("stderr.txt")));
  std::FILE* sink = std::fopen(path.constData(), "w");
  const int saved = ::dup(2);
  ::dup2(::fileno(sink), 2);
  work();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(sink);
  QFile f(QString::fromLocal8Bit(path));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  return int(f.readAll().count('\n'));
}

// A good picture cut after its IHDR, then chunk added, then the rest.
QByteArray WithChunkAfterHeader(const QByteArray& chunk) {
  const QByteArray good = ac::test::FlatPng(40, 30, Qt::green, true);
  return good.left(8 + 25) + chunk + good.mid(8 + 25);
}

TEST(PngGuard, ChunksThatWouldCostTheReaderFarMoreThanTheFileAreRefused) {
  const QByteArray good = ac::test::FlatPng(40, 30, Qt::green, true);
  const QByteArray text("Comment\0x", 9);
  const auto declaring = [&text](uint32_t length, const char* type = "tEXt") {
    return Be32(length) + QByteArray(type, 4) + text + Be32(0);
  };
  struct Case {
    const char* what;
    QByteArray bytes;
    bool refused;
  };
  const Case cases[] = {
      {"a whole picture", good, false},
      {"a tEXt chunk claiming 2 GB", ac::test::LyingChunkPng(), true},
      {"a chunk claiming more than the format allows", WithChunkAfterHeader(declaring(0x80000000u)), true},
      {"a tEXt chunk claiming 9 MB", WithChunkAfterHeader(declaring(9000000)), true},
      {"a real chunk of 9 MB", WithChunkAfterHeader(PngChunk("zTXt", QByteArray(9000000, 'a'))), true},
      {"a chunk claiming 8 MB beyond the file (a file cut short)", WithChunkAfterHeader(declaring(8000000)), false},
      {"picture data claiming 2 GB (inflated a piece at a time)", WithChunkAfterHeader(declaring(0x7FFFFFFFu, "IDAT")),
       false},
      {"cut at half", good.left(good.size() / 2), false},
      {"no IEND", good.left(good.size() - 12), false},
      {"a JPEG", ac::test::Encoded(QImage(8, 8, QImage::Format_RGB32), "JPEG"), false},
      {"not a picture", QByteArray("hello"), false},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(ac::test::WriteFile(path, c.bytes));
    EXPECT_EQ(!ac::PngFileChunksRefusal(path).isEmpty(), c.refused);
    QByteArray bytes = c.bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(buffer.seek(5));
    EXPECT_EQ(!ac::PngChunksRefusal(&buffer).isEmpty(), c.refused);
    EXPECT_EQ(buffer.pos(), 5) << "the device is put back where it stood";
    ac::PictureReader reader(path);
    EXPECT_EQ(reader.refused(), c.refused);
    if (c.refused) {
      EXPECT_FALSE(reader.canRead());
      EXPECT_TRUE(reader.errorString().contains(QStringLiteral("chunk"))) << reader.errorString().toStdString();
    }
  }
  // A whole picture still reads through it.
  const QString path = dir.filePath(QStringLiteral("good.png"));
  ASSERT_TRUE(ac::test::WriteFile(path, good));
  ac::PictureReader reader(path);
  ASSERT_TRUE(reader.canRead());
  EXPECT_EQ(reader->read().size(), QSize(40, 30));
}

// The 124 KB file whose tEXt chunk claims 2 GB costs no more than a picture
// of its size on every decode road, from a file and from memory, and fails
// at once with the reason for the log; the decode budget is given back.
TEST(PngGuard, ALyingChunkCostsNextToNothingOnEveryDecodeRoad) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lying.png"));
  const QByteArray bytes = ac::test::LyingChunkPng();
  ASSERT_TRUE(ac::test::WriteFile(path, bytes));
  struct Road {
    const char* what;
    std::function<bool()> fails;
  };
  const Road roads[] = {
      {"full size from the file", [&] { return ac::DecodePictureFile(path).image.isNull(); }},
      {"reduced from the file",
       [&] { return ac::DecodePictureFile(path, [](QSize) { return QSize(40, 30); }).image.isNull(); }},
      {"from memory", [&] { return ac::DecodePictureData(bytes).image.isNull(); }},
      {"its whole picture checked",
       [&] { return ac::CheckPictureFileWhole(path) != ac::PictureState::Whole; }},
      {"the picture object", [&] { return ac::CPicture::FromData(bytes).Status() != ac::kStatusOk; }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    const ac::test::ResidentPeak peak;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(road.fails());
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_LT(peak.GrowthMb(), 64.0);
    EXPECT_EQ(ac::DecodeBytesHeld(), 0);
  }
  QString reason;
  ac::DecodedPicture decoded = ac::DecodePictureFile(path);
  EXPECT_EQ(decoded.status, ac::kStatusGenericError);
  EXPECT_TRUE(decoded.error.contains(QStringLiteral("2147483647"))) << decoded.error.toStdString();
}

// A picture with 200,000 empty chunks its decoder warns about reads whole,
// with one line at most on the error output for each file read.
TEST(PngGuard, ADecodersWarningsAreWrittenOnceAFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("many.png"));
  const QByteArray bytes = PngWithChunks(0, 200000);
  ASSERT_TRUE(ac::test::WriteFile(path, bytes));
  QImage full, object;
  const int lines = ErrorLinesOf([&] {
    full = ac::DecodePictureFile(path).image;
    object = ac::CPicture::FromData(bytes).Image();
  });
  EXPECT_EQ(full.size(), QSize(400, 300));
  EXPECT_EQ(object.size(), QSize(400, 300));
  EXPECT_LE(lines, 2);
}

}  // namespace
