/*
 * Keeps the items, groups, ticks and bookmarks of one stamp list, without any widget. The loading
 * methods pass catalogue files through MakeItem and AddItem into one flat vector, in which a group
 * is meant to be a run of neighbours; Reindex then works out where each group starts and how many
 * items it has. Bookmarks have group id 0 and must be loaded before the catalogue, whose group ids
 * and bookmark flags depend on them. The record methods turn items into ST_CLIP_DATA for the
 * dialog.
 */
#include "panels/ClipListModel.h"

#include "platform/Log.h"
#include "platform/SafePath.h"
#include "services/core/StringTable.h"

#include <QUrl>

#include <algorithm>

namespace ac {

namespace {
constexpr int kBookmarkGroup = 0;
QString BookmarkTitle() { return LoadFormatString(464); }
QString UsedInBookTitle() { return LoadFormatString(462); }
}  // namespace

QString ClipListModel::CategoryOf(const QString& header) {
  // The last bracket starts the count, so "Pets(small)(12)" gives "Pets(small)". A header without
  // a count, or with nothing before the bracket, has no category.
  const qsizetype cut = header.lastIndexOf(u'(');
  return cut > 0 ? header.left(cut) : QString();
}

ClipListGroup* ClipListModel::MutableGroupById(int id) {
  for (ClipListGroup& g : m_groups)
    if (g.id == id) return &g;
  return nullptr;
}

const ClipListGroup* ClipListModel::GroupById(int id) const {
  for (const ClipListGroup& g : m_groups)
    if (g.id == id) return &g;
  return nullptr;
}

const ClipListGroup* ClipListModel::GroupByCategory(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  for (const ClipListGroup& g : m_groups)
    if (CategoryOf(g.header) == name) return &g;
  return nullptr;
}

void ClipListModel::SetGroupCountHeader(ClipListGroup& g, const QString& title) {
  g.header = QStringLiteral("%1(%2)").arg(title).arg(g.count);
}

// Recounts from nothing, so group figures cannot drift from the items. An empty group ends with
// first -1 and count 0, and items of an unknown group are passed over.
void ClipListModel::Reindex() {
  for (ClipListGroup& g : m_groups) {
    g.first = -1;
    g.count = 0;
  }
  for (int i = 0; i < int(m_items.size()); ++i) {
    ClipListGroup* g = MutableGroupById(m_items[size_t(i)].groupId);
    if (!g) continue;
    if (g->first < 0) g->first = i;
    ++g->count;
  }
}

int ClipListModel::InsertGroupHeader(const QString& header, int id) {
  m_groups.push_back(ClipListGroup{header, id, -1, 0});
  return int(m_groups.size()) - 1;
}

bool ClipListModel::MakeItem(const QString& name, std::uint32_t type, ClipListItem* item) const {
  if (name.isEmpty() || !item) return false;
  // The catalogue's name is one name below the ClipArts folder, and one segment of the address.
  const std::optional<QString> path = safeChildPath(m_strClipFolder, name);
  // The name is used both as a file name and as one address segment, so a separator is refused
  // even where the path itself would be accepted.
  if (!path || name.contains(u'/') || name.contains(u'\\')) {
    AC_LOG("refused clip-art name [%s]", name);
    return false;
  }
  item->name = name;
  item->localPath = *path;
  // Percent-encoding keeps spaces and non-Latin letters of the name valid inside the address.
  item->url = m_strBaseUrl + QStringLiteral("/Image/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
  item->type = type;
  return true;
}

int ClipListModel::AddItem(int index, int groupId, ClipListItem item, bool checkBookmark) {
  // Any index out of range, such as the -1 the loading methods pass, means the end of the list.
  if (index < 0 || index > int(m_items.size())) index = int(m_items.size());
  item.groupId = groupId;
  item.checked = false;
  if (checkBookmark && !m_bUsedInBook) {
    // Only the first item of that name is looked at. This finds a bookmark because group 0 stands
    // before the catalogue's groups.
    const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const ClipListItem& o) {
      return o.name.compare(item.name, Qt::CaseInsensitive) == 0;
    });
    if (it != m_items.end() && it->groupId == kBookmarkGroup) item.type |= kClipBookmarked;
  }
  m_items.insert(m_items.begin() + index, std::move(item));
  // The anchor follows its item: with anchor 5, an insertion at 2 moves it to 6. An anchor of -1
  // is below any index and stays.
  if (m_nShiftAnchor >= index) ++m_nShiftAnchor;
  Reindex();
  return index;
}

