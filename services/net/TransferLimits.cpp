/*
 * Picks the size limit for a transfer from the kind of file, and the kind from the file's name.
 * The test limit is one atomic value for the whole process, read on each MaxBytes call.
 */
#include "services/net/TransferLimits.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <atomic>

namespace ac::http {
namespace {
std::atomic<int64_t> g_sizeLimit{0};
}

int64_t MaxBytes(FileKind kind) {
  int64_t max = kMaxPictureBytes;
  switch (kind) {
    case FileKind::Reply: max = kMaxReplyBytes; break;
    case FileKind::Xml: max = kMaxXmlBytes; break;
    case FileKind::Picture: max = kMaxPictureBytes; break;
    case FileKind::Font: max = kMaxFontBytes; break;
    case FileKind::Archive: max = kMaxArchiveBytes; break;
  }
  const int64_t limit = g_sizeLimit.load();
  // The test limit can lower a limit but not raise it: at 2 MB, Xml falls to 2 MB while Reply
  // stays at 1 MB.
  return limit > 0 ? std::min(max, limit) : max;
}

FileKind KindOfFile(const QString& name) {
  static const QStringList xml = {QStringLiteral("xml")};
  static const QStringList fonts = {QStringLiteral("ttf"), QStringLiteral("otf"), QStringLiteral("ttc")};
  static const QStringList archives = {QStringLiteral("wqk"), QStringLiteral("tar"), QStringLiteral("zip")};
  // Only the part after the last dot counts, so "a.tar.gz" is a picture.
  const QString suffix = QFileInfo(name).suffix().toLower();
  if (xml.contains(suffix)) return FileKind::Xml;
  if (fonts.contains(suffix)) return FileKind::Font;
  if (archives.contains(suffix)) return FileKind::Archive;
  return FileKind::Picture;
}

void SetSizeLimitForTesting(int64_t bytes) { g_sizeLimit.store(std::max<int64_t>(0, bytes)); }

}  // namespace ac::http
