/*
 * Encodes a QImage as BMP, PNG or JPEG and puts the bytes on disk, reporting the outcome as an
 * integer status. A save first encodes the whole picture in memory and only then hands the bytes
 * to WriteFileAtomically, so a failed encoding leaves an existing file untouched. That function
 * fills a temporary file and renames it over the target, which keeps readers from meeting a
 * half-written picture.
 */
#include "ImageSave.h"

#include "JpegCodec.h"
#include "platform/Log.h"

#include <QBuffer>
#include <QImageWriter>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ac {

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, bool durable) {
  if (durable) {
    // QSaveFile replaces the target only in commit, after asking the system to sync the data. The
    // error text is taken before cancelWriting drops the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
      if (error) *error = file.errorString();
      file.cancelWriting();
      return false;
    }
    return true;
  }
  // The template extends the target path, so the temporary file lies in the same directory and the
  // rename stays within one file system. Nothing is synced here, which is quicker than the durable
  // branch. On an early return the destructor removes the temporary file.
  QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
  if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
    if (error) *error = file.errorString();
    return false;
  }
  // Keep the replaced file's permissions (a temporary file starts private).
  const QFileInfo old(path);
  file.setPermissions(old.exists() ? old.permissions()
                                   : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  file.close();
  if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  file.setAutoRemove(false);  // renamed away
  return true;
}

}  // namespace ac

// The result is a position in Qt's list of writable MIME types, or -1 when Qt has no writer for
// the type.
int GetEncoderClsid(const QString& mimeType) {
  const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
  for (int i = 0; i < types.size(); ++i) {
    if (QString::fromLatin1(types[i]) == mimeType) return i;
  }
  return -1;
}

namespace {

int saveWithQt(const QImage* bitmap, const QString& path, const char* format) {
  if (!bitmap) {
    AC_LOG("pbm Is NULL / savepath : %s", path);
    return kSaveNoPicture;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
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
  // An empty array means the encoding failed; it must not reach the write, which would replace the
  // file with nothing.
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
  // Any other format id falls through to JPEG instead of failing.
  return SaveImageToJPEG(bitmap, path);
}
