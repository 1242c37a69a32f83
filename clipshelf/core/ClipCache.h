#pragma once
// The clip-art picker's cache folder and downloads. Items lie in one folder
// per catalogue folder, named by the folder's title, under their own file
// names: <cache>/<title>/<file>. Both names come from the catalogue and are
// each taken as one name below the cache (ac::safeChildPath rules; a name
// with a separator is refused). A download is written to <file>.part and
// renamed to <file> only when the whole body has arrived, so no display ever
// reads a partial file; nothing here removes a finished file.
#include "clipshelf/core/ClipXML.h"

#include <QString>

#include <atomic>
#include <optional>

namespace ac {

// The cache folder: <local data>/Corvela/albumcraft/ClipArts, the clip-art
// folder the program uses too. Empty when the user's folders are unknown.
QString ClipCacheFolder();

// The '/'-joined name of an item below the cache ("title/file"), or nullopt
// when the title or the file name is refused.
std::optional<QString> ClipItemName(const QString& folderTitle, const QString& fileName);

// The address of an item: the catalogue address up to its last '/', then the
// folder's name and the item's file name, each as one percent-encoded
// segment. Empty when the catalogue address has no '/'.
QString ClipDownloadUrl(const QString& catalogueUrl, const QString& folderName, const QString& fileName);

// True when the file's extension (after its last '.') is "emf" or "png" in
// any case: the kinds a cached item may have.
bool IsClipPictureFile(const QString& path);

// True when cache/name exists as a regular file (a link planted there does
// not count).
bool ClipFileExists(const QString& cache, const QString& name);

// Downloads url into cache/name (through name.part; the folder below the
// cache is made when missing). True only when the server answered 200, the
// whole non-empty body was written and flushed and the file renamed into
// place. Any failure (no answer, another status, a dropped or stalled
// connection, a set stop flag, a file that cannot be made or written)
// leaves no file behind, neither the item nor its .part file, and an older
// complete file of that name untouched. The .part file is locked while it
// is written: a second download of the same item at the same time fails at
// once rather than write into it. *reason gets a readable reason.
bool ClipDownload(const QString& url, const QString& cache, const QString& name,
                  const std::atomic<bool>* stop = nullptr, QString* reason = nullptr);

// Where one catalogue item comes from.
struct ClipSource {
  QString catalogueUrl;
  QString cacheFolder;
};

// The local file of an item, fetched when it is not cached yet: nullopt when
// its names are refused, a cached file is neither EMF nor PNG, or the
// download fails. A freshly downloaded file counts whatever its extension.
std::optional<QString> FetchClipItem(const ClipSource& source, const CXMLFolder& folder, const CXMLFile& item,
                                     const std::atomic<bool>* stop = nullptr);

}  // namespace ac
