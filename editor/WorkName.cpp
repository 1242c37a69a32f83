/*
 * Stores a WorkLocation as two lines of UTF-8 text and reads it back. Writing and reading both get
 * their path from WorkNameFile, so they must be given the same work folder.
 */
#include "editor/WorkName.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedRead.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ac {

// cleanPath drops a trailing slash, without which fileName() would be empty: "/data/work/" gives
// "/data/work.work".
QString WorkNameFile(const QString& workFolder) {
  const QFileInfo folder(QDir::cleanPath(workFolder));
  return folder.absolutePath() + u'/' + folder.fileName() + QStringLiteral(".work");
}

bool RememberWorkLocation(const QString& workFolder, const WorkLocation& location) {
  if (workFolder.isEmpty()) return false;
  const QString file = WorkNameFile(workFolder);
  // A location that can't be stored removes the old file, so a later recall doesn't return the
  // previous work's name. A file already absent counts as success.
  if (location.name.isEmpty() || location.folder.contains(u'\n') || location.name.contains(u'\n')) {
    if (!QFileInfo::exists(file) || QFile::remove(file)) return true;
    AC_LOG("work name not forgotten : %s", file);
    return false;
  }
  // One line each: the folder, the name (a place whose name breaks a line is not remembered).
  const QByteArray text = (location.folder + u'\n' + location.name + u'\n').toUtf8();
  QString reason;
  if (WriteFileAtomically(file, text, &reason, false)) return true;
  AC_LOG("work name not written : %s (%s)", file, reason);
  return false;
}

WorkLocation RecallWorkLocation(const QString& workFolder) {
  if (workFolder.isEmpty()) return {};
  const BoundedRead read = ReadBoundedFile(WorkNameFile(workFolder), 64 * 1024);
  if (!read.Read()) return {};
  const QStringList lines = QString::fromUtf8(read.bytes).split(u'\n');
  // The folder line may be empty, the name may not.
  if (lines.size() < 2 || lines[1].isEmpty()) return {};
  return {lines[0], lines[1]};
}

}  // namespace ac
