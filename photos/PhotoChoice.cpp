/*
 * Turns chosen photos into records of source, destination and address, and later settles which of
 * them have a file. BuildChoiceRecords sorts, asks and filters; for local photos it only proposes
 * a destination. CompleteChoiceRecords then makes the local copies and keeps the records whose
 * file is there and not empty. Nothing here downloads, so the caller has to fetch service photos
 * between the two calls. CheckFreeSpace stands apart and is the caller's to ask before copying.
 */
#include "photos/PhotoChoice.h"

#include "editor/AlbumDocument.h"
#include "photos/PhotoList.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/files/FolderSize.h"
#include "services/image/ImageFile.h"
#include "services/net/UrlEncode.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace ac {

namespace {

constexpr int kTextNothingChosen = 188;
constexpr int kTextAllUsed = 182;
constexpr int kTextUsedQuestion = 191;
constexpr int kTextLimit = 360;
constexpr int kTextNoSpace = 193;
// What too little room for the copies leaves as it was: no photo put in, the book.
constexpr int kTextNothingPlaced = 64726;
constexpr int kTextOpenFailed = 126;
constexpr qint64 kSpareBytes = 209715200;  // 200 MiB
constexpr int kUsedNamesListed = 3;

// The query goes first because it may hold slashes of its own: "a/b.jpg?p=x/y" gives "b.jpg". An
// address ending in a slash gives an empty name.
QString lastSegment(const QString& url) {
  QString path = url;
  const qsizetype query = path.indexOf(u'?');
  if (query >= 0) path.truncate(query);
  return path.mid(path.lastIndexOf(u'/') + 1);
}

void showText(int number) {
  const QString text = LoadFormatString(number);
  AC_LOG("%s", text);
  ShowMessage(text);
}

// The free material's picture beside its thumbnail: "images" folders
// become "images_src", "thum_" becomes "m_".
std::optional<QString> materialDestination(const CPhotoItem& item) {
  // Only a whole path segment named "images" changes, so "my_images" stays: "/c/images/thum_a.jpg"
  // becomes "/c/images_src/m_a.jpg".
  QStringList parts = QDir::fromNativeSeparators(QFileInfo(item.m_szFilePath).path()).split(u'/');
  for (QString& p : parts) {
    if (p == u"images") p = QStringLiteral("images_src");
  }
  QString name = item.m_szFileName;
  name.replace(QStringLiteral("thum_"), QStringLiteral("m_"));
  return safeChildPath(parts.join(u'/'), name);
}

}  // namespace

std::optional<CPhotoItem> SharedAlbumPhotoItem(const QString& cacheFolder, const QString& photoUrl,
                                               const QString& thumbUrl, int64_t date) {
  const QString name = lastSegment(photoUrl);
  // One plain file name: no folders of its own, nothing outside the cache.
  if (name.contains(u'\\')) return std::nullopt;
  const std::optional<QString> path = safeChildPath(cacheFolder, name);
  if (!path) {
    AC_LOG("refused name : %s", photoUrl);
    return std::nullopt;
  }
  CPhotoItem item;
  item.Init(*path, name, CPhotoItem::kSharedAlbumPhoto);
  item.m_szTitle = name.left(CPhotoItem::kMaxTitle);
  item.m_szServerURL = photoUrl.left(CPhotoItem::kMaxUrl);
  item.m_szThumbURL = thumbUrl.left(CPhotoItem::kMaxUrl);
  item.m_tDate = date;
  return item;
}

QString SharedAlbumThumbAddress(const QString& photoUrl) {
  const qsizetype slash = photoUrl.lastIndexOf(u'/');
  const QString name = photoUrl.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString stem = dot < 0 ? name : name.left(dot);
  // Both values go into a single arg() call: with chained calls, an escape such as "%20" in the
  // address would be taken for a place marker. "x/y/cat.png" gives "x/y/thum/thum_cat.jpg"; the
  // ending is .jpg whatever the photo's own is.
  return QStringLiteral("%1/thum/thum_%2.jpg").arg(photoUrl.left(slash), URLEncode(stem));
}

