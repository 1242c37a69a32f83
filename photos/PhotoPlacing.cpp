/*
 * Places chosen photos on the editor's page and prepares the panel's material items and tip texts.
 * PlaceSelectedPhotos first runs the checks that can refuse the whole request: the page, the drop
 * point, the editor's allowance and the used-photo question. Only then are service photos fetched.
 * After that the path splits: a drop on an empty slot gathers records, completes them with
 * CompleteChoiceRecords and hands them over in one PhotoSelect call, while otherwise each photo
 * goes to AddPhoto by itself. Photos that fail on the way are named in the outcome and the rest go
 * on.
 */
#include "photos/PhotoPlacing.h"

#include "photos/PhotoChoice.h"
#include "services/core/StringTable.h"
#include "services/files/FileOps.h"
#include "services/image/ImageFile.h"
#include "services/net/DownloadQueue.h"
#include "services/net/UrlEncode.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cmath>

namespace ac {

namespace {

constexpr int kTextUsedQuestion = 191;
constexpr int kTextLimit = 360;
constexpr int kTextPageFull = 524;
constexpr int kTextUseSlots = 523;
constexpr int kTextOffline = 371;
constexpr int kTextNoServer = 297;
constexpr int kUsedNamesListed = 3;

bool isUsed(const CPhotoItem& item) { return item.m_nUseCount > 0 && !item.m_szTitle.isEmpty(); }
bool isMaterial(const CPhotoItem& item) { return (item.m_dwFlags & CPhotoItem::kFreeMaterial) != 0; }

void show(const QString& text, unsigned style = MB_OK | MB_TOPMOST) {
  AC_LOG("%s", text);
  ShowMessage(text, style);
}

// The local file a service photo is fetched into: "m_<name>" for a free
// material, a new unique name for a shared-album photo.
std::optional<QString> serviceDestination(const CPhotoItem& item, const QString& folder) {
  if (isMaterial(item)) {
    QString name = item.m_szFileName;
    // The prefix is taken off before "m_" is put on, so "thum_a.png" and "a.png" both end as
    // "m_a.png".
    name.replace(QStringLiteral("thum_"), QString());
    if (name.contains(u'/') || name.contains(u'\\')) return std::nullopt;
    return safeChildPath(folder, QStringLiteral("m_") + name);
  }
  QDir().mkpath(folder);
  const QString suffix = QFileInfo(item.m_szFilePath).suffix();
  // Only the ending of the item's file is kept, with jpg when it has none; RenamePathFile then
  // turns "photo.jpg" into a name not yet taken.
  QString path = QDir(folder).filePath(QStringLiteral("photo.") + (suffix.isEmpty() ? QStringLiteral("jpg") : suffix));
  RenamePathFile(path);
  return path;
}

// Runs the queued downloads. False (after the message) when they could not
// run; photos whose files are still missing are left out by the caller.
bool runDownloads(IDownloadQueue* downloads, bool online) {
  // Nothing to fetch counts as success, also without a queue; whether each photo has its file is
  // checked one by one later.
  if (!downloads || downloads->QueuedCount() == 0) return true;
  if (!online) {
    show(LoadFormatString(kTextOffline), MB_OK | MB_ICONWARNING | MB_TOPMOST);
    return false;
  }
  if (downloads->DoModal() != IDOK) {
    AC_LOG("Download Image Failed");
    show(LoadFormatString(kTextNoServer), MB_OK | MB_ICONERROR | MB_TOPMOST);
    return false;
  }
  return true;
}

// An empty file counts as missing, since a reserved name is just that until its download arrives.
bool hasFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.size() > 0;
}

}  // namespace

QPoint UnscalePoint(QPoint point, const QRect& frame, float zoom) {
  // The frame's top left corner is the fixed point of the zoom: with left 100 and zoom 2, x 301
  // becomes 100 + trunc(100.5) = 200. A zoom of zero or less returns the point as it is, which
  // also avoids the division by zero.
  if (zoom <= 0.f) return point;
  return QPoint(frame.left() + int(std::trunc((point.x() - frame.left()) / zoom)),
                frame.top() + int(std::trunc((point.y() - frame.top()) / zoom)));
}

