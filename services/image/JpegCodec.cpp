#include "services/image/JpegCodec.h"

#include "services/image/DecodeLimits.h"
#include "services/image/FilePieces.h"
#include "services/image/ImageFormat.h"
#include "services/core/WorkerPool.h"
#include "platform/BoundedRead.h"
#include "platform/System.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <jerror.h>

namespace ac {
namespace {

// The library reports errors through error_exit, which must not return; it
// jumps back to the step that was running. Steps below keep only plain
// locals so that the jump skips no destructor.
struct ErrorMgr {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int code;  // the message code of the error that ended the step
  // The file ended before the picture did: the source gave the decoder an
  // end marker of its own, and the rows it had no data for were filled.
  bool endedEarly = false;
  char endedEarlyMessage[JMSG_LENGTH_MAX] = {};
};

void errorExit(j_common_ptr c) {
  auto* e = reinterpret_cast<ErrorMgr*>(c->err);
  (*c->err->format_message)(c, e->message);
  e->code = c->err->msg_code;
  longjmp(e->jump, 1);
}

// The decoder's own working memory (the whole-image coefficient buffers of
// progressive and multi-scan files) stays within the picture limit; a file
// that needs more fails with a message instead of allocating it.
constexpr long kDecoderMemoryLimit = long(kImageAllocationLimitMB) * 1024 * 1024;
// The decoder's memory besides the coefficient buffer (row buffers, tables).
constexpr long kDecoderWorkingBytes = 64L * 1024 * 1024;
// Pictures from this size on are decoded into memory of their own.
constexpr long long kOwnMemoryBytes = 4LL * 1024 * 1024;

// Warnings are kept, not printed.
void outputMessage(j_common_ptr c) {
  auto* e = reinterpret_cast<ErrorMgr*>(c->err);
  (*c->err->format_message)(c, e->message);
}

// As the library's own (the first warning kept, every one counted, traces
// dropped); a premature end of the file is noted whenever it comes.
void emitMessage(j_common_ptr c, int level) {
  if (level >= 0) return;
  auto* e = reinterpret_cast<ErrorMgr*>(c->err);
  if (c->err->msg_code == JWRN_JPEG_EOF && !e->endedEarly) {
    e->endedEarly = true;
    (*c->err->format_message)(c, e->endedEarlyMessage);
  }
  if (c->err->num_warnings == 0) (*c->err->output_message)(c);
  ++c->err->num_warnings;
}

struct Decoder {
  jpeg_decompress_struct cinfo;
  ErrorMgr err;
  bool created = false;
};

// A file handed to the decoder kFilePieceBytes bytes at a time, read straight
// into the buffer the decoder reads from (the library's own file source
// reads 4 KiB a call through stdio, a copy and a call more for each piece).
// A thread keeps its buffer for its next file.
struct FileSource {
  jpeg_source_mgr pub;
  int fd = -1;
  long long size = -1;  // the file's
  JOCTET* buffer = nullptr;
  bool started = false;  // a piece of the file was read
};

FileSource& sourceOf(j_decompress_ptr c) { return *reinterpret_cast<FileSource*>(c->src); }

void sourceInit(j_decompress_ptr) {}
void sourceTerm(j_decompress_ptr) {}

// The next piece of the file; at its end a file that began is given an end
// marker (with the library's warning), as its own file source does.
boolean sourceFill(j_decompress_ptr c) {
  FileSource& s = sourceOf(c);
  ssize_t got;
  do {
    got = ::read(s.fd, s.buffer, kFilePieceBytes);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    if (!s.started) ERREXIT(c, JERR_INPUT_EMPTY);
    WARNMS(c, JWRN_JPEG_EOF);
    s.buffer[0] = 0xFF;
    s.buffer[1] = JPEG_EOI;
    got = 2;
  }
  s.started = true;
  c->src->next_input_byte = s.buffer;
  c->src->bytes_in_buffer = size_t(got);
  return TRUE;
}

// Skipped bytes beyond the piece at hand are never read: the file is
// positioned past them.
void sourceSkip(j_decompress_ptr c, long count) {
  if (count <= 0) return;
  jpeg_source_mgr& src = *c->src;
  if (size_t(count) <= src.bytes_in_buffer) {
    src.next_input_byte += count;
    src.bytes_in_buffer -= size_t(count);
    return;
  }
  const off_t beyond = off_t(count) - off_t(src.bytes_in_buffer);
  src.next_input_byte += src.bytes_in_buffer;
  src.bytes_in_buffer = 0;
  if (::lseek(sourceOf(c).fd, beyond, SEEK_CUR) < 0) ERREXIT(c, JERR_FILE_READ);
}

void useFileSource(j_decompress_ptr c, FileSource& s) {
  s.pub.init_source = sourceInit;
  s.pub.fill_input_buffer = sourceFill;
  s.pub.skip_input_data = sourceSkip;
  s.pub.resync_to_restart = jpeg_resync_to_restart;
  s.pub.term_source = sourceTerm;
  s.pub.next_input_byte = nullptr;
  s.pub.bytes_in_buffer = 0;
  c->src = &s.pub;
}

// Reads the header from the bytes, or else from the file source when given,
// or else from the stdio file. The library's decoder is made on first use; a
// decoder kept for the next header is readied by jpeg_abort_decompress,
// whether its last header was read or failed.
bool createDecoder(Decoder& d, const QByteArray* data, FILE* file = nullptr, FileSource* source = nullptr) {
  d.cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = errorExit;
  d.err.pub.output_message = outputMessage;
  d.err.pub.emit_message = emitMessage;
  d.err.message[0] = 0;
  d.err.code = 0;
  d.err.endedEarly = false;
  d.err.endedEarlyMessage[0] = 0;
  if (setjmp(d.err.jump)) return false;
  if (!d.created) {
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    d.cinfo.mem->max_memory_to_use = kDecoderMemoryLimit;
  }
  if (data)
    jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char*>(data->constData()),
                 static_cast<unsigned long>(data->size()));
  else if (source)
    useFileSource(&d.cinfo, *source);
  else
    jpeg_stdio_src(&d.cinfo, file);
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

bool startDecoder(Decoder& d, J_COLOR_SPACE out, unsigned scaleNum) {
  if (setjmp(d.err.jump)) return false;
  d.cinfo.out_color_space = out;
  d.cinfo.scale_num = scaleNum;
  d.cinfo.scale_denom = 8;
  d.cinfo.dct_method = JDCT_ISLOW;
  jpeg_calc_output_dimensions(&d.cinfo);
  return true;
}

bool beginRows(Decoder& d) {
  if (setjmp(d.err.jump)) return false;
  jpeg_start_decompress(&d.cinfo);
  return true;
}

// Reads every output row into rows[y] (one pointer per output line). A
// photo decoded as a posted task lets a page's encoding, which holds a
// print-size canvas until it ends, go first now and then.
bool readRows(Decoder& d, unsigned char** rows) {
  if (setjmp(d.err.jump)) return false;
  constexpr JDIMENSION kRowsBetweenYields = 32;
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    JSAMPROW row = rows[d.cinfo.output_scanline];
    if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) return false;
    if (d.cinfo.output_scanline % kRowsBetweenYields == 0) ac::YieldToPromptWork();
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

void destroyDecoder(Decoder& d) {
  if (d.created) jpeg_destroy_decompress(&d.cinfo);
  d.created = false;
}

QString message(const ErrorMgr& e) { return QString::fromLatin1(e.message); }

// The status of a failed step: the decoder's memory limit is reported as a
// picture too large, anything else as a broken file.
int failureStatus(const ErrorMgr& e) {
  return e.code == JERR_NO_BACKING_STORE || e.code == JERR_OUT_OF_MEMORY ? kStatusOutOfMemory : kStatusGenericError;
}


// What libjpeg allocates for the whole-picture coefficient arrays (one
// 64-coefficient block of 16 bits for every block of every component,
// rounded up to whole MCUs) when the file has more than one scan.
long long coefficientBytes(const jpeg_decompress_struct& c) {
  if (!c.progressive_mode && c.comps_in_scan >= c.num_components) return 0;
  long long total = 0;
  for (int i = 0; i < c.num_components; ++i) {
    const jpeg_component_info& comp = c.comp_info[i];
    const long long h = std::max(1, comp.h_samp_factor), v = std::max(1, comp.v_samp_factor);
    const long long w = (static_cast<long long>(comp.width_in_blocks) + h - 1) / h * h;
    const long long rows = (static_cast<long long>(comp.height_in_blocks) + v - 1) / v * v;
    total += w * rows * static_cast<long long>(sizeof(JBLOCK));
  }
  return total;
}

}  // namespace

long long JpegCoefficientBytes(const jpeg_decompress_struct& header) { return coefficientBytes(header); }

namespace {

// Every 8 x 8 block of a complete file takes at least a bit of its data,
// whatever its mode (a camera photo's take a hundred and more); a file
// holding less than a sixty-fourth of that least is refused as broken.
constexpr long long kMaxBlocksPerFileByte = 8LL * 64;

// The blocks of every component of the whole picture.
long long blockCount(const jpeg_decompress_struct& c) {
  long long total = 0;
  for (int i = 0; i < c.num_components; ++i)
    total += static_cast<long long>(c.comp_info[i].width_in_blocks) * c.comp_info[i].height_in_blocks;
  return total;
}

bool withinLimit(long long w, long long h) {
  return w > 0 && h > 0 && w * h * 4 <= static_cast<long long>(kImageAllocationLimitMB) * 1024 * 1024;
}

}  // namespace
bool JpegFileFarTooShort(const jpeg_decompress_struct& header, long long fileBytes) {
  return fileBytes >= 0 && blockCount(header) > fileBytes * kMaxBlocksPerFileByte;
}

namespace {

// One decoder a thread for headers alone, made once and reset after each
// header: a folder's listing reads a header of every file on every core at
// once, and making and destroying a decoder for each allocates and frees its
// tables through the one allocator all threads share.
struct HeaderDecoder {
  HeaderDecoder() = default;
  ~HeaderDecoder() { destroyDecoder(d); }
  HeaderDecoder(const HeaderDecoder&) = delete;
  HeaderDecoder& operator=(const HeaderDecoder&) = delete;

