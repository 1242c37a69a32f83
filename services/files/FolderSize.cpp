/*
 * Adds up folder sizes, reads free disk space, looks up how pages use photos and copies folders
 * with a progress bar. CheckFreeDiskSize sets the sum from GetDirectorySize against
 * GetDiskFreeBytes and answers with a code and, for two of them, a text. CopyDirectory measures
 * its source with the same function first, because the total is the scale of the bar that
 * copyFolder moves. The free space query is shared state: once set, it answers in place of the
 * system.
 */
#include "services/files/FolderSize.h"

#include "services/files/FileOps.h"
#include "services/core/StringTable.h"
#include "platform/Log.h"
#include "platform/SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <sys/statvfs.h>

namespace {

// The function's own static is built at the first call, so the query can be set from another
// file's static initialisation. It is empty until SetDiskFreeQuery fills it.
std::function<bool(const QString&, uint64_t&)>& freeQuery() {
  static std::function<bool(const QString&, uint64_t&)> q;
  return q;
}

// The dot is part of the result: "A.JPG" gives ".jpg". A name without a dot gives an empty string,
// which equals none of the extensions tested below.
QString extensionLower(const QString& path) {
  const QString name = ac::leafOf(path);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot).toLower();
}

// The path itself when it exists, else its nearest existing parent.
QString existingAncestor(const QString& path) {
  // A destination need not exist yet: for "/data/new/out" with only "/data" present the result is
  // "/data".
  QString p = QDir::cleanPath(path);
  while (!p.isEmpty() && !QFileInfo::exists(p)) {
    const QString up = QFileInfo(p).path();
    // A path that is its own parent cannot be climbed further; without this test the loop would
    // not end.
    if (up == p) return {};
    p = up;
  }
  return p;
}

}  // namespace

namespace ac {
void SetDiskFreeQuery(std::function<bool(const QString&, uint64_t&)> query) { freeQuery() = std::move(query); }
}  // namespace ac

// The order of the tests decides: an .xml file counts as used wherever it lies, a .tmp file as
// unused even in ThumbImages/, and an .rtf file in ThumbImages/ as used. Without a page list
// everything counts as used.
bool IsUsed(const QString& path, const ac::IPageList* pages) {
  if (!pages) {
    AC_LOG("plstCartItem is null");
    return true;
  }
  const QString ext = extensionLower(path);
  if (ext == QLatin1String(".xml")) return true;
  if (ext == QLatin1String(".db") || ext == QLatin1String(".tmp")) return false;
  const QString slashed = ac::toSlashes(path);
  if (slashed.contains(QLatin1String("ThumbImages/"))) return true;
  if (ext == QLatin1String(".rtf") || slashed.contains(QLatin1String("RTFTexts/"))) return false;
  const QString name = ac::leafOf(path);
  bool used = false;
  // Each photo overwrites used, so the callback returns false at the first hit to end the walk
  // with the result intact. Only file names are compared, without folder or case.
  pages->ForEachPhoto([&](const ac::PhotoObjectRef& photo) {
    if (photo.path.isEmpty()) return true;
    used = ac::leafOf(photo.path).compare(name, Qt::CaseInsensitive) == 0;
    return !used;
  });
  return used;
}

namespace {

// Adds to total as it descends. A false result ends the whole walk and leaves in total what was
// added so far.
bool addEntry(const ac::FolderEntry& e, uint64_t& total, bool header, const ac::IPageList* pages, QString* emptyFile) {
  if (e.folder) {
    // With header each folder costs one header as well as each file: a folder with files of 10 and
    // 20 bytes adds 30 bytes and three headers.
    if (header) total += ac::kArchiveHeaderSize;
    bool ok = true;
    for (const ac::FolderEntry& child : ac::ListFolder(e.path, &ok))
      if (!addEntry(child, total, header, pages, emptyFile)) return false;
    return ok;
  }
  // Tested before the size, so that an unused empty file is left out instead of ending the walk.
  if (pages && !IsUsed(e.path, pages)) return true;
  if (header) {
    if (e.size == 0) {
      if (emptyFile) *emptyFile = ac::FormatPrintf(QStringLiteral("%s\n%s"), LoadFormatString(361), e.name);
      AC_LOG("0Kbytes File : [%s]", e.path);
      return false;
    }
    total += ac::kArchiveHeaderSize;
  }
  total += e.size;
  return true;
}

}  // namespace

