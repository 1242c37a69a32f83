/*
 * Keeps a picker list's items beside a parallel vector of tick marks and answers clicks, sorting,
 * layout and tip questions by item index. Jobs turns the items into thumbnail work, and the
 * results come back by the same index through ThumbnailReady and ThumbnailFailed, so positions
 * must not shift in between. User tick changes pass through Tickable, which also serves as the
 * range check. The free functions at the end build item vectors from material records or shared
 * albums. The album functions share one numbering, which ties an album to its cache folder.
 */
#include "photos/ThumbList.h"

#include "photos/PhotoList.h"
#include "photos/PhotoChoice.h"
#include "photos/ThumbnailEngine.h"
#include "services/core/StringTable.h"
#include "services/net/UrlEncode.h"
#include "services/xml/XML.h"
#include "platform/Constants.h"
#include "platform/Log.h"
#include "platform/SafePath.h"
#include "services/catalog/DownloadList.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <algorithm>

namespace ac {

namespace {

constexpr int kTextMaterialTitle = 122;
constexpr int kTextUpEntry = 385;
// Equals the height in both ThumbSpacing results. ItemBounds works from the spacing passed in
// instead, so this value and the spacings have to change together.
constexpr int kRowHeight = 140;

// Identifies an item independently of its position, which is what Sort needs. Items with the same
// path and name share a key and therefore come out of a sort ticked alike.
QString photoKey(const CPhotoItem& item) { return item.m_szFilePath + u'\n' + item.m_szFileName; }

// This test decides which albums are counted. findAlbum and SharedAlbumFolderItems must both use
// it, or the same album would get two different folder numbers.
bool isOwnAlbum(const ST_XML_ALBUMDATA& album) { return album.bMyAlbum == 1 && !album.strFolderName.isEmpty(); }

// Pads the number to at least four digits: 7 gives "MyAlbum/0007".
QString albumFolder(const QString& cacheRoot, int number) {
  return QDir(cacheRoot).filePath(QStringLiteral("MyAlbum/%1").arg(number, 4, 10, QChar(u'0')));
}

// The number counts own, named albums before the match, not places in the list: if the first entry
// fails isOwnAlbum, the second entry is number 0. With duplicate names the first one wins. The
// returned pointer belongs to the list and must not outlive it; *number is left as it was when
// nothing matches.
const ST_XML_ALBUMDATA* findAlbum(const AlbumDataList& albums, const QString& name, int* number) {
  int n = 0;
  for (const auto& album : albums) {
    if (!album || !isOwnAlbum(*album)) continue;
    if (album->strFolderName == name) {
      if (number) *number = n;
      return album.get();
    }
    ++n;
  }
  return nullptr;
}

// The album's photos in the list's order, as records in its cache folder.
std::vector<CPhotoItem> albumPhotos(const ST_XML_ALBUMDATA& album, const QString& folder) {
  // Null entries and photos that yield no item are passed over, so the result can be shorter than
  // album.images.
  std::vector<CPhotoItem> items;
  for (const auto& image : album.images) {
    if (!image) continue;
    std::optional<CPhotoItem> item =
        SharedAlbumPhotoItem(folder, image->strSrc, SharedAlbumThumbAddress(image->strSrc), image->tDate);
    if (item) items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace

// The 112 wide cell starts 10 in, so it ends exactly at the Local width of 122, while 132 leaves
// another 10 free on the right. The height of 140 leaves 10 below the 120 high cell.
QSize ThumbSpacing(ThumbListKind kind) { return kind == ThumbListKind::Local ? QSize(122, 140) : QSize(132, 140); }

void CThumbList::SetItems(std::vector<CPhotoItem> items) {
  m_items = std::move(items);
  // m_ticked must stay as long as m_items, because the methods index both with the same number.
  m_ticked.assign(m_items.size(), 0);
  m_lastClicked = -1;
}

bool CThumbList::IsTicked(int index) const {
  return index >= 0 && index < Count() && m_ticked[size_t(index)] != 0;
}

std::vector<int> CThumbList::TickedIndices() const {
  std::vector<int> out;
  for (int i = 0; i < Count(); ++i)
    if (m_ticked[size_t(i)]) out.push_back(i);
  return out;
}

bool CThumbList::Tickable(int index) const {
  if (index < 0 || index >= Count()) return false;
  const CPhotoItem& item = m_items[size_t(index)];
  return !item.IsFolder() && item.m_nState != CPhotoItem::kStateUnusable;
}

std::vector<int> CThumbList::Click(int index, bool shift) {
  // A folder, an unusable photo or an index out of range changes nothing, not even the
  // last-clicked item.
  if (!Tickable(index)) return {};
  std::vector<int> reported;
  if (shift && m_lastClicked >= 0 && m_lastClicked < Count()) {
    const int step = index >= m_lastClicked ? 1 : -1;
    for (int i = m_lastClicked + step;; i += step) {
      // Folders, unusable photos and items already ticked are passed over without a report. With
      // item 1 clicked last, a Shift click on 4 ticks and reports 2, 3 and 4, less any of these.
      if (Tickable(i) && !m_ticked[size_t(i)]) {
        m_ticked[size_t(i)] = 1;
        reported.push_back(i);
      }
      if (i == index) break;
    }
    return reported;
  }
  m_ticked[size_t(index)] = !m_ticked[size_t(index)];
  // After an unticking there is no start for a run, so a following Shift click acts as a plain
  // one.
  m_lastClicked = m_ticked[size_t(index)] ? index : -1;
  reported.push_back(index);
  return reported;
}

// An index given twice is toggled twice and reported twice. The last-clicked item is not touched.
std::vector<int> CThumbList::ToggleMany(const std::vector<int>& indices) {
  std::vector<int> reported;
  for (int i : indices) {
    if (!Tickable(i)) continue;
    m_ticked[size_t(i)] = !m_ticked[size_t(i)];
    reported.push_back(i);
  }
  return reported;
}

// The result also holds folders and unusable photos that stayed unticked; TickedIndices tells what
// is really ticked.
std::vector<int> CThumbList::SelectAll() {
  std::vector<int> reported;
  for (int i = 0; i < Count(); ++i) {
    if (Tickable(i)) m_ticked[size_t(i)] = 1;
    reported.push_back(i);
  }
  return reported;
}

void CThumbList::DeselectAll() {
  std::fill(m_ticked.begin(), m_ticked.end(), 0);
  m_lastClicked = -1;
}

// Adds ticks and removes none. Paths are compared as exact strings, and nothing is reported back.
void CThumbList::TickPaths(const std::vector<QString>& paths) {
  for (int i = 0; i < Count(); ++i)
    if (Tickable(i) && std::find(paths.begin(), paths.end(), m_items[size_t(i)].m_szFilePath) != paths.end())
      m_ticked[size_t(i)] = 1;
}

void CThumbList::Sort(int mode) {
  // Image indices are list positions, which a new order makes invalid. The reset comes before the
  // size check, so a single item loses its thumbnail state too. Unusable photos stay unusable.
  for (CPhotoItem& item : m_items) {
    item.m_nState = item.m_nState == CPhotoItem::kStateUnusable ? item.m_nState : CPhotoItem::kStateNew;
    item.m_nImageIndex = -2;
  }
  if (m_items.size() < 2) return;
  // SortPhotoItems receives the items alone, so ticks are remembered by key and dealt out again
  // afterwards. Items c, a, b with ticks 0, 1, 0 become a, b, c with ticks 1, 0, 0 when sorted by
  // name upwards.
  QHash<QString, int> ticked;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_ticked[i]) ticked.insert(photoKey(m_items[i]), 1);
  // An empty key can stand for "no last-clicked item" because photoKey contains a line break and
  // is never empty.
  const QString lastKey = m_lastClicked >= 0 ? photoKey(m_items[size_t(m_lastClicked)]) : QString();
  SortPhotoItems(m_items, mode);
  m_lastClicked = -1;
  for (size_t i = 0; i < m_items.size(); ++i) {
    const QString key = photoKey(m_items[i]);
    m_ticked[i] = ticked.contains(key) ? 1 : 0;
    if (!lastKey.isEmpty() && key == lastKey) m_lastClicked = int(i);
  }
}

// Folders still take up a slot, which keeps job i belonging to item i when its result arrives.
std::vector<ThumbJob> CThumbList::Jobs() const {
  std::vector<ThumbJob> jobs;
  jobs.reserve(m_items.size());
  for (const CPhotoItem& item : m_items) {
    ThumbJob job;
    if (!item.IsFolder()) {
      job.path = item.m_szFilePath;
      // For free materials m_szServerURL already is the thumbnail's address, as FreeMaterialItems
      // sets it. Album photos have a separate thumbnail address and fall back to the picture
      // itself. Other photos get a path without an address.
      if (item.m_dwFlags & CPhotoItem::kFreeMaterial) {
        job.url = item.m_szServerURL;
      } else if (item.m_dwFlags & CPhotoItem::kSharedAlbumPhoto) {
        job.url = item.m_szThumbURL;
        job.fallbackUrl = item.m_szServerURL;
      }
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

// The index is the sole link to the item: a result from before a Sort or SetItems would land on
// whatever item now has that place. The width and height stored here are the ones TipText shows
// for local photos.
void CThumbList::ThumbnailReady(int index, QSize pictureSize, QSize thumbSize) {
  if (index < 0 || index >= Count()) return;
  CPhotoItem& item = m_items[size_t(index)];
  item.m_nState = CPhotoItem::kStateReady;
  item.m_nWidth = pictureSize.width();
  item.m_nHeight = pictureSize.height();
  item.m_rcThumb = FitThumbRect(thumbSize);
  item.m_nImageIndex = index;
}

void CThumbList::ThumbnailFailed(int index) {
  if (index < 0 || index >= Count()) return;
  // Folders have no thumbnail job of their own: they are drawn from their cover.
  if (m_items[size_t(index)].IsFolder()) {
    m_items[size_t(index)].m_nState = CPhotoItem::kStateReady;
    return;
  }
  // The tick and the last-clicked mark go along with the state, so no unusable photo stays ticked.
  // Nothing is returned, so a caller that mirrors the ticks has to look again.
  m_items[size_t(index)].m_nState = CPhotoItem::kStateUnusable;
  m_ticked[size_t(index)] = 0;
  if (m_lastClicked == index) m_lastClicked = -1;
}

QString CThumbList::TipText(int index) const {
  if (index < 0 || index >= Count()) return {};
  const CPhotoItem& item = m_items[size_t(index)];
  if (m_kind == ThumbListKind::Local) {
    // m_tDate is in seconds since the epoch and shown in local time, so the day can differ from
    // the UTC day.
    const QString date = QDateTime::fromSecsSinceEpoch(item.m_tDate).toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral("%1\n%2\n%3 x %4").arg(item.m_szFileName, date).arg(item.m_nWidth).arg(item.m_nHeight);
  }
  if (m_kind == ThumbListKind::FreeMaterial) return item.m_szTitle;
  return {};
}

QString CThumbList::DisplayTitle(int index) const {
  if (index < 0 || index >= Count()) return {};
  const CPhotoItem& item = m_items[size_t(index)];
  // The index is passed as it is, counted from 0, so an untitled material's number changes with
  // its place after a sort.
  if (m_kind == ThumbListKind::FreeMaterial && item.m_szTitle.isEmpty()) return LoadFormatString(kTextMaterialTitle, index);
  return item.m_szTitle;
}

// IsTicked must come first: its range check guards the access to m_items.
bool CThumbList::TitleWarns(int index) const { return IsTicked(index) && m_items[size_t(index)].m_nUseCount != 0; }

// At least one column, even when the client is narrower than an item, so callers can divide by the
// result. A width of 500 with a spacing of 132 gives 3.
int CThumbList::Columns(int clientWidth, QSize spacing) { return std::max(1, clientWidth / std::max(1, spacing.width())); }

// Fills row by row. Index 5 with 3 columns and a 132 x 140 spacing is column 2, row 1, at (264,
// 140); its cell then starts at (274, 150). No scroll position is applied.
QRect CThumbList::ItemBounds(int index, int columns, QSize spacing) {
  columns = std::max(1, columns);
  return QRect(QPoint((index % columns) * spacing.width(), (index / columns) * spacing.height()), spacing);
}

QRect CThumbList::CellRect(int index, int columns, QSize spacing) {
  return QRect(ItemBounds(index, columns, spacing).topLeft() + kThumbCellOffset, kThumbCell);
}

// Finds the column and row by division, then checks the cell itself, so gaps between cells hit
// nothing. With 3 columns of 132 x 140, (280, 160) gives item 5, while (5, 50) lies left of the
// first cell and gives -1.
int CThumbList::HitTest(QPoint point, int count, int columns, QSize spacing) {
  if (point.x() < 0 || point.y() < 0) return -1;
  columns = std::max(1, columns);
  const int column = point.x() / spacing.width();
  if (column >= columns) return -1;
  const int index = (point.y() / spacing.height()) * columns + column;
  if (index >= count) return -1;
  return CellRect(index, columns, spacing).contains(point) ? index : -1;
}

std::vector<int> CThumbList::ItemsIn(const QRect& rect, int count, int columns, QSize spacing) {
  std::vector<int> out;
  // A marquee dragged up or to the left has a negative size, which normalized() turns round before
  // the test.
  const QRect r = rect.normalized();
  for (int i = 0; i < count; ++i)
    if (CellRect(i, columns, spacing).intersects(r)) out.push_back(i);
  return out;
}

int CThumbList::ScrollDelta(int index, int count, int clientWidth, int clientHeight, int scrollPos, QSize spacing) {
  if (index < 0 || index >= count || clientWidth <= 0 || clientHeight <= 0) return 0;
  const int columns = Columns(clientWidth, spacing);
  // The row is brought to the top of the client area when it lies below it.
  const int top = (index / columns) * kRowHeight + clientHeight - 150;
  const int bottom = top + kRowHeight;
  if (clientHeight + scrollPos < bottom) return bottom - clientHeight - scrollPos + 10;
  if (top < scrollPos) return top - scrollPos;
  return 0;
}

std::vector<CPhotoItem> FreeMaterialItems(const DownloadDataList& records, const QString& baseUrl,
                                          const QString& cacheFolder) {
  std::vector<CPhotoItem> items;
  for (const auto& record : records) {
    if (!record) continue;
    const QString name = QStringLiteral("thum_") + record->strFileName;
    // Separators are refused outright, so a name cannot lead into a subfolder even where that
    // would still be inside cacheFolder.
    const std::optional<QString> path = name.contains(u'/') || name.contains(u'\\')
                                            ? std::nullopt
                                            : safeChildPath(cacheFolder, name);
    if (!path) {
      AC_LOG("refused name : %s", record->strFileName);
      continue;
    }
    CPhotoItem item;
    item.Init(*path, name, CPhotoItem::kFreeMaterial);
    // The name becomes one segment of the address and is percent-encoded for it, so a space turns
    // into %20. The path on disk keeps the plain name.
    item.m_szServerURL = JoinUrl(JoinUrl(baseUrl, QStringLiteral("fgimage")), QString::fromUtf8(QUrl::toPercentEncoding(name)))
                             .left(CPhotoItem::kMaxUrl);
    item.m_szTitle = record->strLabel.left(CPhotoItem::kMaxTitle);
    item.m_nWrapMode = int32_t(record->dwWarpMode);
    items.push_back(std::move(item));
  }
  return items;
}

bool LoadMaterialList(const QString& serviceUrl, bool online, const QString& xmlFolder, int bookType,
                      DownloadDataList* list) {
  // The caller must pass an empty list; one that already has records is refused and left
  // unchanged.
  if (!list || !list->empty()) return false;
  const QString name = QString::fromUtf16(names::kFgDownLoadListXml);
  const QString localCopy = QDir(xmlFolder).filePath(name);
  AC_LOG("dwBookType : %d", bookType);
  // Without the service's address (its parameters not received yet, as on
  // a start that could not store them) there is nothing to ask: the copy
  // stored last serves, as offline.
  if (online && serviceUrl.isEmpty()) AC_LOG("no service address for the material list : the stored copy is read");
  if (online && !serviceUrl.isEmpty()) {
    CXML xml(JoinUrl(serviceUrl, name), 1);
    // A failed request does not fall back to the stored copy. The list is cleared because reading
    // may have stopped partway.
    if (!xml.m_bLoadStatus || !GetDownLoadList(xml, 1, list, bookType)) {
      AC_LOG("ERROR");
      list->clear();
      return false;
    }
    // Stored after the list was read successfully, so a bad reply never replaces the last good
    // copy. Failing to store it does not change the result.
    QDir().mkpath(xmlFolder);
    xml.SaveXML(localCopy);
    return true;
  }
  if (!QFileInfo::exists(localCopy)) return false;
  CXML xml(localCopy, 1);
  if (!xml.m_bLoadStatus || !GetDownLoadList(xml, 1, list, bookType)) {
    AC_LOG("ERROR");
    list->clear();
    return false;
  }
  return true;
}

std::vector<CPhotoItem> SharedAlbumFolderItems(const AlbumDataList& albums, const QString& cacheRoot) {
  std::vector<CPhotoItem> items;
  int number = 0;
  for (const auto& album : albums) {
    if (!album || !isOwnAlbum(*album)) continue;
    // The number rises for counted albums alone, in step with findAlbum, so opening an album by
    // name leads to this same folder.
    const QString folder = albumFolder(cacheRoot, number++);
    QDir().mkpath(folder);
    CPhotoItem item;
    item.Init(folder, QString(), album->nSharedChk ? (CPhotoItem::kFolder | CPhotoItem::kSharedFolder)
                                                   : CPhotoItem::kFolder);
    item.m_szTitle = album->strFolderName.left(CPhotoItem::kMaxTitle);
    item.m_nWidth = int32_t(album->images.size());  // folders: how many photos the album holds
    items.push_back(std::move(item));
  }
  return items;
}

// An album without photos still returns a list holding just the up entry; nullopt is kept for an
// unknown name.
std::optional<std::vector<CPhotoItem>> SharedAlbumPhotoItems(const AlbumDataList& albums, const QString& albumName,
                                                             const QString& cacheRoot, int sortMode) {
  int number = -1;
  const ST_XML_ALBUMDATA* album = findAlbum(albums, albumName, &number);
  if (!album) return std::nullopt;
  const QString folder = albumFolder(cacheRoot, number);
  QDir().mkpath(folder);
  std::vector<CPhotoItem> items;
  CPhotoItem up;
  up.Init(folder, QString(), CPhotoItem::kFolder | CPhotoItem::kUpEntry);
  up.m_szTitle = LoadFormatString(kTextUpEntry);
  up.m_nState = CPhotoItem::kStateReady;
  std::vector<CPhotoItem> photos = albumPhotos(*album, folder);
  // The photos are sorted before the up entry is put in front, so the sort mode cannot move it
  // from index 0.
  if (photos.size() > 1) SortPhotoItems(photos, sortMode);
  items.push_back(std::move(up));
  for (CPhotoItem& p : photos) items.push_back(std::move(p));
  return items;
}

std::vector<QString> SharedAlbumCoverFiles(const AlbumDataList& albums, const QString& albumName,
                                           const QString& cacheRoot, int sortMode) {
  int number = -1;
  const ST_XML_ALBUMDATA* album = findAlbum(albums, albumName, &number);
  if (!album) return {};
  std::vector<CPhotoItem> photos = albumPhotos(*album, albumFolder(cacheRoot, number));
  SortPhotoItems(photos, sortMode);
  std::vector<QString> files;
  for (const CPhotoItem& p : photos) {
    if (files.size() == 2) break;
    // Photos not on disk are skipped, not counted: if the first of a, b, c is not cached, the
    // cover uses b and c. The result may hold one file or none.
    if (QFileInfo(p.m_szFilePath).isFile()) files.push_back(p.m_szFilePath);
  }
  return files;
}

}  // namespace ac
