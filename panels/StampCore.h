#pragma once
// The stamp panel without widgets: the category box's entries and the one
// chosen first, where a stamp's picture lies (locally and on the service),
// and the stamp thumbnails built on the shared thumbnail engine's workers.
#include "photos/ThumbnailEngine.h"
#include "services/catalog/Catalog.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <atomic>
#include <optional>
#include <vector>

namespace ac {

inline constexpr int kStampCell = 53;

// The category box as LoadStampData fills it.
struct StampCategories {
  std::vector<QString> entries;  // in box order
  int favoriteIndex = -1;        // the favourites entry (text 464)
  int usedIndex = -1;            // the stamps used in this album (text 462)
  int initial = -1;              // entry selected first, or -1
};
// Fills favourite folders (kind 3) without files from the bookmark file first.
StampCategories BuildStampCategories(ClipArtFolderList& folders);

// The folder an entry's text names: the used list for text 462, else the
// first folder of exactly that name; null when none.
const ST_XML_CLIPART_FOLDER* FindStampFolder(const ClipArtFolderList& folders, const ST_XML_CLIPART_FOLDER& used,
                                              const QString& entry);

// The catalogue's folder on the service: the clip-art address up to its last "/".
QString StampBaseUrl(const QString& clipArtUrl);

// One stamp's thumbnail job: the local file below the clip-art folder and,
// when online, its address "<base>/Image/<name>". Nullopt for a name the
// file system must not take.
std::optional<ThumbJob> StampJob(const QString& clipArtFolder, const QString& baseUrl, const QString& fileName,
                                 bool online);

// Builds one stamp cell (53 x 53, the picture fitted on 0xF2F2F2): a metafile
// through the renderer, any other picture scaled. Downloads a missing file
// first when the job has an address; a set *cancel ends that download at
// once. Runs on a worker thread.
std::optional<ThumbResult> BuildStampThumb(const ThumbJob& job, QString* error,
                                           const std::atomic<bool>* cancel = nullptr);

// Drops stamps at a client point of the editor: nothing (0) when the
// point is not on the page frame; else each file is handed to the editor,
// the first with the point, the rest at the same drop position, and the
// used-stamp list is written once. Returns how many the editor placed.
class IStampCommands;
int DropStamps(IStampCommands& editor, QPoint client, const std::vector<const ST_XML_FILE*>& files);

}  // namespace ac
