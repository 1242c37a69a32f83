#include "services/image/JpegCheck.h"

#include "services/files/FileOps.h"
#include "services/image/DecodeLimits.h"
#include "services/image/JpegCodec.h"
#include "services/image/ImageFormat.h"
#include "services/image/PictureDecode.h"
#include "platform/BoundedRead.h"
#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/Log.h"

#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The library's messages collect in a fixed buffer; error_exit jumps back to
// the running step. The steps keep only plain locals so that the jump skips
// no destructor.
struct CheckErrorMgr {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char* buffer;      // 200 bytes, the last message output
  int messageCount;  // messages output so far
  // Every warning is judged by its code, not only the one the report shows.
  int warnings;             // warnings of any kind
  int refusedWarnings;      // warnings that fail the file
  long extraneousBytes;     // bytes skipped before the end marker, in all
  FILE* file;               // the file being decoded
  long endMarkerEnd;        // file offset just past the end marker whose bytes were skipped; -1 when unknown
  // Once the picture decodes, the first warning that fails the file ends the
  // decode: the verdict is fixed, and the rest of a damaged file (a crafted
  // one of a few hundred bytes may declare a picture of gigabytes) is never
  // worked through.
  bool stopOnRefusal;
  bool stopped;             // the decode ended at such a warning
};

constexpr int kMessageBuffer = 200;
constexpr int kRowBuffers = 255;
// The largest reduced picture the check hands back.
constexpr long long kMaxReducedBytes = 64LL * 1024 * 1024;
// The decoder's memory besides the coefficient buffer and the rows read
// (tables, row groups), allowed on top of what the check holds in the decode
// budget. The library has no backing store, so a larger need fails with a
// message instead of eating memory.
constexpr long long kDecoderWorkingBytes = 64LL * 1024 * 1024;
// Stray bytes before the end marker are writers' padding when every line was
// decoded cleanly and the bytes are one value repeated (zeros, as a rule).
// Bytes of any other make-up are image data the decoder never reached: a
// damaged entropy segment (bytes inserted, a flipped bit) makes the decoder
// finish its lines early, with no other complaint, and leave the rest.
constexpr long kMaxPaddingBytes = 64 * 1024;

void checkOutputMessage(j_common_ptr c) {
  auto* e = reinterpret_cast<CheckErrorMgr*>(c->err);
  char text[JMSG_LENGTH_MAX] = {};
  (*c->err->format_message)(c, text);
  std::snprintf(e->buffer, kMessageBuffer, "%s", text);
  ++e->messageCount;
}

// Warnings a sound file may give: padding before the end marker (judged again
// once decoding ended), and the scan parameters some writers set in a
// sequential file.
bool tolerated(const jpeg_error_mgr& err, bool progressive) {
  switch (err.msg_code) {
    case JWRN_EXTRANEOUS_DATA: return err.msg_parm.i[1] == 0xD9;
    case JWRN_NOT_SEQUENTIAL: return !progressive;
    default: return false;
  }
}

// Like the library's own: the report shows the first warning; traces are
// dropped. Every warning is counted and judged.
void checkEmitMessage(j_common_ptr c, int level) {
  auto* e = reinterpret_cast<CheckErrorMgr*>(c->err);
  if (level >= 0) return;
  if (e->warnings == 0) (*c->err->output_message)(c);
  ++e->warnings;
  ++c->err->num_warnings;
  if (!tolerated(*c->err, c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->progressive_mode)) {
    ++e->refusedWarnings;
    if (e->stopOnRefusal) {
      e->stopped = true;
      longjmp(e->jump, 1);
    }
  } else if (c->err->msg_code == JWRN_EXTRANEOUS_DATA) {
    e->extraneousBytes += c->err->msg_parm.i[0];
    // The marker reader has just found the end marker: its place in the file
    // (past the skipped bytes, or past the marker) tells where they lie.
    const j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(c);
    const long read = e->file ? std::ftell(e->file) : -1;
    e->endMarkerEnd = read >= 0 && d->src ? read - long(d->src->bytes_in_buffer) : -1;
  }
}

