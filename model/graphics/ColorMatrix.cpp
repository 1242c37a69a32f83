#include "model/graphics/ColorMatrix.h"

#include "platform/Log.h"
#include "services/core/WorkerPool.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <vector>

void ColorMatrixIdentity(ColorMatrix* cm) {
  if (!cm) return;
  *cm = ColorMatrix{};
  for (int i = 0; i < 5; ++i) cm->m[i][i] = 1.0f;
}

int ColorMatrixMultiply(ColorMatrix* cm, const ColorMatrix* other, int order) {
  if (!cm || !other) return 2;
  const ColorMatrix& first = order == 0 ? *other : *cm;
  const ColorMatrix& second = order == 0 ? *cm : *other;
  float product[5][4];
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 5; ++k) sum += first.m[i][k] * second.m[k][j];
      product[i][j] = sum;
    }
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) cm->m[i][j] = product[i][j];
  return 0;
}

void ColorMatrixContrast(ColorMatrix* cm, float c) {
  ColorMatrix contrast;
  ColorMatrixIdentity(&contrast);
  const float offset = (1.0f - c) / 2.0f;
  for (int i = 0; i < 3; ++i) {
    contrast.m[i][i] = c;
    contrast.m[4][i] = offset;
  }
  ColorMatrixMultiply(cm, &contrast, 0);
}

void ColorMatrixBrightness(ColorMatrix* cm, float b) {
  ColorMatrix brightness;
  ColorMatrixIdentity(&brightness);
  for (int i = 0; i < 3; ++i) brightness.m[4][i] = b;
  ColorMatrixMultiply(cm, &brightness, 1);
}

void ColorMatrixSaturation(ColorMatrix* cm, float s) {
  static constexpr float kWeight[3] = {0.3086f, 0.6094f, 0.082f};
  ColorMatrix saturation;
  ColorMatrixIdentity(&saturation);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) saturation.m[i][j] = kWeight[i] * (1.0f - s) + (i == j ? s : 0.0f);
  ColorMatrixMultiply(cm, &saturation, 1);
}

