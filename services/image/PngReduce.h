#pragma once
// A PNG file decoded straight to a smaller size: each row is averaged into
// the reduced picture as it is inflated, so that the whole picture is never
// held. Every kind of PNG is taken (grey, RGB, palette, with or without
// alpha, 1 to 16 bits a channel, interlaced or not); an interlaced file's
// passes are averaged into the reduced picture as they come. The picture
// and the file's bytes are read only once, and the work is the inflate and
// one addition a channel of every pixel.
//
// Used by the one decode of a picture file (PictureDecode.h) whenever a PNG
// is wanted smaller than it is: a metafile's bitmap records, photos drawn on
// a page and thumbnails alike.
#include <QDeadlineTimer>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace ac {

struct PngFacts {
  QSize size;            // the picture's size in the file
  int depth = 0;         // bits a channel (a palette index)
  int colour = 0;        // the file's colour type
  bool interlaced = false;
};

// The facts of the PNG file's header (read from the device's start; its
// position is put back); nullopt-like empty size when it is no PNG or its
// header is broken.
PngFacts ReadPngFacts(QIODevice* device);

// What a reduced decode of a picture of full size into reduced holds at
// most: the reduced picture, its sums and a few rows of the file.
qint64 ReducedPngBytes(const PngFacts& facts, QSize reduced);

// Decodes the PNG file of the device (from its start) to exactly reduced
// (no larger than the file's picture in either direction), each pixel of the
// result the average of the pixels it covers, made straight in the wanted
// format: Format_ARGB32, Format_ARGB32_Premultiplied or Format_RGB32, or
// Format_Invalid for Format_ARGB32_Premultiplied when the file has
// transparency and Format_RGB32 when not. *alpha tells whether it has. Null
// with the reason in *error for a broken, cut or unreadable file, or a
// decode still running at the deadline.
QImage DecodePngReduced(QIODevice* device, QSize reduced, QImage::Format want = QImage::Format_Invalid,
                        QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever), bool* alpha = nullptr,
                        QString* error = nullptr);

}  // namespace ac
