#pragma once
// Small JPEG files made in memory for the picture tests: any colour space,
// baseline or progressive, with an optional Exif block (orientation, dates).
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <QString>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <jpeglib.h>
#include <map>
#include <string>
#include <vector>

namespace ac::test {

struct JpegShape {
  int width = 64;
  int height = 48;
  J_COLOR_SPACE space = JCS_YCbCr;  // JCS_YCbCr, JCS_GRAYSCALE, JCS_RGB, JCS_CMYK or JCS_YCCK
  bool progressive = false;
  int quality = 90;
  int restartRows = 0;  // restart markers every so many MCU rows
  bool noise = false;   // random pixels instead of the quadrants (large, hard-to-compress data)
  bool photo = false;   // smooth waves with a little grain, compressed as a camera photo is
};

// Pixel colour of the test pattern: four quadrants red, green, blue, white.
inline QColor PatternColor(int x, int y, int w, int h) {
  const bool right = x >= w / 2, bottom = y >= h / 2;
  if (!right && !bottom) return Qt::red;
  if (right && !bottom) return Qt::green;
  if (!right && bottom) return Qt::blue;
  return Qt::white;
}

inline QImage PatternImage(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixelColor(x, y, PatternColor(x, y, w, h));
  return img;
}

namespace detail {
struct FixtureError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};
inline void fixtureErrorExit(j_common_ptr c) { longjmp(reinterpret_cast<FixtureError*>(c->err)->jump, 1); }
}  // namespace detail

inline QByteArray MakeJpeg(const JpegShape& shape) {
  const bool cmyk = shape.space == JCS_CMYK || shape.space == JCS_YCCK;
  const bool grey = shape.space == JCS_GRAYSCALE;
  const int comps = cmyk ? 4 : (grey ? 1 : 3);
  std::vector<unsigned char> pixels(size_t(shape.width) * shape.height * comps);
  for (int y = 0; y < shape.height; ++y) {
    for (int x = 0; x < shape.width; ++x) {
      QColor c = PatternColor(x, y, shape.width, shape.height);
      if (shape.noise) c = QColor::fromRgb(static_cast<QRgb>((x * 2654435761u) ^ (y * 40503u) ^ (x * y * 97u)));
      if (shape.photo) {
        const int grain = int(((x * 2654435761u) ^ (y * 40503u)) % 41u) - 20;
        c = QColor(std::clamp(int(127 + 100 * std::sin(x / 17.0)) + grain, 0, 255),
                   std::clamp(int(127 + 100 * std::cos(y / 13.0)) - grain, 0, 255), (x * y) % 256);
      }
      unsigned char* p = &pixels[(size_t(y) * shape.width + x) * comps];
      if (grey) {
        p[0] = static_cast<unsigned char>(qGray(c.rgb()));
      } else if (cmyk) {  // inverted, as Adobe writes it
        const int k = 255 - std::max({c.red(), c.green(), c.blue()});
        p[0] = static_cast<unsigned char>(255 - (255 - c.red() - k));
        p[1] = static_cast<unsigned char>(255 - (255 - c.green() - k));
        p[2] = static_cast<unsigned char>(255 - (255 - c.blue() - k));
        p[3] = static_cast<unsigned char>(255 - k);
      } else {
        p[0] = static_cast<unsigned char>(c.red());
        p[1] = static_cast<unsigned char>(c.green());
        p[2] = static_cast<unsigned char>(c.blue());
      }
    }
  }
  jpeg_compress_struct cinfo;
  detail::FixtureError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = detail::fixtureErrorExit;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    free(out);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(shape.width);
  cinfo.image_height = JDIMENSION(shape.height);
  cinfo.input_components = comps;
  cinfo.in_color_space = cmyk ? JCS_CMYK : (grey ? JCS_GRAYSCALE : JCS_RGB);
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, shape.space);
  jpeg_set_quality(&cinfo, shape.quality, TRUE);
  if (shape.progressive) jpeg_simple_progression(&cinfo);
  cinfo.restart_in_rows = shape.restartRows;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &pixels[size_t(cinfo.next_scanline) * shape.width * comps];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  jpeg_destroy_compress(&cinfo);
  free(out);
  return bytes;
}

// The same file with other dimensions in its frame header: a small file that
// declares a huge picture (its data then runs short of the declared size).
inline QByteArray WithDeclaredSize(QByteArray jpeg, int width, int height) {
  for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
    const auto m = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
      jpeg[i + 5] = char(height >> 8), jpeg[i + 6] = char(height & 0xFF);
      jpeg[i + 7] = char(width >> 8), jpeg[i + 8] = char(width & 0xFF);
      break;
    }
  }
  return jpeg;
}

// Replaces the Exif block of a JPEG by the one that fill builds.
template <typename Fill>
inline QByteArray WithExifData(const QByteArray& jpeg, const Fill& fill) {
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
  image->readMetadata();
  Exiv2::ExifData exif;
  fill(exif);
  image->setExifData(exif);
  image->writeMetadata();
  Exiv2::BasicIo& io = image->io();
  io.seek(0, Exiv2::BasicIo::beg);
  const Exiv2::DataBuf buf = io.read(long(io.size()));
  return QByteArray(reinterpret_cast<const char*>(buf.pData_), qsizetype(buf.size_));
}

// Adds Exif values ("Exif.Image.Orientation" -> "6", "Exif.Photo.DateTimeOriginal" -> "2012:05:06 07:08:09").
inline QByteArray WithExif(const QByteArray& jpeg, const std::map<std::string, std::string>& values) {
  return WithExifData(jpeg, [&](Exiv2::ExifData& exif) {
    for (const auto& [key, value] : values) {
      if (key == "Exif.Image.Orientation") exif[key] = uint16_t(std::stoi(value));
      else exif[key] = value;
    }
  });
}

}  // namespace ac::test
