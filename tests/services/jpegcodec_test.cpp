// JPEG decoding of hostile files: a few hundred bytes that declare a huge
// picture are refused before the decoder allocates for it, on every road.
#include "services/image/ImageFormat.h"
#include "services/image/JpegCodec.h"
#include "services/image/Picture.h"
#include "tests/support/JpegFixtures.h"

#include <gtest/gtest.h>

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
