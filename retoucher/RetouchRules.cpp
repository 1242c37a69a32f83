/*
 * Works out the geometry, pixel changes, stamp boxes, date checks and file names of photo
 * retouching, mostly as functions of their arguments alone. Two coordinate systems meet here: view
 * pixels of the fitted picture and pixels of the photo itself. ComputeFit yields the scale between
 * them, and the trim, zoom-out and stamp functions take that scale back as fitScale. RedEyeFix and
 * ApplyColour write into a picture passed by the caller, while StraightenImage builds a new one
 * through NewPicture. The zoom and print-size tables are constant, so no call depends on an
 * earlier one except through the values handed on.
 */
#include "retoucher/RetouchRules.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sys/mman.h>

namespace ac::retouch {

namespace {
// Remembers the mapping as mmap returned it; the pixel pointer inside the QImage is rounded up and
// could not be used to unmap.
struct Mapping {
  void* base;
  size_t length;
};
// QImage calls this when the last copy sharing the pixels is gone, so the memory outlives the
// image NewPicture first returned.
void Unmap(void* info) {
  auto* m = static_cast<Mapping*>(info);
  ::munmap(m->base, m->length);
  delete m;
}
}  // namespace

QImage NewPicture(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const size_t bytes = size_t(width) * size_t(height) * 4;
  constexpr size_t kHuge = size_t(2) << 20;
  // Below 8 MiB an ordinary QImage is used: 1600 x 1200 needs 7,680,000 bytes and stays here,
  // while a 24-megapixel photo goes on to the mapping.
  if (bytes < 4 * kHuge) return QImage(width, height, QImage::Format_RGB32);
  // The extra 2 MiB is room for rounding the start up to a huge-page boundary, which moves it by
  // less than 2 MiB, so the pixels still end inside the mapping.
  const size_t length = bytes + kHuge;
  void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return QImage(width, height, QImage::Format_RGB32);
  auto* aligned = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(base) + kHuge - 1) & ~uintptr_t(kHuge - 1));
  (void)::madvise(aligned, bytes, MADV_HUGEPAGE);
#ifndef MADV_POPULATE_WRITE
// Defined for system headers that lack it. Both madvise results are ignored because they only
// affect speed: if the kernel refuses, pages are supplied when first touched.
#define MADV_POPULATE_WRITE 23
#endif
  (void)::madvise(aligned, bytes, MADV_POPULATE_WRITE);
  QImage image(aligned, width, height, qsizetype(width) * 4, QImage::Format_RGB32, Unmap, new Mapping{base, length});
  if (image.isNull()) ::munmap(base, length);
  return image;
}

// ---- zoom and fit --------------------------------------------------------

const std::array<float, kZoomCount>& ZoomTable() {
  static const std::array<float, kZoomCount> table = {0.125f, 1.0f / 6.0f, 0.25f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f,
                                                       1.0f,   1.5f,        2.0f,  3.0f,        4.0f};
  return table;
}