QString BuildTipText(const CPhotoItem& item, bool serverMode) {
  QString name = item.m_szFileName;
  if (name.size() > 20) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // The ending keeps its dot, so four dots meet: "abcdefghijklmnopqrstuvwxyz.png" becomes
    // "abcdefghijklmno....png".
    name = QStringLiteral("%1...%2").arg(name.left(15), dot >= 0 ? name.mid(dot) : QString());
  }
  if (serverMode) return item.m_szTitle.isEmpty() ? name : item.m_szTitle;
  const QString date = QDateTime::fromSecsSinceEpoch(item.m_tDate).toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
  return QStringLiteral("%1\n%2 (%3x%4)").arg(name, date).arg(item.m_nWidth).arg(item.m_nHeight);
}

std::vector<CPhotoItem> PanelMaterialItems(const DownloadDataList& records, const QString& baseUrl,
                                           const QString& thumbFolder) {
  std::vector<CPhotoItem> items;
  for (const auto& record : records) {
    if (!record || record->strFileName.isEmpty()) continue;
    const QString& name = record->strFileName;
    const std::optional<QString> path = name.contains(u'/') || name.contains(u'\\')
                                            ? std::nullopt
                                            : safeChildPath(thumbFolder, QStringLiteral("thum_") + name);
    if (!path) {
      AC_LOG("refused name : %s", name);
      continue;
    }
    // Encoded for the addresses only; the file on disk keeps the plain name. "a b.png" has the
    // thumbnail file "thum_a b.png" and the address ending "thum_a%20b.png".
    const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(name));
    CPhotoItem item;
    item.Init(*path, name, CPhotoItem::kFreeMaterial);
    item.m_szTitle = record->strLabel.left(CPhotoItem::kMaxTitle);
    const QString folder = JoinUrl(baseUrl, QStringLiteral("fgimage"));
    item.m_szThumbURL = JoinUrl(folder, QStringLiteral("thum_") + encoded).left(CPhotoItem::kMaxUrl);
    item.m_szServerURL = JoinUrl(folder, QStringLiteral("m_") + encoded).left(CPhotoItem::kMaxUrl);
    items.push_back(std::move(item));
  }
  return items;
}

