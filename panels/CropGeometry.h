#pragma once
// The crop dialog's arithmetic without widgets: the preview size of a
// picture, the crop box in preview pixels and its minimum by picture format,
// moving and resizing it inside the preview, the handle, and the box turned
// back into source pixels.
#include "platform/Rect.h"

#include <QSize>
#include <QUuid>

namespace ac {

// The preview is at most 970 x 545 and touches one of the two.
inline constexpr int kCropPreviewWidth = 970;
inline constexpr int kCropPreviewHeight = 545;
inline constexpr int kCropMinWidth = 110;
inline constexpr int kCropMinHeight = 74;

struct CropBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const CropBox&) const = default;
};

struct CropLayout {
  float scale = 0.0f;  // preview pixels per source pixel
  QSize preview;       // the preview's size
  CropBox box;         // the crop box in preview pixels
  QSize minimum;       // the smallest box
};

// From the source size and format, the current crop (x, y, width, height in
// source pixels; width or height 0 or less = none) and the frame's size on
// the page. An empty source gives an empty layout.
CropLayout InitCropLayout(QSize source, const QUuid& rawFormat, const RECT& crop, int frameWidth, int frameHeight);

// One resize step by (dx, dy) inside a client of the given size; true when the box changed.
bool ResizeCropBox(CropBox* box, int dx, int dy, QSize client, QSize minimum);
// One move step; true when the box moved.
bool MoveCropBox(CropBox* box, int dx, int dy, QSize client);
// The 18 x 18 handle at the box's bottom-right corner, kept 10 pixels inside the client.
RECT CropHandleRect(const CropBox& box, QSize client);
// The box in source pixels (x, y, width, height); all zero when nothing of the source remains.
RECT CropBoxToSource(const CropBox& box, float scale, QSize source);

}  // namespace ac