  Decoder d;
};

}  // namespace

namespace {

void headerOf(const jpeg_decompress_struct& c, JpegHeader* header) {
  header->width = int(c.image_width);
  header->height = int(c.image_height);
  header->components = c.num_components;
  header->colorSpace = c.jpeg_color_space;
  header->progressive = c.progressive_mode;
  header->coefficientBytes = coefficientBytes(c);
}

}  // namespace

bool ReadJpegHeader(const QByteArray& data, JpegHeader* header, QString* error) {
  thread_local HeaderDecoder reader;
  Decoder& d = reader.d;
  const bool ok = createDecoder(d, &data);
  if (ok && header) headerOf(d.cinfo, header);
  if (!ok && error) *error = message(d.err);
  if (d.created) jpeg_abort_decompress(&d.cinfo);  // ready for the next header
  return ok;
}

bool ReadJpegHeaderFromFile(const QString& path, JpegHeader* header, QString* error) {
  // a regular file only, never waited on (a pipe), never a device read on
  FILE* file = OpenRegularStream(path);
  if (!file) {
    if (error) *error = QStringLiteral("cannot open %1").arg(path);
    return false;
  }
  Decoder d;
  const bool ok = createDecoder(d, nullptr, file);
  if (ok && header) headerOf(d.cinfo, header);
  if (!ok && error) *error = message(d.err);
  destroyDecoder(d);
  std::fclose(file);
  return ok;
}

namespace {

// Watches a decode's time: past the deadline, or once the program's end
// stops the worker it runs on, the library's next progress report ends the
// decode.
struct DeadlineWatch {
  jpeg_progress_mgr pub;
  QDeadlineTimer deadline;
  bool expired = false;
};

void watchDeadline(j_common_ptr c) {
  auto* watch = reinterpret_cast<DeadlineWatch*>(c->progress);
  if (!DecodeOverdue(watch->deadline)) return;
  watch->expired = true;
  c->err->msg_code = JERR_FILE_READ;
  (*c->err->error_exit)(c);
}

// Decodes from the source the decoder reads (bytes or a file), the header
// read; needFor gives the least size wanted from the picture's full size.
// *cut tells whether the file ended before the picture did (the picture
// then holds filled rows for the rest; a header cut short fails).
QImage decodeFrom(const QByteArray* data, FileSource* file, const std::function<QSize(QSize)>& needFor,
                  QSize* fileSize, int* status, QString* error,
                  QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever), bool* cut = nullptr) {
  if (cut) *cut = false;
  Decoder d;
  const auto fail = [&](int st, const QString& text) {
    if (status) *status = st;
    if (error) *error = text;
    if (cut) *cut = d.err.endedEarly;
    return QImage();
  };
  DeadlineWatch watch;
  watch.deadline = deadline;
  watch.pub.progress_monitor = watchDeadline;
  if (!createDecoder(d, data, nullptr, file)) {
    const QString text = message(d.err);
    destroyDecoder(d);
    return fail(kStatusGenericError, text);
  }
  if (fileSize) *fileSize = QSize(int(d.cinfo.image_width), int(d.cinfo.image_height));
  const QSize minSize = needFor(QSize(int(d.cinfo.image_width), int(d.cinfo.image_height)));
  // The declared size decides before anything is decompressed: the decoder's
  // buffers follow the full picture whatever the scale of the output.
  const long long fullW = d.cinfo.image_width, fullH = d.cinfo.image_height;
  if (!withinLimit(fullW, fullH)) {
    destroyDecoder(d);
    return fail(kStatusOutOfMemory, QStringLiteral("picture too large: %1 x %2").arg(fullW).arg(fullH));
  }
  const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
  const bool inverted = d.cinfo.saw_Adobe_marker;
  if (!startDecoder(d, cmyk ? JCS_CMYK : JCS_EXT_BGRX, JpegScaleCovering(QSize(int(d.cinfo.image_width), int(d.cinfo.image_height)), minSize))) {
    const QString text = message(d.err);
    destroyDecoder(d);
    return fail(kStatusGenericError, text);
  }
  const long long w = d.cinfo.output_width, h = d.cinfo.output_height;
  if (!withinLimit(w, h)) {
    destroyDecoder(d);
    return fail(kStatusOutOfMemory, QStringLiteral("picture too large: %1 x %2").arg(w).arg(h));
  }
  // The coefficient buffer and the output, held in the budget all threads
  // share while the picture decodes; the decoder may use no more.
  const long long coefficients = coefficientBytes(d.cinfo);
  const DecodeReservation reservation(coefficients + w * h * 4);
  if (!reservation.ok()) {
    destroyDecoder(d);
    return fail(kStatusOutOfMemory, QStringLiteral("picture too large to decode: %1 x %2 (%3 MB of decoder memory)")
                                        .arg(fullW)
                                        .arg(fullH)
                                        .arg((coefficients + w * h * 4) >> 20));
  }
  // A file far too short for the picture it declares (a few hundred bytes
  // declaring gigabytes) holds next to nothing of it: decoding it would
  // only fill the whole picture's buffers with nothing, at great cost.
  const long long bytes = data ? data->size() : file->size;
  if (JpegFileFarTooShort(d.cinfo, bytes)) {
    destroyDecoder(d);
    return fail(kStatusGenericError, QStringLiteral("file of %1 bytes too short for its picture of %2 x %3")
                                         .arg(bytes)
                                         .arg(fullW)
                                         .arg(fullH));
  }
  d.cinfo.mem->max_memory_to_use = std::min<long>(kDecoderMemoryLimit, long(coefficients) + kDecoderWorkingBytes);
  // A camera photo's pixels in memory of their own: given back to the
  // system as soon as the picture goes, so that photos decoded on many
  // threads never leave a heap as large as all of them behind.
  QImage image = w * h * 4 >= kOwnMemoryBytes ? NewLargeImage(QSize(int(w), int(h)), QImage::Format_RGB32)
                                              : QImage(int(w), int(h), QImage::Format_RGB32);
  if (image.isNull()) {
    destroyDecoder(d);
    return fail(kStatusOutOfMemory, QStringLiteral("not enough memory"));
  }
  std::vector<unsigned char*> rows(static_cast<size_t>(h));
  // CMYK rows are 4 bytes a pixel too, converted in place afterwards.
  for (long long y = 0; y < h; ++y) rows[size_t(y)] = image.scanLine(int(y));
  d.cinfo.progress = &watch.pub;
  if (!beginRows(d) || !readRows(d, rows.data())) {
    const QString text = watch.expired ? DecodeOverdueReason() : message(d.err);
    const int st = failureStatus(d.err);
    destroyDecoder(d);
    return fail(st, text);
  }
  destroyDecoder(d);
  if (cmyk) {
    for (int y = 0; y < image.height(); ++y) {
      auto* px = reinterpret_cast<unsigned char*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x, px += 4) {
        int c = px[0], m = px[1], yy = px[2], k = px[3];
        if (!inverted) { c = 255 - c; m = 255 - m; yy = 255 - yy; k = 255 - k; }
        const QRgb rgb = qRgb(c * k / 255, m * k / 255, yy * k / 255);
        *reinterpret_cast<QRgb*>(px) = rgb;
      }
    }
  }
  if (status) *status = kStatusOk;
  if (d.err.endedEarly) {
    if (cut) *cut = true;
    if (error) *error = QString::fromLatin1(d.err.endedEarlyMessage);
  }
  return image;
}

}  // namespace

