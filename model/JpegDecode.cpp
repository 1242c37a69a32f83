/*
 * Decodes a JPEG through libjpeg directly into a 32-bit QImage, from a path or an open stream.
 * Whatever cannot be decoded here ends as a null image, which callers must test for.
 */
#include "model/JpegDecode.h"

#include "model/JpegError.h"
#include "platform/Log.h"

#include <QFile>

#include <cstring>

namespace {

// Largest picture decoded here (pixels), as the general reader's limit.
constexpr unsigned long long kMaxPixels = 256ull * 1024 * 1024;

// Plain C state only between setjmp and longjmp: the image lives in the caller.
bool DecodeInto(std::FILE* file, QImage* out) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  PrepareJpegDecompress(&cinfo, &err);
  // A libjpeg error in the calls below jumps back here, so cleanup happens in this branch.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  // libjpeg does not convert these four-ink colours to BGRA. 16384 x 16384 pixels just meets the
  // limit and passes; at four bytes each that is 1 GiB.
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK ||
      static_cast<unsigned long long>(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_BGRA;  // QImage's 32-bit layout on little-endian machines
  jpeg_start_decompress(&cinfo);
  *out = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_ARGB32_Premultiplied);
  if (out->isNull()) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // jpeg_read_scanlines advances output_scanline itself, which ends the loop.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->scanLine(int(cinfo.output_scanline));
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

// The stream stays open for the caller to close. A picture half filled before an error is dropped,
// not returned.
QImage DecodeJpegStream(std::FILE* file) {
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA rows are QImage's 32-bit layout only on little-endian");
  QImage image;
  if (!file || !DecodeInto(file, &image)) return {};
  return image;
}

QImage DecodeJpegFile(const QString& path) {
  std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
  if (!file) return {};
  QImage image = DecodeJpegStream(file);
  std::fclose(file);
  if (image.isNull()) AC_LOG("not decoded here: %s", path);
  return image;
}
