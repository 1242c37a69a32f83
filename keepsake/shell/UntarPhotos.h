#pragma once
// The photos that -untar took out of a saved work get back the names the
// user knows: the work keeps them under numbered copies (one per use), the
// album file names each copy's source picture.
#include "services/files/TarMemoryMapped.h"

#include <QString>
#include <vector>

namespace ac {

struct UntarNaming {
  int renamed = 0;     // copies given their source's name
  int duplicates = 0;  // further copies of a source already named, removed
};

// In folder (where the pictures were extracted, without their "images"
// level), renames each picture that an album file among dataFiles names as
// the copy of a source picture to that source's file name; a second copy of
// the same source is removed; two sources of the same name are told apart
// as "name (2).jpg". Pictures no album file names keep their names. Every
// name is checked as an outside name; nothing outside folder is touched.
UntarNaming NameExtractedPhotos(const QString& folder, const std::vector<TarMemoryMapped::DataFile>& dataFiles);

}  // namespace ac
