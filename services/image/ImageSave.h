#pragma once
// Saving pictures. Every save writes a temporary file beside the target,
// flushes it and renames it over the target, so a failed save leaves the old
// file as it was. The functions return a status (0 success).
#include "services/image/ImageFormat.h"

#include <QImage>
#include <QString>

// Quality of every JPEG the program writes (work copies, thumbnails, order pages).
inline constexpr int kJpegSaveQuality = 100;
// What the save functions return for a missing picture.
inline constexpr int kSaveNoPicture = 3;

// PNG format -> PNG, BMP -> BMP, anything else (GIF included) -> JPEG.
int SaveImage(const QString& path, const QUuid& format, const QImage* bitmap);
int SaveImageToBITMAP(const QImage* bitmap, const QString& path);
int SaveImageToPNG(const QImage* bitmap, const QString& path);
// libjpeg-turbo at kJpegSaveQuality, keeping the picture's resolution.
// durable false skips the flush to disk (caches such as thumbnails, which are
// still replaced all at once).
int SaveImageToJPEG(const QImage* bitmap, const QString& path, bool durable = true);