// total is added to, not reset, so the caller sets its start value. A path that matches nothing
// gives true and leaves total as it was.
bool GetDirectorySize(const QString& path, uint64_t& total, bool header, const ac::IPageList* pages,
                      QString* emptyFile) {
  if (emptyFile) emptyFile->clear();
  for (const ac::FolderEntry& e : ac::FindMatches(path))
    if (!addEntry(e, total, header, pages, emptyFile)) return false;
  return true;
}

bool GetDiskFreeBytes(const QString& path, uint64_t& freeBytes) {
  // A set query gets the path as passed in, even when it does not exist.
  if (freeQuery()) return freeQuery()(path, freeBytes);
  const QString existing = existingAncestor(path);
  if (existing.isEmpty()) return false;
  struct statvfs st {};
  if (::statvfs(QFile::encodeName(existing).constData(), &st) != 0) return false;
  // blocks available to this user, not those kept for the superuser
  freeBytes = uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
  return true;
}

// Whole units are rounded down: 1536 bytes read "1 KB".
QString FormatByteSize(uint64_t n) {
  constexpr uint64_t K = 1024, M = K * K, G = M * K;
  // the units the customer reads elsewhere too (the file dialogs' size column)
  if (n < K) return ac::FormatPrintf(QStringLiteral("%I64u バイト"), n);
  if (n < M) return ac::FormatPrintf(QStringLiteral("%I64u KB"), n / K);
  if (n < G) return ac::FormatPrintf(QStringLiteral("%I64u MB"), n / M);
  // Decimals are cut, not rounded, and appear only from a rest of 1 MB on: 1.5 GB leaves
  // 536870912, times 100 / G is 50, so "1.50 GB". A rest of 5 MB still shows "1.00 GB".
  const uint64_t rest = n % G;
  if (rest >= M) return ac::FormatPrintf(QStringLiteral("%I64u.%02d GB"), n / G, int(rest * 100 / G));
  return ac::FormatPrintf(QStringLiteral("%I64u GB"), n / G);
}

int CheckFreeDiskSize(const QString& source, const QString& destination, bool doubling, const ac::IPageList* pages,
                      const QString& kept, QString* text) {
  text->clear();
  AC_LOG("strSrcPath : [%s]", source);
  // The "drive" is the file system holding the destination, named by its mount point.
  const QString existing = QDir::isAbsolutePath(destination) ? existingAncestor(destination) : QString();
  // A relative destination or one without an existing ancestor has no drive and ends in
  // DISK_NO_ROOT.
  const QString drive = existing.isEmpty() ? QString() : QStorageInfo(existing).rootPath();
  AC_LOG("strDrive : [%s]", drive);
  if (drive.isEmpty()) {
    AC_LOG("Get Root Drive Failed");
    return DISK_NO_ROOT;
  }
  uint64_t size = 0;
  GetDirectorySize(source, size, false, pages);
  uint64_t freeBytes = 0;
  if (!GetDiskFreeBytes(destination, freeBytes)) {
    AC_LOG("GetDiskFreeBytes Failed");
    return DISK_SPACE_UNREADABLE;
  }
  AC_LOG("disk space : %I64u", freeBytes);
  AC_LOG("FolderSize : %I64u", size);
  constexpr uint64_t MiB = 1024 * 1024;
  // For 300 MiB of data the need is (300 + 100) * 2 = 800 MiB with doubling and 500 MiB without.
  const uint64_t need = doubling ? (size + 100 * MiB) * 2 : size + 200 * MiB;
  AC_LOG("NeedSize   : %I64u", need);
  // Comes before the comparison with the free space, so data over the limit is reported as such
  // even when the disk is short too. A size equal to the limit is already refused.
  if (size >= ac::kMaxSavedSize) {
    *text = LoadFormatString(554, FormatByteSize(size));
    AC_LOG("Not enough disk space\n%s", *text);
    return DATA_SIZE_OVER;
  }
  if (freeBytes < need) {
    *text = LoadFormatString(193, kept, drive, FormatByteSize(freeBytes), FormatByteSize(need));
    AC_LOG("Not enough disk space\n%s", *text);
    return DISK_SPACE_IS_NOT_ENOUGH;
  }
  return DISK_SPACE_IS_ENOUGH;
}