// True when the count bytes the marker reader skipped before the end marker
// are one value repeated (a single byte only when zero). `end` is where the
// reader stood in the file: just past the skipped bytes, or past the marker.
bool skippedBytesArePadding(FILE* file, long end, long count) {
  if (!file || end < 1 || count <= 0 || count > kMaxPaddingBytes) return false;
  // The skipped bytes, then maybe the fill bytes (0xFF) and the marker itself.
  constexpr long kMaxFill = 4096;
  const long start = std::max(0L, end - count - kMaxFill - 2);
  QByteArray window(int(end - start), '\0');
  if (::pread(fileno(file), window.data(), size_t(window.size()), off_t(start)) != ssize_t(window.size())) return false;
  qsizetype at = window.size() - 1;  // the last skipped byte, once past the marker
  if (at >= 1 && static_cast<unsigned char>(window[at]) == 0xD9 && static_cast<unsigned char>(window[at - 1]) == 0xFF) {
    --at;
    while (at >= 0 && static_cast<unsigned char>(window[at]) == 0xFF) --at;  // the marker's 0xFF and any fill
  }
  if (at + 1 < count) return false;
  const QByteArray run = window.mid(at + 1 - count, count);
  if (count == 1) return run[0] == '\0';
  return run.count(run[0]) == run.size();
}

void checkErrorExit(j_common_ptr c) {
  (*c->err->output_message)(c);
  longjmp(reinterpret_cast<CheckErrorMgr*>(c->err)->jump, 1);
}

struct CheckState {
  jpeg_decompress_struct cinfo;
  CheckErrorMgr err;
  char message[kMessageBuffer];
  FILE* file;
  bool created;
  bool allRows;  // every output line was decoded
};

struct HeaderFacts {
  int width, height, bits;
  const char* marker;
  char mode;
  const char* colorSpace;
};

const char* colorSpaceName(J_COLOR_SPACE cs) {
  switch (cs) {
    case JCS_GRAYSCALE: return "JCS_GRAYSCALE  ";
    case JCS_RGB: return "JCS_RGB  ";
    case JCS_YCbCr: return "JCS_YCbCr  ";
    case JCS_CMYK: return "JCS_CMYK  ";
    case JCS_YCCK: return "JCS_YCCK  ";
    default: return "JCS_UNKNOWN  ";
  }
}

// Header step: marker kinds, dimensions and colour space.
bool readHeader(CheckState& s, HeaderFacts& f) {
  if (setjmp(s.err.jump)) return false;
  jpeg_save_markers(&s.cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_stdio_src(&s.cinfo, s.file);
  jpeg_read_header(&s.cinfo, TRUE);
  f.width = int(s.cinfo.image_width);
  f.height = int(s.cinfo.image_height);
  f.bits = 8 * s.cinfo.num_components;
  f.marker = "n/a   ";
  bool exif = false;
  for (jpeg_saved_marker_ptr m = s.cinfo.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) exif = true;
  }
  if (exif) f.marker = "Exif  ";
  else if (s.cinfo.saw_JFIF_marker) f.marker = "JFIF  ";
  else if (s.cinfo.saw_Adobe_marker) f.marker = "Adobe ";
  f.mode = s.cinfo.progressive_mode ? 'P' : 'N';
  f.colorSpace = colorSpaceName(s.cinfo.jpeg_color_space);
  return true;
}

// The output that decodes every component: grey for grey and colour files,
// CMYK for CMYK and YCCK files, and the file's own components otherwise.
J_COLOR_SPACE outputSpace(J_COLOR_SPACE in) {
  switch (in) {
    case JCS_GRAYSCALE: case JCS_RGB: case JCS_YCbCr: return JCS_GRAYSCALE;
    case JCS_CMYK: case JCS_YCCK: return JCS_CMYK;
    default: return in;
  }
}

enum DecodeResult { kDecoded, kNoMemory, kLibraryError, kOutOfBounds, kTooShort };

