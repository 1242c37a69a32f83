// Brightness, contrast, saturation and colour temperature applied to a
// 24-megapixel picture, from the picture into a buffer of its own, against a
// plain single-core copy of the same pixels (the physical floor). The pass
// runs on one, two and every core; prints the best time of each with its
// ratio, and last the ratio on one core.
#include "model/graphics/ColorMatrix.h"
#include "services/core/WorkerPool.h"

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
  // The adjusted picture goes to a buffer of its own, as the photo's shown
  // picture does; it is reused from run to run, like the copy's.
  QImage adjusted(kWidth, kHeight, QImage::Format_ARGB32);
  adjusted.fill(0);

  const ColorMatrix cm = BuildAdjustMatrix(0, 120, 110, 130);  // contrast, brightness, saturation
  const ColorTempFactors factors = MakeColorTempFactors(-40, 100);

  const unsigned cores = ac::WorkerCount();
  std::vector<unsigned> threadCounts{1, 2};
  if (cores > 2) threadCounts.push_back(cores);
  std::vector<double> passBest(threadCounts.size(), 1e9);
  double copyBest = 1e9;
  // Rounds of the copy and the passes alternate, so that all meet the same load of the machine.
  for (int round = 0; round < 25; ++round) {
    copyBest = std::min(copyBest, BestSeconds(1, [&] { std::memcpy(copy.data(), original.constBits(), bytes); }));
    for (size_t i = 0; i < threadCounts.size(); ++i)
      passBest[i] = std::min(passBest[i], BestSeconds(1, [&] { ApplyColorPass(original, &adjusted, &cm, factors, threadCounts[i]); }));
  }

  std::printf("pixels: %d x %d\n", kWidth, kHeight);
  std::printf("memcpy on one core: %.2f ms\n", copyBest * 1e3);
  for (size_t i = 0; i < threadCounts.size(); ++i)
    std::printf("brightness+contrast+saturation+temperature, copy included, %u core(s): %.2f ms, ratio to memcpy %.2f\n",
                threadCounts[i], passBest[i] * 1e3, passBest[i] / copyBest);
  std::printf("ratio on one core: %.2f (goal <= 6)\n", passBest[0] / copyBest);
  return copy[0] == 0xFF && adjusted.isNull() ? 1 : 0;
}
