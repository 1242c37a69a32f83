/*
 * Stamps a file from a single stat call, so that two looks at it can be compared, and puts a
 * picture's state into a word for the log.
 */
#include "services/image/PictureVerdict.h"

#include <QFile>

#include <sys/stat.h>

namespace ac {

FileStamp FileStamp::Of(const QString& path) {
  FileStamp stamp;
  struct stat st {};
  // A failed look returns the stamp as built, its size still -1, so valid() is false.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return stamp;
  stamp.size = qint64(st.st_size);
  stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
  stamp.inode = std::uint64_t(st.st_ino);
  stamp.device = std::uint64_t(st.st_dev);
  return stamp;
}

const char* PictureStateWord(PictureState s) {
  switch (s) {
    case PictureState::Whole: return "whole";
    case PictureState::Missing: return "missing";
    case PictureState::Unreadable: return "unreadable";
    case PictureState::Cut: return "cut short";
    case PictureState::TooLarge: return "too large";
    case PictureState::OutOfTime: return "out of time";
  }
  return "?";
}

}  // namespace ac