std::optional<std::vector<CIMAGE_INFO>> BuildChoiceRecords(const ChoiceRequest& request) {
  if (request.strip.empty()) {
    showText(kTextNothingChosen);
    return std::nullopt;
  }
  std::vector<CPhotoItem> strip = request.strip;
  // Sorted in a copy, as the request is const. This order is the one of the names in the question
  // and of the returned records.
  SortPhotoItems(strip, request.sortMode);

  QStringList usedNames;
  int used = 0;
  for (const CPhotoItem& item : strip) {
    if (item.m_nUseCount == 0 || item.m_szTitle.isEmpty()) continue;
    // The count runs on after the names stop: with five used photos the question gets the number 5
    // and three names.
    if (++used <= kUsedNamesListed) usedNames << item.m_szFileName;
  }
  bool skipUsed = false;
  if (used > 0) {
    const int answer = ShowMessage(LoadFormatString(kTextUsedQuestion, used, usedNames.join(u'\n')),
                                   MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST);
    if (answer == IDCANCEL) {
      AC_LOG("IDCANCEL");
      return std::nullopt;
    }
    // No leaves the used photos out; Yes keeps them along with the rest. The filter below must use
    // the same test for "used" as the count above, or the question would give a wrong number.
    skipUsed = answer == IDNO;
  }

  std::vector<CIMAGE_INFO> records;
  for (const CPhotoItem& item : strip) {
    if (skipUsed && item.m_nUseCount != 0 && !item.m_szTitle.isEmpty()) continue;
    if (item.IsFolder() || item.m_nState == CPhotoItem::kStateUnusable) continue;
    CIMAGE_INFO info;
    info.m_dwFlags = item.m_dwFlags;
    if (item.m_dwFlags & CPhotoItem::kFreeMaterial) {
      const std::optional<QString> dst = materialDestination(item);
      QString name = item.m_szFileName;
      name.replace(QStringLiteral("thum_"), QStringLiteral("m_"));
      if (!dst) {
        AC_LOG("refused name : %s", item.m_szFileName);
        continue;
      }
      info.m_strDstPath = *dst;
      info.m_strURL = QStringLiteral("%1/%2/%3").arg(request.materialBaseUrl, QStringLiteral("fgimage"), name);
    } else if (item.m_dwFlags & CPhotoItem::kSharedAlbumPhoto) {
      const std::optional<QString> dst = safeChildPath(request.imagesFolder, lastSegment(item.m_szServerURL));
      if (!dst) {
        AC_LOG("refused name : %s", item.m_szServerURL);
        continue;
      }
      // The name is reserved below by a file on disk, so its folder has to stand first.
      QDir().mkpath(request.imagesFolder);
      info.m_strDstPath = *dst;
      // Two photos with the same last segment get different files this way. The reservation is an
      // empty file, which is why CompleteChoiceRecords judges a download by its size and not by
      // its existence alone.
      RenamePathFile(info.m_strDstPath);
      if (!QFileInfo::exists(info.m_strDstPath)) continue;  // no unique name could be reserved
      info.m_strURL = item.m_szServerURL;
    } else {
      info.m_strSrcPath = item.m_szFilePath;
      // Only a proposal: IMG_1.jpg from two folders gives the same path twice here. MakeWorkCopy
      // returns the name really used, and that one replaces this.
      info.m_strDstPath = QDir(request.imagesFolder).filePath(QFileInfo(item.m_szFilePath).fileName());
    }
    records.push_back(info);
  }
  if (records.empty()) {
    showText(kTextAllUsed);
    return std::nullopt;
  }
  // Counts what is left after the filter, not what was ticked: six photos with two used ones
  // skipped pass a limit of 4.
  if (request.limit != -1 && int(records.size()) > request.limit) {
    AC_LOG("nAddImageCnt/nSelectedCnt : %d/%d", request.limit, int(records.size()));
    ShowMessage(LoadFormatString(kTextLimit, request.limit));
    return std::nullopt;
  }
  return records;
}

