#pragma once
// The photo of the retouching dialog without widgets: reading the JPEG with
// its EXIF items (orientation applied to the pixels), the working and base
// pictures the tools change, writing it back at quality 99 with the EXIF
// items (less the orientation and the embedded thumbnail) and replacing the
// file through a temporary file.
#include "platform/Rect.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace ac::retouch {

// The EXIF items that travel with the photo.
class ExifItems {
public:
  ExifItems();
  ~ExifItems();
  ExifItems(const ExifItems& other);
  ExifItems& operator=(const ExifItems& other);

  // The items of a JPEG file's bytes (empty when it has none or is no JPEG).
  static ExifItems FromJpeg(const QByteArray& jpeg);
  bool IsEmpty() const;
  // EXIF orientation (1 when absent).
  int Orientation() const;
  // The items that a written photo keeps: all but the orientation and the
  // embedded thumbnail's.
  ExifItems ForWriting() const;
  // The first valid shooting date (original, digitised, file date), raw text.
  std::string ShootingDate() const;
  // Whether an item is present ("Exif.Photo.DateTimeOriginal").
  bool Has(const char* key) const;
  // The items as the body of an APP1 segment ("Exif\0\0" + TIFF); empty when none.
  QByteArray App1Payload() const;

private:
  struct Data;
  std::unique_ptr<Data> d;
};

// Full-size decode to Format_RGB32 (grey and CMYK files converted). Null
// with a reason for a file that is no readable JPEG or would be too large.
QImage DecodeJpegFile(const QByteArray& data, QString* error = nullptr);
// Baseline JPEG at the given quality with an optional APP1 (EXIF) segment.
QByteArray EncodeJpegFile(const QImage& image, int quality, const QByteArray& app1 = {}, QString* error = nullptr);
// Turns a picture by an EXIF orientation: 3, 6 and 8 are turned, other values kept.
QImage ApplyOrientation(const QImage& image, int orientation);
// The largest photo file the retoucher reads, as the program's own photo
// reader: a larger file is refused before any byte of it is read.
inline constexpr qint64 kMaxRetouchFileBytes = 256LL * 1024 * 1024;
// The photo's shooting date as "%04d.%02d.%02d %02d:%02d:%02d", empty without
// a valid one (or when the path holds no regular file: a pipe or a device is
// not waited on, not read).
QString GetExifDateText(const QString& path);

// Writes data to path: into a file without a name on the photo's file
// system (nothing is seen in the folder while it is written), flushed, given
// a hidden name of ours (".~acretouch<pid>.<n>") and renamed over path at
// once; the folder is flushed afterwards. Where the file system has no
// unnamed files the hidden name is used from the start. The old file stays
// as it was when any step fails (the new one is removed). beforeRename,
// when set, runs after the flush and may stop the replacement (false).
bool ReplaceFileContents(const QString& path, const QByteArray& data, QString* reason = nullptr,
                         const std::function<bool()>& beforeRename = {});
// Removes what replacements of ended processes (killed, crashed) left in a
// folder under the hidden name; returns how many.
int RemoveReplacementLeftovers(const QString& folder);
// A name is taken when it is a folder or a file of non-zero length.
bool FileExists(const QString& path);

// The pictures of one photo: the base (last applied state, with the EXIF
// items) and the working picture the tools change.
class CRetouchPhoto {
public:
  // Reads the photo through the program's bounded reader (platform/
  // BoundedRead.h): a regular file of at most kMaxRetouchFileBytes, opened
  // without waiting; a pipe, a device, a folder or a larger file fails at
  // once with the reason in error.
  bool Load(const QString& path, QString* error = nullptr);
  bool LoadBytes(const QByteArray& jpeg, QString* error = nullptr);
  bool IsLoaded() const { return !m_base.isNull(); }
  void Clear();

  const QImage& Base() const { return m_base; }
  const QImage& Working() const { return m_working; }
  QImage& Working() { return m_working; }
  const ExifItems& Exif() const { return m_exif; }
  int Width() const { return m_working.width(); }
  int Height() const { return m_working.height(); }

  // base := working.
  void Commit();
  // working := base.
  void Revert();
  // The working picture cut to r (clamped to the picture), then committed.
  void Crop(const RECT& r);
  // The working picture turned by angle and cut to the enlargement's area, then committed.
  void Straighten(float angle, float scale);
  // working := base through the colour gains of amount, then committed.
  void Colour(int amount);
  // 1 quarter turn right, 3 quarter turn left, 4 mirrored left-right, 6 top-bottom.
  void RotateFlip(int type);

  // The working picture as JPEG with the EXIF items it keeps.
  QByteArray Encode(int quality = 99, QString* error = nullptr) const;

private:
  QImage m_base;
  QImage m_working;
  ExifItems m_exif;
};

QImage RotateFlipped(const QImage& image, int type);

}  // namespace ac::retouch
