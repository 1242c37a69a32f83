#pragma once
// The one way a picture file or picture bytes reach Qt's image reader.
//
// Qt reads a PNG through libpng, which reads every chunk before the picture
// data as it comes: a chunk of ancillary data whose length claims two
// gigabytes, in a file of a hundred kilobytes, costs Qt's reader several
// times that length in memory and many seconds before it fails, and a chunk
// larger than libpng keeps (kMostPngChunkBytes), even one really in the file,
// costs about six times its size while it is passed over. So a PNG's chunk
// lengths are walked first (eight bytes a chunk, nothing else read, nothing
// inflated): a PNG with such a chunk is refused before any reader sees it.
// A file that ends inside its picture data, or inside a small chunk, is
// left to the reader, which tells it cut short.
//
// libpng warns for each chunk it does not like (a file of 200,000 empty
// chunks, a warning each): while a PictureReader reads, its reader's
// warnings are written once, the first, and the rest counted into the log.
#include <QImageReader>
#include <QString>

#include <memory>

class QIODevice;

namespace ac {

// The largest chunk other than picture data libpng keeps (its own bound);
// it passes over a larger one, reading it through.
inline constexpr qint64 kMostPngChunkBytes = 8000000;

// Why a PNG's chunks may not be handed to a reader (for the log), or empty
// when they may, or when the bytes are no PNG. The device is walked from its
// start, its position put back. A file by its path is opened as
// OpenPhotoFile opens it, without waiting: what is there but is no regular
// file (a pipe, a device or a link to one, a folder) is refused too, so
// that Qt's reader, which would wait on a pipe for a writer and read a
// device on, never opens it; a missing file is left to the reader, which
// tells it not found.
QString PngChunksRefusal(QIODevice* device);
QString PngFileChunksRefusal(const QString& path);

// Qt's image reader on a file or a device, given nothing when it is a PNG
// whose chunks PngChunksRefusal refuses: canRead() is then false and
// errorString() tells why. It does not turn pictures by their EXIF
// orientation unless asked (the callers keep their own rotation). Any
// thread; shows nothing.
class PictureReader {
public:
  explicit PictureReader(const QString& path);
  explicit PictureReader(QIODevice* device);
  ~PictureReader();
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;

  bool refused() const { return !m_refusal.isEmpty(); }
  bool canRead() { return !refused() && m_reader.canRead(); }
  QString errorString() const { return refused() ? m_refusal : m_reader.errorString(); }
  QImageReader* operator->() { return &m_reader; }
  QImageReader& operator*() { return m_reader; }

private:
  struct Quiet;
  std::unique_ptr<Quiet> m_quiet;  // the reader's warnings, once
  QString m_refusal;
  QImageReader m_reader;
};

}  // namespace ac