bool ClipListModel::RemoveItem(int index) {
  if (index < 0 || index >= int(m_items.size())) return false;
  // The tick goes with the item, so the running count must drop too.
  if (m_items[size_t(index)].checked) --m_nTickCount;
  if (m_nShiftAnchor == index) m_nShiftAnchor = -1;
  else if (m_nShiftAnchor > index) --m_nShiftAnchor;
  m_items.erase(m_items.begin() + index);
  Reindex();
  return true;
}

void ClipListModel::RemoveAll() {
  m_items.clear();
  m_groups.clear();
  m_recent.clear();
  m_nTickCount = 0;
  m_nShiftAnchor = -1;
}

void ClipListModel::SetBookmarkClipArtList(const XmlFileList& bookmarks) {
  const int g = InsertGroupHeader(BookmarkTitle(), kBookmarkGroup);
  for (const ST_XML_FILE& f : bookmarks) {
    ClipListItem item;
    if (!MakeItem(f.strName, f.dwType | kClipBookmarked, &item)) continue;
    AddItem(-1, kBookmarkGroup, std::move(item), true);
  }
  // With no bookmarks the header keeps its bare title, without a count, and so CategoryOf gives
  // nothing for it.
  if (!bookmarks.empty()) SetGroupCountHeader(m_groups[size_t(g)], BookmarkTitle());
}

void ClipListModel::SetClipArtFileInfo(const ClipArtFolderList& catalogue) {
  // Ids go on from the groups already there: after the bookmark group the first folder gets 1, and
  // 0 stays the bookmarks' own.
  int id = int(m_groups.size());
  const QString bookmark = BookmarkTitle();
  for (const auto& folder : catalogue) {
    if (!folder) {
      AC_LOG("Get Clip Data Failed");
      // A null folder ends the loading; the groups added before it stay.
      break;
    }
    // The folder with the bookmark title already has its group from SetBookmarkClipArtList.
    if (folder->strCategory == bookmark) continue;
    const int groupId = id++;
    InsertGroupHeader(QStringLiteral("%1(%2)").arg(folder->strCategory).arg(folder->files.size()), groupId);
    if (folder->files.empty()) AC_LOG("%s Categort is no items", folder->strCategory);
    for (const ST_XML_FILE& f : folder->files) {
      ClipListItem item;
      if (!MakeItem(f.strName, f.dwType, &item)) continue;
      AddItem(-1, groupId, std::move(item), true);
    }
  }
}

void ClipListModel::SetRecentlyClipArtList(const XmlFileList& recent) {
  const int g = InsertGroupHeader(UsedInBookTitle(), 0);
  // The raw records are kept besides the items, because RecentRecords writes them out again after
  // the new choices.
  m_recent.insert(m_recent.end(), recent.begin(), recent.end());
  for (const ST_XML_FILE& f : recent) {
    ClipListItem item;
    if (!MakeItem(f.strName, f.dwType | kClipUsedInBook, &item)) continue;
    AddItem(-1, 0, std::move(item), true);
  }
  if (!m_recent.empty()) SetGroupCountHeader(m_groups[size_t(g)], UsedInBookTitle());
}

void ClipListModel::Click(int index, bool shift) {
  if (index < 0 || index >= int(m_items.size())) return;
  // Shift only ever ticks. With the anchor at 3, a shift click on 6 ticks 3 to 6 and leaves the
  // anchor at 3, so the next shift click starts from there too.
  if (shift && m_nShiftAnchor >= 0 && m_nShiftAnchor < int(m_items.size())) {
    const int from = std::min(index, m_nShiftAnchor), to = std::max(index, m_nShiftAnchor);
    for (int i = from; i <= to; ++i) {
      // Items ticked before are not counted again.
      if (m_items[size_t(i)].checked) continue;
      m_items[size_t(i)].checked = true;
      ++m_nTickCount;
    }
    return;
  }
  ClipListItem& item = m_items[size_t(index)];
  item.checked = !item.checked;
  if (item.checked) {
    ++m_nTickCount;
    m_nShiftAnchor = index;
  } else {
    --m_nTickCount;
    // Unticking drops the anchor, so the next shift click acts as a plain one.
    m_nShiftAnchor = -1;
  }
}

void ClipListModel::ClearCheckedItems() {
  for (ClipListItem& i : m_items) i.checked = false;
  m_nTickCount = 0;
}

int ClipListModel::GetNextCheckedItem(int after, std::uint32_t* type, QString* path) const {
  // Pass -1 to begin and then the last result; the search ends with -1.
  for (int i = std::max(0, after + 1); i < int(m_items.size()); ++i) {
    if (!m_items[size_t(i)].checked) continue;
    if (type) *type = m_items[size_t(i)].type;
    if (path) *path = m_items[size_t(i)].localPath;
    return i;
  }
  return -1;
}