// The result tells whether the question could be settled; the number of uses itself is in
// item->useCount.
bool IsDuplicated(ac::PhotoUseItem* item, const ac::IPageList* pages) {
  if (!item) {
    // a caller's slip, never the customer's: logged (text 190's words)
    AC_LOG("Invalidate Parameter : %s", LoadFormatString(190));
    return false;
  }
  // A count found earlier is kept and not taken again; a count of 0 is taken anew at each call.
  if (item->useCount != 0) return true;
  if (!pages) {
    AC_LOG("Invalidate Parameter");
    return false;
  }
  // Kind 1 is compared by its path with the photos' sourcePath, other kinds by serverRef, and here
  // case matters.
  const bool local = item->kind == 1;
  const QString& key = local ? item->path : item->serverRef;
  if (key.isEmpty()) return true;
  int count = 0;
  pages->ForEachPhoto([&](const ac::PhotoObjectRef& photo) {
    if ((local ? photo.sourcePath : photo.serverRef) == key) ++count;
    return true;
  });
  item->useCount = count;
  return true;
}

namespace {

// Passed by reference through the recursion, so the bar runs once over the whole tree and not anew
// in each folder.
struct CopyCounters {
  uint64_t total = 0;
  uint64_t copied = 0;
};

QString withoutTrailingSlashes(QString p) {
  while (p.size() > 1 && (p.endsWith(u'/') || p.endsWith(u'\\'))) p.chop(1);
  return p;
}

// The first failure ends the copy at all levels, and what was copied until then stays.
bool copyFolder(const QString& source, const QString& destination, ac::IProgress* progress, CopyCounters& counters) {
  const QString src = withoutTrailingSlashes(source);
  const QString dest = withoutTrailingSlashes(destination);
  AC_LOG("strSrc : %s", src);
  AC_LOG("strDest : %s", dest);
  bool listed = true;
  const auto entries = ac::ListFolder(src, &listed);
  // A partly read folder is refused before anything in it is copied.
  if (!listed) return false;
  for (const ac::FolderEntry& e : entries) {
    const QString target = dest + u'/' + e.name;
    if (e.folder) {
      AC_LOG("%s is Directory", e.path);
      // Made here and not left to the file copies, so that empty folders arrive too.
      if (!QDir().mkpath(target)) {
        AC_LOG("CreateFullFolder failed(%d)", errno);
        return false;
      }
      if (!copyFolder(e.path, target, progress, counters)) return false;
      continue;
    }
    AC_LOG("%s is File", e.path);
    bool ok;
    if (e.size == 0) {
      // the copy operation takes empty files for missing ones: make the empty copy here
      ok = QDir().mkpath(dest) && QFile(target).open(QIODevice::WriteOnly | QIODevice::Truncate);
    } else {
      // a large file steps the bar as it goes, so that the windows stay painted
      const uint64_t before = counters.copied;
      ok = CopyFileStepping(e.path, target, [&](uint64_t done) {
        // The last piece is left out: a finished file is reported below, once its copy has
        // succeeded. With a total of 400, 100 bytes copied before and 100 done, the bar stands at
        // 50.
        if (progress && counters.total > 0 && done < e.size)
          progress->Step(ac::IProgress::SetPosition, int(std::min(before + done, counters.total) * 100 / counters.total));
      });
    }
    if (!ok) {
      AC_LOG("copy failed : %s", e.path);
      return false;
    }
    counters.copied += e.size;
    // A source of only empty files has a total of 0, which would be divided by. The cap at total
    // keeps the bar within 100 if files grew since they were measured.
    if (progress && counters.total > 0)
      progress->Step(ac::IProgress::SetPosition, int(std::min(counters.copied, counters.total) * 100 / counters.total));
  }
  return true;
}

}  // namespace

bool CopyDirectory(const QString& source, const QString& destination, ac::IProgress* progress) {
  CopyCounters counters;
  // Measured without headers, so empty files do not end the sum. An unreadable subfolder fails
  // here, before anything is copied.
  if (!GetDirectorySize(source, counters.total, false, nullptr)) {
    AC_LOG("GetDirectorySize Failed : %s", source);
    return false;
  }
  return copyFolder(source, destination, progress, counters);
}
