#pragma once
// Helpers around photo files shared by the photo lists, the thumbnail
// builders and the editor: which pictures are accepted, the EXIF shooting
// date and orientation, the list sort, and the downsized, upright work copy
// of a photo in the album's work folder.
#include "platform/AtomicFile.h"
#include "services/core/OsHelpers.h"
#include "services/image/PhotoItem.h"
#include "services/image/Picture.h"

#include <QSize>
#include <cstdint>
#include <functional>
#include <QString>

// What the work copy needs to know of the album being edited; the editor
// view provides it. The copy is limited to the cover (without the spine)
// plus the widest spine the book can get.
class IPhotoCopyLimits {
public:
  virtual ~IPhotoCopyLimits() = default;
  // The cover spread's width and height in print pixels, without the spine.
  virtual QSize CoverSizePixels() const = 0;
  // Book type, page maximum and cover type of the album's default parameters.
  virtual int BookType() const = 0;
  virtual uint32_t PageMax() const = 0;
  virtual int CoverType() const = 0;
};

// Accepts JPEG, PNG and BMP pictures in an RGB, grey or YCbCr colour space;
// refuses CMYK (and YCCK) first. Stores the raw format in the item.
bool CheckImageFormat(const ac::CPicture* image, CPhotoItem* item);
// "YYYY:MM:DD HH:MM:SS" with plausible values (see the .cpp for the rule).
bool CheckDateTime(const QString& text);
// The EXIF date (shooting, digitising, then file date) or an empty string.
QString GetDateTime(const ac::CPicture* image);
// Stores the EXIF date of a JPEG as the item's date (local time).
void SetDateTime(const ac::CPicture* image, CPhotoItem* item);
// EXIF orientation; 1 when absent, zero or unreadable.
int GetOrientation(const ac::CPicture* image);
// Turns the picture for orientations 3, 6 and 8 (mirrored ones are left alone).
bool RotateImage(ac::CPicture* image, int orientation);
// 1 when A sorts after B in the mode (0/other name ascending, 1 name
// descending, 2 date oldest first, 3 date newest first), else 0. Folder
// entries never move.
int ComparePhotoItem(const CPhotoItem* a, const CPhotoItem* b, int mode);
int CompareItemIndex(long long a, long long b);

// Copies a photo into the work folder under a new unique name in the folder
// of dst (dst's extension kept; dst is updated), downsized to what the
// largest cover can use and turned upright. Without limits the picture is
// only turned, or copied unchanged. A picture that does not hold every row
// it declares (a file cut short, a JPEG among them) is refused as one that
// cannot be read. Reports message 125, 126 (followed by the source's
// path) or 555 on failure (services/core/Notices.h: the editor tells it); then no file of the new name exists. A copy the disk has no room for is
// told as a full disk (WorkCopyDiskFullText), unless a caller watches the
// writes (ac::WriteFailureWatch): a caller copying several photos tells it
// once itself. With unreadable given, a picture that cannot be read (where
// 126 would be shown) is not told: *unreadable is set, and the caller names
// the photo in its own words.
bool FileCopyToResize(const QString& src, QString& dst, const IPhotoCopyLimits* limits, bool* unreadable = nullptr);

namespace ac {
// Reports that the picture file src cannot be read in, naming it (text 126):
// the words FileCopyToResize refuses a picture with, for a caller that
// judges the file itself (a metafile whose picture records are cut short).
void TellPictureNotRead(const QString& src);
// Tests: called with the source just before a photo is copied unchanged
// (empty: none), where a test rewrites the file under the copy.
void SetBeforeUnchangedCopyForTesting(std::function<void(const QString&)> hook);
// What the customer is told when the disk of the folder that receives the
// photos' work copies is full: the folder, and that the book is kept.
QString WorkCopyDiskFullText(const QString& folder);
// Reports it for the work copy (file or folder) that found no room, and logs
// which one and the system's words. text: a step's own words with the folder
// for their one argument (0: WorkCopyDiskFullText).
void TellWorkCopyDiskFull(const QString& path, int error, unsigned text = 0);

// Makes a work copy through run, which may make it on a thread of its own
// (the picker keeps its windows painted meanwhile): a failed write of the
// copy reaches this thread's watches and a full disk the batch around it, as
// a copy made here would, so the step tells it once and names its folder.
void RunWorkCopy(const std::function<void(const std::function<void()>&)>& run, const std::function<void()>& copy);

// A step that makes several work copies in a row (photos dropped or chosen
// together) watches their writes with one of these: once a copy finds the
// disk full the step stops copying, and the customer hears it once, not once
// a photo (nor as a photo that cannot be read).
class WorkCopyBatch {
public:
  WorkCopyBatch() = default;
  // A step that tells a full disk in its own words: text, a string of the
  // table with the folder for its one argument.
  explicit WorkCopyBatch(unsigned diskFullText) : m_nText(diskFullText) {}
  // True once a copy of the step found the disk full. The first call that
  // finds it tells the customer, unless a step around this one watches too.
  bool DiskFull();

private:
  WriteFailureWatch m_watch;
  unsigned m_nText = 0;
  bool m_bTold = false;
};
// The smallest rectangle of the picture's proportions covering w x h.
QSize FillSize(int w, int h, int pictureWidth, int pictureHeight);
}  // namespace ac
