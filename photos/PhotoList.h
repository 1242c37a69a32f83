#pragma once
// Listing of a local folder for the picker: which files are photos, their
// records with format and shooting date, and the list's sort. Runs on a
// worker thread: it touches no widget and reads nothing but the folder.
#include "services/image/PhotoItem.h"

#include <QString>
#include <atomic>
#include <vector>

namespace ac {

enum class PhotoKind { Unsupported, Jpeg, Plain };

// By the name's ending, case ignored: ".jpg"/".jpeg" JPEG, ".png"/".bmp" plain.
PhotoKind ClassifyPhotoName(const QString& name);

// Sort modes of the photo lists.
enum PhotoSort : int { kSortNameAscending = 0, kSortNameDescending = 1, kSortDateAscending = 2, kSortDateDescending = 3 };

// Sorts the photos stably by the mode (names in natural order, dates with
// the list order kept among equal dates); folder entries keep their places.
void SortPhotoItems(std::vector<CPhotoItem>& items, int mode);
// The photo lists' sort mode as the settings keep it ([PhotoSelect] Sort):
// 0-3, the date order (2) when it is unset or not one of them.
int StoredPhotoSortMode();

// Lists the photos of one folder (not its sub-folders): regular files only,
// links resolved; never opens a pipe or a device. In natural name
// order, then sorted by mode. CMYK JPEGs are left out; a JPEG whose header
// cannot be read stays with a null format and the listing time as date (the
// thumbnail builder marks it unusable). A set *stop ends the listing early
// (the result is then incomplete and should be dropped).
std::vector<CPhotoItem> ListLocalPhotos(const QString& folder, int mode, const std::atomic<bool>* stop = nullptr);

// Reads the format and the EXIF shooting date of one JPEG into its record.
// False when the picture is to be left out of the list (CMYK, YCCK).
bool ReadJpegRecord(CPhotoItem* item);

}  // namespace ac
