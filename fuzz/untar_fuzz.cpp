// The names -untar gives the photos taken out of a saved work, from an
// arbitrary album file: whatever it names, only the pictures in the folder
// are renamed or removed, and nothing outside the folder is touched.
#include "keepsake/shell/UntarPhotos.h"
#include "platform/SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool touch(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("x", 1) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir root;
  if (!root.isValid() || size > 256 * 1024) return 0;
  const QByteArray album(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString folder = root.filePath(QStringLiteral("photos"));
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  // A file beside the folder and one above it, which no name may reach.
  const QString beside = root.filePath(QStringLiteral("beside.jpg"));
  if (!QFileInfo::exists(beside) && !touch(beside)) return 0;
  // The pictures the album names as copies, as the archive would hold them.
  int made = 0;
  QXmlStreamReader xml(album);
  while (!xml.atEnd() && made < 64) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QString stored = xml.attributes().value(QLatin1String("FileName")).toString();
    const QString name = ac::leafOf(stored);
    if (name.isEmpty() || name == QLatin1String(".") ||
        name == QLatin1String("..") || name.contains(QChar(0)) || name.size() > 200)
      continue;
    if (touch(folder + u'/' + name)) ++made;
  }
  touch(folder + QStringLiteral("/unnamed.jpg"));
  const qsizetype before = QDir(folder).entryList(QDir::Files | QDir::Hidden).size();
  const ac::UntarNaming naming = ac::NameExtractedPhotos(folder, {{QStringLiteral("album.xml"), album}});
  const qsizetype after = QDir(folder).entryList(QDir::Files | QDir::Hidden).size();
  if (!QFileInfo::exists(beside) || QDir(root.path()).entryList(QDir::Files).size() != 1) std::abort();
  if (naming.renamed < 0 || naming.duplicates < 0 || after != before - naming.duplicates) std::abort();
  return 0;
}
