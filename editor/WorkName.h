#pragma once
// Which saved work the work folder holds, remembered beside the folder (not
// in it: the folder is what a save packs into the archive). Work taken back
// after an abnormal end is then saved under its own name and folder again,
// as it would have been had the program not ended.
#include "editor/SaveWork.h"

#include <QString>

namespace ac {

// The file that holds it: beside the work folder, named after it.
QString WorkNameFile(const QString& workFolder);
// Writes the location (an empty one: work not saved yet); false, logged, when it could not be written.
bool RememberWorkLocation(const QString& workFolder, const WorkLocation& location);
// The location remembered for the work folder; empty when none is (or the file is unreadable).
WorkLocation RecallWorkLocation(const QString& workFolder);

}  // namespace ac
