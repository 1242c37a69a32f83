#include "model/graphics/ColorMatrix.h"

#include "platform/Log.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

void ForEachRowBand(int rows, long long pixels, long long minPixels, const std::function<void(int, int)>& fn) {
  if (rows <= 0) return;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  if (pixels < minPixels || threads == 1 || rows < 2) {
    fn(0, rows);
    return;
  }
  threads = std::min<unsigned>(threads, unsigned(rows));
  std::vector<std::thread> workers;
  workers.reserve(threads - 1);
  const int band = (rows + int(threads) - 1) / int(threads);
  for (unsigned t = 1; t < threads; ++t) {
    const int first = int(t) * band;
    const int end = std::min(rows, first + band);
    if (first >= end) break;
    workers.emplace_back(fn, first, end);
  }
  fn(0, std::min(rows, band));
  for (std::thread& w : workers) w.join();
}

namespace {

// Matrix scaled for byte input and byte output.
struct ByteMatrix {
  float m[4][4];  // m[input][output]
  float c[4];     // constants, already in byte units
};

inline std::uint32_t ClampByte(float v) {
  v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
  return std::uint32_t(v + 0.5f);
}

inline std::uint32_t ScaleByte(std::uint32_t v, float f) {
  const float p = float(v) * f;
  return p >= 255.0f ? 255u : std::uint32_t(p);
}

// A matrix that leaves alpha alone, as tables: what each input byte
// contributes to each output colour (16-bit fixed point), and the byte maps
// of the temperature and transparency factors.
struct LookupPass {
  alignas(16) std::int32_t contrib[3][256][4];  // input r, g, b -> output r, g, b (4th unused)
  std::int32_t constant[3];
  std::uint8_t finish[4][256];      // r, g, b, a
};

constexpr int kFixedShift = 16;

void BuildLookup(LookupPass* lp, const ColorMatrix* cm, const ColorTempFactors& f) {
  const float scale = float(1 << kFixedShift);
  for (int i = 0; i < 3; ++i)
    for (int v = 0; v < 256; ++v) {
      for (int j = 0; j < 3; ++j)
        lp->contrib[i][v][j] = cm ? std::int32_t(std::lround(double(v) * cm->m[i][j] * scale)) : (i == j ? v << kFixedShift : 0);
      lp->contrib[i][v][3] = 0;
    }
  for (int j = 0; j < 3; ++j)
    lp->constant[j] = (cm ? std::int32_t(std::lround(double(cm->m[4][j]) * 255.0 * scale)) : 0) + (1 << (kFixedShift - 1));
  for (std::uint32_t v = 0; v < 256; ++v) {
    lp->finish[0][v] = std::uint8_t(f.coolBlue ? v : ScaleByte(v, f.k));
    lp->finish[1][v] = std::uint8_t(ScaleByte(v, f.g));
    lp->finish[2][v] = std::uint8_t(f.coolBlue ? ScaleByte(v, f.k) : v);
    lp->finish[3][v] = std::uint8_t(ScaleByte(v, f.a));
  }
}

[[maybe_unused]] inline std::uint32_t FixedToByte(std::int32_t v) {
  v >>= kFixedShift;
  return std::uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void LookupRow(std::uint32_t* px, int width, const LookupPass& lp) {
#ifdef __SSE2__
  // The three contributions are added as one vector; the saturating packs
  // clamp to 0..255.
  const __m128i constant = _mm_setr_epi32(lp.constant[0], lp.constant[1], lp.constant[2], 0);
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = px[x];
    __m128i sum = _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(lp.contrib[0][(p >> 16) & 0xFF])),
                                _mm_load_si128(reinterpret_cast<const __m128i*>(lp.contrib[1][(p >> 8) & 0xFF])));
    sum = _mm_add_epi32(sum, _mm_load_si128(reinterpret_cast<const __m128i*>(lp.contrib[2][p & 0xFF])));
    sum = _mm_srai_epi32(_mm_add_epi32(sum, constant), kFixedShift);
    const __m128i words = _mm_packs_epi32(sum, sum);
    const std::uint32_t rgb = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    px[x] = std::uint32_t(lp.finish[2][(rgb >> 16) & 0xFF]) | std::uint32_t(lp.finish[1][(rgb >> 8) & 0xFF]) << 8 |
            std::uint32_t(lp.finish[0][rgb & 0xFF]) << 16 | std::uint32_t(lp.finish[3][p >> 24]) << 24;
  }
