/*
 * Matches the pictures in one folder with the source paths that the album XML gives for them, then
 * renames or removes files accordingly. copiesToSources builds the map, and NameExtractedPhotos
 * walks it once, keeping track of which sources and names are already used. File operations in
 * that walk go through one open folder descriptor, with single names instead of paths.
 */
#include "keepsake/shell/UntarPhotos.h"

#include "platform/Log.h"
#include "platform/SafePath.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <stdio.h>  // renameat
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace ac {

namespace {

// copy's file name -> source path, from every element that names both.
std::map<QString, QString> copiesToSources(const std::vector<TarMemoryMapped::DataFile>& dataFiles) {
  std::map<QString, QString> out;
  for (const auto& file : dataFiles) {
    QXmlStreamReader xml(file.bytes);
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      const QXmlStreamAttributes a = xml.attributes();
      const QString copy = leafOf(a.value(QLatin1String("FileName")).toString());
      const QString source = a.value(QLatin1String("FilePath")).toString();
      // emplace keeps the first source found for a copy; later elements naming the same copy
      // change nothing.
      if (!copy.isEmpty() && !leafOf(source).isEmpty()) out.emplace(copy, source);
    }
    if (xml.hasError()) AC_LOG("album data %s : %s", file.name, xml.errorString());
  }
  return out;
}

// "name (n).ext" for n >= 2.
QString numbered(const QString& name, int n) {
  // The last dot splits the name, so "a.b.jpg" with 2 gives "a.b (2).jpg"; a dot in first place
  // belongs to the stem.
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString stem = dot > 0 ? name.left(dot) : name, ext = dot > 0 ? name.mid(dot) : QString();
  return QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
}

// A symbolic link counts as itself, so even a dangling one makes its name taken.
bool exists(int dir, const QString& name) {
  struct stat st {};
  return ::fstatat(dir, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

UntarNaming NameExtractedPhotos(const QString& folder, const std::vector<TarMemoryMapped::DataFile>& dataFiles) {
  UntarNaming result;
  const std::map<QString, QString> sources = copiesToSources(dataFiles);
  if (sources.empty()) return result;
  const FolderFd dir = OpenFolderBelow(folder, QString(), false);
  if (!dir.valid()) return result;
  std::map<QString, QString> named;  // source path -> the name it was given here
  QSet<QString> taken;                // names given here
  // The map runs in order of copy name. With 1.jpg from /a/x.jpg, 2.jpg from /b/x.jpg and 3.jpg
  // from /a/x.jpg, the first becomes "x.jpg", the second "x (2).jpg", and the third is deleted:
  // renamed 2, duplicates 1.
  for (const auto& [copy, source] : sources) {
      if (!safeRelativeName(copy) || copy.contains(u'/') || !exists(dir.get(), copy)) continue;
    const QByteArray from = QFile::encodeName(copy);
    if (named.count(source)) {
      // the same photo used again: one picture of it is enough
      if (::unlinkat(dir.get(), from.constData(), 0) == 0) ++result.duplicates;
      continue;
    }
    const QString wanted = leafOf(source);
    if (!safeRelativeName(wanted)) {
      AC_LOG("refused photo name [%s]", wanted);
      continue;
    }
    QString name = wanted;
    // renameat would replace an existing file, so a free name is sought first; a copy that already
    // bears the name keeps it.
    for (int n = 2; name != copy && (taken.contains(name) || exists(dir.get(), name)); ++n) name = numbered(wanted, n);
    if (name != copy &&
        ::renameat(dir.get(), from.constData(), dir.get(), QFile::encodeName(name).constData()) != 0) {
      AC_LOG("cannot rename %s to %s", copy, name);
      // The source stays out of named, so its next copy is tried for the name instead of being
      // deleted.
      continue;
    }
    named.emplace(source, name);
    taken.insert(name);
    ++result.renamed;
  }
  return result;
}

}  // namespace ac
