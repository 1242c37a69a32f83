/*
 * Strokes outlines and separator lines on a caller's painter, turns a bitmap into a region of its
 * non-black pixels and judges whether a picture file is an RGB-like JPEG. The two outline routines
 * share a pattern: SetRotateTransform fills a SavedTransform, the shape is drawn upright, and
 * ResetRotateTransform puts the old transform back. The colour test runs from IsRGB through
 * ReadJpegColourInfo to ReadRaw, which alone talks to libjpeg and hands back plain C data.
 */
#include "model/graphics/DrawUtil.h"

#include "model/graphics/Geometry.h"
#include "platform/BoundedRead.h"
#include "platform/Log.h"
#include "services/image/PngGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPen>
#include <QVector>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <jpeglib.h>
}

int DrawDashRect(Qt::PenStyle style, COLORREF color, QPainter* dc, const RECT& rc, float angle) {
  if (!dc) return 0;
  SavedTransform old;
  if (angle != 0.0f && rc.Width() != 0 && rc.Height() != 0) {
    const float cx = float(rc.right - rc.left) * 0.5f + float(rc.left);
    const float cy = float(rc.bottom - rc.top) * 0.5f + float(rc.top);
    SetRotateTransform(dc, &old, angle, cx, cy);
  }
  // Pen and brush are kept and put back by hand, since there is no save()/restore() pair here.
  const QPen oldPen = dc->pen();
  const QBrush oldBrush = dc->brush();
  dc->setPen(QPen(QBrush(ToQColor(color)), 1.0, style, Qt::SquareCap, Qt::MiterJoin));
  dc->setBrush(ToQColor(color));
  // A polyline does not close itself, so the fifth point repeats the first.
  const QPoint line[5] = {{rc.left, rc.top}, {rc.right, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom}, {rc.left, rc.top}};
  dc->drawPolyline(line, 5);
  dc->setPen(oldPen);
  dc->setBrush(oldBrush);
  ResetRotateTransform(old, dc);
  return 1;
}

