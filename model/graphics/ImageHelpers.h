#pragma once
// Picture helpers of the page model and the windows: drawing resource
// pictures, thumbnails, and the masks that shape photo frames.
//
// Masks come from the mask pack: picture n (type "PNG") is the overlay drawn
// over a photo (white outside the shape, transparent inside); picture
// n + 1000 is the cut mask whose grey level becomes the photo's opacity. A
// mask window (in the unrotated mask picture's pixels) is mapped onto the
// photo's frame rectangle; the rotate type turns and mirrors the mask
// (0..7: 90-degree clockwise steps 0..3, plus a horizontal flip from 4 on).
#include "platform/Rect.h"
#include "services/image/ImageSave.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

class QPainter;

// Draws a bitmap resource at (x, y); width or height 0 take the picture's
// own. With transparent set, pure red pixels are left out. Returns the
// rectangle drawn (x, y, width, height), empty on failure.
QRect DrawBitmapRes(QPainter* painter, unsigned bitmapId, int x, int y, int width, int height, bool transparent);
// Draws a PNG/GIF resource: mode 4 stretches the whole picture into the
// rectangle; any other mode tiles it as a texture with that wrap mode
// (0 tile, 1 flip X, 2 flip Y, 3 flip both). Returns the rectangle.
QRect DrawStreamRes(QPainter* painter, const QString& type, const QString& name, int x, int y, int width, int height,
                    int mode);
// Fills a rectangle with a COLORREF colour (0x00BBGGRR).
void FillColorRect(QPainter* painter, int x, int y, int width, int height, uint32_t colorref);
// A blank picture of the bit depth (32, 24, 16, 8 or 1); null for others.
QImage CreateDIB(int width, int height, int bitCount);
// The close mark (a red square with both diagonals) at the top-right corner
// of a rectangle wider and taller than 14 pixels.
void DrawCloseMark(QPainter* painter, int left, int top, int right, int bottom);

// A tile that repeats as the wrap mode asks: 0 the picture itself, 1 with a
// copy mirrored in x beside it, 2 mirrored in y below it, 3 both.
QImage WrapTile(const QImage& picture, int mode);

// Where the whole rotate-flipped mask picture (natural size w x h) must be
// drawn so that its window lands exactly on the frame: x, y, width, height.
QRect GetMaskDrawRect(const RECT& frame, const RECT& window, int maskWidth, int maskHeight,
                      int rotateType);
// The natural size of mask picture `index` of the type ("PNG" only), as the
// pack holds it; empty when it has none (index 0, another type, a missing
// pack or picture). A new mask's window is the whole of this picture.
QSize MaskPictureSize(uint32_t index, const QString& type);
// The overlay picture of mask `index`, rotate-flipped and scaled to its draw
// rectangle -- or, where that holds more pixels than twice the frame each
// way and than the mask picture (a window under half its picture), to a smaller size of the
// same proportions, which DrawMaskImage stretches over the draw rectangle --
// kept only where the cut mask (index + 1000) keeps the photo:
// outside the mask's shape it is transparent. *maskSize receives the
// picture's natural size. Null on failure (index 0, a type other than "PNG",
// a missing pack or picture).
QImage CreateMaskImage(uint32_t index, const QString& type, int rotateType, const RECT& frame,
                       const RECT& window, QSize* maskSize);
// Draws an overlay made by CreateMaskImage over the frame (stretched over its
// draw rectangle where it was made smaller), turned by angle
// degrees (clockwise) about the frame's centre. 1 on success or when there
// is nothing to draw (index 0, other types), 0 on failure.
int DrawMaskImage(QPainter* painter, const QImage* mask, uint32_t index, const QString& type, int rotateType,
                  float angle, int pageWidth, int pageHeight, const RECT& frame, const RECT& window,
                  int maskWidth, int maskHeight);
// Cuts a picture to a mask: the source is stretched to target's size and its
// alpha multiplied by the grey level of cut mask index + 1000 drawn at
// placement (relative to target) from the mask window. Outside the placement
// everything becomes transparent. Index 0 gives the source unchanged.
// *out is Format_ARGB32. 1 on success, 0 on failure.
int BlendMaskImage(const QImage* source, QImage* out, uint32_t index, const QString& type, QSize* maskSize,
                   int rotateType, const RECT& target, const RECT& placement,
                   const RECT& window);

// Size of a thumbnail: 100 pixels on the longer side.
QSize ThumbnailSize(QSize picture);
// Replaces the picture file at path by its JPEG thumbnail. 1 or 0.
int CreateThumbImage(const QString& path);
