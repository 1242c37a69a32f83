#pragma once
// Integer rectangles and points of the page model. A rectangle is
// {left, top, right, bottom} with the right and bottom edge excluded; it is
// turned into a QRectF only where it is drawn. COLORREF is the stored colour
// form 0x00BBGGRR.
#include <QColor>
#include <QPoint>
#include <QRectF>
#include <cstdint>

using COLORREF = std::uint32_t;

struct POINT {
  int x = 0;
  int y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const RECT&, const RECT&) = default;
};

// No area: right <= left or bottom <= top.
inline bool IsRectEmpty(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }
// All four edges 0.
inline bool IsRectNull(const RECT& rc) { return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0; }
// Inside when left <= x < right and top <= y < bottom.
inline bool PtInRect(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

inline QRectF ToQRectF(const RECT& rc) { return QRectF(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top); }
inline QPoint ToQPoint(POINT pt) { return QPoint(pt.x, pt.y); }

inline COLORREF RGBRef(int r, int g, int b) {
  return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
// The colour with alpha (0..255); the stored form carries no alpha.
inline QColor ToQColor(COLORREF cr, int alpha = 255) {
  return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF), alpha);
}
