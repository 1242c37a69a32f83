#pragma once
// Pieces shared by the benchmarks: photo-like pictures and the best-run rule.
#include <QImage>
#include <QtGlobal>

namespace ac::bench {

// A photo-like picture: gradients with some texture, different per seed.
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

}  // namespace ac::bench
