#pragma once
// Measures before writing: which files an album still uses, folder sizes
// (optionally with the 512-byte entry headers of the saved-work archive),
// the free-space check with its messages, byte-size texts, photo use counts
// and the copy of a whole folder with progress. GUI thread only.
#include "services/files/PageList.h"
#include "services/core/Progress.h"

#include <QString>
#include <cstdint>
#include <functional>

// Results of CheckFreeDiskSize.
enum {
  DISK_SPACE_IS_NOT_ENOUGH = 0,  // with the words to tell the user
  DISK_SPACE_IS_ENOUGH = 1,
  DISK_SPACE_UNREADABLE = 2,
  DISK_NO_ROOT = 3,  // the destination is no absolute path
  DATA_SIZE_OVER = 4,  // the folder reaches 4 GiB (with the words to tell the user)
};

namespace ac {
inline constexpr uint64_t kArchiveHeaderSize = 512;
inline constexpr uint64_t kMaxSavedSize = uint64_t(1) << 32;

// One entry of a photo list, as far as the use count needs it.
struct PhotoUseItem {
  unsigned kind = 0;  // 1 a local photo
  QString path;       // the local photo's file
  QString serverRef;  // the service photo's address
  int useCount = 0;
};

// Tests replace the free-space query (null restores the real one).
void SetDiskFreeQuery(std::function<bool(const QString&, uint64_t&)> query);
}  // namespace ac

// Whether the file belongs into a saved album: every file without a page
// list; album XML and thumbnails always; temporary and database files and
// rich-text files never; pictures when some photo object uses a file of that
// name (case ignored).
bool IsUsed(const QString& path, const ac::IPageList* pages);
// Adds the size of a file, a pattern's matches or a folder's whole content
// to total. With the header flag every folder and used file adds 512 (so the
// total is the archive's size) and an empty used file stops the count, with
// message 361 naming it in *emptyFile for the caller to tell.
bool GetDirectorySize(const QString& path, uint64_t& total, bool header, const ac::IPageList* pages,
                      QString* emptyFile = nullptr);
// Whether the source fits on the destination's file system with a margin.
// Too little room (and a folder too large to save) leaves in *text the words
// the caller tells, with kept: what the step leaves as it was, in the
// customer's words (the book before a save, the saved work at an open);
// *text is empty otherwise.
int CheckFreeDiskSize(const QString& source, const QString& destination, bool doubling, const ac::IPageList* pages,
                      const QString& kept, QString* text);
// Bytes free for this user on the file system holding path (or its nearest
// existing parent).
bool GetDiskFreeBytes(const QString& path, uint64_t& freeBytes);
// A size as the customer reads it: "1023 バイト", "1 KB", "1 MB", "1.50 GB"
// (1024 to a step, rounded down).
QString FormatByteSize(uint64_t bytes);
// Sets the item's use count to the number of photo objects placed from its
// photo (unless it is already counted).
bool IsDuplicated(ac::PhotoUseItem* item, const ac::IPageList* pages);
// Copies the source folder's content into the destination folder, stepping
// the progress to copied * 100 / total after each file and each piece of a
// large one (CopyFileStepping), so that the windows stay painted while it
// runs; the holes of a sparse file are kept. Any file or sub-folder that cannot be
// copied makes it fail; the caller checks the room first (CheckFreeDiskSize)
// and tells what it keeps.
bool CopyDirectory(const QString& source, const QString& destination, ac::IProgress* progress);
