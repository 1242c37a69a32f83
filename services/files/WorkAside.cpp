/*
 * Keeps the user's open work recoverable through a small mark file stored in the folder itself.
 * MarkOpening belongs before the caller's rename of the work folder. After that,
 * RestoreInterruptedOpen looks for the mark in the backup and puts the folder back, or
 * DiscardSetAside gets rid of it.
 */
#include "services/files/WorkAside.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/SafePath.h"
#include "services/files/FileOps.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace ac {

QString OpeningMarkPath(const QString& folder) { return folder + QStringLiteral("/.opening"); }

bool MarkOpening(const QString& work) {
  QString reason;
  if (WriteFileAtomically(OpeningMarkPath(work), QByteArrayLiteral("open work set aside\n"), &reason)) return true;
  AC_LOG("opening mark not written : %s (%s)", work, reason);
  return false;
}

bool UnmarkOpening(const QString& folder) {
  const QString mark = OpeningMarkPath(folder);
  // Only a regular file counts as a mark, the same test RestoreInterruptedOpen uses.
  if (!QFileInfo(mark).isFile()) return true;
  if (QFile::remove(mark)) return true;
  AC_LOG("opening mark not removed : %s", mark);
  return false;
}

bool RestoreInterruptedOpen(const QString& work, const QString& backup) {
  if (work.isEmpty() || backup.isEmpty()) return false;
  if (!QFileInfo(OpeningMarkPath(backup)).isFile()) {
    UnmarkOpening(work);
    return false;
  }
  AC_LOG("an open of other work was interrupted: the work that was open comes back : %s", backup);
  // A failure here leaves the backup and its mark untouched, so a later call can try again.
  if (QFileInfo::exists(work) && !FolderOperation(work, QString(), FO_DELETE_KIND, true)) {
    AC_LOG("the other work not removed : %s", work);
    return false;
  }
  if (!FolderOperation(backup, work, FO_RENAME_KIND, true)) {
    AC_LOG("the work that was open not put back : %s", backup);
    return false;
  }
  // Unmarking comes after the rename: a stop between the two in the other order would leave a
  // backup that is no longer recognised.
  UnmarkOpening(work);
  return true;
}

bool DiscardSetAside(const QString& backup) {
  if (backup.isEmpty() || !QFileInfo::exists(backup)) return true;
  const QFileInfo info(backup);
  const FolderFd parent(::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  QByteArray name;
  if (parent.valid() && CreateTempFolderAt(parent.get(), &name)) {
    // one rename takes it out of the way, mark and all (onto the empty folder just made)
    if (::renameat(parent.get(), QFile::encodeName(info.fileName()).constData(), parent.get(), name.constData()) == 0) {
      // A failed removal still returns true, because the backup's own name is already free.
      if (!RemoveEntryAt(parent.get(), name)) AC_LOG("set-aside work not removed yet : %s", QFile::decodeName(name));
      return true;
    }
    ::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR);
  }
  // Reached when the parent could not be opened, the temporary folder not made or the rename
  // refused. If the mark cannot be removed, the deletion is skipped and the result is false.
  AC_LOG("set-aside work not moved out of the way : %s", backup);
  // the mark first: a backup half deleted is never put back
  return UnmarkOpening(backup) && FolderOperation(backup, QString(), FO_DELETE_KIND, true);
}

}  // namespace ac
