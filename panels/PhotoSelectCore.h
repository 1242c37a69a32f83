#pragma once
// The photo selection panel without widgets: the entries its list gets from
// each photo source (a shared album folder, the service's free materials)
// and the use counts the list shows as badges.
#include "services/catalog/Catalog.h"
#include "services/net/UrlEncode.h"
#include "services/image/PhotoItem.h"

#include <QString>

#include <optional>
#include <vector>

class CObjControl;

namespace ac {

// Which photo source a timer of the panel stands for.
inline constexpr int kSourceTimerLocal = 2;
inline constexpr int kSourceTimerShared = 3;
inline constexpr int kSourceTimerService = 4;

// The items of a shared album folder: the first "myalbum" folder of that
// name; its number n (counting "myalbum" folders before it) names the cache
// folder "<images>/MyAlbum/<nnnn>". Names taken from the addresses go
// through safeChildPath; a photo whose name is refused is left out.
struct SharedAlbumItems {
  QString cacheFolder;
  std::vector<CPhotoItem> items;
  bool found = false;
};
SharedAlbumItems SharedAlbumItemsFor(const AlbumDataList& albums, const QString& folderName,
                                     const QString& imagesFolder);

// The items of the service's free-material list: each file below the
// server-picture folder, fetched from "<images address>/fgimage/<name>".
std::vector<CPhotoItem> ServerMaterialItems(const ServerImageList& list, const QString& localFolder,
                                            const QString& imageUrl);

// Adds one to (add) or takes one from the use count of the first item that
// shows the object's photo; a count never goes below 0. A local photo counts
// only when its folder is the listed folder (lastDir). Returns the item's
// index, or -1 when no item shows it.
int UpdateUseCount(std::vector<CPhotoItem>& items, const CObjControl& obj, bool add, const QString& lastDir);

}  // namespace ac