int FrameRect(QPainter* dc, float x, float y, float width, float height, float penWidth, float angle, COLORREF color,
              int transparency) {
  if (!dc) {
    AC_LOG("Invalide Parameter");
    return 0;
  }
  SavedTransform old;
  if (angle != 0.0f && width != 0.0f && height != 0.0f)
    SetRotateTransform(dc, &old, angle, width / 2.0f + x, height / 2.0f + y);
  // save() comes after the rotation, so restore() returns to the turned state and
  // ResetRotateTransform must follow it.
  dc->save();
  dc->setRenderHint(QPainter::Antialiasing, true);
  // Integer arithmetic: a transparency of 50 gives alpha 50 * 255 / 100 = 127.
  dc->setPen(QPen(ToQColor(color, transparency * 255 / 100), penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  dc->setBrush(Qt::NoBrush);
  // The stroke is centred on the rectangle drawn, so the rectangle is inset by
  // half the pen: the line then lies wholly inside the frame. (Pixel centres
  // lie at half coordinates here, so no further half-pixel shift is needed.)
  dc->drawRect(QRectF(x + penWidth / 2.0f, y + penWidth / 2.0f, width - penWidth, height - penWidth));
  dc->restore();
  ResetRotateTransform(old, dc);
  return 1;
}

QRegion BitmapToRegion(const QImage& bitmap) {
  if (bitmap.isNull()) return QRegion();
  const QImage img = bitmap.convertToFormat(QImage::Format_RGB32);
  constexpr int kBatch = 2000;
  QRegion result;
  QVector<QRect> rects;
  rects.reserve(100);
  // setRects wants rectangles sorted by row, then column, that neither overlap nor touch sideways.
  // The scan below yields just that, as each run ends at a black pixel or the row's end. Uniting
  // whole batches avoids one region union per run.
  auto flush = [&] {
    if (rects.isEmpty()) return;
    QRegion batch;
    batch.setRects(rects.constData(), int(rects.size()));
    result |= batch;
    rects.clear();
  };
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    int x = 0;
    while (x < img.width()) {
      while (x < img.width() && (row[x] & 0xFFFFFF) == 0) ++x;
      // For a row of black, white, white, black, x0 is 1 and x stops at 3, giving a run 2 wide.
      // Trailing black leaves x equal to x0 and adds nothing.
      const int x0 = x;
      while (x < img.width() && (row[x] & 0xFFFFFF) != 0) ++x;
      if (x > x0) {
        rects.append(QRect(x0, y, x - x0, 1));
        if (rects.size() == kBatch) flush();
      }
    }
  }
  flush();
  return result;
}

namespace {

// pub must stay the first member: JpegErrorExit casts libjpeg's pointer to it back to the whole
// struct.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process; the jump
// lands in ReadRaw instead.
void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void JpegSilent(j_common_ptr) {}

// Plain C state only between setjmp and longjmp.
struct RawColourInfo {
  int ok;
  J_COLOR_SPACE space;
  int components;
  unsigned char icc[50];
  unsigned iccLength;
  JOCTET* iccBuffer;  // in memory, not a local, so that it survives a longjmp
};

void ReadRaw(std::FILE* file, RawColourInfo* out) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  // Zeroed before err is set, as the memset would wipe that pointer; err must be in place before
  // creation, which can already report errors.
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.output_message = JpegSilent;
  out->iccBuffer = nullptr;
  if (setjmp(err.jump)) {
    std::free(out->iccBuffer);
    out->iccBuffer = nullptr;
    jpeg_destroy_decompress(&cinfo);
    out->ok = 0;
    return;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  // Must precede jpeg_read_header: ICC profiles travel in APP2 markers, which are dropped unless
  // saving was requested.
  jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  out->space = cinfo.jpeg_color_space;
  out->components = cinfo.num_components;
  unsigned int iccLength = 0;
  if (jpeg_read_icc_profile(&cinfo, &out->iccBuffer, &iccLength) && out->iccBuffer) {
    // A longer profile is cut to the 50 bytes of icc; the full buffer is malloc'ed by libjpeg and
    // freed here.
    out->iccLength = iccLength < sizeof out->icc ? iccLength : unsigned(sizeof out->icc);
    std::memcpy(out->icc, out->iccBuffer, out->iccLength);
  }
  std::free(out->iccBuffer);
  out->iccBuffer = nullptr;
  jpeg_destroy_decompress(&cinfo);
  out->ok = 1;
}

// One bit per colour space, so IsRGB can test several at once.
constexpr unsigned kFlagRGB = 0x10, kFlagCMYK = 0x20, kFlagGray = 0x40, kFlagYCbCr = 0x80, kFlagYCCK = 0x100;
constexpr unsigned kColourSpaceMask = kFlagRGB | kFlagCMYK | kFlagGray | kFlagYCbCr | kFlagYCCK;

}  // namespace

// The stream stays open and is not rewound; closing it is the caller's job. A colour space outside
// the switch still gives ok, but with flags 0, which IsRGB rejects.
JpegColourInfo ReadJpegColourInfo(std::FILE* file) {
  JpegColourInfo info;
  if (!file) return info;
  RawColourInfo raw;
  std::memset(&raw, 0, sizeof raw);
  ReadRaw(file, &raw);
  if (!raw.ok) return info;
  info.ok = true;
  switch (raw.space) {
    case JCS_GRAYSCALE: info.flags = kFlagGray; break;
    case JCS_YCbCr: info.flags = kFlagYCbCr; break;
    case JCS_RGB: info.flags = kFlagRGB; break;
    case JCS_CMYK: info.flags = kFlagCMYK; break;
    case JCS_YCCK: info.flags = kFlagYCCK; break;
    default: info.flags = 0; break;
  }
  info.iccHead = QByteArray(reinterpret_cast<const char*>(raw.icc), int(raw.iccLength));
  return info;
}

bool IsRGB(const QString& path) {
  ac::PictureReader guarded(path);
  if (!guarded.canRead()) {
    AC_LOG("Load Failed [%s]", path);
    return false;
  }
  QImageReader& reader = *guarded;
  const bool jpeg = reader.format() == "jpeg";
  JpegColourInfo info;
  if (jpeg) {
    if (std::FILE* f = ac::OpenRegularStream(path)) {  // (what the reader saw may have changed)
      info = ReadJpegColourInfo(f);
      std::fclose(f);
    }
    if (!info.ok) {
      AC_LOG("Load Failed [%s]", path);
      return false;
    }
  } else {
    // For other formats the flags only feed the log line below, because !jpeg already decides the
    // result.
    const QImage::Format format = reader.imageFormat();
    info.flags = (format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16 ||
                  format == QImage::Format_Mono || format == QImage::Format_MonoLSB)
                     ? kFlagGray
                     : kFlagRGB;
  }
  const unsigned masked = info.flags & kColourSpaceMask;
  if (!jpeg || !(masked & (kFlagRGB | kFlagGray | kFlagYCbCr))) {
    AC_LOG("ColorSpace is else [%s](%d)", path, int(masked));
    return false;
  }
  // The 50 bytes kept are enough: an ICC header names its colour space in bytes 16 to 19.
  if (!info.iccHead.isEmpty() && info.iccHead.contains("CMYK")) {
    AC_LOG("ICCProfile is CMYK [%s]", QFileInfo(path).fileName());
    return false;
  }
  return true;
}

void DrawHorzSeparator(QPainter* dc, int x, int y, int x2, int y2) {
  if (!dc || x2 <= x) return;
  // Equal red, green and blue make the byte order of COLORREF irrelevant. From x 10 to x2 20 the
  // line covers pixels 10 to 19.
  dc->fillRect(QRect(x, y, x2 - x, 1), ToQColor(0xC6C6C6));
  dc->fillRect(QRect(x, y2, x2 - x, 1), ToQColor(0xFFFFFF));
}

// Unlike in the horizontal version, x2 is the second line's position, not an end; only y and y2
// bound the length.
void DrawVertSeparator(COLORREF color1, QPainter* dc, int x, int y, int x2, int y2, COLORREF color2) {
  if (!dc || y2 <= y) return;
  dc->fillRect(QRect(x, y, 1, y2 - y), ToQColor(color1));
  dc->fillRect(QRect(x2, y, 1, y2 - y), ToQColor(color2));
}
