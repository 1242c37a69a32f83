/*
 * Computes rotations, fits and rotate-flips for rectangles, points, painters and pictures, holding
 * no state between calls. RotateTransform supplies the matrix for both painter rotation and turned
 * clips, while RotateRect goes through RotatePoint and POINTToRect in whole pixels.
 * SetRotateTransform and ResetRotateTransform work as a pair around drawing. GetRotateFlipType,
 * RotateFlipRect and RotateFlipImage must agree on one encoding: the low two bits count clockwise
 * quarter turns and bit 4 mirrors afterwards.
 */
#include "model/graphics/Geometry.h"

#include "platform/Log.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr float kPi = 3.14159265358979323846f;

float Radians(float angle) { return angle * kPi / 180.0f; }

// Compared exactly: 180, 450 or 89.9 do not count.
bool IsQuarterTurn(float angle) { return angle == 90.0f || angle == 270.0f || angle == -90.0f || angle == -270.0f; }

}  // namespace

QTransform RotateTransform(float angle, float cx, float cy) {
  const float a = Radians(angle);
  const float c = std::cos(a);
  const float s = std::sin(a);
  // The last two terms keep the centre fixed. Turning 90 about (10, 10) takes (20, 10) to (10,
  // 20), that is, from the right of the centre to below it.
  return QTransform(c, s, -s, c, cx - c * cx + s * cy, cy - c * cy - s * cx);
}

int SetRotateTransform(QPainter* dc, SavedTransform* old, float angle, float cx, float cy) {
  // Cleared first, so that after a return of 0 the matching ResetRotateTransform does nothing.
  if (old) *old = SavedTransform{};
  if (angle == 0.0f || !dc) return 0;
  if (old) *old = SavedTransform{true, dc->worldTransform()};
  dc->setWorldTransform(RotateTransform(angle, cx, cy), true);
  return 1;
}

void ResetRotateTransform(const SavedTransform& old, QPainter* dc) {
  if (!old.active || !dc) return;
  // Replaces the whole world transform, so changes made to it since SetRotateTransform are dropped
  // too.
  dc->setWorldTransform(old.transform);
}

void RotatePoint(float angle, int cx, int cy, POINT* pt) {
  if (!pt) return;
  const float a = Radians(angle);
  const float s = std::sin(a);
  const float c = std::cos(a);
  const float dx = float(pt->x - cx);
  const float dy = float(pt->y - cy);
  // Both results are computed before pt is written. At 45 degrees an offset of (10, 0) becomes
  // about (7.07, 7.07) and is stored as (7, 7).
  const float nx = c * dx - s * dy;
  const float ny = c * dy + s * dx;
  pt->x = cx + int(nx);
  pt->y = cy + int(ny);
}

void POINTToRect(RECT* rc, const POINT pt[4]) {
  if (!rc || !pt) return;
  *rc = RECT{pt[0].x, pt[0].y, pt[2].x, pt[2].y};
  for (int i = 0; i < 4; ++i) {
    AC_LOG("pt[%d] %d,%d", i, pt[i].x, pt[i].y);
    rc->left = std::min(rc->left, pt[i].x);
    rc->top = std::min(rc->top, pt[i].y);
    rc->right = std::max(rc->right, pt[i].x);
    rc->bottom = std::max(rc->bottom, pt[i].y);
  }
}

void RotateRect(RECT* rc, float angle, int cx, int cy) {
  if (!rc || IsRectEmpty(*rc) || !IsQuarterTurn(angle)) return;
  POINT pt[4] = {{rc->left, rc->top}, {rc->left, rc->bottom}, {rc->right, rc->bottom}, {rc->right, rc->top}};
  for (POINT& p : pt) RotatePoint(angle, cx, cy, &p);
  RECT box;
  POINTToRect(&box, pt);
  // Sides come from the original rectangle, since cutting in RotatePoint can leave the box a pixel
  // short. {0, 0, 40, 20} turned 90 about (20, 10) gives {10, -10, 30, 30}.
  const int width = rc->Width();
  const int height = rc->Height();
  *rc = RECT{box.left, box.top, box.left + height, box.top + width};
}

QSizeF TurnedHalfExtents(double w, double h, float angle) {
  const double a = double(angle) * std::numbers::pi / 180.0;
  // Absolute values make the extents independent of the turn's direction: 40 x 20 at 90 degrees
  // gives halves of about 10 and 20.
  const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
  return QSizeF((w * c + h * s) / 2.0, (w * s + h * c) / 2.0);
}

double GetVectorAngle(int x0, int y0, int x1, int y1, int x2, int y2) {
  const double ax = double(x1) - x0, ay = double(y1) - y0;
  const double bx = double(x2) - x0, by = double(y2) - y0;
  const double la = std::sqrt(ax * ax + ay * ay);
  const double lb = std::sqrt(bx * bx + by * by);
  if (la == 0.0 || lb == 0.0) return 0.0;
  // Rounding can push the quotient slightly past 1, where acos would return NaN.
  const double cosine = std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0);
  const double angle = std::acos(cosine);
  // The expanded cross product of the two vectors, in double so that large coordinates cannot
  // overflow an int. Opposite vectors give 0 here and so return +pi.
  const double cross = double(x1) * y2 + double(y0) * x2 + double(x0) * y1 - double(x0) * y2 - double(y1) * x2 -
                       double(y0) * x1;
  return cross < 0 ? -angle : angle;
}

