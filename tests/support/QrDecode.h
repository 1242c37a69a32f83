/*
 * Flattens a picture to packed 8-bit grey, scans it with zbar for QR codes alone and returns one
 * byte array per symbol found.
 */
#pragma once
// Decodes QR symbols back with zbar (the test links PkgConfig::ZBAR).
#include <QByteArray>
#include <QImage>
#include <vector>
#include <zbar.h>

namespace ac::test {

// The bytes zbar reads from the image (raw, not converted to text).
inline std::vector<QByteArray> DecodeQr(const QImage& symbol) {
  const QImage grey = symbol.convertToFormat(QImage::Format_Grayscale8);
  std::vector<unsigned char> pixels;
  // QImage pads each line to a multiple of 4 bytes, so a 33-pixel row takes 36; copying row by row
  // drops the padding, which zbar would read as pixels.
  for (int y = 0; y < grey.height(); ++y)
    pixels.insert(pixels.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
  zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
  // ZBAR_NONE addresses every symbology, so this must come before QR is enabled.
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
  zbar::zbar_image_t* image = zbar::zbar_image_create();
  zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
  // With no cleanup handler zbar leaves the buffer alone; pixels must outlive image.
  zbar::zbar_image_set_data(image, pixels.data(), pixels.size(), nullptr);
  std::vector<QByteArray> found;
  // Nothing found (0) and a failed scan (-1) both give an empty list.
  if (zbar::zbar_scan_image(scanner, image) > 0) {
    for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(image); s; s = zbar::zbar_symbol_next(s))
      found.emplace_back(zbar::zbar_symbol_get_data(s), int(zbar::zbar_symbol_get_data_length(s)));
  }
  zbar::zbar_image_destroy(image);
  zbar::zbar_image_scanner_destroy(scanner);
  return found;
}

}  // namespace ac::test
