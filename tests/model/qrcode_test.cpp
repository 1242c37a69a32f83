// QR symbols: size, quiet zone, module size, and decoding back with zbar.
#include "model/page/CartItem.h"
#include "model/page/QRCodeObj.h"
#include "platform/CodePage.h"
#include "tests/support/QrDecode.h"

#include <gtest/gtest.h>

#include <QPainter>

using ac::test::DecodeQr;

// A side is two quiet zones of 16 pixels plus 4 pixels a module: 21 modules give 32 + 84 = 116, 25
// give 32 + 100 = 132. At level H, byte mode holds 7 bytes in version 1 and 14 in version 2, so
// the texts sit on those edges. Numeric mode would still fit 8 digits into version 1, so the sizes
// also pin the byte mode.
TEST(QRCode, SymbolSizeFollowsTheTextLength) {
  struct Case {
    QByteArray text;
    int side;
  } cases[] = {
      {"1234567", 116},                 // version 1 at level H: 21 modules
      {"12345678", 132},                // version 2: 25 modules
      {"12345678901234", 132},
  };
  for (const Case& c : cases) {
    const QImage symbol = CreateBarcodeImage(c.text);
    ASSERT_FALSE(symbol.isNull()) << c.text.constData();
    EXPECT_EQ(symbol.width(), c.side) << c.text.constData();
    EXPECT_EQ(symbol.height(), c.side);
    EXPECT_EQ(symbol.format(), QImage::Format_RGB888);
    // A white quiet zone of 16 pixels, then the finder pattern's dark corner
    // module of 4 x 4 pixels.
    for (int i = 0; i < c.side; ++i) {
      EXPECT_EQ(symbol.pixel(i, 15), qRgb(255, 255, 255));
      EXPECT_EQ(symbol.pixel(15, i), qRgb(255, 255, 255));
      // The far quiet zone starts right after the last module: for a side of 116, row 100 is 16 +
      // 84.
      EXPECT_EQ(symbol.pixel(i, c.side - 16), qRgb(255, 255, 255));
    }
    EXPECT_EQ(symbol.pixel(16, 16), qRgb(0, 0, 0));
    EXPECT_EQ(symbol.pixel(19, 19), qRgb(0, 0, 0));
    EXPECT_EQ(symbol.pixel(20, 20), qRgb(255, 255, 255));  // the finder's light ring
  }
  EXPECT_TRUE(CreateBarcodeImage(QByteArray()).isNull());
}

TEST(QRCode, DecodesBackToTheTextBytes) {
  // The repeated address is 30 bytes taken 20 times, 600 in all, so a large version is decoded
  // too.
  const QString cases[] = {
      QStringLiteral("https://example.com/album?id=1&p=2"),
      QStringLiteral("私たちの旅　夏休み２０１２"),
      QString(QStringLiteral("https://example.com/photobook/")).repeated(20),
      QStringLiteral("emoji \U0001F600 and ﾊﾝｶｸ"),
  };
  for (const QString& text : cases) {
    CQRCodeObj qr;
    qr.m_strURL = text;
    ASSERT_EQ(qr.CreateQRCode(), 1) << text.toStdString();
    ASSERT_TRUE(qr.m_pbmAdjust);
    EXPECT_EQ(qr.m_nImageWidth, std::uint32_t(qr.m_pbmAdjust->width()));
    const std::vector<QByteArray> found = DecodeQr(*qr.m_pbmAdjust);
    ASSERT_EQ(found.size(), 1u) << text.toStdString();
    // The comparison is in bytes because a symbol carries no text, only what QRCodeBytes chose:
    // code page bytes or UTF-8.
    EXPECT_EQ(found[0], QRCodeBytes(text)) << text.toStdString();
  }
}

TEST(QRCode, TextTheCodePageCannotHoldGoesOutAsUtf8) {
  const QString japanese = QStringLiteral("アルバム");
  EXPECT_EQ(QRCodeBytes(japanese), ac::ToCodePage(japanese));
  const QString emoji = QStringLiteral("\U0001F600");
  EXPECT_EQ(QRCodeBytes(emoji), emoji.toUtf8());
  // The same text always gives the same symbol.
  EXPECT_EQ(CreateBarcodeImage(QRCodeBytes(japanese)), CreateBarcodeImage(QRCodeBytes(japanese)));
}

TEST(QRCode, DrawsIntoItsFrame) {
  QImage page(300, 300, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::red);
  QPainter p(&page);
  CQRCodeObj qr;
  qr.m_rtLayout = RECT{10, 10, 242, 242};
  // The return value tells "nothing to draw" (1) from "cannot draw" (0): empty text succeeds and
  // leaves the page red, while text without a symbol fails. Setting m_strURL makes no symbol;
  // CreateQRCode must run before the drawing.
  EXPECT_EQ(qr.DrawQRCodeObj(&p), 1);  // empty text: nothing drawn
  EXPECT_EQ(page.pixel(20, 20), QColor(Qt::red).rgb());
  qr.m_strURL = QStringLiteral("x");
  EXPECT_EQ(qr.DrawQRCodeObj(&p), 0);  // no symbol made yet
  EXPECT_EQ(qr.DrawQRCodeObj(nullptr), 0);
  qr.m_strURL = QStringLiteral("https://example.com/");
  ASSERT_EQ(qr.CreateQRCode(), 1);
  EXPECT_EQ(qr.DrawQRCodeObj(&p), 1);
  p.end();
  // This pixel is 10 inside the frame's corner, less than the 16 of the quiet zone, so it is white
  // and not page red.
  EXPECT_EQ(page.pixel(20, 20), qRgb(255, 255, 255));  // quiet zone
  EXPECT_EQ(page.pixel(5, 5), QColor(Qt::red).rgb());  // outside the frame
  const std::vector<QByteArray> found = DecodeQr(page.copy(10, 10, 232, 232));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], QByteArray("https://example.com/"));
}

TEST(QRCode, KeepsItsSymbolWhenThePageIsLeftAndCopied) {
  CPageEditorData editor;
  CCartItem page(&editor);
  auto qr = std::make_unique<CQRCodeObj>();
  qr->m_strURL = QStringLiteral("https://example.com/");
  qr->m_rtLayout = RECT{0, 0, 100, 100};
  ASSERT_EQ(qr->CreateQRCode(), 1);
  page.AddObject(std::move(qr));
  // Freeing the page's image memory must spare m_pbmAdjust: the symbol is made by CreateQRCode,
  // and drawing without it fails.
  page.FreeImageMemory();
  ASSERT_EQ(page.m_QRCodeList.size(), 1u);
  EXPECT_TRUE(page.m_QRCodeList[0]->m_pbmAdjust);

  CCartItem copy(&editor);
  ASSERT_EQ(copy.CopyFrom(&page, nullptr), 1);
  ASSERT_EQ(copy.m_QRCodeList.size(), 1u);
  EXPECT_EQ(copy.m_QRCodeList[0]->m_strURL, QStringLiteral("https://example.com/"));
  ASSERT_TRUE(copy.m_QRCodeList[0]->m_pbmAdjust);
  // Compares pixels, not pointers: the copy must hold an equal symbol without CreateQRCode being
  // called on it.
  EXPECT_EQ(*copy.m_QRCodeList[0]->m_pbmAdjust, *page.m_QRCodeList[0]->m_pbmAdjust);

  const std::unique_ptr<CObjControl> clone = page.m_QRCodeList[0]->Clone();
  ASSERT_TRUE(dynamic_cast<CQRCodeObj*>(clone.get()));
  EXPECT_EQ(clone->m_strURL, QStringLiteral("https://example.com/"));
}
