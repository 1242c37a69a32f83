#pragma once
// The clip-art picker's thumbnail list without widgets: items in titled
// groups (the bookmarks first, then one group per catalogue category, or the
// stamps used in this book), each group knowing its first item and its size
// as items come and go; ticks with Shift ranges; bookmarks, whose copies sit
// at the top of the bookmark group and star every item of the same name; and
// the records the picker hands on or saves. The list widget draws it.
#include "services/catalog/Catalog.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace ac {

// Bits of an item's clip type word beside the catalogue's TypeID.
inline constexpr std::uint32_t kClipPopular = 0x10;
inline constexpr std::uint32_t kClipNew = 0x20;
inline constexpr std::uint32_t kClipUsedInBook = 0x40;
inline constexpr std::uint32_t kClipBookmarked = 0x80;

struct ClipListItem {
  QString name;       // the catalogue's file name, also the item's text
  QString localPath;  // below the ClipArts folder
  QString url;        // on the service
  std::uint32_t type = 0;
  int groupId = 0;
  bool checked = false;
  int thumbState = 0;  // 0 not started, 1 in progress, 2 ready, -1 failed
};

struct ClipListGroup {
  QString header;
  int id = 0;
  int first = -1;  // the group's first item, -1 while empty
  int count = 0;
};

class ClipListModel {
public:
  // usedInBook: the lower list (one group, no bookmarks).
  explicit ClipListModel(bool usedInBook = false) : m_bUsedInBook(usedInBook) {}

  // The local folder of the items and the base address of the catalogue.
  QString m_strClipFolder;
  QString m_strBaseUrl;

  int InsertGroupHeader(const QString& header, int id);
  // Inserts an item at index (-1: the end); with checkBookmark it is starred
  // when an item of its name sits in the bookmark group. The new index or -1.
  int AddItem(int index, int groupId, ClipListItem item, bool checkBookmark);
  // An item of the catalogue file name: its local path (nullopt-like empty
  // when the name is refused) and address.
  bool MakeItem(const QString& name, std::uint32_t type, ClipListItem* item) const;
  bool RemoveItem(int index);
  void RemoveAll();

  // The bookmark group (id 0) from the bookmark entries.
  void SetBookmarkClipArtList(const XmlFileList& bookmarks);
  // One group per catalogue category (the bookmark category skipped).
  void SetClipArtFileInfo(const ClipArtFolderList& catalogue);
  // The used-in-this-book group from the recent entries.
  void SetRecentlyClipArtList(const XmlFileList& recent);

  // A click on an item's check box; shift ticks the range from the anchor.
  void Click(int index, bool shift);
  void ClearCheckedItems();
  int GetNextCheckedItem(int after, std::uint32_t* type, QString* path) const;
  int TickCount() const { return m_nTickCount; }
  int ShiftAnchor() const { return m_nShiftAnchor; }

  bool IsBookmarked(int index) const;
  bool AddBookmarkItem(int index);
  bool ReleaseBookmarkItem(int index);
  int GetBookmarkCount() const;
  // The bookmark group's items as records for the bookmark file.
  ClipDataList BookmarkRecords() const;
  // The lower list's records for RecentlyUsedCliparts.xml: the chosen names
  // first, then the entries the list held.
  ClipDataList RecentRecords(const ClipDataList& chosen) const;
  // The checked items as the picker's result records.
  ClipDataList CheckedRecords() const;

  const std::vector<ClipListItem>& Items() const { return m_items; }
  std::vector<ClipListItem>& MutableItems() { return m_items; }
  const std::vector<ClipListGroup>& Groups() const { return m_groups; }
  const ClipListGroup* GroupById(int id) const;
  // The group record whose header cut at its last "(" is the name, or null.
  const ClipListGroup* GroupByCategory(const QString& name) const;
  // The header without its count: cut at the last "(" (empty without one).
  static QString CategoryOf(const QString& header);

private:
  ClipListGroup* MutableGroupById(int id);
  void SetGroupCountHeader(ClipListGroup& g, const QString& title);
  void Reindex();

  bool m_bUsedInBook = false;
  std::vector<ClipListItem> m_items;
  std::vector<ClipListGroup> m_groups;
  XmlFileList m_recent;
  int m_nTickCount = 0;
  int m_nShiftAnchor = -1;
};

}  // namespace ac
