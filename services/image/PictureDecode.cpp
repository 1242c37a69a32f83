#include "services/image/PictureDecode.h"

#include "platform/BoundedRead.h"
#include "platform/Log.h"
#include "services/image/DecodeLimits.h"
#include "services/image/FilePieces.h"
#include "services/image/ImageFormat.h"
#include "services/image/JpegCodec.h"
#include "services/image/PngGuard.h"
#include "services/image/ReducedRead.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <zlib.h>

namespace ac {

namespace {

// The side of the box a picture is read into when only its wholeness is checked.
constexpr int kWholenessCheckSide = 64;

// The limit every decoder allocates within, on the picture's declared size.
bool withinAllocationLimit(QSize size) {
  const qint64 w = size.width(), h = size.height();
  return w > 0 && h > 0 && w * h * 4 <= qint64(kImageAllocationLimitMB) * 1024 * 1024;
}

DecodedPicture failed(DecodedPicture out, int status, const QString& error) {
  out.image = QImage();
  out.status = status;
  out.error = error;
  return out;
}

// The codec's opaque 32-bit pixels as the wanted format: the same bytes.
QImage asWanted(QImage image, QImage::Format want) {
  if (want == QImage::Format_ARGB32 || want == QImage::Format_ARGB32_Premultiplied) image.reinterpretAsFormat(want);
  return image;
}

DecodedPicture fromJpeg(QImage image, QSize fileSize, int status, const QString& error, bool cut,
                        QImage::Format want) {
  DecodedPicture out;
  out.format = ImageFormat::JPEG;
  out.fileSize = fileSize;
  out.cut = cut;
  if (image.isNull()) return failed(std::move(out), status == kStatusOk ? kStatusGenericError : status, error);
  if (cut) {  // the rows past the file's end are filled: told as such
    AC_LOG("picture read only as far as it goes (%d x %d): %s", fileSize.width(), fileSize.height(), error);
    out.error = error;
  }
  out.image = asWanted(std::move(image), want);
  out.status = kStatusOk;
  return out;
}

// The bytes an uncompressed BMP's rows end at, from its first 34 bytes; 0
// when the file is no such BMP. Its reader keeps the rows of a file cut
// short without a word: they are judged by the file's size.
qint64 bmpRowsEnd(const QByteArray& head) {
  if (head.size() < 34 || !head.startsWith("BM")) return 0;
  const auto le = [&head](int at, int bytes) {
    qint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uchar(head[at + i]);
    return v;
  };
  const qint64 offset = le(10, 4), info = le(14, 4);
  if (info < 40) return 0;
  const qint64 width = qint32(le(18, 4)), height = std::abs(qint64(qint32(le(22, 4))));
  const qint64 bits = le(28, 2), compression = le(30, 4);
  if ((compression != 0 && compression != 3) || width <= 0 || bits <= 0) return 0;
  return offset + (width * bits + 31) / 32 * 4 * height;
}

// Bytes in memory that a reader reads only until the deadline: past it a
// read fails, and so does the decode that asked for it.
class DeadlineBuffer : public QBuffer {
public:
  DeadlineBuffer(QByteArray* bytes, QDeadlineTimer deadline) : QBuffer(bytes), m_deadline(deadline) {}
  bool expired() const { return m_expired; }

protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (DecodeOverdue(m_deadline)) {
      m_expired = true;
      return -1;
    }
    return QBuffer::readData(data, maxSize);
  }

private:
  QDeadlineTimer m_deadline;
  bool m_expired = false;
};

// The size Qt's reader decodes a picture at, as the file declares it: the
// reader's own answer, which for a GIF is its first frame's size, while the
// reader composes every frame on the whole screen the GIF declares (a GIF of
// one pixel on a screen of 7000 x 7000 decodes to 7000 x 7000).
QSize declaredSize(QImageReader& reader, QIODevice* device, const QUuid& format) {
  const QSize size = reader.size();
  if (format != ImageFormat::GIF || !size.isValid()) return size;
  const ReducedFacts gif = ReadReducedFacts(device);
  return gif.size.isEmpty() ? size : size.expandedTo(gif.size);
}

// The least size in the picture's proportions that covers need in both
// directions; the picture's own size when it covers no more than need.
QSize reducedSize(QSize size, QSize need) {
  if (need.isEmpty() || size.isEmpty()) return size;
  const double scale = std::max(double(need.width()) / size.width(), double(need.height()) / size.height());
  if (scale >= 1.0) return size;
  return QSize(std::clamp(int(std::ceil(size.width() * scale)), 1, size.width()),
               std::clamp(int(std::ceil(size.height() * scale)), 1, size.height()));
}

// A picture of another format, read from device as it decodes and, when
// needFor asks for less, reduced to the least size covering that need
// before its reservation ends: what outlives the decode is only as large as
// its use. A PNG of any kind and a GIF are reduced as their rows come
// (ReducedRead.h); other readers cannot scale and decode at full size first. maxBytes (when
// positive) is the most the decode may hold; a decode still running at the
// deadline fails.
DecodedPicture readOther(QIODevice* device, QImage::Format want, int unreadable,
                         const std::function<QSize(QSize)>& needFor, qint64 maxBytes = 0,
                         QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever)) {
  DecodedPicture out;
  const QByteArray head = device->peek(34);
  PictureReader guarded(device);
  if (guarded.refused()) {
    out.format = ImageFormat::PNG;
    return failed(std::move(out), kStatusGenericError, guarded.errorString());
  }
  QImageReader& reader = *guarded;
  reader.setAllocationLimit(kImageAllocationLimitMB);
  if (!reader.canRead()) return failed(std::move(out), unreadable, reader.errorString());
  out.format = RawFormatOfReader(reader.format());
  if (out.format == ImageFormat::Undefined) out.format = ImageFormat::MemoryBMP;
  // The declared size decides before any pixel is decoded; a reader that
  // cannot tell it leaves the decode unbounded, so the picture is refused.
  const QSize size = declaredSize(reader, device, out.format);
  out.fileSize = size.isValid() ? size : QSize();
  if (!size.isValid() || size.isEmpty())
    return failed(std::move(out), kStatusGenericError, QStringLiteral("the picture's size cannot be read"));
  if (!withinAllocationLimit(size))
    return failed(std::move(out), kStatusOutOfMemory,
                  QStringLiteral("picture too large: %1 x %2").arg(size.width()).arg(size.height()));
  // A file far too short for the picture it declares (a few dozen bytes
  // declaring millions of pixels) holds next to nothing of it: decoding it
  // would only fill a huge picture with nothing, at great cost.
  if (PictureFileFarTooShort(size, device->size()))
    return failed(std::move(out), kStatusGenericError,
                  QStringLiteral("file of %1 bytes too short for its picture of %2 x %3")
                      .arg(device->size())
                      .arg(size.width())
                      .arg(size.height()));
  // A BMP cut short is read as far as it goes (its reader fills the rest).
  const qint64 bmpEnd = out.format == ImageFormat::BMP ? bmpRowsEnd(head) : 0;
  if (bmpEnd > device->size()) {
    out.cut = true;
    out.error = QStringLiteral("BMP of %1 bytes holds rows up to %2 bytes").arg(device->size()).arg(bmpEnd);
    AC_LOG("picture read only as far as it goes (%d x %d): %s", size.width(), size.height(), out.error);
  }
  const QSize reduced = reducedSize(size, needFor ? needFor(size) : QSize());
  const bool reducing = reduced != size;
  const bool rowFormat = out.format == ImageFormat::PNG || out.format == ImageFormat::GIF;
  const ReducedFacts facts = reducing && rowFormat ? ReadReducedFacts(device) : ReducedFacts();
  const bool rowByRow = !facts.size.isEmpty() && facts.size == size;
  // A reduced picture is scaled from a 32-bit copy (made in place from a
  // 32-bit picture) and converted in its own memory at its reduced size; a
  // PNG or GIF reduced as it decodes holds its reduced picture in the wanted
  // format, its sums and a row or two of the whole width.
  const qint64 reducedBytes = qint64(reduced.width()) * reduced.height() * 4;
  const qint64 bytes =
      rowByRow ? ReducedReadBytes(facts, reduced)
               : PictureDecodeBytes(size, ReaderPixelFormat(reader),
                                    reducing ? QImage::Format_ARGB32_Premultiplied : want, out.format) +
                     (reducing ? reducedBytes : 0);
  if (maxBytes > 0 && bytes > maxBytes)
    return failed(std::move(out), kStatusOutOfMemory,
                  QStringLiteral("picture too large to decode here: %1 x %2 (%3 MB)")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(bytes >> 20));
  const DecodeReservation held(bytes);
  if (!held.ok())
    return failed(std::move(out), kStatusOutOfMemory,
                  QStringLiteral("picture too large to decode: %1 x %2 (%3 MB)")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(bytes >> 20));
  // The rows of a PNG or GIF as they come, reduced (or not) as they come.
  const auto readRows = [&](DecodedPicture out) {
    QString error;
    QImage image = ReadReduced(device, reduced, want, deadline, &out.alpha, &error);
    if (image.isNull()) return failed(std::move(out), kStatusGenericError, error);
    if (!error.isEmpty()) {  // cut short: the rows it holds, told as such
      AC_LOG("picture read only as far as it goes (%d x %d): %s", size.width(), size.height(), error);
      out.error = error;
      out.cut = true;
    }
    out.fileSize = size;
    out.image = std::move(image);
    out.status = kStatusOk;
    return out;
  };
  if (rowByRow) return readRows(std::move(out));
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    const int status = reader.error() == QImageReader::InvalidDataError || reader.error() == QImageReader::DeviceError
                           ? kStatusGenericError
                           : kStatusOutOfMemory;
    // A PNG or GIF that breaks after its rows (its IEND gone, its data's sum
    // wrong) is refused whole by Qt's reader, while read reduced it gives
    // its rows, cut. Read whole it gives them too, so that every size it is
    // read at shows one picture under one verdict.
    const ReducedFacts whole = rowFormat && status == kStatusGenericError ? ReadReducedFacts(device) : ReducedFacts();
    if (!whole.size.isEmpty() && whole.size == size) {
      // What the row reader holds beyond the reservation for Qt's (a reservation holds a byte at least).
      const DecodeReservation more(std::max<qint64>(ReducedReadBytes(whole, size) - bytes, 1));
      if (more.ok()) {
        DecodedPicture rows = readRows(out);
        if (rows.status == kStatusOk) {
          if (!rows.cut) rows.error = reader.errorString(), rows.cut = true;
          return rows;
        }
      }
    }
    return failed(std::move(out), status, reader.errorString());
  }
  out.alpha = image.hasAlphaChannel();
  out.fileSize = image.size();
  if (reducing && image.size() != reduced) {
    image = std::move(image).convertToFormat(out.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image = image.isNull() ? QImage() : image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  out.image = want == QImage::Format_Invalid ? std::move(image) : std::move(image).convertToFormat(want);
  if (out.image.isNull()) return failed(std::move(out), kStatusOutOfMemory, QStringLiteral("not enough memory"));
  out.status = kStatusOk;
  return out;
}

}  // namespace

