#pragma once
// Pictures and timing shared by the benchmarks.
#include <QImage>

#include <chrono>

namespace ac::bench {

inline double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A photo-like picture: smooth gradients with fine detail, so JPEG has work to do.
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

}  // namespace ac::bench