float ClampZoom(float zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

Fit ComputeFit(int imageWidth, int imageHeight, int clientWidth, int clientHeight) {
  Fit fit;
  if (imageWidth <= 0 || imageHeight <= 0) return fit;
  // A photo that fits is shown at 1:1 and never enlarged. Index 7 is the 1.5 step, so ZoomOutStep
  // takes table steps down to 1.5 and from there returns to the fit.
  if (imageWidth <= clientWidth && imageHeight <= clientHeight) {
    fit.scale = 1.0f;
    fit.smallestZoomIndex = 7;
    fit.viewWidth = imageWidth;
    fit.viewHeight = imageHeight;
    fit.zoom = 1.0f;
    fit.zoomIndex = kZoomOneIndex;
    return fit;
  }
  // With a square client area this fits the longer side. A 3000 x 2000 photo in 640 x 640 gets
  // zoom 640 / 3000 = 0.2133 and a view of 640 x 427.
  const float zoom = imageWidth < imageHeight ? float(clientHeight) / float(imageHeight)
                                              : float(clientWidth) / float(imageWidth);
  fit.zoom = zoom;
  fit.zoomIndex = -1;
  const auto& table = ZoomTable();
  // The first table entry above the fitted zoom is the lowest step zooming out may use; for 0.2133
  // that is index 2 (0.25). If no entry is larger, kZoomCount stays and no table step qualifies.
  fit.smallestZoomIndex = kZoomCount;
  for (int i = 0; i < kZoomCount; ++i) {
    if (table[size_t(i)] > zoom) {
      fit.smallestZoomIndex = i;
      break;
    }
  }
  fit.scale = zoom;
  fit.viewWidth = int(std::floor(zoom * float(imageWidth) + 0.5f));
  fit.viewHeight = int(std::floor(zoom * float(imageHeight) + 0.5f));
  return fit;
}

// The comparison is strict, so a zoom equal to a table entry moves on to the next one. From a fit
// of 0.2133 the step is index 2, and at 4.0 there is none.
std::optional<int> ZoomInStep(float zoom) {
  const auto& table = ZoomTable();
  for (int i = 0; i < kZoomCount; ++i)
    if (table[size_t(i)] > zoom) return i;
  return std::nullopt;
}

ZoomOut ZoomOutStep(float zoom, float fitScale, int smallestZoomIndex) {
  const auto& table = ZoomTable();
  int index = -1;
  // The table ascends, so without a break the last match is the largest entry below zoom.
  for (int i = 0; i < kZoomCount; ++i)
    if (table[size_t(i)] < zoom) index = i;
  // With a fit of 0.2133 and smallest index 2, zoom 0.25 finds index 1, which is too small, and
  // goes to the fit. At 0.2133 itself nothing smaller is left and the click is refused.
  if (index >= 0 && index >= smallestZoomIndex) return {ZoomOut::Step, index};
  if (zoom > fitScale) return {ZoomOut::ToFit, -1};
  return {ZoomOut::Refused, -1};
}

// ---- trim frame ----------------------------------------------------------

double PrintSizeRatio(int printSize) {
  // No ratio exceeds 1, so callers divide the short side by it to get the long side and multiply
  // to go back. The free-size entry is not used by the frame functions, which branch on kFreeSize
  // first.
  static const double ratios[kPrintSizeCount] = {2.0 / 3.0,     2.0 / 3.0, 1.0, 1.0, 1.0, 1240.0 / 1801.0,
                                                  189.0 / 253.0, 1.0,       1240.0 / 1801.0};
  return printSize >= 0 && printSize < kPrintSizeCount ? ratios[printSize] : 1.0;
}

TrimMinimum TrimMinimumFor(float fitScale) {
  // At a fit scale of 0.25 the minimum is 160 x 120 view pixels.
  return {int(std::floor(640.0f * fitScale + 0.5f)), int(std::floor(480.0f * fitScale + 0.5f))};
}

RECT PlaceTrimFrame(int printSize, int viewWidth, int viewHeight) {
  RECT r{0, 0, viewWidth, viewHeight};
  if (printSize == kFreeSize || viewWidth <= 0 || viewHeight <= 0) return r;
  const double ratio = PrintSizeRatio(printSize);
  // The frame takes the orientation of the view. It first uses the full short side, and if the
  // long side then does not fit, it starts from the long side instead. For 640 x 480 at 2:3 the
  // width would be 720, so the height becomes 426 and the frame runs from top 27 to bottom 453.
  if (viewWidth > viewHeight) {
    const int w = int(viewHeight / ratio);
    if (w > viewWidth) {
      const int h = int(viewWidth * ratio);
      r.top = (viewHeight - h) / 2;
      r.bottom = r.top + h;
    } else {
      r.left = (viewWidth - w) / 2;
      r.right = r.left + w;
    }
  } else {
    const int h = int(viewWidth / ratio);
    if (h > viewHeight) {
      const int w = int(viewHeight * ratio);
      r.left = (viewWidth - w) / 2;
      r.right = r.left + w;
    } else {
      r.top = (viewHeight - h) / 2;
      r.bottom = r.top + h;
    }
  }
  return r;
}

RECT ClampTrimRect(RECT r, int viewWidth, int viewHeight) {
  // Only the offending edge moves, so the frame shrinks here, whereas MoveTrimFrame keeps its
  // size.
  if (r.left < 0) r.left = 0;
  else if (r.right > viewWidth) r.right = viewWidth;
  if (r.top < 0) r.top = 0;
  else if (r.bottom > viewHeight) r.bottom = viewHeight;
  return r;
}

RECT MoveTrimFrame(const RECT& r, int dx, int dy, int viewWidth, int viewHeight) {
  // The step is shortened before it is applied to both edges, which preserves the size: with left
  // at 10, a dx of -25 becomes -10.
  if (r.left + dx < 0) dx = -r.left;
  else if (r.right + dx > viewWidth) dx = viewWidth - r.right;
  if (r.top + dy < 0) dy = -r.top;
  else if (r.bottom + dy > viewHeight) dy = viewHeight - r.bottom;
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

RECT DragTrimCorner(const RECT& frame, int handle, POINT p, int printSize, int viewWidth, int viewHeight,
                    float fitScale) {
  p.x = std::clamp(p.x, 0, viewWidth);
  p.y = std::clamp(p.y, 0, viewHeight);
  // The dragged corner moves away from the anchor in the direction (sx, sy).
  const int sx = (handle == 3 || handle == 5) ? 1 : -1;
  // Corners 3 and 5 lie on the right and 5 and 7 at the bottom, so the anchor is the corner
  // diagonally opposite the dragged one.
  const int sy = (handle == 5 || handle == 7) ? 1 : -1;
  const int ax = sx > 0 ? frame.left : frame.right;
  const int ay = sy > 0 ? frame.top : frame.bottom;
  const bool portrait = std::abs(p.x - ax) < std::abs(p.y - ay);
  const TrimMinimum min = TrimMinimumFor(fitScale);
  // Both extents turn negative when the pointer crosses the anchor; the minimums below then bring
  // them back to a positive size, so the frame does not flip over.
  int w = sx * (p.x - ax);
  int h = sy * (p.y - ay);
  if (printSize == kFreeSize) {
    w = std::max(w, portrait ? min.shortSide : min.longSide);
    h = std::max(h, portrait ? min.longSide : min.shortSide);
  } else {
    // With a print size only the longer extent follows the pointer and the other is derived from
    // it. Dragging corner 5 from anchor (0, 0) to (300, 100) at 2:3 gives w = 300 and h = 200; the
    // pointer's 100 only decides the orientation.
    const double ratio = PrintSizeRatio(printSize);
    if (portrait) {
      const int maxH = int(std::floor(viewWidth / ratio + 0.5));
      if (h > maxH) h = maxH;
      else if (h < min.longSide) h = min.longSide;
      w = int(std::floor(h * ratio + 0.5));
    } else {
      const int maxW = int(std::floor(viewHeight / ratio + 0.5));
      if (w > maxW) w = maxW;
      else if (w < min.longSide) w = min.longSide;
      h = int(std::floor(w * ratio + 0.5));
    }
  }
  const int mx = ax + sx * w, my = ay + sy * h;
  RECT r{std::min(ax, mx), std::min(ay, my), std::max(ax, mx), std::max(ay, my)};
  return ClampTrimRect(r, viewWidth, viewHeight);
}

RECT TrimRectToImage(const RECT& frame, int printSize, int viewWidth, int viewHeight, int imageWidth,
                     int imageHeight, float fitScale) {
  if (imageWidth <= 0 || imageHeight <= 0) return {};
  const double f = fitScale > 0 ? fitScale : 1.0;
  auto spanX = [&] {
    // The start is scaled by the fit, but the length is taken as a share of the view. With 3000
    // photo pixels shown in 640, a frame from 100 to 420 starts at 468 and is 320 / 640 * 3000 =
    // 1500 long.
    const int x0 = int(frame.left / f);
    return std::pair{x0, x0 + int(double(frame.right - frame.left) / std::max(viewWidth, 1) * imageWidth)};
  };
  auto spanY = [&] {
    const int y0 = int(frame.top / f);
    return std::pair{y0, y0 + int(double(frame.bottom - frame.top) / std::max(viewHeight, 1) * imageHeight)};
  };
  auto [x0, x1] = spanX();
  auto [y0, y1] = spanY();
  if (printSize != kFreeSize) {
    // A print-size frame that spans the view takes the whole photo side, so truncation cannot drop
    // its last pixels.
    const bool fullWidth = frame.left <= 0 && frame.right >= viewWidth;
    const bool fullHeight = frame.top <= 0 && frame.bottom >= viewHeight;
    if (fullWidth) x0 = 0, x1 = imageWidth;
    if (fullHeight) y0 = 0, y1 = imageHeight;
  }
  // Rounding of the view size can carry the crop past the picture's edge.
  x0 = std::clamp(x0, 0, imageWidth - 1);
  y0 = std::clamp(y0, 0, imageHeight - 1);
  // The start was limited to the last pixel first, so x0 + 1 cannot exceed imageWidth. This keeps
  // the clamp range valid and the crop at least one pixel wide; the same holds for y.
  x1 = std::clamp(x1, x0 + 1, imageWidth);
  y1 = std::clamp(y1, y0 + 1, imageHeight);
  return {x0, y0, x1, y1};
}

POINT HandlePoint(const RECT& r, int handle) {
  // Odd handles are corners and even ones edge middles. Right and bottom are excluded edges, hence
  // the - 1 below: in {0, 0, 640, 480} handle 4 is (639, 240).
  const int midX = r.left + (r.right - r.left) / 2, midY = r.top + (r.bottom - r.top) / 2;
  switch (handle) {
    case 1: return {r.left, r.top};
    case 2: return {midX, r.top};
    case 3: return {r.right - 1, r.top};
    case 4: return {r.right - 1, midY};
    case 5: return {r.right - 1, r.bottom - 1};
    case 6: return {midX, r.bottom - 1};
    case 7: return {r.left, r.bottom - 1};
    case 8: return {r.left, midY};
    default: return {};
  }
}

// ---- red eye and colour --------------------------------------------------

bool RedEyePixel(int& red, int& green, int& blue) {
  // Red must exceed half of the stronger other channel by more than 25. (120, 60, 80) gives 120 -
  // 40 = 80 and turns into grey 60; (60, 70, 70) gives exactly 25 and stays.
  const int m = std::max(green, blue) / 2;
  if (red - m <= 25) return false;
  red = green;
  blue = green;
  return true;
}

void RedEyeFix(QImage& image, const RECT& rect) {
  if (image.isNull() || rect.right <= rect.left || rect.bottom <= rect.top) return;
  // Centre and radii come from the unclipped rectangle, so an ellipse hanging over the photo's
  // edge keeps its shape; only the loop bounds are clipped.
  const double cx = (rect.left + rect.right) / 2.0, cy = (rect.top + rect.bottom) / 2.0;
  const double a = (rect.right - rect.left) / 2.0, b = (rect.bottom - rect.top) / 2.0;
  const int x0 = std::max(rect.left, 0), y0 = std::max(rect.top, 0);
  const int x1 = std::min(rect.right, image.width()), y1 = std::min(rect.bottom, image.height());
  // The loop reads each pixel as a 32-bit QRgb, so other formats must be converted before scanLine
  // is used.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_RGB32);
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    // The 0.5 tests the pixel's centre, which keeps the ellipse symmetrical. The early return
    // above guarantees that neither radius is zero.
    const double dy = (y + 0.5 - cy) / b;
    for (int x = x0; x < x1; ++x) {
      const double dx = (x + 0.5 - cx) / a;
      if (dx * dx + dy * dy > 1.0) continue;
      int r = qRed(row[x]), g = qGreen(row[x]), bl = qBlue(row[x]);
      if (RedEyePixel(r, g, bl)) row[x] = qRgb(r, g, bl);
    }
  }
}

POINT LimitRedEyeBand(POINT start, POINT pointer) {
  return {std::clamp(pointer.x, start.x - 300, start.x + 300), std::clamp(pointer.y, start.y - 300, start.y + 300)};
}

ColourGains ColourGainsFor(int amount) {
  // The magnitude of amount must stay below 255 or the main divisor reaches zero. An amount of 51
  // gives main = 255 / 204 = 1.25 and green = 255 / 224.4 = 1.136; 0 gives 1.0 for both.
  const float m = float(std::abs(amount));
  const float main = 255.0f / (255.0f - m);
  const float green = amount <= 0 ? 255.0f / (255.0f - 0.2f * m) : 255.0f / (255.0f - 0.6f * m);
  return {main, green};
}

int GainChannel(int value, float gain) { return std::min(255, int(float(value) * gain)); }

void ApplyColour(const QImage& src, QImage& dst, int amount) {
  const ColourGains g = ColourGainsFor(amount);
  // The gains are worked out once per channel value instead of once per pixel. Up to 0 the main
  // gain raises red, above 0 it raises blue, and green rises with either. At gain 1.25, 200
  // becomes 250 and 210 stops at 255.
  uchar lutR[256], lutG[256], lutB[256];
  for (int v = 0; v < 256; ++v) {
    lutG[v] = uchar(GainChannel(v, g.green));
    lutR[v] = amount <= 0 ? uchar(GainChannel(v, g.main)) : uchar(v);
    lutB[v] = amount > 0 ? uchar(GainChannel(v, g.main)) : uchar(v);
  }
  // Only the area common to both pictures is written, and both must hold 32-bit pixels.
  const int w = std::min(src.width(), dst.width()), h = std::min(src.height(), dst.height());
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb p = in[x];
      out[x] = qRgb(lutR[qRed(p)], lutG[qGreen(p)], lutB[qBlue(p)]);
    }
  }
}