unsigned JpegScaleCovering(QSize fileSize, QSize minSize) {
  if (minSize.isEmpty()) return 8;
  const long w = fileSize.width(), h = fileSize.height();
  for (unsigned n = 1; n < 8; ++n) {
    const long ow = (w * n + 7) / 8, oh = (h * n + 7) / 8;
    if (ow >= minSize.width() && oh >= minSize.height()) return n;
  }
  return 8;
}

QImage DecodeJpeg(const QByteArray& data, QSize minSize, int* status, QString* error, QDeadlineTimer deadline,
                  bool* cut) {
  return decodeFrom(&data, nullptr, [minSize](QSize) { return minSize; }, nullptr, status, error, deadline, cut);
}

QImage DecodeJpegFromFile(const QString& path, const std::function<QSize(QSize)>& needFor, QSize* fileSize,
                          int* status, QString* error, bool* cut) {
  if (fileSize) *fileSize = QSize();
  if (cut) *cut = false;
  FileSource source;
  qint64 size = 0;
  source.fd = OpenPhotoFile(path, &size);
  source.size = size;
  if (source.fd < 0) {
    if (status) *status = kStatusGenericError;
    if (error) *error = QStringLiteral("cannot open %1").arg(path);
    return {};
  }
  const PieceBuffer buffer;
  source.buffer = buffer.data();
  QImage image =
      decodeFrom(nullptr, &source, needFor, fileSize, status, error, QDeadlineTimer(QDeadlineTimer::Forever), cut);
  ::close(source.fd);
  return image;
}