// Whether the check can keep the picture it decodes: files of one to three
// colour components, output as 32-bit colour.
bool keepsPicture(J_COLOR_SPACE in) { return in == JCS_GRAYSCALE || in == JCS_RGB || in == JCS_YCbCr; }

// Decode step, first part: output at scale/8, in colour when the picture is
// kept. The output size is known afterwards, before anything is decoded.
bool setOutput(CheckState& s, bool colour, unsigned scale) {
  if (setjmp(s.err.jump)) return false;
  s.cinfo.out_color_space = colour ? JCS_EXT_BGRX : outputSpace(s.cinfo.jpeg_color_space);
  s.cinfo.dct_method = JDCT_ISLOW;
  s.cinfo.scale_num = scale;
  s.cinfo.scale_denom = 8;
  jpeg_calc_output_dimensions(&s.cinfo);
  return true;
}

// Decode step, second part: a multi-scan file's scans are read whole here.
bool startDecode(CheckState& s) {
  if (setjmp(s.err.jump)) return false;
  jpeg_start_decompress(&s.cinfo);
  return true;
}

// Decode step, second half: every row read, into picture (one pointer per
// output line) when given, else through a scratch buffer.
DecodeResult readAllRows(CheckState& s, JSAMPROW* picture) {
  if (setjmp(s.err.jump)) return kLibraryError;
  JSAMPARRAY rows = nullptr;
  if (!picture) {
    const JDIMENSION rowBytes = s.cinfo.output_width * JDIMENSION(s.cinfo.output_components);
    // Rows live in the decompressor's image pool, freed with it on any path.
    rows = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE, rowBytes ? rowBytes : 1,
                                        kRowBuffers);
    if (!rows) return kNoMemory;
  }
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    JSAMPARRAY into = picture ? picture + s.cinfo.output_scanline : rows;
    const JDIMENSION count = picture ? s.cinfo.output_height - s.cinfo.output_scanline : JDIMENSION(kRowBuffers);
    if (jpeg_read_scanlines(&s.cinfo, into, count) == 0) break;
  }
  s.allRows = s.cinfo.output_scanline >= s.cinfo.output_height;
  jpeg_finish_decompress(&s.cinfo);
  return kDecoded;
}

bool createDecompressor(CheckState& s) {
  if (setjmp(s.err.jump)) return false;
  jpeg_create_decompress(&s.cinfo);
  s.created = true;
  return true;
}

// A decoded file passes when no warning failed it and any stray bytes before
// the end marker are a short run after a complete picture.
bool soundAfterWarnings(const CheckState& s) {
  if (s.err.refusedWarnings > 0) return false;
  if (s.err.extraneousBytes > 0)
    return s.allRows && skippedBytesArePadding(s.file, s.err.endMarkerEnd, s.err.extraneousBytes);
  return true;
}

QString latin(const char* s) { return QString::fromLatin1(s); }

// A picture of another format than JPEG read through at a thumbnail's size:
// it must hold every row it declares.
ac::PictureState checkWhole(const QString& path) {
  QString reason;
  const ac::PictureState whole = ac::CheckPictureFileWhole(path, &reason);
  AC_LOG("picture check : %d / %s %s", int(whole), QFileInfo(path).fileName(), reason);
  return whole;
}

}  // namespace

int CheckJpeg(const QString& path, QString* report, int size) { return CheckJpeg(path, report, size, nullptr); }

