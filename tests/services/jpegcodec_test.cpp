// JPEG decoding of hostile files: a few hundred bytes that declare a huge
// picture are refused before the decoder allocates for it, on every road.
#include "services/image/DecodeLimits.h"
#include "services/image/ImageFormat.h"
#include "services/image/JpegCodec.h"
#include "services/image/Picture.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QThread>
#include <cmath>
#include <thread>

using namespace ac::test;

TEST(JpegCodec, HugeDeclaredPicturesAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    JpegShape shape;
    int width, height;
  };
  // Over the limit by its declared size; and within it, but a progressive
  // CMYK file whose coefficient buffers (8 bytes a pixel) are twice the limit.
  const Case cases[] = {
      {"progressive grey over the limit", {.width = 16, .height = 16, .space = JCS_GRAYSCALE, .progressive = true},
       16500, 16500},
      {"baseline colour over the limit", {.width = 16, .height = 16}, 60000, 60000},
      {"progressive cmyk buffers over the limit", {.width = 16, .height = 16, .space = JCS_CMYK, .progressive = true},
       16000, 16000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = WithDeclaredSize(MakeJpeg(c.shape), c.width, c.height);
    ASSERT_LT(bytes.size(), 2000);
    ac::JpegHeader header;
    ASSERT_TRUE(ac::ReadJpegHeader(bytes, &header));
    EXPECT_EQ(header.width, c.width);
    for (const QSize minSize : {QSize(16, 16), QSize()}) {
      int status = ac::kStatusOk;
      EXPECT_TRUE(ac::DecodeJpeg(bytes, minSize, &status).isNull());
      EXPECT_EQ(status, ac::kStatusOutOfMemory);
    }
    const ac::CPicture thumb = ac::CPicture::FromData(bytes, true, QSize(160, 120));
    EXPECT_EQ(thumb.Status(), ac::kStatusOutOfMemory);
  }
}

// A progressive file's coefficient buffer is needed whole whatever the
// scale of the output; every decode holds it, with its output, in one budget
// shared by all threads: a decode waits while others hold the budget, and one
// that needs more than the whole budget is refused before it allocates.
TEST(JpegCodec, DecodesShareOneMemoryBudget) {
  ac::JpegHeader header;
  const QByteArray declared =
      WithDeclaredSize(MakeJpeg(JpegShape{.width = 16, .height = 16, .progressive = true}), 16000, 16000);
  ASSERT_TRUE(ac::ReadJpegHeader(declared, &header));
  EXPECT_EQ(header.coefficientBytes, 768000000);  // 4:2:0, 128 bytes a block
  ASSERT_TRUE(ac::ReadJpegHeader(MakeJpeg(JpegShape{}), &header));
  EXPECT_EQ(header.coefficientBytes, 0);

  struct BudgetGuard {
    ~BudgetGuard() { ac::SetDecodeBudgetForTesting(0); }
  } guard;
  ac::SetDecodeBudgetForTesting(1 << 20);
  // 256 x 256: 192 KiB of coefficients and 256 KiB of output
  const QByteArray fits = MakeJpeg(JpegShape{.width = 256, .height = 256, .progressive = true});
  // 1024 x 1024: 3 MiB of coefficients, more than the whole budget
  const QByteArray over = MakeJpeg(JpegShape{.width = 1024, .height = 1024, .progressive = true});
  int status = ac::kStatusOk;
  EXPECT_TRUE(ac::DecodeJpeg(over, QSize(8, 8), &status).isNull());
  EXPECT_EQ(status, ac::kStatusOutOfMemory);

  QImage decoded;
  std::thread worker;
  {
    const ac::DecodeReservation held(700 << 10);
    ASSERT_TRUE(held.ok());
    worker = std::thread([&] { decoded = ac::DecodeJpeg(fits); });
    for (int i = 0; i < 60000 && ac::DecodeWaiters() == 0; ++i) QThread::msleep(1);
    EXPECT_EQ(ac::DecodeWaiters(), 1) << "the decode does not wait for the budget";
    EXPECT_TRUE(decoded.isNull());
  }
  worker.join();
  EXPECT_EQ(decoded.size(), QSize(256, 256));
  EXPECT_EQ(ac::DecodeBytesHeld(), 0);
}

TEST(JpegCodec, PicturesWithinTheLimitStillDecode) {
  for (const JpegShape& shape : {JpegShape{}, JpegShape{.progressive = true}, JpegShape{.space = JCS_CMYK},
                                 JpegShape{.space = JCS_GRAYSCALE, .progressive = true}}) {
    int status = -1;
    const QImage full = ac::DecodeJpeg(MakeJpeg(shape), QSize(), &status);
    EXPECT_EQ(status, ac::kStatusOk);
    EXPECT_EQ(full.size(), QSize(64, 48));
    const QImage small = ac::DecodeJpeg(MakeJpeg(shape), QSize(8, 6), &status);
    EXPECT_EQ(status, ac::kStatusOk);
    EXPECT_EQ(small.size(), QSize(8, 6));
  }
}