// ---- straighten ----------------------------------------------------------

Straighten StraightenFor(int viewWidth, int viewHeight, float angle) {
  const float pi = 4.0f * std::atan(1.0f);
  // The sign is dropped because turning either way hides the same amount.
  const float rad = std::fabs(angle) * pi / 180.0f;
  const float c = std::cos(rad), s = std::sin(rad);
  const float halfW = float(viewWidth) / 2.0f, halfH = float(viewHeight) / 2.0f;
  // Size of the centred box left after the turn, truncated to an even number. A 640 x 427 view at
  // 5 degrees gives 600 x 368, and the scale is the larger of 427 / 368 = 1.160 and 640 / 600 =
  // 1.067.
  const int innerW = 2 * int(halfW * c - halfH * s);
  const int innerH = 2 * int(halfH * c - halfW * s);
  float scale = 1.0f;
  if (innerW > 0 && innerH > 0)
    scale = std::max(float(viewHeight) / float(innerH), float(viewWidth) / float(innerW));
  return {innerW, innerH, std::max(scale, 1.0f)};
}

RECT StraightenCrop(int imageWidth, int imageHeight, float scale) {
  // A scale of at least 1, as StraightenFor returns, keeps the crop inside the photo. For 3000 x
  // 2000 and 427 / 368 it is 2585 x 1723 at (207, 138).
  const int w = int(float(imageWidth) / scale), h = int(float(imageHeight) / scale);
  const int x = (imageWidth - w) / 2, y = (imageHeight - h) / 2;
  return {x, y, x + w, y + h};
}

