#pragma once
// What the photo object takes from around it: the screen size that bounds
// working copies, the metafile
// header check and the pictures of its decoration (balloon, handles,
// buttons, texture). Masks are cut and placed by the image helpers and
// metafiles rasterized by the metafile renderer, called directly.
#include "platform/Rect.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUuid>

#include <cstdint>

// Size of the screen the edit copies are reduced for (the primary screen, or
// the size given to SetEditScreenSize; an empty size returns to the screen).
QSize EditScreenSize();
void SetEditScreenSize(QSize size);

// The device size an EMF header states (its bounds), or an empty size when
// the bytes are no EMF header.
QSize EmfHeaderSize(const QByteArray& head);

// The photo object's decoration pictures by resource name or number (the
// program's artwork where it has a file, else drawings of our own):
// "IDR_PNG_FACE_ALARM", "IDR_PNG_IMAGE_TRIM", "411", "416", "417", "431",
// "940".."944". A null image for other names. Thread-safe.
QImage PhotoArt(const QString& key);
