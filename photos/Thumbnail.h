#pragma once
// Making one thumbnail of a photo, on any thread, and the process-wide cache
// of thumbnails by path and modification time, so that a re-sort or a
// re-listing of a folder shows its thumbnails without building them again.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUuid>
#include <optional>

namespace ac {

// The thumbnail box inside a list cell: (11, 5)-(101, 95).
inline constexpr QRect kThumbBox{11, 5, 90, 90};

struct ThumbResult {
  QImage image;       // the fitted picture, upright
  QSize pictureSize;  // the photo's own size, upright
  QUuid format;       // its raw format
};

// The largest rectangle of the picture's proportions inside box, centred.
QRect FitThumbRect(QSize picture, QRect box = kThumbBox);

// Builds the thumbnail of a JPEG, PNG or BMP file fitted into a box of the
// given size: a JPEG from its EXIF thumbnail when it has one large enough,
// else from a reduced decode; turned by the EXIF orientation. Nullopt (with
// a reason) for a file that cannot be read.
std::optional<ThumbResult> MakeThumbnail(const QString& path, QSize box, QString* error = nullptr);

// MakeThumbnail through the cache: the key is the path, the file's
// modification time and the box. Thread-safe.
std::optional<ThumbResult> CachedThumbnail(const QString& path, QSize box, QString* error = nullptr);
// Empties the cache (tests, memory pressure).
void ClearThumbnailCache();

}  // namespace ac
