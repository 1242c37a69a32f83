#pragma once
// What the customer has been told about a picture file, once a file: a
// page, its thumbnail, the preview and the print may meet the same damaged
// picture at once and again, on several threads, and the customer hears of
// it once, in one set of words, whichever road met it first. A file put in
// its place (another size, time or inode) is a new file and is told again.
#include <QString>

namespace ac {

// True the first time it is asked for the file as it stands now; false
// afterwards (it is then told already). Any thread.
bool FirstTelling(const QString& path);

}  // namespace ac