namespace {

// Walks the file's markers to its end-of-image marker: empty when it is
// there, else why not. Segments follow one another; a scan's data hold 0xFF
// only escaped (0xFF 0x00) or as restart markers.
QString walkToEndMarker(FilePieces& file, long long size) {
  const auto ended = [&file, size] {
    return file.Failed() ? QStringLiteral("the file could not be read")
                         : QStringLiteral("the file of %1 bytes ends before its end marker").arg(size);
  };
  if (file.Next() != 0xFF || file.Next() != 0xD8) return QStringLiteral("no JPEG file");
  for (;;) {
    if (!file.PastNext(0xFF)) return ended();
    int code = file.Next();
    while (code == 0xFF) code = file.Next();  // fill bytes
    if (code < 0) return ended();
    if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD8)) continue;  // no segment follows
    if (code == 0xD9) return QString();                                             // the end of the picture
    const int high = file.Next(), low = file.Next();
    if (low < 0) return ended();
    const int length = high << 8 | low;
    if (length < 2) return QStringLiteral("a segment of length %1").arg(length);
    if (!file.Skip(length - 2)) return ended();
  }
}

}  // namespace

bool JpegFileReachesItsEnd(const QString& path, QString* reason) {
  if (reason) reason->clear();
  qint64 size = 0;
  QString why;
  const int fd = OpenPhotoFile(path, &size, &why);
  if (fd >= 0) {
    const PieceBuffer buffer;
    FilePieces file(fd, size, buffer.data());
    why = walkToEndMarker(file, size);
    ::close(fd);
  }
  if (reason) *reason = why;
  return fd >= 0 && why.isEmpty();
}

