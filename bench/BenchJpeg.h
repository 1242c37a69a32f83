#pragma once
// What the page and compose benchmarks share: camera-like photos, and the
// reference work of bare libjpeg-turbo (decode a photo, encode a page).
#include <QImage>
#include <QString>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace bench {

// A photo-like picture: smooth gradients with fine detail, so JPEG has work to do.
inline QImage MakePhoto(int seed, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int n = (x * 7 + y * 13 + seed * 31) ^ (x * y >> 6);
      line[x] = qRgb((x / 16 + seed * 40 + (n & 15)) & 255, (y / 12 + (n >> 3 & 31)) & 255, ((x + y) / 28 + seed * 17) & 255);
    }
  }
  return image;
}

// Decodes a JPEG file into memory of its own, as the drawing holds a photo.
inline void DecodeJpegFile(const QString& path, std::unique_ptr<unsigned char[]>* pixels) {
  std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "rb");
  if (!file) return;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  pixels->reset(new unsigned char[size_t(cinfo.output_width) * cinfo.output_height * 4]);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels->get() + size_t(cinfo.output_scanline) * cinfo.output_width * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
}

// Encodes a page in memory; returns the size of the file it would be.
inline size_t EncodePage(const QImage& page, int quality) {
  const QImage rgb = page.format() == QImage::Format_RGB888 ? page : page.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(rgb.width());
  cinfo.image_height = JDIMENSION(rgb.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uchar*>(rgb.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return size;
}

}  // namespace bench
