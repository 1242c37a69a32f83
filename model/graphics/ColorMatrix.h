#pragma once
// Colour work on photos: 5x5 colour matrices in row-vector form and the pixel
// pass that applies them.
//
// A colour is the row (R, G, B, A, 1) with components 0..1; the result is
// that row times the matrix, so row i holds what component i contributes and
// the fifth row adds constants. Several adjustments are multiplied into one
// matrix and applied in a single pass over the pixels, together with the
// colour temperature and the transparency, which are byte operations.
//
// Pixels are QImage::Format_ARGB32 (not premultiplied; bytes blue, green,
// red, alpha in memory). Large pictures are processed in row bands on
// several threads.
#include <QImage>

#include <functional>

struct ColorMatrix {
  float m[5][5] = {};
};

// Zeroes the matrix and sets the diagonal to 1.
void ColorMatrixIdentity(ColorMatrix* cm);
// Multiplies the first four columns of cm by other: order 0 puts other before
// cm (other is applied to a colour first), order 1 after it. The fifth column
// keeps its values. 0, or 2 (invalid parameter) for a missing matrix.
int ColorMatrixMultiply(ColorMatrix* cm, const ColorMatrix* other, int order);
// Puts a contrast of factor c before the matrix: (v - 0.5) * c + 0.5.
void ColorMatrixContrast(ColorMatrix* cm, float c);
// Puts a brightness offset b after the matrix (added to R, G and B).
void ColorMatrixBrightness(ColorMatrix* cm, float b);
// Puts a saturation of factor s after the matrix (0 grey, 1 unchanged),
// with the luminance weights 0.3086, 0.6094, 0.082.
void ColorMatrixSaturation(ColorMatrix* cm, float s);
// The matrix of colour effect 1..8 (other numbers: identity).
ColorMatrix EffectMatrix(int effect);
// The photo's whole matrix: contrast, then the effect, then brightness, then
// saturation; percentages as the photo object stores them (100 neutral).
ColorMatrix BuildAdjustMatrix(int effect, int contrast, int brightness, int saturation);

// Ranges the editing panel offers and to which values from album files are
// held: beyond them the temperature and straightening arithmetic divides by
// zero or turns the picture inside out.
inline constexpr int kColorTempLimit = 100;  // -100..100
inline constexpr int kStraightLimit = 300;   // -300..300, that is -15..15 degrees
int ClampColorTemp(int value);
int ClampStraight(int value);

// Byte factors of the colour temperature and the transparency.
struct ColorTempFactors {
  bool coolBlue = false;  // t > 0 raises blue, otherwise red
  float k = 1.0f;         // factor of the raised blue or red
  float g = 1.0f;         // factor of green
  float a = 1.0f;         // factor of alpha
  bool IsNeutral() const { return k == 1.0f && g == 1.0f && a == 1.0f; }
};
// t the colour temperature (clamped to the panel's range), percent the transparency.
ColorTempFactors MakeColorTempFactors(int t, unsigned percent);

// The colour temperature and transparency pass alone: 1 on success, 0 for a
// missing or empty bitmap (logged). Other formats are converted to ARGB32.
int SetColor(QImage* bitmap, int colorTemp, unsigned transparency);

// Applies the matrix and then the byte factors to every pixel of source
// (converted to ARGB32 first) and writes the result to *target, in one pass:
// target's own buffer is reused when it is ARGB32 of the source's size, and
// target may be the source itself. A null matrix skips the matrix stage; with
// nothing to do, target shares the source's pixels. Rows are spread over at
// most `threads` threads (0: every core) for large pictures.
void ApplyColorPass(const QImage& source, QImage* target, const ColorMatrix* cm, const ColorTempFactors& factors,
                    unsigned threads = 0);
// The same pass in place.
void ApplyColorPass(QImage* image, const ColorMatrix* cm, const ColorTempFactors& factors, unsigned threads = 0);

// Runs fn(firstRow, endRow) over [0, rows) in bands, on the worker pool (at
// most `threads` threads, 0: every core) when there are at least minPixels
// pixels (rows x width).
void ForEachRowBand(int rows, long long pixels, long long minPixels, const std::function<void(int, int)>& fn,
                    unsigned threads = 0);