namespace {

struct Encoder {
  jpeg_compress_struct cinfo;
  ErrorMgr err;
  jpeg_destination_mgr dest;
  const JpegSink* sink = nullptr;
  JOCTET* buffer = nullptr;  // the destination's buffer, kSinkBuffer bytes
  bool created = false;
};

// The compressed bytes go to the sink in pieces of this size, so no whole
// file is ever held in memory.
constexpr size_t kSinkBuffer = 256 * 1024;

Encoder& encoderOf(j_compress_ptr c) { return *static_cast<Encoder*>(c->client_data); }

void sinkInit(j_compress_ptr c) {
  Encoder& e = encoderOf(c);
  e.buffer = static_cast<JOCTET*>((*c->mem->alloc_small)(reinterpret_cast<j_common_ptr>(c), JPOOL_IMAGE, kSinkBuffer));
  c->dest->next_output_byte = e.buffer;
  c->dest->free_in_buffer = kSinkBuffer;
}

// Called with the whole buffer pending; the library's own pointer into it
// may be stale then, so the buffer's start is our own.
boolean sinkFull(j_compress_ptr c) {
  Encoder& e = encoderOf(c);
  if (!(*e.sink)(reinterpret_cast<const char*>(e.buffer), kSinkBuffer)) ERREXIT(c, JERR_FILE_WRITE);
  c->dest->next_output_byte = e.buffer;
  c->dest->free_in_buffer = kSinkBuffer;
  return TRUE;
}

void sinkTerm(j_compress_ptr c) {
  Encoder& e = encoderOf(c);
  const size_t used = kSinkBuffer - c->dest->free_in_buffer;
  if (used > 0 && !(*e.sink)(reinterpret_cast<const char*>(e.buffer), used)) ERREXIT(c, JERR_FILE_WRITE);
}

// Encodes `rows` rows of the picture from firstRow (all when rows <= 0) as
// a file of its own. *mcus receives the number of MCUs the scan holds.
bool encodeRows(Encoder& e, const QImage& img, int quality, int dpiX, int dpiY, int firstRow = 0, int rows = 0,
                long* mcus = nullptr) {
  if (setjmp(e.err.jump)) return false;
  jpeg_create_compress(&e.cinfo);
  e.created = true;
  e.dest.init_destination = sinkInit;
  e.dest.empty_output_buffer = sinkFull;
  e.dest.term_destination = sinkTerm;
  e.cinfo.dest = &e.dest;
  e.cinfo.client_data = &e;
  const bool grey = img.format() == QImage::Format_Grayscale8;
  const bool rgb = img.format() == QImage::Format_RGB888;
  e.cinfo.image_width = JDIMENSION(img.width());
  if (rows <= 0) rows = img.height() - firstRow;
  e.cinfo.image_height = JDIMENSION(rows);
  e.cinfo.input_components = grey ? 1 : (rgb ? 3 : 4);
  e.cinfo.in_color_space = grey ? JCS_GRAYSCALE : (rgb ? JCS_EXT_RGB : JCS_EXT_BGRX);
  jpeg_set_defaults(&e.cinfo);
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  e.cinfo.density_unit = 1;
  e.cinfo.X_density = UINT16(dpiX);
  e.cinfo.Y_density = UINT16(dpiY);
  jpeg_start_compress(&e.cinfo, TRUE);
  if (mcus) *mcus = long(e.cinfo.MCUs_per_row) * long(e.cinfo.MCU_rows_in_scan);
  while (e.cinfo.next_scanline < e.cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(img.constScanLine(firstRow + int(e.cinfo.next_scanline)));
    jpeg_write_scanlines(&e.cinfo, &row, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  return true;
}

// Grey, 24-bit and 32-bit pictures are read as they are; others are
// converted to 32 bits (null when there is no memory for it).
QImage EncodableImage(const QImage& image) {
  const QImage::Format f = image.format();
  if (f == QImage::Format_Grayscale8 || f == QImage::Format_RGB32 || f == QImage::Format_RGB888) return image;
  QImage img = image;
  if (img.hasAlphaChannel()) img = img.convertToFormat(QImage::Format_ARGB32);
  return img.convertToFormat(QImage::Format_RGB32);
}

int toDpi(int dotsPerMeter) {
  const int dpi = qRound(dotsPerMeter * 0.0254);
  return dpi < 1 ? 96 : (dpi > 65535 ? 65535 : dpi);
}

}  // namespace

bool EncodeJpeg(const QImage& image, int quality, int dpi, const JpegSink& sink, QString* error) {
  if (image.isNull()) {
    if (error) *error = QStringLiteral("no picture");
    return false;
  }
  const QImage img = EncodableImage(image);
  if (img.isNull()) {
    if (error) *error = QStringLiteral("not enough memory");
    return false;
  }
  Encoder e;
  e.sink = &sink;
  e.cinfo.err = jpeg_std_error(&e.err.pub);
  e.err.pub.error_exit = errorExit;
  e.err.pub.output_message = outputMessage;
  e.err.message[0] = 0;
  const int dpiX = dpi > 0 ? dpi : toDpi(image.dotsPerMeterX()), dpiY = dpi > 0 ? dpi : toDpi(image.dotsPerMeterY());
  const bool ok = encodeRows(e, img, qBound(0, quality, 100), dpiX, dpiY);
  if (!ok && error) *error = message(e.err);
  if (e.created) jpeg_destroy_compress(&e.cinfo);
  return ok;
}

namespace {

// Where the pieces of a baseline file written by the encoder above are:
// the frame's height field, the scan header and the entropy-coded data.
struct ScanParts {
  qsizetype heightAt = -1;  // the two bytes of the frame header's height
  qsizetype scanHeader = -1;  // the SOS marker
  qsizetype dataStart = -1;   // the first byte after the scan header
  qsizetype dataEnd = -1;     // the EOI marker
};

int be16(const QByteArray& b, qsizetype at) { return (uchar(b[at]) << 8) | uchar(b[at + 1]); }

std::optional<ScanParts> findScan(const QByteArray& file) {
  ScanParts parts;
  const qsizetype n = file.size();
  if (n < 4 || uchar(file[0]) != 0xFF || uchar(file[1]) != 0xD8) return std::nullopt;
  if (uchar(file[n - 2]) != 0xFF || uchar(file[n - 1]) != 0xD9) return std::nullopt;
  qsizetype at = 2;
  while (at + 4 <= n) {
    if (uchar(file[at]) != 0xFF) return std::nullopt;
    const int marker = uchar(file[at + 1]);
    const int length = be16(file, at + 2);
    if (length < 2 || at + 2 + length > n) return std::nullopt;
    if (marker == 0xC0 && length >= 8) parts.heightAt = at + 5;
    if (marker == 0xDA) {
      parts.scanHeader = at;
      parts.dataStart = at + 2 + length;
      parts.dataEnd = n - 2;
      if (parts.heightAt < 0) return std::nullopt;
      return parts;
    }
    at += 2 + length;
  }
  return std::nullopt;
}

// Rows per band: whole MCU rows (16 pixels covers every sampling the encoder
// uses), enough bands to keep every worker busy, and few enough MCUs in a
// band for the 16-bit restart interval. 0 when the picture is better
// encoded in one piece.
int bandRows(const QImage& img) {
  const int height = img.height();
  const long mcuRows = (height + 15) / 16;
  // grey files have 8x8 MCUs: up to 2 * ceil(width / 8) of them per 16 rows
  const long mcusPer16Rows = 2L * ((img.width() + 7) / 8);
  const long maxMcuRows = 65535 / std::max(1L, mcusPer16Rows);
  if (maxMcuRows < 1 || mcuRows < 8 || height > 65535 || img.width() > 65535) return 0;
  const long wanted = long(WorkerCount()) * 2;
  long perBand = std::max(4L, (mcuRows + wanted - 1) / wanted);
  perBand = std::min(perBand, maxMcuRows);
  if (perBand >= mcuRows) return 0;
  return int(perBand * 16);
}

}  // namespace

bool EncodeJpegInBands(const QImage& image, int quality, int dpi, const JpegSink& sink, QString* error) {
  if (image.isNull()) {
    if (error) *error = QStringLiteral("no picture");
    return false;
  }
  const QImage img = EncodableImage(image);
  const int rows = img.isNull() ? 0 : bandRows(img);
  if (rows <= 0) return EncodeJpeg(image, quality, dpi, sink, error);
  const int dpiX = dpi > 0 ? dpi : toDpi(image.dotsPerMeterX()), dpiY = dpi > 0 ? dpi : toDpi(image.dotsPerMeterY());
  const int count = (img.height() + rows - 1) / rows;
  struct Band {
    QByteArray file;
    long mcus = 0;
    bool done = false;
    bool ok = false;
    QString error;
  };
  std::vector<Band> bands(static_cast<size_t>(count));
  // Each band is a file whose scan starts as a restart does (no DC history,
  // byte-aligned), so the first band's headers with the whole height and a
  // restart interval of one band, the bands' scans separated by restart
  // markers, decode to exactly the pixels of a file written in one piece.
  // A band goes to the sink as soon as the bands before it have gone, and
  // its memory with it: only the bands finished out of turn wait.
  std::mutex mutex;
  int written = 0;        // bands handed to the sink, guarded by mutex
  bool writing = false;   // a thread is handing bands to the sink, guarded by mutex
  bool failed = false;    // guarded by mutex
  QString failure;        // guarded by mutex
  long interval = 0;      // the first band's MCUs, set with its writing
  // Hands band i to the sink (called in band order by one thread at a time).
  auto writeBand = [&](int i) -> bool {
    Band& band = bands[size_t(i)];
    if (!band.ok) {
      failure = band.error;
      return false;
    }
    const auto p = findScan(band.file);
    if (i == 0) interval = band.mcus;
    if (!p || (i + 1 < count && band.mcus != interval) || interval > 65535) {
      failure = QStringLiteral("a band of the picture could not be joined");
      return false;
    }
    bool ok = true;
    if (i == 0) {
      QByteArray head = band.file.left(p->scanHeader);
      head[p->heightAt] = char(img.height() >> 8 & 0xFF);
      head[p->heightAt + 1] = char(img.height() & 0xFF);
      const char restart[] = {char(0xFF), char(0xDD), 0, 4, char(interval >> 8 & 0xFF), char(interval & 0xFF)};
      head.append(restart, sizeof restart);
      head.append(band.file.constData() + p->scanHeader, p->dataStart - p->scanHeader);
      ok = sink(head.constData(), size_t(head.size()));
    }
    ok = ok && sink(band.file.constData() + p->dataStart, size_t(p->dataEnd - p->dataStart));
    const char marker[] = {char(0xFF), char(i + 1 < count ? 0xD0 + (i % 8) : 0xD9)};
    ok = ok && sink(marker, sizeof marker);
    band.file = QByteArray();  // a written band's memory goes at once
    if (!ok) failure = QStringLiteral("the picture could not be written");
    return ok;
  };
  ParallelFor(count, [&](int i) {
    {
      std::lock_guard lock(mutex);
      if (failed) return;  // the picture is lost already
    }
    Band& band = bands[size_t(i)];
    const JpegSink collect = [&band](const char* data, size_t size) {
      band.file.append(data, qsizetype(size));
      return true;
    };
    Encoder e;
    e.sink = &collect;
    e.cinfo.err = jpeg_std_error(&e.err.pub);
    e.err.pub.error_exit = errorExit;
    e.err.pub.output_message = outputMessage;
    e.err.message[0] = 0;
    const int first = i * rows;
    const bool ok = encodeRows(e, img, qBound(0, quality, 100), dpiX, dpiY, first, std::min(rows, img.height() - first),
                               &band.mcus);
    const QString text = ok ? QString() : message(e.err);
    if (e.created) jpeg_destroy_compress(&e.cinfo);
    std::unique_lock lock(mutex);
    band.ok = ok;
    band.error = text;
    band.done = true;
    // The thread that finds the next band to write done writes it and every
    // done band after it; the sink is never called from two threads at once.
    if (writing || failed) return;
    writing = true;
    while (written < count && bands[size_t(written)].done && !failed) {
      const int next = written;
      lock.unlock();
      const bool wrote = writeBand(next);
      lock.lock();
      if (!wrote) failed = true;
      ++written;
    }
    writing = false;
  }, 0, WorkPriority::kPrompt);
  if (failed || written < count) {
    if (error) *error = failure.isEmpty() ? QStringLiteral("the picture could not be written") : failure;
    return false;
  }
  return true;
}

QByteArray EncodeJpeg(const QImage& image, int quality, QString* error) {
  QByteArray out;
  const JpegSink sink = [&out](const char* data, size_t size) {
    out.append(data, qsizetype(size));
    return true;
  };
  if (!EncodeJpeg(image, quality, 0, sink, error)) return {};
  return out;
}

}  // namespace ac
