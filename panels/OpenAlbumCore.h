#pragma once
// The model-album gallery without widgets: its lists (search fields,
// categories, sort orders), the form bodies of its search and bookmark
// requests, the preview address of an album, the thumbnail cache path, and
// reading the service's replies and the local bookmark file.
#include "services/catalog/Catalog.h"
#include "services/catalog/CoverCatalogue.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ac {

// Texts of the field, category and sort lists in their order.
std::vector<int> GalleryFieldTexts();     // 477, 480, 481, 482
std::vector<int> GalleryCategoryTexts();  // 483, 484 .. 495
std::vector<int> GallerySortTexts();      // 496, 497, 498, 499, 509, 500, 501
// The field name sent for a field list index ("" for 0 or an unknown index).
QString GalleryFieldName(int index);
// The category code sent for a category list index ("" for the first item).
QString GalleryCategoryCode(int index);

struct GallerySearch {
  int bookType = 0;    // 0-11
  QChar mainCode = PrintedCover().Code();
  int sortIndex = 0;   // list index; sent + 1
  QString word;
  int fieldIndex = 0;  // 0: no field
  int categoryIndex = 0;
  int page = 1;
};
// The search form (a leading line break, then the fields booktype, keyword,
// keyfeild, pageindex, maincode, category, sort); nullopt when a value holds
// the form's boundary, which would end its field early.
std::optional<QString> BuildAlbumPageBody(const GallerySearch& search);
// The bookmark form: cid[0], cid[1], ... with the album ids in order.
std::optional<QString> BuildBookmarkBody(const QStringList& albumIds);
// Addresses on the service: the search, the bookmark refresh of a book
// type, and the preview page of an album (its id percent-encoded;
// about:blank for none).
QString AlbumPageUrl();
QString BookmarkUrl(int bookType);
QString PreviewUrl(const QString& albumId);
// The cached thumbnail of an album: <theme folder>/<album id>/<file name of
// the address>; nullopt when the id or the name could leave the folder.
std::optional<QString> GalleryThumbPath(const QString& themeFolder, const QString& albumId, const QString& thumbUrl);
// The local bookmark file (documents folder).
QString BookmarkFilePath();

// Reads a reply or the bookmark file into the list (bookmark flag 1: only
// album ids). False when the file is missing or cannot be read.
bool ReadAlbumList(const QString& path, int bookmarked, ST_XML_OPENALBUM_LIST& list);
// Writes the bookmark file: one entry for each distinct album id whose flag is set.
bool WriteBookmarks(const QString& path, const std::vector<const ST_XML_OPENALBUM_DATA*>& entries);

}  // namespace ac