ColorMatrix EffectMatrix(int effect) {
  ColorMatrix cm;
  ColorMatrixIdentity(&cm);
  auto setColumns = [&cm](const float (&rows)[5][3]) {
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 3; ++j) cm.m[i][j] = rows[i][j];
  };
  switch (effect) {
    case 1: {  // black and white
      const float r[5][3] = {{0.299f, 0.299f, 0.299f}, {0.587f, 0.587f, 0.587f}, {0.114f, 0.114f, 0.114f}, {}, {}};
      setColumns(r);
      break;
    }
    case 2: {  // sepia
      const float r[5][3] = {{0.393f, 0.349f, 0.272f}, {0.769f, 0.686f, 0.534f}, {0.189f, 0.168f, 0.131f}, {}, {}};
      setColumns(r);
      break;
    }
    case 3: {  // vivid
      const float r[5][3] = {{1.438f, -0.062f, -0.062f},
                             {-0.122f, 1.378f, -0.122f},
                             {-0.016f, -0.016f, 1.483f},
                             {},
                             {-0.03f, 0.05f, -0.02f}};
      setColumns(r);
      cm.m[4][3] = 1.0f;
      break;
    }
    case 4: {  // old paper (the texture is laid over afterwards)
      const float r[5][3] = {{0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f}, {0.125f, 0.125f, 0.125f}, {}, {0.2f, 0.2f, 0.2f}};
      setColumns(r);
      break;
    }
    case 5: {  // red and blue mixed
      const float r[5][3] = {{1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, {}, {}};
      setColumns(r);
      break;
    }
    case 6: {  // hard black and white
      const float r[5][3] = {{1.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 1.5f}, {}, {-1.0f, -1.0f, -1.0f}};
      setColumns(r);
      cm.m[4][3] = 1.0f;
      break;
    }
    case 7:  // dark parts transparent
      cm.m[0][3] = cm.m[1][3] = cm.m[2][3] = -1.0f;
      break;
    case 8: {  // negative
      const float r[5][3] = {{-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {}, {1.0f, 1.0f, 1.0f}};
      setColumns(r);
      break;
    }
    default:
      break;
  }
  return cm;
}

ColorMatrix BuildAdjustMatrix(int effect, int contrast, int brightness, int saturation) {
  ColorMatrix cm = EffectMatrix(effect);
  ColorMatrixContrast(&cm, float(contrast) / 100.0f);
  ColorMatrixBrightness(&cm, float(brightness) / 100.0f - 1.0f);
  ColorMatrixSaturation(&cm, float(saturation) / 100.0f);
  return cm;
}

int ClampColorTemp(int value) { return std::clamp(value, -kColorTempLimit, kColorTempLimit); }
int ClampStraight(int value) { return std::clamp(value, -kStraightLimit, kStraightLimit); }

ColorTempFactors MakeColorTempFactors(int t, unsigned percent) {
  t = ClampColorTemp(t);
  ColorTempFactors f;
  const int magnitude = std::abs(t);
  f.coolBlue = t > 0;
  f.k = 255.0f / float(255 - magnitude);
  const float o = t > 0 ? 0.6f * float(t) : 0.2f * float(magnitude);
  f.g = 255.0f / (255.0f - o);
  f.a = float(percent) / 100.0f;
  return f;
}

void ForEachRowBand(int rows, long long pixels, long long minPixels, const std::function<void(int, int)>& fn,
                    unsigned threads) {
  if (rows <= 0) return;
  const unsigned limit = threads == 0 ? ac::WorkerCount() : std::min(threads, ac::WorkerCount());
  if (pixels < minPixels || limit == 1 || rows < 2) {
    fn(0, rows);
    return;
  }
  // A few bands a thread, so that a thread slowed by other work holds up little.
  const int bands = int(std::min<long long>(rows, (long long)limit * 4));
  const int band = (rows + bands - 1) / bands;
  ac::ParallelFor(bands, [&](int i) {
    const int first = i * band;
    const int end = std::min(rows, first + band);
    if (first < end) fn(first, end);
  }, limit);
}

namespace {

// The pass in byte units: out[j] = sum over i of in[i] * m[i][j] + c[j], rounded and
// clamped to a byte, then scaled by k[j] (the temperature and transparency factors).
// Channels are red, green, blue, alpha.
struct PassCoeffs {
  float m[4][4];
  float c[4];
  float k[4];
};

// Eight pixels at a time with the compiler's vector types; the same source
// is built for AVX2 and for the baseline instruction set, chosen at run time.
typedef std::uint32_t U8x __attribute__((vector_size(32)));
typedef std::int32_t I8x __attribute__((vector_size(32)));
typedef float F8x __attribute__((vector_size(32)));

// The helpers below are internal and inlined: the vector calling convention
// of the baseline build does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

// Not under ThreadSanitizer: the loader calls a clone's resolver before the
// sanitizer's runtime is set up, and the instrumented resolver crashes there.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define AC_PASS_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define AC_PASS_CLONES
#endif
#define AC_PASS_INLINE inline __attribute__((always_inline))

// The coefficients spread over whole vectors once per row, out of the loop.
struct PassVectors {
  explicit PassVectors(const PassCoeffs& p) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m[i][j] = F8x{} + p.m[i][j];
    for (int j = 0; j < 4; ++j) {
      c[j] = F8x{} + p.c[j];
      k[j] = F8x{} + p.k[j];
    }
  }
  F8x m[4][4], c[4], k[4];
};

// Clamped to 0..255 and rounded; then, with factors, scaled and cut at 255.
template <bool kFactors>
AC_PASS_INLINE U8x FinishChannel(F8x v, F8x k) {
  const F8x zero{}, top = F8x{} + 255.0f;
  v = v < zero ? zero : v;
  v = v > top ? top : v;
  I8x rounded = __builtin_convertvector(v + 0.5f, I8x);
  if constexpr (kFactors) {
    F8x scaled = __builtin_convertvector(rounded, F8x) * k;
    scaled = scaled > top ? top : scaled;
    rounded = __builtin_convertvector(scaled, I8x);
  }
  return U8x(rounded);
}

// Eight pixels from in to out. Alpha enters the colours and leaves through
// the matrix only when kMixAlpha; otherwise it passes straight to its factor.
template <bool kMixAlpha, bool kFactors>
AC_PASS_INLINE void PassEight(const std::uint32_t* in, std::uint32_t* out, const PassVectors& p) {
  U8x px;
  std::memcpy(&px, in, sizeof px);
  const U8x low = U8x{} + 0xFFu;
  const F8x b = __builtin_convertvector(I8x(px & low), F8x);
  const F8x g = __builtin_convertvector(I8x((px >> 8) & low), F8x);
  const F8x r = __builtin_convertvector(I8x((px >> 16) & low), F8x);
  U8x result;
  if constexpr (kMixAlpha) {
    const F8x a = __builtin_convertvector(I8x(px >> 24), F8x);
    F8x o[4];
    for (int j = 0; j < 4; ++j) o[j] = r * p.m[0][j] + g * p.m[1][j] + b * p.m[2][j] + a * p.m[3][j] + p.c[j];
    result = FinishChannel<kFactors>(o[3], p.k[3]) << 24;
    result |= FinishChannel<kFactors>(o[0], p.k[0]) << 16 | FinishChannel<kFactors>(o[1], p.k[1]) << 8 |
              FinishChannel<kFactors>(o[2], p.k[2]);
  } else {
    F8x o[3];
    for (int j = 0; j < 3; ++j) o[j] = r * p.m[0][j] + g * p.m[1][j] + b * p.m[2][j] + p.c[j];
    if constexpr (kFactors) {
      // Alpha is a whole byte already: only its factor, when there is one, applies.
      F8x a = __builtin_convertvector(I8x(px >> 24), F8x) * p.k[3];
      const F8x top = F8x{} + 255.0f;
      a = a > top ? top : a;
      result = U8x(__builtin_convertvector(a, I8x)) << 24;
    } else {
      result = px & ~(U8x{} + 0xFFFFFFu);
    }
    result |= FinishChannel<kFactors>(o[0], p.k[0]) << 16 | FinishChannel<kFactors>(o[1], p.k[1]) << 8 |
              FinishChannel<kFactors>(o[2], p.k[2]);
  }
  std::memcpy(out, &result, sizeof result);
}

template <bool kMixAlpha, bool kFactors>
AC_PASS_INLINE void PassPixels(const std::uint32_t* in, std::uint32_t* out, int width, const PassCoeffs& coeffs) {
  const PassVectors p(coeffs);
  int x = 0;
  for (; x + 8 <= width; x += 8) PassEight<kMixAlpha, kFactors>(in + x, out + x, p);
  if (x < width) {
    // The last pixels through the same arithmetic, so that every pixel of a
    // colour comes out alike wherever it lies.
    std::uint32_t tail[8] = {};
    std::memcpy(tail, in + x, sizeof(std::uint32_t) * size_t(width - x));
    PassEight<kMixAlpha, kFactors>(tail, tail, p);
    std::memcpy(out + x, tail, sizeof(std::uint32_t) * size_t(width - x));
  }
}

AC_PASS_CLONES void PassRow(const std::uint32_t* in, std::uint32_t* out, int width, const PassCoeffs& p, bool mixAlpha,
                           bool factors) {
  if (mixAlpha && factors) PassPixels<true, true>(in, out, width, p);
  else if (mixAlpha) PassPixels<true, false>(in, out, width, p);
  else if (factors) PassPixels<false, true>(in, out, width, p);
  else PassPixels<false, false>(in, out, width, p);
}

bool IsIdentity(const ColorMatrix& cm) {
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j)
      if (cm.m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
  return true;
}

constexpr long long kParallelPixels = 1LL << 20;

}  // namespace

