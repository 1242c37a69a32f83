/*
 * Keeps the ticked photos in order and turns a finished choice into records whose files are in
 * place. The strip identifies a photo through IndexOf, which is what keeps duplicates out.
 * ApplyPickerChoice runs in stages, from building records through the space, online and download
 * checks to the copies, and a stage that fails ends it with nullopt.
 */
#include "photos/ChosenStrip.h"

#include "services/core/StringTable.h"
#include "services/net/DownloadQueue.h"
#include "platform/Log.h"
#include "platform/Prompter.h"

#include <QFileInfo>

namespace ac {

namespace {

constexpr int kTextAllOffline = 371;
constexpr int kTextSomeOffline = 372;

// Compares only path, name and URL, so a photo whose state or use count has changed since it was
// ticked is still found.
bool samePhoto(const CPhotoItem& a, const CPhotoItem& b) {
  return a.m_szFilePath == b.m_szFilePath && a.m_szFileName == b.m_szFileName &&
         a.m_szServerURL == b.m_szServerURL;
}

}  // namespace

bool CChosenStrip::Report(const CPhotoItem& item, bool ticked) {
  if (item.IsFolder() || item.m_nState == CPhotoItem::kStateUnusable) {
    // A photo found unreadable after it was ticked leaves the strip.
    const int at = IndexOf(item);
    if (at < 0) return false;
    m_items.erase(m_items.begin() + at);
    return true;
  }
  const int at = IndexOf(item);
  if (!ticked) {
    if (at < 0) return false;
    m_items.erase(m_items.begin() + at);
    return true;
  }
  // A repeated tick keeps the photo's first position and its stored copy.
  if (at >= 0) return false;
  m_items.push_back(item);
  AC_LOG("Add FileName : %s", item.m_szFileName);
  return true;
}

std::optional<CPhotoItem> CChosenStrip::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return std::nullopt;
  CPhotoItem item = m_items[size_t(index)];
  m_items.erase(m_items.begin() + index);
  return item;
}

int CChosenStrip::IndexOf(const CPhotoItem& item) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (samePhoto(m_items[i], item)) return int(i);
  return -1;
}

std::vector<QString> CChosenStrip::Paths() const {
  std::vector<QString> paths;
  for (const CPhotoItem& item : m_items) paths.push_back(item.m_szFilePath);
  return paths;
}

std::optional<std::vector<CIMAGE_INFO>> ApplyPickerChoice(const ApplyContext& context, QStringList* failed) {
  std::optional<std::vector<CIMAGE_INFO>> records = BuildChoiceRecords(context.request);
  if (!records) return std::nullopt;
  qint64 needed = 0;
  int queued = 0;
  int withUrl = 0;
  for (const CIMAGE_INFO& info : *records) {
    if (!info.m_strURL.isEmpty()) {
      ++withUrl;
      const qint64 size = context.remoteSize ? context.remoteSize(info.m_strURL) : 0;
      needed += size;
      // Only a return of 1 counts as queued; with nothing queued the download dialog is skipped.
      if (context.downloads && context.downloads->SetDownLoadList(info.m_strURL, info.m_strDstPath) == 1) ++queued;
    } else if (!info.m_strSrcPath.isEmpty()) {
      needed += QFileInfo(info.m_strSrcPath).size();
    }
  }
  if (!CheckFreeSpace(context.request.imagesFolder, needed)) return std::nullopt;
  // Either message stops the apply: 2 service photos among 5 records give the "some" text, 5 among
  // 5 the "all" text.
  if (withUrl > 0 && !context.online) {
    // Service photos cannot be fetched: say whether all or only some.
    const QString text = LoadFormatString(withUrl < int(records->size()) ? kTextSomeOffline : kTextAllOffline);
    AC_LOG("%s", text);
    ShowMessage(text, MB_OK | MB_ICONWARNING | MB_TOPMOST);
    return std::nullopt;
  }
  // queued is above 0 only if downloads was set, so the pointer needs no check here.
  if (queued > 0 && context.downloads->DoModal() != IDOK) {
    AC_LOG("Download Image Failed");
    return std::nullopt;
  }
  // The records are moved away here and must not be read afterwards.
  std::vector<CIMAGE_INFO> placed = CompleteChoiceRecords(std::move(*records), context.copyLimits, failed, context.progress,
                                                           context.runCopy);
  if (placed.empty()) return std::nullopt;
  return placed;
}

}  // namespace ac
