#pragma once
// What the customer has been told about a picture file, once a file: a
// page, its thumbnail, the preview and the print may meet the same damaged
// picture at once and again, on several threads, and the customer hears of
// it once. A file put in its place (another size, time or inode) is a new
// file and is told again.
#include <QString>

namespace ac {

// What is told of a file; each is told once on its own (PictureCut: a
// picture whose file ends before its picture does; PictureUnreadable: a
// clip art or background picture that cannot be read or is too large;
// NotDrawnWhole: a metafile whose picture is not drawn whole, for either
// reason; PhotoUnreadable: a photo's file missing or unreadable, whichever
// road meets it first, its page's load among them).
enum class ToldOf { PictureCut, PictureUnreadable, NotDrawnWhole, PhotoUnreadable };

// True the first time it is asked for the file as it stands now and what;
// false afterwards (it is then told already). Any thread.
bool FirstTelling(const QString& path, ToldOf what);

}  // namespace ac
