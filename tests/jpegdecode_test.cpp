// The print-size photo decoder against Qt's reader, and files it leaves to it.
#include "model/JpegDecode.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

// Both tests write their own files into a temporary folder and judge DecodeJpegFile by the image
// it returns: complete colour and grey JPEGs must nearly match QImage's pixels, and a null image
// stands for every file it declines.
TEST(JpegDecode, MatchesTheGeneralReader) {
  ac::test::TempFolder dir;
  QImage photo(97, 61, QImage::Format_RGB32);
  // The ramps stay within a byte: at x = 96, y = 60 they reach 192, 240 and 156.
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x * 2, y * 4, (x + y) & 255));
  const QString colour = dir.File("colour.jpg");
  const QString grey = dir.File("grey.jpg");
  ASSERT_TRUE(photo.save(colour, "JPEG", 90));
  ASSERT_TRUE(photo.convertToFormat(QImage::Format_Grayscale8).save(grey, "JPEG", 90));
  for (const QString& path : {colour, grey}) {
    const QImage decoded = DecodeJpegFile(path);
    ASSERT_FALSE(decoded.isNull()) << path.toStdString();
    EXPECT_EQ(decoded.format(), QImage::Format_ARGB32_Premultiplied);
    const QImage reference = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Both sides decode the same lossy file, so compression loss cancels out and the 2 levels
    // cover only differences between decoders.
    EXPECT_LE(ac::test::MaxChannelDiff(decoded, reference), 2) << path.toStdString();
    EXPECT_EQ(qAlpha(decoded.pixel(5, 5)), 255);
  }
}

TEST(JpegDecode, LeavesOtherFilesToTheGeneralReader) {
  ac::test::TempFolder dir;
  QImage photo(40, 30, QImage::Format_RGB32);
  photo.fill(Qt::red);
  ASSERT_TRUE(photo.save(dir.File("full.jpg"), "JPEG", 90));
  const QByteArray bytes = ac::test::ReadFile(dir.File("full.jpg"));
  ASSERT_TRUE(ac::test::WriteFile(dir.File("cut.jpg"), bytes.left(bytes.size() / 3)));
  // Starts with JPEG's own marker bytes, so a check of the signature alone would not turn it down.
  ASSERT_TRUE(ac::test::WriteFile(dir.File("garbage.jpg"), QByteArrayLiteral("\xFF\xD8\xFF\xE0 not a jpeg at all")));
  ASSERT_TRUE(photo.save(dir.File("picture.png")));
  // missing.jpg is never written, so a file that cannot be opened must also give null.
  for (const char* name : {"cut.jpg", "garbage.jpg", "picture.png", "missing.jpg"})
    EXPECT_TRUE(DecodeJpegFile(dir.File(name)).isNull()) << name;
}
