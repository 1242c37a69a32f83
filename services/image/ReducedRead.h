#pragma once
// A PNG or GIF picture decoded straight to a smaller size: each row is added
// into the cells of the reduced picture as it comes out of the decoder, so
// that the whole picture is never held. PNG files of every kind (grey, RGB,
// palette, with or without alpha, 1 to 16 bits a channel, interlaced or not)
// are read with libpng, a GIF's first picture with giflib, a line at a time.
// Rows that come out of order (a PNG's seven interlace passes, a GIF's four)
// are read as the decoder gives them, each pixel added where it stands: only
// the sums of the reduced picture's cells are held, never a row of the whole
// picture beside the one being read. The sums are as narrow as a cell allows
// (16 bits a channel for a picture reduced by little, as one drawn at print
// size), and the reduced picture is written over them in place: such a read
// holds twice its reduced picture, not four or five times. Rows in order are added byte by byte (many
// bytes at once) into one row of 16-bit sums, whose cells are summed once
// for each row of the reduced picture. The file's bytes are read once, and
// the work beside the decoder's own is about one addition a byte.
//
// Used by the one decode of a picture file (PictureDecode.h) whenever a PNG
// or GIF is wanted smaller than it is: a metafile's bitmap records, photos
// drawn on a page and the picker's thumbnails alike.
#include <QDeadlineTimer>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

namespace ac {

struct ReducedFacts {
  enum class Kind { None, Png, Gif };
  Kind kind = Kind::None;
  QSize size;               // the picture's size in the file (a GIF's screen)
  bool interlaced = false;  // rows come out of order
  int rowBits = 0;          // bits of a row's pixel as the file stores it (PNG)
};

// The facts of a PNG's IHDR body (its 13 bytes); false for a header the
// format does not allow (no size, or a bit depth its colour type has not).
bool ParsePngHeader(const uint8_t* body, ReducedFacts* facts);

// The facts of a PNG or GIF file's header (read from the device's start; its
// position is put back); an empty size for any other file or a broken header.
// A GIF whose first picture is not found near the file's start counts as
// interlaced.
ReducedFacts ReadReducedFacts(QIODevice* device);

// What a reduced decode of such a picture into reduced holds at most: the
// reduced picture and a row of its sums, or, when rows come out of order,
// the sums of every cell (the picture made in them), and the decoder's own
// rows and tables.
qint64 ReducedReadBytes(const ReducedFacts& facts, QSize reduced);

// Decodes the PNG or GIF file of the device (from its start) to exactly
// reduced (no larger than the file's picture in either direction), each pixel
// of the result the average of the pixels it covers, made straight in the
// wanted format: Format_ARGB32, Format_ARGB32_Premultiplied or Format_RGB32,
// or Format_Invalid for Format_ARGB32_Premultiplied when the picture has
// transparency and Format_RGB32 when not. *alpha tells whether it has.
//
// A file cut short or broken after some of its rows gives the rows it holds
// (the rest transparent, or black in Format_RGB32; an interlaced picture
// coarser where its later passes are missing), its reason still in *error.
// A PNG is read on past its last row to its IEND chunk, its data's own sum
// checked, as a reader of the whole picture reads it: one that ends or
// breaks there is cut too (every row given), so that no size it is read at
// passes what another refuses.
// Null with the reason in *error for a file broken before any row, or a
// decode still running at the deadline or when the program's end stops its
// worker (DecodeOverdue in DecodeLimits.h).
QImage ReadReduced(QIODevice* device, QSize reduced, QImage::Format want = QImage::Format_Invalid,
                   QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever), bool* alpha = nullptr,
                   QString* error = nullptr);

}  // namespace ac
