#include "services/files/WorkAside.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "services/files/FileOps.h"

#include <QFile>
#include <QFileInfo>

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
  if (QFileInfo::exists(work) && !FolderOperation(work, QString(), FO_DELETE_KIND, true)) {
    AC_LOG("the other work not removed : %s", work);
    return false;
  }
  if (!FolderOperation(backup, work, FO_RENAME_KIND, true)) {
    AC_LOG("the work that was open not put back : %s", backup);
    return false;
  }
  UnmarkOpening(work);
  return true;
}

}  // namespace ac