QImage StraightenImage(const QImage& image, float angle, float scale) {
  const RECT crop = StraightenCrop(image.width(), image.height(), scale);
  QImage out = NewPicture(crop.right - crop.left, crop.bottom - crop.top);
  if (out.isNull()) return {};
  // NewPicture leaves the contents undefined, so pixels the turned photo does not fully cover need
  // a background.
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QTransform t;
  // QTransform applies the last call first: the photo's centre moves to the origin, is turned
  // there, moves back, and is then shifted by the crop corner. Reordering these calls would turn
  // the photo about another point.
  t.translate(-crop.left, -crop.top);
  t.translate(image.width() * 0.5, image.height() * 0.5);
  t.rotate(angle);
  t.translate(-image.width() * 0.5, -image.height() * 0.5);
  painter.setTransform(t);
  painter.drawImage(0, 0, image);
  painter.end();
  return out;
}

// ---- text and date stamps ------------------------------------------------

int SizeOfStep(int step) { return step >= 1 && step <= 5 ? 6 + 6 * step : 0; }

RECT DateStampRect(int viewWidth, int viewHeight, int step) {
  const int g = SizeOfStep(step);
  // The box is 10 g wide and g + 10 high. Step 3 has g = 24, so in a 640 x 427 view it is {366,
  // 359, 606, 393}.
  return {viewWidth - 11 * g - 10, viewHeight - 2 * g - 20, viewWidth - g - 10, viewHeight - g - 10};
}