int CheckJpeg(const QString& path, QString* report, int size, QImage* reduced, int reducedWidth, bool* outOfBounds) {
  if (outOfBounds) *outOfBounds = false;
  if (reduced) *reduced = QImage();
  if (report) report->clear();
  const auto finish = [&](const QString& text) {
    if (report) *report = size > 0 ? text.left(size - 1) : QString();
  };
  if (path.isEmpty() || !report) {
    finish(QStringLiteral("jpeginfo: file arguments is null"));
    return 0;
  }
  const QString name = QFileInfo(path).fileName();
  // a regular file only, never waited on (a pipe), never a device read on
  FILE* file = ac::OpenRegularStream(path);
  if (!file) {
    finish(ac::FormatPrintf(QStringLiteral("jpeginfo: can't open '%s'"), name));
    return 0;
  }
  CheckState s;
  std::memset(&s, 0, sizeof s);
  s.file = file;
  s.cinfo.err = jpeg_std_error(&s.err.pub);
  s.err.pub.error_exit = checkErrorExit;
  s.err.pub.output_message = checkOutputMessage;
  s.err.pub.emit_message = checkEmitMessage;
  s.err.buffer = s.message;
  s.err.file = file;
  s.err.endMarkerEnd = -1;
  long fileSize = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) fileSize = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);

  QString text = name + u' ';
  s.err.messageCount = 0;
  int result = 0;
  const auto libraryMessage = [&]() { return ac::FromCodePage(QByteArray(s.message)); };
  // Every error of the library fails the file.
  const auto errorOutcome = [&]() {
    text += ac::FormatPrintf(QStringLiteral("  %s  [ERROR]"), libraryMessage());
    return 0;
  };

  // The check's share of the decode budget, given back once the decoder is gone.
  std::optional<ac::DecodeReservation> held;
  HeaderFacts f{};
  if (!createDecompressor(s)) {
    result = errorOutcome();
  } else if (!readHeader(s, f)) {
    result = errorOutcome();
  } else {
    text += ac::FormatPrintf(QStringLiteral("%4d x %-4d %2dbit "), f.width, f.height, f.bits);
    text += latin(f.marker);
    text += ac::FormatPrintf(QStringLiteral("%c %7ld "), QChar(QLatin1Char(f.mode)), fileSize);
    text += latin(f.colorSpace);
    const bool colour = reduced && keepsPicture(s.cinfo.jpeg_color_space);
    QImage picture;
    std::vector<JSAMPROW> lines;
    DecodeResult decoded = kLibraryError;
    // A kept picture at the least scale of n/8 whose width reaches reducedWidth.
    // Without a kept picture the check decodes at 1/8: every coefficient is
    // still read and judged, only the pixels it throws away are fewer.
    const unsigned scale =
        colour && reducedWidth > 0
            ? ac::JpegScaleCovering(QSize(int(s.cinfo.image_width), int(s.cinfo.image_height)), QSize(reducedWidth, 1))
            : 1;
    if (ac::JpegFileFarTooShort(s.cinfo, fileSize)) {
      // Next to nothing of the declared picture is there: broken, whatever the rest would say.
      text += QStringLiteral("  file too short for its picture  [ERROR]");
      decoded = kTooShort;
    } else if (setOutput(s, colour, scale)) {
      const long long w = s.cinfo.output_width, h = s.cinfo.output_height;
      const bool keep = colour && w > 0 && h > 0 && w * h * 4 <= kMaxReducedBytes;
      // What the check holds while it decodes, in the budget every decode of
      // the process shares: the coefficient buffer a multi-scan file needs
      // whole, the rows read and the kept picture. A file needing more than
      // the whole budget is refused unchecked.
      const long long coefficients = ac::JpegCoefficientBytes(s.cinfo);
      const long long rowBytes = w * std::max(1, s.cinfo.out_color_components);
      const long long need = coefficients + (keep ? w * h * 4 : rowBytes * kRowBuffers);
      held.emplace(std::max(1LL, need));
      if (!held->ok()) {
        decoded = kOutOfBounds;
        text += ac::FormatPrintf(QStringLiteral(" picture too large to check (%d MB of decoder memory)  [ERROR]"),
                                 int(need >> 20));
      } else {
        s.cinfo.mem->max_memory_to_use = long(need + kDecoderWorkingBytes);
        if (keep) picture = QImage(int(w), int(h), QImage::Format_RGB32);
        if (!picture.isNull()) {
          lines.resize(size_t(h));
          for (int y = 0; y < int(h); ++y) lines[size_t(y)] = picture.scanLine(y);
        }
        // A warning of the header that fails the file fixes the verdict already.
        s.err.stopOnRefusal = true;
        s.err.stopped = s.err.refusedWarnings > 0;
        if (!s.err.stopped && startDecode(s)) decoded = readAllRows(s, lines.empty() ? nullptr : lines.data());
        if (s.err.stopped) decoded = kDecoded;
      }
    }
    switch (decoded) {
      case kNoMemory:
        text += QStringLiteral("jpeginfo: not enough memory!");
        if (outOfBounds) *outOfBounds = true;
        result = 0;
        break;
      case kOutOfBounds:
        if (outOfBounds) *outOfBounds = true;
        result = 0;
        break;
      case kTooShort:
        result = 0;
        break;
      case kLibraryError:
        // The decoder's memory limit reached: the file is not known to be broken.
        if (outOfBounds && (s.err.pub.msg_code == JERR_OUT_OF_MEMORY || s.err.pub.msg_code == JERR_NO_BACKING_STORE))
          *outOfBounds = true;
        result = errorOutcome();
        break;
      case kDecoded:
        if (s.err.messageCount > 0) {
          text += ac::FormatPrintf(QStringLiteral("  %s  [WARNING]"), libraryMessage());
          result = !s.err.stopped && soundAfterWarnings(s) ? 1 : 0;
        } else {
          text += QStringLiteral(" [OK]");
          result = 1;
        }
        if (result == 1 && reduced) *reduced = std::move(picture);
        break;
    }
  }
  std::fclose(file);
  if (s.created) jpeg_destroy_decompress(&s.cinfo);
  held.reset();
  finish(text);
  return result;
}

