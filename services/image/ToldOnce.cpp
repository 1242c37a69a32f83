/*
 * Keeps a process-wide set of path-and-stamp keys, so that only the first insertion of each
 * reports true.
 */
#include "services/image/ToldOnce.h"

#include "services/image/JpegHandOver.h"

#include <QSet>

#include <mutex>

namespace ac {

bool FirstTelling(const QString& path) {
  const FileStamp stamp = FileStamp::Of(path);
  const QString key = path + u'\n' + QString::number(stamp.size) + u'\n' +
                      QString::number(stamp.modifiedNs) + u'\n' + QString::number(stamp.inode) + u'\n' +
                      QString::number(stamp.device);
  static std::mutex mutex;
  static QSet<QString> told;
  // One lock covers test and insert, so two threads cannot both get true.
  std::lock_guard lock(mutex);
  if (told.contains(key)) return false;
  told.insert(key);
  return true;
}

}  // namespace ac