bool CaptionMayStart(POINT p, int viewWidth, int viewHeight, int points) {
  // g is half the height of the caption box, so the box fits above and below the click. For 24
  // points y must lie between 17 and viewHeight - 17.
  const int g = (points + 10) / 2;
  return p.x >= 0 && p.x <= viewWidth - 30 && p.y >= g && p.y <= viewHeight - g;
}

RECT NewCaptionRect(POINT p, int viewWidth, int points) {
  // The editor sits at (x + 5, y - (size + 10) / 2 + 1), 191 wide (or up to
  // the right edge) and size + 8 high; the box adds 5 left, 4 right, 1 above
  // and below.
  const int top = p.y - (points + 10) / 2 + 1;
  // In a 640-wide view a 24-point caption at (100, 100) gets {100, 83, 300, 117}. At x = 500 the
  // width shrinks to 131 and the right side lands exactly on 640. CaptionMayStart's limit on x
  // leaves at least 21.
  const int width = p.x + 200 < viewWidth ? 191 : viewWidth - p.x - 9;
  return {p.x, top - 1, p.x + 5 + width + 4, top + points + 8 + 1};
}

// Dividing by the fit scale keeps the text as large relative to the photo as it was in the view:
// 24 points at 0.25 become 96.
int RenderPoints(int points, float fitScale) { return fitScale > 0 ? int(float(points) / fitScale) : points; }

