#pragma once
// The photos chosen in the picker, in the order their ticks arrived (the
// strip), and the apply road from them to the ordered records the editor
// places: the records and questions of BuildChoiceRecords, the sizes, the
// free-space check, the downloads of service photos and the copies into the
// work folder. Nothing here is a widget; questions go through the prompter.
#include "photos/PhotoChoice.h"
#include "services/image/PhotoItem.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace ac {

class IDownloadQueue;

class CChosenStrip {
public:
  // A list reported a tick change of item. Ticked: appended unless it is in
  // the strip already (with the use count the list's item carries);
  // unticked: removed. Folders and unusable photos change nothing. True when
  // the strip changed.
  bool Report(const CPhotoItem& item, bool ticked);
  // The strip's close mark: removes and returns the photo at index.
  std::optional<CPhotoItem> RemoveAt(int index);
  void Clear() { m_items.clear(); }
  int Count() const { return int(m_items.size()); }
  int IndexOf(const CPhotoItem& item) const;
  const std::vector<CPhotoItem>& Items() const { return m_items; }
  std::vector<QString> Paths() const;
  // "Apply to all pages" is offered when the page has no free frame or
  // fewer free frames than chosen photos.
  static bool AllPagesEnabled(int pageFreeFrames, int chosen) { return pageFreeFrames == 0 || pageFreeFrames < chosen; }

private:
  std::vector<CPhotoItem> m_items;
};

// What the picker hands the editor: the chosen photos in the list's sort
// order with their work copies, and where they go.
struct PickerChoice {
  std::vector<CIMAGE_INFO> records;
  int applyMode = 1;  // 1 the page being edited, 0 all pages
};
using PickerChoiceHook = std::function<void(const PickerChoice&)>;

struct ApplyContext {
  ChoiceRequest request;           // strip, sort, limit, folders
  bool online = true;
  IDownloadQueue* downloads = nullptr;  // service photos are fetched through it
  const IPhotoCopyLimits* copyLimits = nullptr;
  // The size of a service file (0 when unknown); none: service files count 0.
  std::function<qint64(const QString& url)> remoteSize;
  // Hears how far the work copies are: before the first and after each.
  std::function<void(int done, int total)> progress;
  // Runs each work copy (see CompleteChoiceRecords); none: here.
  std::function<void(const std::function<void()>& copy)> runCopy;
};

// The apply buttons: the records in sort order with every file in place, or
// nullopt (after the message was shown) when the apply stops. Records whose
// copy or download failed are left out and named in *failed; an apply where
// none is left stops.
std::optional<std::vector<CIMAGE_INFO>> ApplyPickerChoice(const ApplyContext& context, QStringList* failed = nullptr);

}  // namespace ac