int SetClip(QPainter* dc, const RECT& rc, float angle, Qt::ClipOperation op) {
  if (!dc || !dc->isActive()) {
    AC_LOG("st : %d / GetLastError : %d", 1, 0);
    return 0;
  }
  if (IsRectEmpty(rc)) {
    AC_LOG("rtClip(%d,%d,%d,%d)", rc.left, rc.top, rc.right, rc.bottom);
    return 0;
  }
  const QRectF r = ToQRectF(rc);
  if (angle == 0.0f) {
    dc->setClipRect(r, op);
    return 1;
  }
  QPainterPath path;
  path.addRect(r);
  const float cx = float(rc.left) + float(rc.Width()) / 2.0f;
  const float cy = float(rc.top) + float(rc.Height()) / 2.0f;
  // The path is turned rather than the painter, so there is no transform to restore; the painter's
  // own world transform still applies on top.
  dc->setClipPath(RotateTransform(angle, cx, cy).map(path), op);
  return 1;
}

namespace {

// Shared by fit and fill: limitByWidth says whether the width of the
// rectangle decides the size.
RECT FitOrFill(int left, int top, int right, int bottom, int pw, int ph, bool fill) {
  if (pw == 0 || ph == 0) return RECT{left, top, right, bottom};
  const std::int64_t w = std::int64_t(right) - left;
  const std::int64_t h = std::int64_t(bottom) - top;
  const long double byHeight = static_cast<long double>(h) / ph;
  const long double byWidth = static_cast<long double>(w) / pw;
  // For a 200 x 100 picture in a 100 x 100 rectangle, byHeight is 1 and byWidth 0.5. Fit goes by
  // width and gives {0, 25, 100, 75}; fill goes by height and gives {-50, 0, 150, 100}.
  const bool limitByWidth = fill ? !(byHeight > byWidth) : byHeight > byWidth;
  if (limitByWidth) {
    // Multiplied before dividing to keep precision, in 64 bits because the product may exceed an
    // int.
    const std::int64_t nh = w * ph / pw;
    const int t = int(top + (h - nh) / 2);
    return RECT{left, t, right, int(t + nh)};
  }
  const std::int64_t nw = h * pw / ph;
  const int l = int(left + (w - nw) / 2);
  return RECT{l, top, int(l + nw), bottom};
}

}  // namespace

RECT GetFitRect(int left, int top, int right, int bottom, int pictureWidth, int pictureHeight) {
  return FitOrFill(left, top, right, bottom, pictureWidth, pictureHeight, false);
}

RECT GetFillRect(int left, int top, int right, int bottom, int pictureWidth, int pictureHeight) {
  return FitOrFill(left, top, right, bottom, pictureWidth, pictureHeight, true);
}

float GetFitScale(float srcWidth, float srcHeight, float dstWidth, float dstHeight, bool contain) {
  if (srcWidth == 0.0f || srcHeight == 0.0f || dstWidth == 0.0f || dstHeight == 0.0f) return 0.0f;
  const float rs = srcHeight / srcWidth;
  const float rt = dstHeight / dstWidth;
  // A 200 x 100 source and a 100 x 100 target have rs 0.5 and rt 1: contain yields 0.5, cover
  // yields 1.
  const bool byWidth = contain ? rt > rs : rt <= rs;
  return byWidth ? dstWidth / srcWidth : dstHeight / srcHeight;
}

int GetRotateFlipType(int step, int current, int* swap) {
  if (swap) *swap = 0;
  if (step < 0 || step > 7 || current < 0 || current > 7) return current;
  if (swap) *swap = (step & 1) ? 1 : 0;
  // A type is "turn r quarters clockwise, then mirror f times". Mirroring
  // reverses the sense of a later turn: turn(a) after mirror = mirror after turn(-a).
  const int rs = step & 3, fs = step >> 2;
  const int rc = current & 3, fc = current >> 2;
  // Example: step 1 on current 4 (mirrored only) gives r = (0 - 1 + 4) & 3 = 3 and f = 1, so type
  // 7.
  const int r = fc ? (rc - rs + 4) & 3 : (rc + rs) & 3;
  const int f = (fs + fc) & 1;
  return r | (f << 2);
}

RECT RotateFlipRect(int width, int height, int type, const RECT& rc) {
  if (IsRectEmpty(rc)) return rc;
  // Width and height are the picture's before the turn. In a 40 x 20 picture, type 1 takes {0, 0,
  // 10, 5} to {15, 0, 20, 10}.
  const int W = width, H = height;
  const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
  switch (type) {
    case 1: return RECT{H - b, l, H - t, r};
    case 2: return RECT{W - r, H - b, W - l, H - t};
    case 3: return RECT{t, W - r, b, W - l};
    case 4: return RECT{W - r, t, W - l, b};
    case 5: return RECT{t, l, b, r};
    case 6: return RECT{l, H - b, r, H - t};
    case 7: return RECT{H - b, W - r, H - t, W - l};
    default: return rc;
  }
}

QImage RotateFlipImage(const QImage& image, int type) {
  if (image.isNull() || type <= 0 || type > 7) return image;
  QImage out = image;
  // The turn must come before the mirror: for type 5 the reverse order would yield type 7.
  if (const int quarters = type & 3) out = out.transformed(QTransform().rotate(90.0 * quarters));
  if (type & 4) out = out.mirrored(true, false);
  return out;
}

RECT GetCloseMarkRect(int top, int right, float zoom) {
  // Both sizes are cut to whole pixels, and zoom must be above 0. At zoom 2 they are 2 and 8, so
  // top 0 and right 100 give {90, 2, 98, 10}.
  const int inset = int(5.0f / zoom);
  const int side = int(17.0f / zoom);
  return RECT{right - inset - side, top + inset, right - inset, top + inset + side};
}