// Order files are encoded from 24-bit canvases streamed to disk: the bytes
// must be those of the 32-bit copy encoded whole, and a sink that fails
// (a full disk) must fail the encoding, never end it silently short.
TEST(JpegCodec, StreamedTwentyFourBitEncodingMatchesTheWholeEncoding) {
  QImage canvas(1500, 900, QImage::Format_RGB888);
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) canvas.setPixelColor(x, y, QColor((x * 7) & 255, (y * 3) & 255, (x ^ y) & 255));
  QImage wide = canvas.convertToFormat(QImage::Format_RGB32);
  const int dpm = int(std::lround(300 / 0.0254));
  wide.setDotsPerMeterX(dpm);
  wide.setDotsPerMeterY(dpm);
  const QByteArray whole = ac::EncodeJpeg(wide, 100);
  ASSERT_FALSE(whole.isEmpty());
  QByteArray streamed;
  int pieces = 0;
  ASSERT_TRUE(ac::EncodeJpeg(canvas, 100, 300, [&](const char* data, size_t size) {
    streamed.append(data, qsizetype(size));
    ++pieces;
    return true;
  }));
  EXPECT_GT(pieces, 1);
  EXPECT_TRUE(streamed == whole);
  QString error;
  EXPECT_FALSE(ac::EncodeJpeg(canvas, 100, 0, [](const char*, size_t) { return false; }, &error));
  EXPECT_FALSE(error.isEmpty());
}

// Large order files are encoded in bands on every core and joined with
// restart markers: whatever the picture's format and size (a last band of a
// few rows, a width that is no whole number of blocks), the file decodes to
// exactly the pixels of the file encoded in one piece, and a sink that fails
// still fails the encoding.
TEST(JpegCodec, BandedEncodingDecodesToThePixelsOfTheWholeEncoding) {
  struct Case {
    const char* name;
    QSize size;
    QImage::Format format;
  };
  const Case cases[] = {
      {"32-bit, odd sizes", {1001, 517}, QImage::Format_RGB32},
      {"24-bit", {640, 400}, QImage::Format_RGB888},
      {"grey", {700, 300}, QImage::Format_Grayscale8},
      {"with alpha", {333, 260}, QImage::Format_ARGB32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage picture(c.size, c.format);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        picture.setPixelColor(x, y, QColor((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255, 200));
    QByteArray whole, banded;
    ASSERT_TRUE(ac::EncodeJpeg(picture, 100, 300, [&](const char* d, size_t n) {
      whole.append(d, qsizetype(n));
      return true;
    }));
    ASSERT_TRUE(ac::EncodeJpegInBands(picture, 100, 300, [&](const char* d, size_t n) {
      banded.append(d, qsizetype(n));
      return true;
    }));
    EXPECT_TRUE(banded.contains(QByteArray("\xFF\xDD", 2))) << "no restart interval: not encoded in bands";
    const QImage a = ac::DecodeJpeg(whole), b = ac::DecodeJpeg(banded);
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b.size(), c.size);
    EXPECT_TRUE(a == b);
    QString error;
    EXPECT_FALSE(ac::EncodeJpegInBands(picture, 100, 0, [](const char*, size_t) { return false; }, &error));
    EXPECT_FALSE(error.isEmpty());
  }
}

// A file decoded as it is read gives what a decode of its bytes gives, the
// same picture, size, refusals and failures.
TEST(JpegCodec, FilesDecodedAsReadMatchTheirBytes) {
  TempFolder tmp;
  struct Case {
    const char* name;
    QByteArray bytes;
    QSize need;
  };
  const QByteArray photo = MakeJpeg({.width = 400, .height = 300, .quality = 90, .photo = true});
  // Segments the decoder skips, 600 KB of them after the start marker: the
  // file is handed over in pieces, and some segments run past a piece.
  QByteArray skipped = photo.left(2);
  for (int i = 0; i < 10; ++i) {
    QByteArray segment(60000, char('a' + i));
    segment[0] = char(0xFF), segment[1] = char(0xEF), segment[2] = char((60000 - 2) >> 8), segment[3] = char((60000 - 2) & 0xFF);
    skipped += segment;
  }
  skipped += photo.mid(2);
  const Case cases[] = {
      {"full size", photo, QSize()},
      {"reduced", photo, QSize(120, 80)},
      {"progressive reduced", MakeJpeg({.width = 320, .height = 240, .progressive = true, .photo = true}), QSize(90, 90)},
      {"cut short", photo.left(photo.size() / 2), QSize(100, 75)},
      {"declared too large", WithDeclaredSize(MakeJpeg({.width = 16, .height = 16}), 60000, 60000), QSize(16, 16)},
      {"no picture", QByteArray("not a jpeg at all"), QSize()},
      {"empty file", QByteArray(), QSize()},
      {"segments skipped across pieces", skipped, QSize(100, 75)},
      {"several pieces of data", MakeJpeg({.width = 1600, .height = 1200, .quality = 98, .photo = true}), QSize()},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = tmp.File(QStringLiteral("f%1.jpg").arg(n++));
    ASSERT_TRUE(WriteFile(path, c.bytes));
    int fromBytes = -1, fromFile = -1;
    const QImage expected = ac::DecodeJpeg(c.bytes, c.need, &fromBytes);
    QSize full;
    const QImage got = ac::DecodeJpegFromFile(path, [&](QSize) { return c.need; }, &full, &fromFile);
    EXPECT_EQ(fromFile, fromBytes);
    EXPECT_EQ(got.isNull(), expected.isNull());
    EXPECT_TRUE(got == expected);
    ac::JpegHeader header;
    if (ac::ReadJpegHeader(c.bytes, &header)) {
      EXPECT_EQ(full, QSize(header.width, header.height));
    } else {
      EXPECT_TRUE(full.isEmpty());
    }
  }
  int status = ac::kStatusOk;
  EXPECT_TRUE(ac::DecodeJpegFromFile(tmp.File(QStringLiteral("missing.jpg")), [](QSize s) { return s; }, nullptr,
                                     &status).isNull());
  EXPECT_EQ(status, ac::kStatusGenericError);
}
