#pragma once
// From the photos ticked in the picker to the records the editor places:
// the used-photo question, the limit, the destinations in the work folder,
// the free-space check, and the copy of local photos. Texts and questions
// go through the prompter; nothing here is a widget.
#include "services/image/ImageFile.h"
#include "services/image/PhotoItem.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace ac {

// A shared-album photo's record from the album's list: its file in the
// album's cache folder named by the last segment of its address. Nullopt
// for a name that would leave the folder or is no file name at all.
std::optional<CPhotoItem> SharedAlbumPhotoItem(const QString& cacheFolder, const QString& photoUrl,
                                               const QString& thumbUrl, int64_t date);
// The ready-made thumbnail beside a shared-album photo:
// "<folder of the address>/thum/thum_<URL-encoded stem>.jpg".
QString SharedAlbumThumbAddress(const QString& photoUrl);

struct ChoiceRequest {
  std::vector<CPhotoItem> strip;  // the chosen photos, in strip order
  int sortMode = 2;
  int limit = -1;                 // -1: no limit
  QString imagesFolder;           // the work folder's images folder
  QString materialBaseUrl;        // the free materials' address
};

// Builds the records in sort order (asking about photos already used in
// the album). Nullopt when the apply stops (nothing chosen, cancelled,
// everything used, over the limit), after the text has been shown.
std::optional<std::vector<CIMAGE_INFO>> BuildChoiceRecords(const ChoiceRequest& request);

// Shows text 193 and returns false when the folder's volume has less than
// needed plus 200 MiB free; true also when the free space cannot be read.
bool CheckFreeSpace(const QString& folder, qint64 neededBytes);

// Copies each local record into its destination (a new unique name in that
// folder, so that photos of the same name never overwrite each other),
// marks each downloaded shared-album record, and returns the records whose
// file is in place, in order. Each record that failed is left out and
// named in *failed (the copy already showed its own message; a downloaded
// record without its file is shown here). progress, when given, hears
// (records done, records in all) before the first copy and after each.
// runCopy, when given, runs each photo's copy (the picker runs it aside
// while its windows stay painted); without it the copy runs here.
using ChoiceProgress = std::function<void(int done, int total)>;
using ChoiceCopyRunner = std::function<void(const std::function<void()>& copy)>;
std::vector<CIMAGE_INFO> CompleteChoiceRecords(std::vector<CIMAGE_INFO> records, const IPhotoCopyLimits* limits,
                                               QStringList* failed = nullptr, const ChoiceProgress& progress = {},
                                               const ChoiceCopyRunner& runCopy = {});

}  // namespace ac