bool PictureFileFarTooShort(QSize declared, qint64 fileBytes) {
  if (declared.isEmpty() || fileBytes < 0) return false;
  return qint64(declared.width()) * declared.height() > fileBytes * kMostPixelsPerFileByte;
}

QImage::Format ReaderPixelFormat(QImageReader& reader) {
  // Copied as a number: the value may be none of the enumeration's.
  const QImage::Format given = reader.imageFormat();
  int value = 0;
  static_assert(sizeof value == sizeof given);
  std::memcpy(&value, &given, sizeof value);
  return value > QImage::Format_Invalid && value < QImage::NImageFormats ? QImage::Format(value)
                                                                          : QImage::Format_Invalid;
}

QRect CropWithin(qint64 x, qint64 y, qint64 width, qint64 height, QSize picture) {
  if (picture.isEmpty()) return {};
  const QRect whole(QPoint(0, 0), picture);
  if (width < 1 || height < 1) return whole;
  const qint64 left = std::max<qint64>(x, 0), top = std::max<qint64>(y, 0);
  const qint64 right = std::min<qint64>(x + width, picture.width());
  const qint64 bottom = std::min<qint64>(y + height, picture.height());
  // less than a hundredth of a side (at least a pixel) is nothing
  const bool kept = (right - left) * 100 >= picture.width() && (bottom - top) * 100 >= picture.height();
  if (left >= right || top >= bottom || !kept) return whole;
  return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

QSize WholeCovering(QSize need, QSize whole, QSize part) {
  if (need.isEmpty() || whole.isEmpty() || part.isEmpty()) return need;
  return QSize(int(std::ceil(double(need.width()) * whole.width() / part.width())),
               int(std::ceil(double(need.height()) * whole.height() / part.height())));
}

QUuid RawFormatOfReader(const QByteArray& format) {
  if (format == "jpeg" || format == "jpg") return ImageFormat::JPEG;
  if (format == "png") return ImageFormat::PNG;
  if (format == "bmp") return ImageFormat::BMP;
  if (format == "gif") return ImageFormat::GIF;
  if (format == "tif" || format == "tiff") return ImageFormat::TIFF;
  if (format == "ico") return ImageFormat::Icon;
  return ImageFormat::Undefined;
}

qint64 PictureDecodeBytes(QSize size, QImage::Format readerFormat, QImage::Format want, const QUuid& format) {
  const qint64 w = std::max(0, size.width()), h = std::max(0, size.height());
  const int bits = readerFormat == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(readerFormat).bitsPerPixel();
  const qint64 decoded = ((w * bits + 31) / 32) * 4 * h;
  // A 32-bit picture turns into another 32-bit format in its own memory.
  const bool converted = want != QImage::Format_Invalid && want != readerFormat && bits != 32;
  // The GIF reader composes each frame on a picture of its own.
  const bool composed = format == ImageFormat::GIF;
  return decoded + (converted ? w * h * 4 : 0) + (composed ? w * h * 4 : 0);
}

DecodedPicture DecodePictureFile(const QString& path, const std::function<QSize(QSize)>& needFor,
                                 QImage::Format want) {
  DecodedPicture out;
  qint64 fileSize = 0;
  QString reason;
  const auto head = ReadPhotoFile(path, 64, &fileSize, &reason);
  if (!head) {
    const bool missing = !QFile::exists(path);
    return failed(std::move(out), missing ? kStatusFileNotFound : kStatusGenericError, reason);
  }
  if (DetectImageRawFormat(*head) == ImageFormat::JPEG) {
    QSize full;
    int status = kStatusOk;
    QString error;
    const auto need = [&needFor](QSize whole) { return needFor ? needFor(whole) : QSize(); };
    bool cut = false;
    QImage image = DecodeJpegFromFile(path, need, &full, &status, &error, &cut);
    return fromJpeg(std::move(image), full, status, error, cut, want);
  }
  // opened again as the head was: a regular file, never waited on
  QFile file;
  BoundedReadStatus opened = BoundedReadStatus::kFailed;
  int err = 0;
  if (!OpenRegularFile(file, path, &opened, &err))
    return failed(std::move(out), kStatusGenericError, BoundedReadRefusal(opened, err));
  return readOther(&file, want, kStatusUnknownImageFormat, needFor);
}

DecodedPicture DecodePictureData(const QByteArray& data, QSize minSize, QImage::Format want, QDeadlineTimer deadline) {
  return DecodePictureData(data, [minSize](QSize) { return minSize; }, want, deadline);
}

DecodedPicture DecodePictureData(const QByteArray& data, const std::function<QSize(QSize)>& needFor,
                                 QImage::Format want, QDeadlineTimer deadline, qint64 maxBytes) {
  const auto need = [&needFor](QSize whole) { return needFor ? needFor(whole) : QSize(); };
  if (DetectImageRawFormat(data.left(64)) == ImageFormat::JPEG) {
    JpegHeader header;
    const QSize full = ReadJpegHeader(data, &header) ? QSize(header.width, header.height) : QSize();
    const QSize minSize = full.isEmpty() ? QSize() : need(full);
    if (maxBytes > 0 && !full.isEmpty()) {
      // The decoder's coefficient buffer (progressive files) and the output
      // at the scale that covers the need.
      const qint64 n = JpegScaleCovering(full, minSize);
      const qint64 bytes = header.coefficientBytes + ((qint64(full.width()) * n + 7) / 8) *
                                                         ((qint64(full.height()) * n + 7) / 8) * 4;
      if (bytes > maxBytes) {
        DecodedPicture out;
        out.format = ImageFormat::JPEG;
        out.fileSize = full;
        return failed(std::move(out), kStatusOutOfMemory,
                      QStringLiteral("picture too large to decode here: %1 x %2 (%3 MB)")
                          .arg(full.width())
                          .arg(full.height())
                          .arg(bytes >> 20));
      }
    }
    int status = kStatusOk;
    QString error;
    bool cut = false;
    QImage image = DecodeJpeg(data, minSize, &status, &error, deadline, &cut);
    return fromJpeg(std::move(image), full, status, error, cut, want);
  }
  QByteArray bytes = data;  // shared, not copied
  DeadlineBuffer buffer(&bytes, deadline);
  buffer.open(QIODevice::ReadOnly);
  DecodedPicture out = readOther(&buffer, want, kStatusUnknownImageFormat, need, maxBytes, deadline);
  if (buffer.expired()) out.error = DecodeOverdueReason();
  return out;
}

QImage DecodeResourcePicture(const QByteArray& bytes, qint64 maxPixels) {
  QByteArray data = bytes;  // shared, not copied
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QSize size;
  {
    PictureReader reader(&buffer);
    if (reader.refused()) {
      AC_LOG("resource picture refused : %s", reader.errorString());
      return {};
    }
    size = declaredSize(*reader, &buffer, RawFormatOfReader(reader->format()));
  }
  if (!size.isValid() || size.isEmpty()) {
    AC_LOG("resource picture refused : its size cannot be read");
    return {};
  }
  if (qint64(size.width()) * size.height() > maxPixels) {
    AC_LOG("resource picture refused : %d x %d, more than %I64d pixels", size.width(), size.height(), maxPixels);
    return {};
  }
  DecodedPicture decoded = DecodePictureData(bytes, QSize(), QImage::Format_ARGB32_Premultiplied);
  if (decoded.status != kStatusOk || decoded.image.isNull() || decoded.cut) {
    AC_LOG("resource picture refused (%d x %d) : %s", size.width(), size.height(),
           decoded.error.isEmpty() ? QStringLiteral("not whole") : decoded.error);
    return {};
  }
  return std::move(decoded.image);
}

namespace {

// A PNG file's chunks walked from its signature to IEND, each one's length
// within the file and its CRC checked as the decoder does (a critical
// chunk's wrong CRC breaks the picture, an ancillary one's is passed over),
// nothing inflated: a file cut short ends inside a chunk or before IEND, a
// damaged one has a chunk whose CRC is wrong. The header's picture is held
// to the limits a decode is. The reason is for the log.
PictureState WalkPngChunks(FilePieces& file, qint64 size, QString* reason) {
  const auto verdict = [reason](PictureState v, const QString& why) {
    if (reason) *reason = why;
    return v;
  };
  const auto readError = [&verdict](qint64 at) {
    return verdict(PictureState::Unreadable, QStringLiteral("read error at byte %1").arg(at));
  };
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char signature[8];
  if (size < 8 || !file.Read(signature, 8) || std::memcmp(signature, kSignature, 8) != 0)
    return verdict(PictureState::Unreadable, QStringLiteral("no PNG signature"));
  qint64 at = 8;
  bool sawHeader = false, sawData = false;
  for (;;) {
    unsigned char head[8];
    if (size - at < 12)
      return verdict(PictureState::Cut, QStringLiteral("the file ends at byte %1 before its IEND chunk").arg(at));
    if (!file.Read(head, 8)) return readError(at);
    const uint32_t length = qFromBigEndian<quint32>(head);
    const QByteArray type(reinterpret_cast<const char*>(head + 4), 4);
    // For the log: a chunk's type is four letters, any other bytes in hex.
    const auto typeName = [&type] {
      const bool letters = std::all_of(type.begin(), type.end(), [](char c) { return std::isalpha(uchar(c)) != 0; });
      return letters ? QString::fromLatin1(type) : QString::fromLatin1(type.toHex());
    };
    if (length > 0x7FFFFFFFu)
      return verdict(PictureState::Unreadable, QStringLiteral("chunk of length %1 at byte %2").arg(length).arg(at));
    if (qint64(length) + 12 > size - at)
      return verdict(PictureState::Cut,
                     QStringLiteral("the file ends inside its %1 chunk at byte %2").arg(typeName()).arg(at));
    // The CRC covers the type and the data.
    uLong crc = crc32(0L, head + 4, 4);
    const auto add = [&crc](const unsigned char* p, size_t n) { crc = crc32(crc, p, uInt(n)); };
    ReducedFacts facts;
    if (!sawHeader) {
      unsigned char body[13];
      if (type != "IHDR" || length != 13)
        return verdict(PictureState::Unreadable, QStringLiteral("no IHDR chunk first"));
      if (!file.Read(body, 13)) return readError(at);
      add(body, 13);
      if (!ParsePngHeader(body, &facts))
        return verdict(PictureState::Unreadable, QStringLiteral("a broken IHDR chunk"));
    } else if (!file.Pass(length, add)) {
      return readError(at);
    }
    unsigned char stored[4];
    if (!file.Read(stored, 4)) return readError(at);
    const bool critical = (type[0] & 0x20) == 0;
    if (uint32_t(crc) != qFromBigEndian<quint32>(stored) && critical)
      return verdict(PictureState::Unreadable,
                     QStringLiteral("the CRC of its %1 chunk at byte %2 is wrong").arg(typeName()).arg(at));
    if (!sawHeader) {
      sawHeader = true;
      const QSize declared = facts.size;
      if (!withinAllocationLimit(declared))
        return verdict(PictureState::TooLarge,
                       QStringLiteral("picture too large: %1 x %2").arg(declared.width()).arg(declared.height()));
      if (PictureFileFarTooShort(declared, size))
        return verdict(PictureState::Cut, QStringLiteral("file of %1 bytes too short for its picture of %2 x %3")
                                                   .arg(size)
                                                   .arg(declared.width())
                                                   .arg(declared.height()));
    }
    if (type == "IDAT") sawData = true;
    at += qint64(length) + 12;
    if (type == "IEND")
      return sawData ? PictureState::Whole : verdict(PictureState::Unreadable, QStringLiteral("no IDAT chunk"));
  }
}

}  // namespace

PictureState CheckPictureFileEnds(const QString& path, QString* reason) {
  if (reason) reason->clear();
  const auto head = ReadPhotoFile(path, 64);
  if (!head || DetectImageRawFormat(*head) != ImageFormat::PNG) return CheckPictureFileWhole(path, reason);
  qint64 size = 0;
  QString error;
  const int fd = OpenPhotoFile(path, &size, &error);
  if (fd < 0) {
    if (reason) *reason = error;
    return PictureState::Unreadable;
  }
  const PieceBuffer buffer;
  FilePieces file(fd, size, buffer.data());
  const PictureState verdict = WalkPngChunks(file, size, reason);
  ::close(fd);
  return verdict;
}

PictureState CheckPictureFileWhole(const QString& path, QString* reason) {
  const auto verdict = [reason](PictureState v, const QString& why) {
    if (reason) *reason = why;
    return v;
  };
  if (reason) reason->clear();
  qint64 bytes = 0;
  QString error;
  const auto head = ReadPhotoFile(path, 64, &bytes, &error);
  if (!head) return verdict(PictureState::Unreadable, error);
  if (DetectImageRawFormat(*head) == ImageFormat::JPEG)
    return JpegFileReachesItsEnd(path, &error) ? PictureState::Whole : verdict(PictureState::Cut, error);
  // Decoded as a thumbnail is: a PNG or GIF reduced row by row, so that
  // every row is read and none held.
  const DecodedPicture decoded = DecodePictureFile(
      path, [](QSize) { return QSize(kWholenessCheckSide, kWholenessCheckSide); }, QImage::Format_ARGB32);
  if (decoded.image.isNull()) {
    if (decoded.status == kStatusOutOfMemory) return verdict(PictureState::TooLarge, decoded.error);
    // A file far too short for the picture it declares is refused before
    // any row is read: it is cut short, not another kind of file.
    if (decoded.cut || PictureFileFarTooShort(decoded.fileSize, bytes))
      return verdict(PictureState::Cut, decoded.error);
    return verdict(PictureState::Unreadable, decoded.error);
  }
  if (decoded.cut) return verdict(PictureState::Cut, decoded.error);
  return PictureState::Whole;
}

}  // namespace ac
