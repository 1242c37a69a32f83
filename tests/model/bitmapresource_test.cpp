/*
 * Checks that a bitmap resource loads from encoded bytes or by name. The tests load repeatedly
 * into one object, because a load has to replace the picture held before and a failed one has to
 * leave the object null.
 */
#include "model/graphics/BitmapResource.h"

#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {
QByteArray Png(QSize size, QColor colour) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes;
}
}  // namespace

TEST(BitmapResource, DecodesPictureBytesOrFailsEmpty) {
  const QByteArray good = Png({7, 5}, QColor(10, 120, 200));
  struct Case {
    const char* what;
    QByteArray bytes;
    bool ok;
  };
  // The first 20 bytes of a PNG hold its signature, the header chunk's length and name, and the
  // width, so the cut falls just before the height.
  const Case cases[] = {
      {"zero size", QByteArray(), false},
      {"not a picture", QByteArray("this is not a picture at all"), false},
      {"a cut-off PNG", good.left(20), false},
      {"a PNG", good, true},
  };
  for (const Case& c : cases) {
    CGdiPlusBitmapResource res;
    ASSERT_TRUE(res.LoadFromData(good));  // something held before
    EXPECT_EQ(res.LoadFromData(c.bytes), c.ok) << c.what;
    EXPECT_EQ(res.IsNull(), !c.ok) << c.what;  // a failure leaves nothing behind
  }
}

TEST(BitmapResource, ASecondLoadKeepsOnlyTheSecondPicture) {
  CGdiPlusBitmapResource res;
  ASSERT_TRUE(res.LoadFromData(Png({7, 5}, Qt::white)));
  ASSERT_TRUE(res.LoadFromData(Png({3, 9}, Qt::black)));
  EXPECT_EQ(res.Image().size(), QSize(3, 9));
  // The mask drops the alpha byte, so black compares as 0 whatever its opacity.
  EXPECT_EQ(res.Image().pixel(1, 1) & 0xFFFFFF, 0u);
  // by name: a listed picture, then one that does not exist
  EXPECT_TRUE(res.Load(QStringLiteral("IDR_PNG_WARNING")));
  EXPECT_EQ(res.Image().size(), QSize(67, 24));
  EXPECT_FALSE(res.Load(QStringLiteral("IDR_PNG_NO_SUCH_PICTURE")));
  EXPECT_TRUE(res.IsNull());
  EXPECT_FALSE(res.Load(QString()));
}