bool ClipListModel::IsBookmarked(int index) const {
  return index >= 0 && index < int(m_items.size()) && (m_items[size_t(index)].type & kClipBookmarked);
}

bool ClipListModel::AddBookmarkItem(int index) {
  // The used-in-book list has no bookmarks of its own; its group 0 is the used stamps, so it must
  // not be changed here.
  if (m_bUsedInBook) return true;
  if (index < 0 || index >= int(m_items.size()) || m_items[size_t(index)].localPath.isEmpty()) {
    AC_LOG("%d Item is not exist or no path", index);
    return false;
  }
  ClipListGroup* group = MutableGroupById(kBookmarkGroup);
  if (!group) return false;
  const QString name = m_items[size_t(index)].name;
  // The flag is set on the items first, so the copy taken below carries it already.
  for (ClipListItem& i : m_items)
    if (i.name == name) i.type |= kClipBookmarked;
  ClipListItem copy = m_items[size_t(index)];
  copy.checked = false;
  // Goes to the front, where group 0 stands, and so keeps that group in one run. The caller's
  // index now points one item too low, which is why the copy was taken before.
  AddItem(0, kBookmarkGroup, std::move(copy), false);
  // AddItem has just recounted the group, so the header gets the new number.
  SetGroupCountHeader(*MutableGroupById(kBookmarkGroup), BookmarkTitle());
  return true;
}

bool ClipListModel::ReleaseBookmarkItem(int index) {
  if (m_bUsedInBook) return true;
  if (index < 0 || index >= int(m_items.size()) || m_items[size_t(index)].localPath.isEmpty()) {
    AC_LOG("%d Item is not exist or no path", index);
    return false;
  }
  if (!GroupById(kBookmarkGroup)) {
    AC_LOG("%d", index);
    return false;
  }
  const QString name = m_items[size_t(index)].name;
  int copy = -1;
  for (int i = 0; i < int(m_items.size()); ++i) {
    ClipListItem& it = m_items[size_t(i)];
    if (it.name != name) continue;
    it.type &= ~kClipBookmarked;
    // The flag is cleared on all items of the name, but only the first copy in the bookmark group
    // is noted for removal.
    if (copy < 0 && it.groupId == kBookmarkGroup) copy = i;
  }
  // Removed after the loop, since erasing would shift the indexes still to be visited.
  if (copy >= 0) RemoveItem(copy);
  SetGroupCountHeader(*MutableGroupById(kBookmarkGroup), BookmarkTitle());
  return true;
}

int ClipListModel::GetBookmarkCount() const {
  // A fixed answer for the used-in-book list, not a count of its items.
  if (m_bUsedInBook) return 1;
  const ClipListGroup* g = GroupById(kBookmarkGroup);
  return g ? g->count : 0;
}

namespace {
std::unique_ptr<ST_CLIP_DATA> Record(std::uint32_t type, const QString& path, const QString& name) {
  auto d = std::make_unique<ST_CLIP_DATA>();
  d->nKind = std::int32_t(type);
  CopyToFixed(d->szFullPath, path);
  CopyToFixed(d->szFileName, name);
  return d;
}
}  // namespace

ClipDataList ClipListModel::BookmarkRecords() const {
  ClipDataList list;
  const ClipListGroup* g = GroupById(kBookmarkGroup);
  if (!g || g->first < 0 || m_bUsedInBook) return list;
  // Stops at the first item of another group, so it relies on the bookmarks standing together.
  for (int i = g->first; i < int(m_items.size()) && m_items[size_t(i)].groupId == kBookmarkGroup; ++i) {
    const ClipListItem& it = m_items[size_t(i)];
    if (!it.name.isEmpty()) list.push_back(Record(it.type, it.localPath, it.name));
  }
  return list;
}

ClipDataList ClipListModel::RecentRecords(const ClipDataList& chosen) const {
  ClipDataList list;
  if (!m_bUsedInBook) return list;
  for (const auto& c : chosen)
    if (c) list.push_back(Record(0, QString(), FixedToString(c->szFileName)));
  for (const ST_XML_FILE& f : m_recent) list.push_back(Record(0, QString(), f.strName));
  return list;
}

ClipDataList ClipListModel::CheckedRecords() const {
  ClipDataList list;
  // The records follow the order of the list, not the order of the clicks.
  for (const ClipListItem& it : m_items)
    if (it.checked) list.push_back(Record(it.type, it.localPath, it.name));
  return list;
}

}  // namespace ac
