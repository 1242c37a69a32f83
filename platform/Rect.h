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
// The rectangle moved by (dx, dy).
inline RECT ShiftedRect(const RECT& rc, int dx, int dy) { return RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy}; }
// The rectangle moved by the least that brings each edge inside the area, its
// size kept: the left edge first, then the right one (a rectangle wider than
// the area stands at its left edge), and the top before the bottom alike.
inline RECT ShiftedInside(RECT rc, const RECT& area) {
  if (rc.left < area.left)
    rc = ShiftedRect(rc, area.left - rc.left, 0);
  else if (rc.right > area.right)
    rc = ShiftedRect(rc, area.right - rc.right, 0);
  if (rc.top < area.top)
    rc = ShiftedRect(rc, 0, area.top - rc.top);
  else if (rc.bottom > area.bottom)
    rc = ShiftedRect(rc, 0, area.bottom - rc.bottom);
  return rc;
}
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
