#pragma once
// The contents and ticks of one picker thumbnail list, without widgets: the
// items of a folder, the free materials or the shared albums, which of them
// are ticked, the click, Shift-run and marquee rules, the list's sort, the
// cells' places, the tips and titles. The list window draws and routes
// mouse and keys here; every tick change comes back as the item indices to
// report to the picker dialog.
#include "services/catalog/Catalog.h"
#include "services/image/PhotoItem.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

namespace ac {

struct ThumbJob;

// Which list: the local folder, the free materials, the shared albums.
enum class ThumbListKind { Local, FreeMaterial, SharedAlbum };

// Cell geometry: a 112 x 120 cell drawn (10, 10) inside each item's bounds.
inline constexpr QSize kThumbCell{112, 120};
inline constexpr QPoint kThumbCellOffset{10, 10};
inline constexpr QRect kThumbTickBox{QPoint(5, 100), QPoint(18, 113)};
inline constexpr QRect kThumbTitleBox{QPoint(23, 99), QPoint(107, 120)};
// The local list's icon spacing is 122 x 140, the server lists' 132 x 140.
QSize ThumbSpacing(ThumbListKind kind);

class CThumbList {
public:
  explicit CThumbList(ThumbListKind kind = ThumbListKind::Local) : m_kind(kind) {}

  ThumbListKind Kind() const { return m_kind; }
  bool ServerMode() const { return m_kind != ThumbListKind::Local; }

  // Replaces the contents: nothing ticked, no last-clicked item.
  void SetItems(std::vector<CPhotoItem> items);
  void Clear() { SetItems({}); }
  int Count() const { return int(m_items.size()); }
  const CPhotoItem& Item(int index) const { return m_items[size_t(index)]; }
  CPhotoItem& Item(int index) { return m_items[size_t(index)]; }
  const std::vector<CPhotoItem>& Items() const { return m_items; }
  bool IsTicked(int index) const;
  int LastClicked() const { return m_lastClicked; }
  // Ticked photos in list order.
  std::vector<int> TickedIndices() const;
  // A photo can be ticked: not a folder, not unusable.
  bool Tickable(int index) const;

  // A plain click toggles the item (ticking makes it the last-clicked one,
  // unticking forgets it); a Shift click after a plain one ticks the run from
  // the item after the last-clicked one up to the clicked one (either way),
  // leaving ticked items ticked and the last-clicked one unchanged. Returns
  // the items to report, in the order they changed.
  std::vector<int> Click(int index, bool shift);
  // The marquee: every item inside has its tick toggled.
  std::vector<int> ToggleMany(const std::vector<int>& indices);
  // Ticks every tickable item; every item is reported.
  std::vector<int> SelectAll();
  // Unticks everything (the dialog then empties its chosen photos).
  void DeselectAll();
  // Marks photos as chosen already (the strip holds them): by file path.
  void TickPaths(const std::vector<QString>& paths);

  // Sorts the photos by the mode (0 name up, 1 name down, 2 date up, 3 date
  // down), ticks moving with their items; fewer than two items stay as they
  // are. Thumbnails of the new order are built again (state 0).
  void Sort(int mode);

  // The thumbnail jobs of the items, in item order (folders and the up entry
  // get none: their jobs have an empty path).
  std::vector<ThumbJob> Jobs() const;
  // A worker's result: the item is ready with its picture size and place.
  void ThumbnailReady(int index, QSize pictureSize, QSize thumbSize);
  // A picture that cannot be read: unusable from now on, never ticked.
  void ThumbnailFailed(int index);

  // The tip of an item: local photos "name\nYYYY-MM-DD\nW x H", free
  // materials their title; empty otherwise.
  QString TipText(int index) const;
  // The title drawn under the cell; a free material without a title is
  // numbered by its place (text 122).
  QString DisplayTitle(int index) const;
  // Title in red: ticked and already used in the album.
  bool TitleWarns(int index) const;

  // Items per row and each item's bounds for a client width.
  static int Columns(int clientWidth, QSize spacing);
  static QRect ItemBounds(int index, int columns, QSize spacing);
  // The cell of an item on the screen: bounds moved by (10, 10), 112 x 120.
  static QRect CellRect(int index, int columns, QSize spacing);
  // The item whose cell holds point, or -1.
  static int HitTest(QPoint point, int count, int columns, QSize spacing);
  // The items whose cells meet rect.
  static std::vector<int> ItemsIn(const QRect& rect, int count, int columns, QSize spacing);
  // How far to scroll (positive: down) so that item index shows; 0 when it
  // does already or the client area is empty.
  static int ScrollDelta(int index, int count, int clientWidth, int clientHeight, int scrollPos, QSize spacing);

private:
  ThumbListKind m_kind;
  std::vector<CPhotoItem> m_items;
  std::vector<char> m_ticked;
  int m_lastClicked = -1;
};

// The free materials' items in the records' order: "thum_<name>" from
// "<base>/fgimage/thum_<name>" into "<cacheFolder>/thum_<name>", titles and
// wrap modes from the records. A record whose name would leave the cache
// folder is left out (and logged).
std::vector<CPhotoItem> FreeMaterialItems(const DownloadDataList& records, const QString& baseUrl,
                                          const QString& cacheFolder);

// Reads the service's free-material list: online from "<serviceUrl>/<name>"
// (then kept as the local copy in xmlFolder), offline from that local copy.
// False when no list could be read (list left empty).
bool LoadMaterialList(const QString& serviceUrl, bool online, const QString& xmlFolder, int bookType,
                      DownloadDataList* list);

// The shared albums as folder items: every album of the member's own kind
// with a name, numbered from 0, its cache folder "<cacheRoot>/MyAlbum/%04d".
std::vector<CPhotoItem> SharedAlbumFolderItems(const AlbumDataList& albums, const QString& cacheRoot);
// One album's photos after an up entry, sorted by mode; nullopt when the
// album is not in the list. Names come from the addresses and go through
// safeChildPath: a refused one is left out.
std::optional<std::vector<CPhotoItem>> SharedAlbumPhotoItems(const AlbumDataList& albums, const QString& albumName,
                                                             const QString& cacheRoot, int sortMode);
// Up to two cached photos of an album for its folder cover, in sort order.
std::vector<QString> SharedAlbumCoverFiles(const AlbumDataList& albums, const QString& albumName,
                                           const QString& cacheRoot, int sortMode);

}  // namespace ac
