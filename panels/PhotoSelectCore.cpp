/*
 * Turns catalog replies into photo-list entries and keeps their use counts, as free functions that
 * hold no state between calls. Both builders walk a list, skip null entries, pass each file name
 * through safeChildPath and drop the entry when that yields no path. The local path, server
 * address and flags they store are what UpdateUseCount later compares with a page object.
 */
#include "panels/PhotoSelectCore.h"

#include "model/page/ObjControl.h"
#include "platform/Log.h"
#include "platform/SafePath.h"
#include "services/net/UrlEncode.h"

#include <QDir>

namespace ac {

SharedAlbumItems SharedAlbumItemsFor(const AlbumDataList& albums, const QString& folderName,
                                     const QString& imagesFolder) {
  SharedAlbumItems out;
  if (albums.empty() || folderName.isEmpty()) return out;
  int n = 0;
  const ST_XML_ALBUMDATA* folder = nullptr;
  // n counts the bMyAlbum folders passed before the match, so with two ahead of it n is 2 and the
  // cache path ends in MyAlbum/0002. The number follows the order of the reply, and other albums
  // do not move it.
  for (const auto& album : albums) {
    if (!album || !album->bMyAlbum) continue;
    if (album->strFolderName == folderName) {
      folder = album.get();
      break;
    }
    ++n;
  }
  out.cacheFolder = QDir(imagesFolder).filePath(QStringLiteral("MyAlbum/%1").arg(n, 4, 10, QLatin1Char('0')));
  if (!folder) return out;
  out.found = true;
  for (const auto& image : folder->images) {
    if (!image) continue;
    // Without a slash lastIndexOf gives -1, and -1 + 1 = 0 keeps the whole text as the name.
    const QString name = image->strSrc.mid(image->strSrc.lastIndexOf(QLatin1Char('/')) + 1);
    const std::optional<QString> path = safeChildPath(out.cacheFolder, name);
    if (!path) {
      AC_LOG("refused shared-album name : %s", name);
      continue;
    }
    CPhotoItem item;
    item.Init(*path, name, CPhotoItem::kSharedAlbumPhoto);
    item.m_szServerURL = image->strSrc;
    item.m_szThumbURL = image->strLocalPath;
    item.m_szTitle = name;
    item.m_tDate = image->tDate;
    out.items.push_back(item);
  }
  return out;
}

std::vector<CPhotoItem> ServerMaterialItems(const ServerImageList& list, const QString& localFolder,
                                            const QString& imageUrl) {
  std::vector<CPhotoItem> items;
  for (const auto& entry : list) {
    if (!entry) continue;
    const QString name = FixedToString(entry->szFileName);
    const std::optional<QString> path = safeChildPath(localFolder, name);
    if (!path) {
      AC_LOG("refused material name : %s", name);
      continue;
    }
    CPhotoItem item;
    item.Init(*path, name, CPhotoItem::kFreeMaterial);
    item.m_szServerURL = JoinUrl(JoinUrl(imageUrl, QStringLiteral("fgimage")), PathSegment(name));
    item.m_szTitle = FixedToString(entry->szLabel);
    items.push_back(item);
  }
  return items;
}

int UpdateUseCount(std::vector<CPhotoItem>& items, const CObjControl& obj, bool add, const QString& lastDir) {
  if (obj.m_dwImageType == IMAGETYPE_PHOTO) {
    // Either separator may end the folder. With neither, slash is -1, the folder stays empty and
    // the photo is not counted.
    const qsizetype slash = std::max(obj.m_strFilePath.lastIndexOf(QLatin1Char('\\')),
                                     obj.m_strFilePath.lastIndexOf(QLatin1Char('/')));
    const QString folder = slash < 0 ? QString() : obj.m_strFilePath.left(slash);
    if (lastDir.isEmpty() || folder != lastDir) return -1;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    CPhotoItem& item = items[i];
    // A local entry is matched by its file path, a downloaded one by its server address.
    const bool match = item.m_dwFlags == CPhotoItem::kLocal ? item.m_szFilePath == obj.m_strFilePath
                                                            : item.m_szServerURL == obj.m_strFileURL;
    if (!match) continue;
    // a count below 0 would show a badge for a photo that is not on any page
    item.m_nUseCount = add ? item.m_nUseCount + 1 : std::max(0, item.m_nUseCount - 1);
    return int(i);
  }
  return -1;
}

}  // namespace ac
