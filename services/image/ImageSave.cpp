/*
 * Encodes the picture fully in memory before WriteFileAtomically gets the bytes, so a failed
 * encoding never touches the target. BMP and PNG share one Qt writer, JPEG goes through
 * EncodeJpeg, and SaveImage chooses between them by format identifier. A failed encoding returns
 * kStatusGenericError, a failed write kStatusWin32Error.
 */
#include "services/image/ImageSave.h"

#include "services/image/JpegCodec.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <QBuffer>
#include <QImageWriter>

#include <cerrno>

namespace {

int saveWithQt(const QImage* bitmap, const QString& path, const char* format) {
  if (!bitmap) {
    AC_LOG("pbm Is NULL / savepath : %s", path);
    return kSaveNoPicture;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The format must be named here, as a memory buffer has no file suffix to deduce it from.
  QImageWriter writer(&buffer, format);
  QString error;
  if (!writer.write(*bitmap)) {
    AC_LOG("st:%d / GetLastError : %d", int(ac::kStatusGenericError), int(writer.error()));
    return ac::kStatusGenericError;
  }
  if (!ac::WriteFileAtomically(path, bytes, &error)) {
    AC_LOG("st:%d / GetLastError : %d", int(ac::kStatusWin32Error), errno);
    return ac::kStatusWin32Error;
  }
  return ac::kStatusOk;
}

}  // namespace

int SaveImageToBITMAP(const QImage* bitmap, const QString& path) { return saveWithQt(bitmap, path, "bmp"); }

int SaveImageToPNG(const QImage* bitmap, const QString& path) { return saveWithQt(bitmap, path, "png"); }

int SaveImageToJPEG(const QImage* bitmap, const QString& path, bool durable) {
  if (!bitmap) {
    AC_LOG("pbm Is NULL / savepath : %s", path);
    return kSaveNoPicture;
  }
  QString error;
  const QByteArray bytes = ac::EncodeJpeg(*bitmap, kJpegSaveQuality, &error);
  // An empty result is how a failed encoding shows; error then holds the text logged below.
  if (bytes.isEmpty()) {
    AC_LOG("st:%d / GetLastError : %d", int(ac::kStatusGenericError), 0);
    AC_LOG("%s", error);
    return ac::kStatusGenericError;
  }
  if (!ac::WriteFileAtomically(path, bytes, &error, durable)) {
    AC_LOG("st:%d / GetLastError : %d", int(ac::kStatusWin32Error), errno);
    return ac::kStatusWin32Error;
  }
  return ac::kStatusOk;
}

int SaveImage(const QString& path, const QUuid& format, const QImage* bitmap) {
  if (!bitmap) {
    AC_LOG("Invalidate Parameter");
    return kSaveNoPicture;
  }
  if (format == ImageFormat::PNG) return SaveImageToPNG(bitmap, path);
  if (format == ImageFormat::BMP) return SaveImageToBITMAP(bitmap, path);
  // The path is used as given: a GIF format with "a.gif" writes JPEG bytes under that name,
  // flushed to disk since durable defaults to true.
  return SaveImageToJPEG(bitmap, path);
}
