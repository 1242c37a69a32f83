#pragma once
// What the photo object takes from around it: the editor view that sets the
// screen zoom, the screen size that bounds working copies, the mask cut of
// the image helpers, the metafile rasterizer and the pictures of its
// decoration (balloon, handles, buttons, texture).
//
// Masks are cut and placed by the image helpers; tests may install their own
// functions. Metafiles are rasterized by the metafile renderer.
#include "platform/Rect.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>

class IEditorView;

// The editor view whose zoom sizes the screen copies of pictures; null
// without a view (zoom 1). Set and read on the GUI thread.
IEditorView* CurrentEditorView();
void SetCurrentEditorView(IEditorView* view);

// Size of the screen the edit copies are reduced for (the primary screen, or
// the size given to SetEditScreenSize; an empty size returns to the screen).
QSize EditScreenSize();
void SetEditScreenSize(QSize size);

// Cuts source to a mask: stretched to target's size, its alpha multiplied by
// the grey level of mask `index` drawn at placement (relative to target) from
// the mask window. *out receives the masked copy, *maskSize the mask
// picture's natural size. 1 on success.
using BlendMaskFn = std::function<int(const QImage& source, QImage* out, std::uint32_t index, const QString& type,
                                      QSize* maskSize, int rotateType, const RECT& target, const RECT& placement,
                                      const RECT& window)>;
void SetBlendMaskImage(BlendMaskFn fn);
int BlendMaskImage(const QImage& source, QImage* out, std::uint32_t index, const QString& type, QSize* maskSize,
                   int rotateType, const RECT& target, const RECT& placement, const RECT& window);

// Where the whole mask picture of an object lies when its window is mapped
// onto the frame (x, y, width, height).
using MaskDrawRectFn = std::function<QRect(const RECT& frame, const RECT& window, int maskWidth, int maskHeight,
                                           int rotateType)>;
void SetMaskDrawRect(MaskDrawRectFn fn);
QRect MaskDrawRect(const RECT& frame, const RECT& window, int maskWidth, int maskHeight, int rotateType);

// Rasterizes a metafile at its natural size; a null image on failure.
using EmfRasterizeFn = std::function<QImage(const QString& path)>;
void SetEmfRasterizer(EmfRasterizeFn fn);
QImage RasterizeEmf(const QString& path);
// The device size an EMF header states (its bounds), or an empty size when
// the bytes are no EMF header.
QSize EmfHeaderSize(const QByteArray& head);

// The photo object's decoration pictures by resource name or number (the
// program's artwork where it has a file, else drawings of our own):
// "IDR_PNG_FACE_ALARM", "IDR_PNG_IMAGE_TRIM", "411", "416", "417", "431",
// "940".."944". A null image for other names. Thread-safe.
QImage PhotoArt(const QString& key);