void ApplyColorPass(const QImage& source, QImage* target, const ColorMatrix* cm, const ColorTempFactors& factors,
                    unsigned threads) {
  if (!target) return;
  if (source.isNull()) {
    *target = QImage();
    return;
  }
  // In place when the target is the source; otherwise into the target's own
  // buffer when it fits and is not shared, else into a new one.
  const bool inPlace = target == &source;
  QImage src;  // the source as ARGB32, when not in place
  if (inPlace) {
    if (target->format() != QImage::Format_ARGB32) *target = target->convertToFormat(QImage::Format_ARGB32);
  } else {
    src = source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
  }
  const bool withMatrix = cm && !IsIdentity(*cm);
  const bool withFactors = !factors.IsNeutral();
  if (!withMatrix && !withFactors) {
    if (!inPlace) *target = src;
    return;
  }
  PassCoeffs p{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) p.m[i][j] = withMatrix ? cm->m[i][j] : (i == j ? 1.0f : 0.0f);
  for (int j = 0; j < 4; ++j) p.c[j] = withMatrix ? cm->m[4][j] * 255.0f : 0.0f;
  p.k[0] = factors.coolBlue ? 1.0f : factors.k;
  p.k[1] = factors.g;
  p.k[2] = factors.coolBlue ? factors.k : 1.0f;
  p.k[3] = factors.a;
  const bool alphaKept = !withMatrix || (cm->m[3][3] == 1.0f && cm->m[4][3] == 0.0f && cm->m[0][3] == 0.0f &&
                                         cm->m[1][3] == 0.0f && cm->m[2][3] == 0.0f && cm->m[3][0] == 0.0f &&
                                         cm->m[3][1] == 0.0f && cm->m[3][2] == 0.0f);
  if (!inPlace && (target->size() != src.size() || target->format() != QImage::Format_ARGB32 || !target->isDetached() ||
             target->constBits() == src.constBits())) {
    *target = QImage(src.size(), QImage::Format_ARGB32);
  }
  const int width = target->width(), height = target->height();
  uchar* out = target->bits();  // in place: detaches a picture shared with others
  if (!out) return;
  const uchar* in = inPlace ? out : src.constBits();
  const qsizetype inStride = inPlace ? target->bytesPerLine() : src.bytesPerLine(), outStride = target->bytesPerLine();
  ForEachRowBand(height, (long long)width * height, kParallelPixels, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      PassRow(reinterpret_cast<const std::uint32_t*>(in + y * inStride), reinterpret_cast<std::uint32_t*>(out + y * outStride),
              width, p, !alphaKept, withFactors);
  }, threads);
}

void ApplyColorPass(QImage* image, const ColorMatrix* cm, const ColorTempFactors& factors, unsigned threads) {
  if (!image || image->isNull()) return;
  ApplyColorPass(*image, image, cm, factors, threads);
}

int SetColor(QImage* bitmap, int colorTemp, unsigned transparency) {
  if (!bitmap || bitmap->isNull()) {
    AC_LOG("pBitmap : 0x%08x / st : %d / GetLastError : %d", quintptr(bitmap), 2, 0);
    return 0;
  }
  ApplyColorPass(bitmap, nullptr, MakeColorTempFactors(colorTemp, transparency));
  return 1;
}
