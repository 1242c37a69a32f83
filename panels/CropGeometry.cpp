/*
 * Does the crop dialog's arithmetic on plain values and keeps no state. InitCropLayout chooses the
 * preview scale and derives the start box and the smallest box from it, ResizeCropBox and
 * MoveCropBox apply one mouse step and tell whether the box changed, and CropBoxToSource divides
 * by the same scale to return to source pixels.
 */
#include "panels/CropGeometry.h"

#include "services/image/ImageFormat.h"

#include <algorithm>

namespace ac {

CropLayout InitCropLayout(QSize source, const QUuid& rawFormat, const RECT& crop, int frameWidth, int frameHeight) {
  CropLayout out;
  const int W = source.width(), H = source.height();
  if (W <= 0 || H <= 0) return out;
  const float ratio = float(H) / float(W);
  // A picture flatter than the preview area is scaled by its width, any other by its height, so
  // that it fits both ways.
  out.scale = ratio < float(kCropPreviewHeight) / float(kCropPreviewWidth) ? float(kCropPreviewWidth) / float(W)
                                                                            : float(kCropPreviewHeight) / float(H);
  const int w = int(out.scale * float(W)), h = int(out.scale * float(H));
  out.preview = QSize(w, h);
  // crop holds x, y, width, height.
  if (crop.right <= 0 || crop.bottom <= 0) {
    out.box = CropBox{0, 0, w, h};
  } else {
    auto scaled = [&](int v) { return int(float(v) * out.scale + 0.5f); };
    // Rounded to the nearest pixel, then cut to the preview: at scale 0.25, 103 becomes 26.
    CropBox b{std::max(0, scaled(crop.left)), std::max(0, scaled(crop.top)), scaled(crop.right), scaled(crop.bottom)};
    b.width = std::min(b.width, w - b.x);
    b.height = std::min(b.height, h - b.y);
    out.box = b;
  }
  // Formats without a rule below keep the whole preview as minimum, so their box cannot shrink.
  int minW = w, minH = h;
  if (frameWidth > 0 && (rawFormat == ImageFormat::JPEG || rawFormat == ImageFormat::BMP)) {
    // The height follows the frame's proportions: a 500 x 400 frame at scale 0.5 gives 150 x 120.
    minW = int(float(frameWidth) * 3.0f / 5.0f * out.scale);
    minH = int(static_cast<long long>(minW) * frameHeight / frameWidth);
  } else if (frameWidth > 0 && rawFormat == ImageFormat::PNG) {
    minW = int(float(frameWidth) * 0.5f * out.scale);
    minH = int(static_cast<long long>(minW) * frameHeight / frameWidth);
  } else if (rawFormat == ImageFormat::EMF) {
    minW = minH = 20;
  }
  out.minimum = QSize(std::max(minW, kCropMinWidth), std::max(minH, kCropMinHeight));
  return out;
}

bool ResizeCropBox(CropBox* box, int dx, int dy, QSize client, QSize minimum) {
  int w = box->width + dx, h = box->height + dy;
  if (box->x + w > client.width()) w = client.width() - box->x;
  if (box->y + h > client.height()) h = client.height() - box->y;
  // Applied last, the minimum wins over the window's edge; CropBoxToSource cuts off what lies
  // outside the picture.
  w = std::max(w, minimum.width());
  h = std::max(h, minimum.height());
  if (w == box->width && h == box->height) return false;
  box->width = w;
  box->height = h;
  return true;
}

bool MoveCropBox(CropBox* box, int dx, int dy, QSize client) {
  int x = std::max(0, box->x + dx), y = std::max(0, box->y + dy);
  if (x + box->width > client.width()) x = std::max(0, client.width() - box->width);
  if (y + box->height > client.height()) y = std::max(0, client.height() - box->height);
  if (x == box->x && y == box->y) return false;
  box->x = x;
  box->y = y;
  return true;
}

RECT CropHandleRect(const CropBox& box, QSize client) {
  // Keeps the whole handle visible: a box ending at 400 in a window 400 wide has its handle from
  // 381 to 399.
  const int cx = std::min(box.x + box.width, client.width() - 10);
  const int cy = std::min(box.y + box.height, client.height() - 10);
  return RECT{cx - 9, cy - 9, cx + 9, cy + 9};
}

RECT CropBoxToSource(const CropBox& box, float scale, QSize source) {
  if (scale <= 0.0f) return RECT{};
  int x = std::max(0, int(float(box.x) / scale)), y = std::max(0, int(float(box.y) / scale));
  int w = int(float(box.width) / scale), h = int(float(box.height) / scale);
  w = std::min(w, source.width() - x);
  h = std::min(h, source.height() - y);
  // All zeros is what InitCropLayout reads as no crop.
  if (w <= 0 || h <= 0) return RECT{};
  return RECT{x, y, w, h};
}

}  // namespace ac
