#include "services/image/PngGuard.h"

#include "platform/Log.h"
#include "services/image/DecodeLimits.h"
#include "services/image/FilePieces.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace ac {

namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The chunks of a PNG of size bytes walked from its signature by their
// lengths only: source reads the next bytes (Read) or passes over them
// (Skip). The walk ends at IEND, at the file's end or at the first chunk
// that runs past it (a file cut short, the reader's to tell), unless that
// chunk is one no reader should meet.
template <typename Source>
QString WalkChunkLengths(Source& source, qint64 size) {
  unsigned char signature[8];
  if (size < 8 || !source.Read(signature, 8) || std::memcmp(signature, kPngSignature, 8) != 0) return {};
  qint64 at = 8;
  while (size - at >= 8) {
    unsigned char head[8];
    if (!source.Read(head, 8)) return {};
    const quint32 length = qFromBigEndian<quint32>(head);
    const bool data = std::memcmp(head + 4, "IDAT", 4) == 0;
    if (length > 0x7FFFFFFFu)
      return QStringLiteral("a PNG chunk at byte %1 declares %2 bytes, more than the format allows").arg(at).arg(length);
    // Picture data are inflated a piece at a time, whatever their chunk
    // says; any other chunk is read whole, or passed over when too large.
    if (!data && qint64(length) > kMostPngChunkBytes)
      return QStringLiteral("a PNG chunk at byte %1 declares %2 bytes in a file of %3 bytes")
          .arg(at)
          .arg(length)
          .arg(size);
    if (std::memcmp(head + 4, "IEND", 4) == 0) return {};
    at += 12 + qint64(length);
    if (at > size || !source.Skip(qint64(length) + 4)) return {};
  }
  return {};
}

// A device read from where it stands.
struct DeviceSource {
  QIODevice* device;
  bool Read(unsigned char* into, qint64 n) { return device->read(reinterpret_cast<char*>(into), n) == n; }
  bool Skip(qint64 n) { return device->seek(device->pos() + n); }
};

// The warnings of the readers of this thread: the PictureReader reading
// now, which lets its first through.
struct QuietScope {
  QString name;
  int warnings = 0;
  QuietScope* outer = nullptr;
};
thread_local QuietScope* t_quiet = nullptr;
std::atomic<QtMessageHandler> g_nextHandler{nullptr};

void QuietImageWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  QuietScope* scope = t_quiet;
  if (scope && context.category && std::strcmp(context.category, "qt.gui.imageio") == 0 && scope->warnings++ > 0)
    return;
  if (const QtMessageHandler next = g_nextHandler.load()) {
    next(type, context, message);
  } else {  // a message of another thread while the handler is being put in place
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

QString NameOf(QIODevice* device) {
  if (const auto* file = qobject_cast<QFileDevice*>(device)) return file->fileName();
  return QStringLiteral("a picture in memory");
}

}  // namespace

struct PictureReader::Quiet {
  explicit Quiet(QString name) {
    static std::once_flag installed;
    std::call_once(installed, [] { g_nextHandler = qInstallMessageHandler(QuietImageWarnings); });
    scope.name = std::move(name);
    scope.outer = t_quiet;
    t_quiet = &scope;
  }
  ~Quiet() {
    t_quiet = scope.outer;
    if (scope.warnings > 1) AC_LOG("%d more warnings of the picture reader on %s", scope.warnings - 1, scope.name);
  }
  QuietScope scope;
};

QString PngChunksRefusal(QIODevice* device) {
  if (!device || !device->isOpen() || device->isSequential()) return {};
  const qint64 start = device->pos();
  if (!device->seek(0)) return {};
  DeviceSource source{device};
  const QString refusal = WalkChunkLengths(source, device->size());
  device->seek(start);
  return refusal;
}

QString PngFileChunksRefusal(const QString& path) {
  qint64 size = 0;
  QString why;
  const int fd = OpenPhotoFile(path, &size, &why);
  // A missing file is the reader's to tell (not found); anything else that
  // cannot be opened as a regular file at once (a pipe, a device, a folder,
  // a file not to be read) is refused here, before the reader opens it and
  // waits on a pipe or reads a device on.
  if (fd < 0) return !QFileInfo::exists(path) ? QString() : QStringLiteral("cannot open the picture: %1").arg(why);
  const PieceBuffer buffer;
  FilePieces file(fd, size, buffer.data());
  const QString refusal = WalkChunkLengths(file, size);
  ::close(fd);
  return refusal;
}

PictureReader::PictureReader(const QString& path)
    : m_quiet(std::make_unique<Quiet>(path)), m_refusal(PngFileChunksRefusal(path)) {
  if (!refused()) m_reader.setFileName(path);
  m_reader.setAutoTransform(false);
  if (refused()) AC_LOG("picture refused before reading (%s): %s", path, m_refusal);
}

PictureReader::PictureReader(QIODevice* device)
    : m_quiet(std::make_unique<Quiet>(NameOf(device))), m_refusal(PngChunksRefusal(device)) {
  if (!refused()) m_reader.setDevice(device);
  m_reader.setAutoTransform(false);
  if (refused()) AC_LOG("picture refused before reading (%s): %s", m_quiet->scope.name, m_refusal);
}

PictureReader::~PictureReader() = default;

}  // namespace ac
