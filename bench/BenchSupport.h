#pragma once
// Pieces shared by the benchmarks: photo-like pictures, timing, the best-run
// rule, and the reference work of bare libjpeg-turbo (decode a photo, encode a
// page).
#include <QImage>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <jpeglib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ac::bench {

inline double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A camera-like photo: smooth gradients with fine detail, so JPEG has work to do.
inline QImage MakePhoto(int width, int height, int seed) {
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

// Writes `count` camera-like photos (quality 92) into folder; their paths.
inline QStringList WritePhotos(const QString& folder, int count, int width, int height) {
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    paths << QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i));
    MakePhoto(width, height, i).save(paths.back(), "JPEG", 92);
  }
  return paths;
}

// A photo-like picture whose gradients span the whole picture, different per seed.
inline QImage photoLike(int w, int h, int seed) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int t = ((x * 7 + y * 13 + seed * 31) ^ (x * y >> 6)) & 31;
      row[x] = qRgb((x * 255 / w + t) & 255, (y * 255 / h + seed * 40) & 255, ((x + y) * 255 / (w + h) + t * 2) & 255);
    }
  }
  return img;
}

// Keeps the shortest run; a failed run (-1) poisons the result.
inline void keepBest(qint64& best, qint64 t) {
  if (t < 0 || best == -2) {
    best = -2;
    return;
  }
  if (best < 0 || t < best) best = t;
}

// Decodes a JPEG file into memory of its own, as the drawing holds a photo;
// with a minimum size, at the largest DCT reduction that still covers it.
inline void DecodeJpegFile(const QString& path, std::unique_ptr<unsigned char[]>* pixels, int minWidth = 0,
                           int minHeight = 0) {
  std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "rb");
  if (!file) return;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRA;
  if (minWidth > 0 && minHeight > 0) {
    for (int denom = 8; denom >= 1; denom /= 2) {
      if (int(cinfo.image_width) / denom >= minWidth && int(cinfo.image_height) / denom >= minHeight) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = unsigned(denom);
        break;
      }
    }
  }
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

// A line of /proc/self/status such as "VmRSS:" or "VmHWM:" (the peak), in
// MB; -1 when it cannot be read.
inline double ResidentMb(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  double mb = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, n) == 0) {
      mb = std::atof(line + n) / 1024.0;
      break;
    }
  }
  std::fclose(status);
  return mb;
}

// Starts the peak ("VmHWM:") again from the present size, so that a
// benchmark's own set-up does not count in the peak of the work it measures.
inline void ResetPeakResident() {
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

}  // namespace ac::bench