#else
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = px[x];
    const std::int32_t* cr = lp.contrib[0][(p >> 16) & 0xFF];
    const std::int32_t* cg = lp.contrib[1][(p >> 8) & 0xFF];
    const std::int32_t* cb = lp.contrib[2][p & 0xFF];
    const std::uint32_t r = FixedToByte(cr[0] + cg[0] + cb[0] + lp.constant[0]);
    const std::uint32_t g = FixedToByte(cr[1] + cg[1] + cb[1] + lp.constant[1]);
    const std::uint32_t b = FixedToByte(cr[2] + cg[2] + cb[2] + lp.constant[2]);
    px[x] = std::uint32_t(lp.finish[2][b]) | std::uint32_t(lp.finish[1][g]) << 8 | std::uint32_t(lp.finish[0][r]) << 16 |
            std::uint32_t(lp.finish[3][p >> 24]) << 24;
  }
#endif
}

// A matrix that mixes alpha with the colours: in floating point.
void FloatRow(std::uint32_t* px, int width, const ByteMatrix& bm, const ColorTempFactors& f, bool withFactors) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = px[x];
    const float fb = float(p & 0xFF), fg = float((p >> 8) & 0xFF), fr = float((p >> 16) & 0xFF), fa = float(p >> 24);
    std::uint32_t out[4];
    for (int j = 0; j < 4; ++j)
      out[j] = ClampByte(fr * bm.m[0][j] + fg * bm.m[1][j] + fb * bm.m[2][j] + fa * bm.m[3][j] + bm.c[j]);
    std::uint32_t r = out[0], g = out[1], b = out[2], a = out[3];
    if (withFactors) {
      if (f.coolBlue)
        b = ScaleByte(b, f.k);
      else
        r = ScaleByte(r, f.k);
      g = ScaleByte(g, f.g);
      a = ScaleByte(a, f.a);
    }
    px[x] = b | (g << 8) | (r << 16) | (a << 24);
  }
}

bool IsIdentity(const ColorMatrix& cm) {
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j)
      if (cm.m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
  return true;
}

constexpr long long kParallelPixels = 1LL << 20;

}  // namespace

void ApplyColorPass(QImage* image, const ColorMatrix* cm, const ColorTempFactors& factors) {
  if (!image || image->isNull()) return;
  if (image->format() != QImage::Format_ARGB32) *image = image->convertToFormat(QImage::Format_ARGB32);
  const bool withMatrix = cm && !IsIdentity(*cm);
  ByteMatrix bm{};
  bool alphaKept = true;
  if (withMatrix) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) bm.m[i][j] = cm->m[i][j];
    for (int j = 0; j < 4; ++j) bm.c[j] = cm->m[4][j] * 255.0f;
    alphaKept = cm->m[3][3] == 1.0f && cm->m[4][3] == 0.0f && cm->m[0][3] == 0.0f && cm->m[1][3] == 0.0f &&
                cm->m[2][3] == 0.0f && cm->m[3][0] == 0.0f && cm->m[3][1] == 0.0f && cm->m[3][2] == 0.0f;
  }
  const bool withFactors = !factors.IsNeutral();
  if (!withMatrix && !withFactors) return;
  const int width = image->width();
  uchar* bits = image->bits();
  const qsizetype stride = image->bytesPerLine();
  const long long pixels = (long long)width * image->height();
  if (alphaKept) {
    auto lookup = std::make_unique<LookupPass>();
    BuildLookup(lookup.get(), withMatrix ? cm : nullptr, factors);
    const LookupPass& lp = *lookup;
    ForEachRowBand(image->height(), pixels, kParallelPixels, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) LookupRow(reinterpret_cast<std::uint32_t*>(bits + y * stride), width, lp);
    });
    return;
  }
  ForEachRowBand(image->height(), pixels, kParallelPixels, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      FloatRow(reinterpret_cast<std::uint32_t*>(bits + y * stride), width, bm, factors, withFactors);
  });
}

int SetColor(QImage* bitmap, int colorTemp, unsigned transparency) {
  if (!bitmap || bitmap->isNull()) {
    AC_LOG("pBitmap : 0x%08x / st : %d / GetLastError : %d", quintptr(bitmap), 2, 0);
    return 0;
  }
  ApplyColorPass(bitmap, nullptr, MakeColorTempFactors(colorTemp, transparency));
  return 1;
}