bool CheckFreeSpace(const QString& folder, qint64 neededBytes) {
  // The work copies' folder is made when the first copy goes there: its
  // disk is the one of the nearest folder above it that stands.
  QString standing = QDir::cleanPath(folder);
  // With only /w standing, /w/book/images is measured at /w. The root is its own parent, which
  // ends the walk.
  while (!QFileInfo(standing).isDir()) {
    const QString up = QFileInfo(standing).path();
    if (up == standing) break;
    standing = up;
  }
  QStorageInfo storage(standing);
  if (!storage.isValid() || !storage.isReady()) {
    AC_LOG("GetDiskFreeBytes Failed");
    // An unreadable volume does not hold up the apply; a disk that fills is still noticed while
    // copying.
    return true;
  }
  const qint64 free = storage.bytesAvailable();
  // The spare room comes on top of the need: copies of 50 MiB want 250 MiB free, and exactly that
  // much is enough.
  if (free >= neededBytes + kSpareBytes) return true;
  const QString text = LoadFormatString(kTextNoSpace, LoadFormatString(kTextNothingPlaced), storage.rootPath(),
                                        FormatByteSize(uint64_t(free)), FormatByteSize(uint64_t(neededBytes + kSpareBytes)));
  AC_LOG("Not enough disk space\n%s", text);
  ShowMessage(text);
  return false;
}

std::vector<CIMAGE_INFO> CompleteChoiceRecords(std::vector<CIMAGE_INFO> records, const IPhotoCopyLimits* limits,
                                               QStringList* failed, const ChoiceProgress& progress,
                                               const ChoiceCopyRunner& runCopy) {
  std::vector<CIMAGE_INFO> placed;
  const int total = int(records.size());
  int done = 0;
  if (progress) progress(done, total);
  WorkCopyBatch copies;  // a full disk ends the copies, told once
  for (CIMAGE_INFO& info : records) {
    // each record counts once it is through, whichever way it ended
    struct Counted {
      const ChoiceProgress& progress;
      int& done;
      int total;
      // Done in a destructor so that each continue below counts as well: three records, one of
      // them failed, report 0/3, 1/3, 2/3 and 3/3.
      ~Counted() {
        if (progress) progress(++done, total);
      }
    } counted{progress, done, total};
    const QString shown = QFileInfo(info.m_strSrcPath.isEmpty() ? info.m_strURL : info.m_strSrcPath).fileName();
    if (!info.m_strSrcPath.isEmpty()) {
      if (copies.DiskFull()) {
        if (failed) *failed << shown;
        continue;
      }
      // A new unique name in the images folder: same-named photos of two
      // folders each keep their own copy.
      std::optional<QString> copy;
      // Captures by reference and is read right after RunWorkCopy, so a runner must have finished
      // the copy when it returns. A copy that was not run leaves the value empty and counts as
      // failed.
      const auto makeCopy = [&] { copy = ac::AlbumDocument::MakeWorkCopy(info.m_strSrcPath, info.m_strDstPath, limits); };
      RunWorkCopy(runCopy, makeCopy);
      if (!copy) {
        copies.DiskFull();
        if (failed) *failed << shown;
        continue;
      }
      info.m_strDstPath = *copy;
    } else if (info.m_dwFlags & CPhotoItem::kSharedAlbumPhoto) {
      // Set before the file is checked, which does no harm: a record without its file is dropped
      // below, flag and all.
      info.m_dwFlags |= CIMAGE_INFO::kDownloaded;
    }
    const QFileInfo dst(info.m_strDstPath);
    if (!dst.exists() || dst.size() == 0) {
      // Never hand the editor a record without its picture.
      AC_LOG("no file for : %s", info.m_strDstPath);
      if (dst.exists()) QFile::remove(info.m_strDstPath);  // the empty reservation of its name
      showText(kTextOpenFailed);
      if (failed) *failed << shown;
      continue;
    }
    placed.push_back(info);
  }
  return placed;
}

}  // namespace ac