namespace {

// The order file's check; with drawn, that of a clip art or background
// picture, which must also be a picture the program reads. A metafile is
// metafile's to judge, when given.
ac::PictureState checkFile(const QString& path, bool drawn, const MetafileJudge* metafile = nullptr) {
  using ac::PictureState;
  if (path.isEmpty()) {
    AC_LOG("Invalide Parameter");
    return PictureState::Unreadable;
  }
  if (GetFileSize64(path) == 0) {
    AC_LOG("FileSize is 0byte : %s", path);
    return PictureState::Unreadable;
  }
  const auto head = ac::ReadPhotoFile(path, 64);
  const QUuid format = head ? ac::DetectImageRawFormat(*head) : ImageFormat::Undefined;
  // A ".jpg" file, and a JPEG by its content under another name (".jpeg"),
  // must decode completely.
  const int dot = path.lastIndexOf(u'.');
  if ((dot >= 0 && path.mid(dot).compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0) ||
      format == ImageFormat::JPEG) {
    QString report;
    bool outOfBounds = false;
    const int result = CheckJpeg(path, &report, 1023, nullptr, 0, &outOfBounds);
    AC_LOG("jpeginfo : %d / %s", result, report);
    if (result == 1) return PictureState::Whole;
    return outOfBounds ? PictureState::TooLarge : PictureState::Cut;
  }
  // A PNG, GIF or BMP picture must hold every row it declares: one cut
  // short would print with its lower part missing.
  if (format == ImageFormat::PNG || format == ImageFormat::GIF || format == ImageFormat::BMP) return checkWhole(path);
  // A metafile's records are read by the judge the caller gives (the page
  // model's reader); without one it passes.
  if (format == ImageFormat::EMF) return metafile && *metafile ? (*metafile)(path, drawn) : PictureState::Whole;
  // Any other file is printed as the picture the readers make of it: one
  // that does not read through whole (no picture at all, a metafile too
  // short for its header) would stop the print at its page.
  return checkWhole(path);
}

}  // namespace

bool CheckFile(const QString& path) { return checkFile(path, false) == ac::PictureState::Whole; }

bool CheckDrawnPicture(const QString& path) { return checkFile(path, true) == ac::PictureState::Whole; }

bool CheckPrintedPicture(const QString& path, bool drawn, const MetafileJudge& metafile) {
  return JudgePrintedPicture(path, drawn, metafile) == ac::PictureState::Whole;
}

ac::PictureState JudgePrintedPicture(const QString& path, bool drawn, const MetafileJudge& metafile) {
  return checkFile(path, drawn, &metafile);
}
