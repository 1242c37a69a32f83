#pragma once
// Small drawing and image tests shared by the page model and the windows:
// rotated outlines and frames, window regions from bitmaps, the RGB test of
// photo files and the panels' separator lines. They draw only through the
// QPainter they are given, so any thread may use them on its own images.
#include "platform/Rect.h"

#include <QImage>
#include <QRegion>
#include <QString>

#include <cstdio>

class QPainter;

// Outline of the rectangle (lines along left, top, right and bottom) with a
// one-pixel pen of the style and colour, turned by angle about its centre. The
// painter's transform and pen are left as they were. 0 for a null painter.
int DrawDashRect(Qt::PenStyle style, COLORREF color, QPainter* dc, const RECT& rc, float angle);
// A smooth frame of pen width inside the rectangle (x, y, width, height),
// turned by angle about its centre, in the colour with the opacity
// transparency percent (alpha = percent * 255 / 100). 0 for a null painter.
int FrameRect(QPainter* dc, float x, float y, float width, float height, float penWidth, float angle, COLORREF color,
              int transparency);
// The region of the pixels that are not pure black (alpha is ignored).
QRegion BitmapToRegion(const QImage& bitmap);
// True for a JPEG file in an RGB, grey or YCbCr colour space whose ICC profile
// (if any) does not name CMYK; false for every other file.
bool IsRGB(const QString& path);
// A grey line from x to x2 (excluded) at y and a white one at y2.
void DrawHorzSeparator(QPainter* dc, int x, int y, int x2, int y2);
// A line at x from y to y2 (excluded) in color1 and one at x2 in color2.
void DrawVertSeparator(COLORREF color1, QPainter* dc, int x, int y, int x2, int y2, COLORREF color2);

// The colour facts of a JPEG stream that IsRGB decides on.
struct JpegColourInfo {
  bool ok = false;          // a readable JPEG header
  unsigned flags = 0;       // colour-space bits: 0x10 RGB, 0x20 CMYK, 0x40 grey, 0x80 YCbCr, 0x100 YCCK
  QByteArray iccHead;       // the first (at most) 50 bytes of the ICC profile
};
// Reads the header of a JPEG stream (the stream is read from its position).
JpegColourInfo ReadJpegColourInfo(std::FILE* file);