// Adding 36, half the divisor, rounds to nearest: 14 points are 18.67 pixels and give 19.
int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

QString TrimCaption(const QString& text) {
  // The second loop stops at b, so a text of spaces alone becomes empty. Tabs and full-width
  // spaces are kept.
  qsizetype b = 0, e = text.size();
  while (b < e && text[b] == QLatin1Char(' ')) ++b;
  while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
  return text.mid(b, e - b);
}

// ---- EXIF shooting date --------------------------------------------------

namespace {
// Reading stops at the first character that is not a digit or at the end of the text, so blank or
// absent fields give 0 and no result is negative.
int FieldAt(std::string_view text, size_t offset, size_t length) {
  int value = 0;
  for (size_t i = offset; i < offset + length && i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}
struct ExifDate {
  int year, month, day, hour, minute, second;
};
ExifDate ParseExifDate(std::string_view text) {
  // Fields are read at fixed offsets and the separators between them are not checked. A text
  // holding just the ten-character date yields the time 00:00:00.
  return {FieldAt(text, 0, 4),  FieldAt(text, 5, 2),  FieldAt(text, 8, 2),
          FieldAt(text, 11, 2), FieldAt(text, 14, 2), FieldAt(text, 17, 2)};
}
}  // namespace

bool IsValidExifDate(std::string_view text) {
  const ExifDate d = ParseExifDate(text);
  if (d.year < 1970 || d.year > 3000 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 23 ||
      d.minute > 59 || d.second > 59)
    return false;
  // The zero time of a camera without a clock, shifted by the time zones.
  return !(d.year == 1970 && d.month == 1 && d.day == 1 && d.hour < 12);
}

QString FormatExifDate(std::string_view text) {
  // The check also bounds every field to its printed width, so a non-empty result has 19
  // characters.
  if (!IsValidExifDate(text)) return {};
  const ExifDate d = ParseExifDate(text);
  return QString::asprintf("%04d.%02d.%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
}

// ---- names of saved photos -----------------------------------------------

QString FolderOfPath(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : path.left(slash);
}

QString JoinFolderName(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  return folder + QLatin1Char('/') + name;
}

bool IsSamePhoto(const QString& folderA, const QString& nameA, const QString& folderB, const QString& nameB) {
  if (nameA != nameB) return false;
  auto where = [](const QString& folder) {
    const QFileInfo info(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Resolves symbolic links and dot segments, so two spellings of one folder compare equal. It
    // is empty for a folder that does not exist, and the cleaned absolute path is compared
    // instead.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
  };
  return where(folderA) == where(folderB);
}

QString WithJpegExtension(const QString& name) {
  // The suffix is what follows the last dot: "a.JPG" stays as it is, "a.png" becomes "a.png.jpg".
  const QString suffix = QFileInfo(name).suffix();
  if (suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
      suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0)
    return name;
  return name + QLatin1String(".jpg");
}

QString ProposeSaveAsName(const QString& name, const std::function<bool(const QString&)>& taken) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString base = dot < 0 ? QString() : name.left(dot);
  const QString ext = dot < 0 ? name : name.mid(dot + 1);
  // Ends only when taken returns false. For "a.b.jpg" it tries "a.b_1.jpg", then "a.b_2.jpg",
  // since just the last dot splits the name.
  for (int n = 1;; ++n) {
    const QString candidate = QStringLiteral("%1_%2.%3").arg(base).arg(n).arg(ext);
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace ac::retouch
