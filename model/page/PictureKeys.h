#pragma once
// How a picture object's load names its JPEG decode, so that a decode made
// ahead on a worker (services/image/JpegHandOver.h) is the one the load asks for.
#include "services/image/JpegHandOver.h"

#include <QSize>
#include <QString>

class CImageObj;

// The size CImageObj::SetBitmapEdit decodes a JPEG at (about two thirds of
// the edit screen, model/page/PhotoServices.h); empty when the screen size is unknown.
QSize EditCopyNeed();

// What a load of the object's picture from path at need decodes: need
// turned with the picture (a background is never turned), and the crop's size.
ac::JpegDecodeKey JpegKeyOf(const CImageObj& obj, const QString& path, QSize need);
