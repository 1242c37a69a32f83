#pragma once
// Decoding a picture file of any format the program reads (JPEG, PNG, BMP,
// GIF and whatever else the image plug-ins take) within the one decode
// budget (services/image/DecodeLimits.h) and its header limits: the size a
// file declares decides before any pixel is decoded, the memory the decode
// holds is reserved in the budget while it runs, and the file is read as it
// decodes, never held whole beside its picture.
//
// A JPEG is decoded by the codec's DCT scaling as small as covers the need;
// a PNG of any kind (interlaced, 16-bit, palette) and a GIF are reduced row
// by row as they decode (services/image/ReducedRead.h); any other
// picture at its full size (its reader cannot scale), reduced to the least
// size covering the need and converted to the wanted format inside the same
// reservation: no picture larger than its use outlives the reservation that
// held it. A file far too short for the picture it declares is refused
// before anything is decoded, whatever its format.
#include "services/image/PictureVerdict.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUuid>

#include <functional>

class QImageReader;

namespace ac {

struct DecodedPicture {
  QImage image;      // in the wanted format; null on failure
  QSize fileSize;    // the whole picture's size in the file (empty when its header is unreadable)
  QUuid format;      // the file's raw format (Undefined when unknown)
  bool alpha = false;  // the file's picture has transparency
  int status = 0;    // kStatusOk, or why it failed (kStatusOutOfMemory: too large for the limits or the budget)
  QString error;     // the reader's own words, for the log
  // The file ends or breaks before its picture does: image holds only the
  // rows it could read (a PNG or GIF by the rows it gives at any size, a
  // JPEG by the codec's premature-end warning, its missing rows filled, an
  // uncompressed BMP by its file's size). A picture so damaged is never
  // taken for a whole one: it may be shown, never copied or printed.
  bool cut = false;
};

// The raw format of a picture by the name Qt's image reader gives its format
// ("jpeg", "png", ...); Undefined for others.
QUuid RawFormatOfReader(const QByteArray& format);

// The pixel format a reader says it will give, Format_Invalid when it cannot
// tell (some readers leave it unset for a broken file; it is never trusted
// beyond the formats Qt knows).
QImage::Format ReaderPixelFormat(QImageReader& reader);

// What a reader's decode of a picture of the declared size and pixel format
// holds, with the copy converted to `want` when the reader's format needs
// one, and the picture a GIF's frames are composed on (format: the raw format).
qint64 PictureDecodeBytes(QSize size, QImage::Format readerFormat, QImage::Format want, const QUuid& format);

// The most pixels one byte of a picture file can stand for: twice what the
// densest of the formats reaches (a PNG of one bit a pixel, deflate's
// 1032 to 1). JPEG files are held to their own, closer rule.
inline constexpr qint64 kMostPixelsPerFileByte = 16384;
// True when a file of fileBytes cannot hold the picture it declares.
bool PictureFileFarTooShort(QSize declared, qint64 fileBytes);

// The part of a picture of the given size that a crop keeps, in the
// picture's pixels: the crop (x, y, width, height, as a work stores it, read
// in 64 bits) held to the picture. A crop without width or height, or one
// that keeps nothing of the picture, keeps it whole: nothing is a part less
// than a hundredth of the picture's width or height (a line of it, as only a
// damaged work holds: the crop command's least box is far larger), whose
// proportions no frame could be laid in. An empty picture keeps nothing.
// What a picture is cut to never reaches beyond the pixels decoded.
QRect CropWithin(qint64 x, qint64 y, qint64 width, qint64 height, QSize picture);
// The least size of a whole picture of size whole at which its part of size
// part (as CropWithin keeps it) covers need, for a decode that is cut to the
// part afterwards; need itself when need, whole or part is empty.
QSize WholeCovering(QSize need, QSize whole, QSize part);

// Decodes the file. needFor gives the least size wanted from the picture's
// full size (empty: full size); the picture comes back at least that large
// in both directions, in its own proportions (or at full size). want is
// Format_ARGB32, Format_ARGB32_Premultiplied or Format_RGB32, or
// Format_Invalid for the reader's own format (a JPEG's is RGB32). Pipes,
// devices and folders are refused without waiting. Any thread; shows nothing.
DecodedPicture DecodePictureFile(const QString& path, const std::function<QSize(QSize)>& needFor = {},
                                 QImage::Format want = QImage::Format_ARGB32);
// The same from bytes in memory (minSize as needFor's answer). A decode
// still running at the deadline stops there and fails.
DecodedPicture DecodePictureData(const QByteArray& data, QSize minSize = QSize(),
                                 QImage::Format want = QImage::Format_ARGB32,
                                 QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
// The same with the need told from the picture's full size, and a bound of
// its own: a decode that would hold more than maxBytes (when positive) is
// refused as too large (kStatusOutOfMemory) before anything is decoded.
DecodedPicture DecodePictureData(const QByteArray& data, const std::function<QSize(QSize)>& needFor,
                                 QImage::Format want, QDeadlineTimer deadline, qint64 maxBytes = 0);

// A picture of the program's own that the resource update brought (the art
// registry's reader, platform/Art.h): decoded whole, in
// Format_ARGB32_Premultiplied, from its file's bytes when the size it
// declares has at most maxPixels pixels; a null image (logged) when it
// declares more, when its size cannot be read or when it is damaged or cut
// short. The declared size is read through PictureReader before any pixel
// is decoded, so a small file declaring a picture of gigabytes costs
// nothing. Any thread; shows nothing.
QImage DecodeResourcePicture(const QByteArray& bytes, qint64 maxPixels);

// Whether a picture file holds the whole picture it declares. A JPEG's
// markers are walked to its end marker and nothing is decoded
// (JpegFileReachesItsEnd: its data are judged by the order's stricter check,
// services/image/JpegCheck.h); any other picture is decoded through once by
// DecodePictureFile at a thumbnail's size (a PNG or GIF reduced row by row,
// so a huge one costs next to nothing), within the decode budget, and
// judged by what it says (DecodedPicture::cut; a file far too short for its
// picture is cut): Whole, Cut (the file ends or breaks after some of its
// rows), Unreadable (broken before any row) or TooLarge (beyond the limits
// or the budget).
// reason: the reader's own words, for the log.
PictureState CheckPictureFileWhole(const QString& path, QString* reason = nullptr);
// The same as far as the file's structure tells, for a picture about to be
// copied in and loaded: a PNG's chunks are walked to its IEND chunk, each
// one's length and CRC checked and nothing inflated (as a JPEG's markers
// are), its header held to the decode's limits; any other file as
// CheckPictureFileWhole. What the data hold is judged by the load that
// follows (a picture that ends early is told cut short) and by the order's
// check, which decodes.
PictureState CheckPictureFileEnds(const QString& path, QString* reason = nullptr);

}  // namespace ac
