/*
 * Turns a text into a QR symbol bitmap and draws it into the object's frame. CreateQRCode encodes
 * m_strURL through QRCodeBytes and CreateBarcodeImage and keeps the result in m_pbmAdjust, which
 * DrawQRCodeObj only reads. After the text changes, CreateQRCode has to run again before drawing,
 * or the old symbol is shown.
 */
#include "model/page/QRCodeObj.h"

#include "model/graphics/Geometry.h"
#include "platform/CodePage.h"
#include "platform/Log.h"

#include <QPainter>

#include <qrencode.h>

#include <cstring>
#include <memory>

namespace {
constexpr int kModulePixels = 4;
constexpr int kQuietZone = 16;
}  // namespace

QByteArray QRCodeBytes(const QString& text) {
  bool lossless = true;
  QByteArray bytes = ac::ToCodePage(text, ac::kAnsiCodePage, &lossless);
  // A character the code page cannot hold would turn into '?' and the symbol
  // would no longer carry the text: such texts go out as UTF-8.
  if (!lossless) bytes = text.toUtf8();
  return bytes;
}

QImage CreateBarcodeImage(const QByteArray& bytes) {
  if (bytes.isNull()) return {};
  // The bytes are read as a C string, so encoding ends at the first zero byte. Version 0 lets the
  // library choose the smallest symbol that fits.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_H), &QRcode_free);
  if (!code) {
    AC_LOG("바코드 이미지 생성실패");
    return {};
  }
  const int w = code->width;
  // A 21-module symbol gives 4 * 21 + 2 * 16 = 116 pixels a side.
  const int n = kModulePixels * w + 2 * kQuietZone;
  QImage image(n, n, QImage::Format_RGB888);
  if (image.isNull()) {
    AC_LOG("Out of Memory");
    return {};
  }
  image.fill(Qt::white);
  for (int y = 0; y < w; ++y) {
    const unsigned char* row = code->data + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      // The lowest bit of a module byte is its colour, 1 for dark; the other bits are ignored.
      // Light modules keep the white fill.
      if (!(row[x] & 1)) continue;
      for (int py = 0; py < kModulePixels; ++py) {
        uchar* line = image.scanLine(kQuietZone + kModulePixels * y + py);
        std::memset(line + 3 * (kQuietZone + kModulePixels * x), 0, 3 * kModulePixels);
      }
    }
  }
  return image;
}

CQRCodeObj::CQRCodeObj() {
  m_dwImageType = IMAGETYPE_QRCODE;
  m_strURL.clear();
}

std::unique_ptr<CObjControl> CQRCodeObj::Clone() const {
  auto qr = std::make_unique<CQRCodeObj>();
  if (!qr->CopyImage(0, this)) return nullptr;
  qr->m_dwImageType = IMAGETYPE_QRCODE;
  qr->m_strURL = m_strURL;
  return qr;
}

int CQRCodeObj::CreateQRCode() {
  // Dropped before encoding, so a failure leaves no symbol rather than one for an earlier text.
  m_pbmAdjust.reset();
  QImage symbol = CreateBarcodeImage(QRCodeBytes(m_strURL));
  if (symbol.isNull()) {
    AC_LOG("CreateBarcodeImage Failed!!");
    return 0;
  }
  m_dwImageType = IMAGETYPE_QRCODE;
  m_nImageWidth = std::uint32_t(symbol.width());
  m_nImageHeight = std::uint32_t(symbol.height());
  AC_LOG("%s(%dx%d)", m_strURL, symbol.width(), symbol.height());
  m_pbmAdjust = std::make_shared<QImage>(std::move(symbol));
  return 1;
}

int CQRCodeObj::DrawQRCodeObj(QPainter* dc) const {
  if (!dc) {
    AC_LOG("Invalide Parameter");
    return 0;
  }
  // Tested before the symbol, so that an object without a text counts as drawn and not as a
  // failure.
  if (m_strURL.isEmpty()) return 1;
  if (!m_pbmAdjust || m_pbmAdjust->isNull()) {
    AC_LOG("CreateBarcodeImage Failed");
    return 0;
  }
  if (!WithinDrawableReach(m_rtLayout)) {
    AC_LOG("QR code not drawn, beyond a page : %d,%d,%d,%d", m_rtLayout.left, m_rtLayout.top, m_rtLayout.right,
           m_rtLayout.bottom);
    // Reported as success, since a 0 would make the page's QR layer fail.
    return 1;
  }
  dc->save();
  dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
  dc->drawImage(ToQRectF(m_rtLayout), *m_pbmAdjust);
  dc->restore();
  return 1;
}
