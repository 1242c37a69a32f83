#pragma once
// JPEG decoding and encoding on libjpeg-turbo.
//
// Decoding uses the library's DCT scaling, so a thumbnail or a screen-sized
// picture of a camera photo costs a fraction of a full decode. Every failure
// of the library comes back as a message, never as an exit or a crash.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <functional>

struct jpeg_decompress_struct;

namespace ac {

struct JpegHeader {
  int width = 0;
  int height = 0;
  int components = 0;
  int colorSpace = 0;  // J_COLOR_SPACE of the file
  bool progressive = false;
  // The decoder's whole-picture coefficient buffer that progressive and
  // multi-scan files need whatever the output's scale (0 for the others).
  long long coefficientBytes = 0;
};

// What the library allocates for the whole-picture coefficient arrays of a
// decoder whose header is read (0 for a single-scan file, which needs none).
long long JpegCoefficientBytes(const jpeg_decompress_struct& header);
// True when a file of fileBytes cannot hold the picture its header
// declares, not even in part worth decoding: less than a sixty-fourth of the
// least data its blocks take (a bit each, whatever the mode).
bool JpegFileFarTooShort(const jpeg_decompress_struct& header, long long fileBytes);

// Reads the header only. False (with the library's message) for a file that
// is no readable JPEG.
bool ReadJpegHeader(const QByteArray& data, JpegHeader* header, QString* error = nullptr);

// The same from a file, read piece by piece up to the frame header (segments
// before it of any size are skipped, never held).
bool ReadJpegHeaderFromFile(const QString& path, JpegHeader* header, QString* error = nullptr);

// Decodes to Format_RGB32 (grey files too). With a non-empty minSize the
// largest DCT reduction whose result still covers minSize in both directions
// is used, so the picture comes back at least that large (or at full size).
// *status is kStatusOutOfMemory when the picture's declared full size, the
// output or the decoder's own working memory would exceed the allocation
// limit (checked before anything is decompressed), kStatusGenericError for a
// broken file. The output and the coefficient buffer are held in the decode
// budget shared by all threads (services/image/DecodeLimits.h) while the
// picture decodes. CMYK and YCCK files are
// converted (inverted-Adobe form, as cameras and editors write them). A
// decode still running at the deadline stops there and fails. *cut is set
// when the data end before the picture does (the library's premature-end
// warning): the picture then comes back with the rows it had no data for
// filled, and *error holds the library's words; a header cut short fails.
QImage DecodeJpeg(const QByteArray& data, QSize minSize = QSize(), int* status = nullptr, QString* error = nullptr,
                  QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever), bool* cut = nullptr);

// The numerator n of the least DCT scale n/8 at which a picture of fileSize
// decodes at least as large as minSize (each side rounded up, as the codec
// sizes its output); 8 when minSize is empty or no smaller scale covers it.
unsigned JpegScaleCovering(QSize fileSize, QSize minSize);
// The same from a file, read piece by piece as it decodes (the file is never
// held whole in memory). needFor gives the minSize from the picture's full
// size, which *fileSize receives (empty when the header cannot be read).
QImage DecodeJpegFromFile(const QString& path, const std::function<QSize(QSize)>& needFor, QSize* fileSize = nullptr,
                          int* status = nullptr, QString* error = nullptr, bool* cut = nullptr);

// Whether every segment and scan of a JPEG file, up to its end-of-image
// marker, is in the file: its markers are walked and the scans' data only
// searched for the next marker (nothing is decoded; a camera photo is read
// through at the speed of a copy). A file cut short anywhere lacks its end
// marker; bytes after it (a video some phones append) are not looked at.
// The data themselves are the order's check's (services/image/JpegCheck.h).
// False with the reason also for a file that is no JPEG or cannot be read.
bool JpegFileReachesItsEnd(const QString& path, QString* reason = nullptr);

// Encodes a picture as a baseline JPEG of the given quality (0..100),
// keeping its resolution (dots per metre) as JFIF density in dpi. Alpha is
// dropped. Empty on failure.
QByteArray EncodeJpeg(const QImage& image, int quality, QString* error = nullptr);

// Receives the compressed bytes piece by piece; false stops the encoding.
using JpegSink = std::function<bool(const char* data, size_t size)>;
// The same, streamed to a sink without holding the file in memory. 24-bit
// (Format_RGB888), 32-bit and grey pictures are read in place, without a
// converted copy. dpi > 0 is written as the resolution instead of the
// picture's own. False (with the library's message) on failure.
bool EncodeJpeg(const QImage& image, int quality, int dpi, const JpegSink& sink, QString* error = nullptr);
// The same on every core: the picture is cut into bands of rows, encoded at
// once on the worker pool (services/core/WorkerPool.h) and joined with
// restart markers. The file decodes to exactly the pixels of the one above;
// only its bytes differ (the markers). The compressed bands are held in
// memory until they are handed to the sink in order.
bool EncodeJpegInBands(const QImage& image, int quality, int dpi, const JpegSink& sink, QString* error = nullptr);

}  // namespace ac