PlaceOutcome PlaceSelectedPhotos(IPhotoPlacer& editor, const PlaceRequest& request) {
  PlaceOutcome outcome;
  if (request.selected.empty()) return outcome;
  if (editor.PageRefusesPhotos()) {
    outcome.refused = true;
    return outcome;
  }
  const QRect frame = editor.PageFrame();
  QPoint pagePoint;
  bool slotTarget = false;
  if (request.drop) {
    // The order matters: the frame is in unzoomed coordinates, so the point is unscaled before the
    // test, and only then made relative to the page for the slot lookup and PhotoSelect.
    pagePoint = UnscalePoint(*request.drop, frame, editor.Zoom());
    if (!frame.contains(pagePoint)) {
      outcome.refused = true;
      return outcome;
    }
    pagePoint -= frame.topLeft();
    slotTarget = editor.HasEmptySlotAt(pagePoint);
  }

  // The editor's limit for the target.
  const int selected = int(request.selected.size());
  int emptySlots = 0;
  const int allowance = editor.EnableImageCount(slotTarget, pagePoint, &emptySlots);
  // Compares the whole selection, before used photos can be left out: five selected against an
  // allowance of 4 are refused even if two of them are used.
  if (allowance < selected) {
    show(allowance == 0 ? LoadFormatString(kTextPageFull) : LoadFormatString(kTextLimit, allowance));
    outcome.refused = true;
    return outcome;
  }
  // Outside a slot, the empty slots do not count as room: an allowance of 3 with three empty slots
  // leaves 0 and stops here, while 5 with three leaves 2 and goes on.
  if (allowance - (slotTarget ? 0 : emptySlots) <= 0) {
    show(LoadFormatString(kTextUseSlots));
    outcome.refused = true;
    return outcome;
  }

  // Photos the album uses already.
  int used = 0;
  QString names;
  for (const CPhotoItem& item : request.selected) {
    if (!isUsed(item)) continue;
    if (++used <= kUsedNamesListed) names += item.m_szFileName + u'\n';
  }
  bool addUsed = true;
  if (used > 0) {
    const int answer = ShowMessage(LoadFormatString(kTextUsedQuestion, used, names), MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST);
    if (answer == IDCANCEL) {
      outcome.refused = true;
      return outcome;
    }
    // If the answer is No and all the photos are used, nothing is added, yet refused stays false.
    addUsed = answer == IDYES;
  }
  std::vector<CPhotoItem> items;
  for (const CPhotoItem& item : request.selected)
    if (addUsed || !isUsed(item)) items.push_back(item);

  // Service photos are fetched first; a photo without its file is never placed.
  std::vector<CIMAGE_INFO> records;
  bool downloadsOk = true;
  if (request.serverMode) {
    for (CPhotoItem& item : items) {
      if (item.m_szServerURL.isEmpty()) continue;
      const std::optional<QString> dst = serviceDestination(item, request.destFolder);
      if (!dst) {
        AC_LOG("refused name : %s", item.m_szFileName);
        // The emptied path makes the file check below fail, which is how this photo gets into
        // outcome.failed.
        item.m_szFilePath.clear();
        continue;
      }
      if (request.downloads) request.downloads->SetDownLoadList(item.m_szServerURL, *dst);
      // From here on the item points to the fetched file, so the check and the editor both use
      // that one.
      item.m_szFilePath = *dst;
    }
    downloadsOk = runDownloads(request.downloads, request.online);
  }
  // AddPhoto gets the drop point as it came in, not the unscaled, page-relative pagePoint.
  QPoint dropPoint = request.drop.value_or(QPoint());
  bool first = true;
  const bool several = selected > 1;
  std::optional<WorkCopyBatch> copies;  // the photos added one by one: a full disk ends them, told once
  // The slot path goes without, because CompleteChoiceRecords keeps a batch of its own.
  if (!slotTarget) copies.emplace();
  for (CPhotoItem& item : items) {
    if (copies && copies->DiskFull()) {
      outcome.failed << item.m_szFileName;
      continue;
    }
    if (request.serverMode && !item.m_szServerURL.isEmpty() && (!downloadsOk || !hasFile(item.m_szFilePath))) {
      // Clears away the empty reservation of a download that did not arrive; a file with content
      // is left alone.
      if (QFileInfo(item.m_szFilePath).exists() && !hasFile(item.m_szFilePath)) QFile::remove(item.m_szFilePath);
      outcome.failed << item.m_szFileName;
      continue;
    }
    if (slotTarget) {
      CIMAGE_INFO info;
      info.m_dwFlags = item.m_dwFlags | 1;
      if (request.serverMode) {
        // Without a source path CompleteChoiceRecords makes no copy and only checks that the file
        // is there.
        info.m_strDstPath = item.m_szFilePath;
        info.m_strURL = item.m_szServerURL;
      } else {
        info.m_strSrcPath = item.m_szFilePath;
        info.m_strDstPath = QDir(request.destFolder).filePath(QFileInfo(item.m_szFilePath).fileName());
      }
      records.push_back(info);
      continue;
    }
    item.m_dwFlags |= 1;
    editor.AddPhoto(dropPoint, item, several, first, !request.drop.has_value());
    // No result of AddPhoto is looked at, so a full disk is noticed by asking the batch right
    // after it.
    if (copies->DiskFull()) {
      outcome.failed << item.m_szFileName;
      continue;
    }
    ++outcome.added;
    // Only the first photo added gets the drop point. One that failed its download leaves both
    // values as they were, so the next photo takes its place.
    dropPoint = QPoint();
    first = false;
  }
  if (slotTarget && !records.empty()) {
    std::vector<CIMAGE_INFO> placed = CompleteChoiceRecords(std::move(records), request.copyLimits, &outcome.failed);
    if (!placed.empty()) {
      editor.PhotoSelect(pagePoint, placed);
      outcome.added = int(placed.size());
    }
  }
  return outcome;
}

}  // namespace ac
