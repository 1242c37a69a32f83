/*
 * Checks, sets aside and recreates the work folder. The functions that move or delete it finish by
 * making the path again, also after a failed move, so the program still has a folder to write to.
 * Failures on the way are logged.
 */
#include "keepsake/shell/WorkFolder.h"

#include "platform/Log.h"
#include "services/files/FileOps.h"

#include <QDir>
#include <QFileInfo>

namespace ac {

// Nothing is loaded or parsed: the two files need only exist. An empty folder name would otherwise
// look for "/Parameter.xml" at the root.
bool LoadLocalWorkData(const QString& folder) {
  if (folder.isEmpty()) return false;
  return IsExistFile(folder + QStringLiteral("/Parameter.xml")) && IsExistFile(folder + QStringLiteral("/albumcraft*.xml"));
}

bool SetWorkFolderAside(const QString& work, const QString& backup) {
  if (work.isEmpty() || backup.isEmpty()) return false;
  if (QFileInfo::exists(backup)) {
    if (LoadLocalWorkData(backup)) {
      AC_LOG("the backup holds earlier work: kept as .old");
      BackupDirectory(backup);
    } else if (!FolderOperation(backup, QString(), 3, true)) {
      AC_LOG("backup not deleted: %s", backup);
    }
  }
  // Asked again because the steps above may have failed; renaming needs the backup's place free.
  if (!QFileInfo::exists(backup)) {
    if (!FolderOperation(work, backup, 4, true)) AC_LOG("work folder not renamed: %s", work);
  } else {
    // Whatever still stands in the backup's place is kept; the work folder is set aside beside it.
    BackupDirectory(work);
  }
  return QDir().mkpath(work);
}

QString SetDamagedWorkAside(const QString& work) {
  if (work.isEmpty()) return {};
  const QString kept = work + QStringLiteral("_Damaged");
  if (QFileInfo::exists(kept)) BackupDirectory(kept);
  // An earlier kept folder that could not be moved away blocks the rename, so it is not
  // overwritten.
  if (QFileInfo::exists(kept) || !FolderOperation(work, kept, 4, true)) {
    AC_LOG("work folder not set aside: %s", work);
    QDir().mkpath(work);
    return {};
  }
  AC_LOG("the work that did not open is kept in %s", kept);
  QDir().mkpath(work);
  return kept;
}

bool RenewWorkFolder(const QString& work) {
  if (work.isEmpty()) return false;
  if (!FolderOperation(work, QString(), 3, true)) AC_LOG("work folder not deleted: %s", work);
  AC_LOG("DeleteTempData");
  return QDir().mkpath(work);
}

}  // namespace ac
