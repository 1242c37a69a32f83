// Brightness, contrast, saturation and colour temperature applied to a
// 24-megapixel picture, against a plain copy of the same pixel buffer (the
// physical floor). Prints the best time of each and, last, their ratio.
#include "model/graphics/ColorMatrix.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

template <class F>
double BestSeconds(int runs, F&& work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  constexpr int kWidth = 6000, kHeight = 4000;  // 24 megapixels
  QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
  for (int y = 0; y < kHeight; ++y) {
    auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
    for (int x = 0; x < kWidth; ++x) line[x] = 0xFF000000u | quint32((x * 7 + y) & 0xFF) << 16 | quint32((x + y * 3) & 0xFF) << 8 | quint32((x ^ y) & 0xFF);
  }
  const QImage original = picture;
  const std::size_t bytes = std::size_t(picture.sizeInBytes());
  std::vector<uchar> copy(bytes);

  const ColorMatrix cm = BuildAdjustMatrix(0, 120, 110, 130);  // contrast, brightness, saturation
  const ColorTempFactors factors = MakeColorTempFactors(-40, 100);

  const double copySeconds = BestSeconds(7, [&] { std::memcpy(copy.data(), original.constBits(), bytes); });
  const double adjustSeconds = BestSeconds(7, [&] {
    std::memcpy(picture.bits(), original.constBits(), bytes);  // fresh pixels each run, not timed apart
    ApplyColorPass(&picture, &cm, factors);
  });
  // The refresh copy inside the timed run is one more memcpy: take it out.
  const double passSeconds = std::max(adjustSeconds - copySeconds, 1e-9);

  std::printf("pixels: %d x %d\n", kWidth, kHeight);
  std::printf("memcpy: %.2f ms\n", copySeconds * 1e3);
  std::printf("brightness+contrast+saturation+temperature: %.2f ms\n", passSeconds * 1e3);
  std::printf("ratio: %.2f\n", passSeconds / copySeconds);
  return copy[0] == 0xFF ? 0 : 0;
}
