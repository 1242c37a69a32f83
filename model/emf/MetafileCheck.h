#pragma once
// Whether a metafile (clip art, a stamp, a background or a photo placed as
// an enhanced metafile) holds the whole picture it declares, judged before
// it is printed, without drawing it.
#include "services/image/PictureDecode.h"

#include <QByteArray>
#include <QString>

namespace ac {

// The metafile's verdict, as a playback would meet it:
// - Unreadable: no metafile header, or no frame to draw it in (nothing is drawn);
// - Cut: the header's byte count lies past the file's end, a record runs past
//   it (or past the byte count) or has a size the playback stops at, a
//   record's bitmap lies outside its record, the end record (EMR_EOF) never
//   comes, or a bitmap a record carries (a blit, StretchDIBits,
//   SetDIBitsToDevice, AlphaBlend, TransparentBlt, a pattern brush or pen) is
//   cut short: a PNG or JPEG file in its bits read through at a thumbnail's
//   size is cut (DecodedPicture::cut), uncompressed bits hold fewer rows than
//   their header declares, run-length bits end before their last row (the
//   playback draws the picture only so far, the bitmap with its rows missing);
// - Unreadable also for such a bitmap of a kind the playback does not draw or
//   that does not decode at all, TooLarge for one it cannot draw within the
//   decode limits, or more records than a playback plays;
// - Whole otherwise.
// Records after the end record are not played and not judged. The first
// fault found decides; reason gets it in words for the log (the record's
// number and place in the file). Draws nothing, keeps nothing, tells
// nothing; any thread. A record's picture costs one decode at a thumbnail's
// size (a PNG reduced row by row as it is read), so a clip art of vector
// records alone is judged in the time it takes to walk them.
PictureState CheckMetafileWhole(const QByteArray& data, QString* reason = nullptr);
// The same for a file, read as the drawings read it (DrawEMF.h's
// ReadMetafileFile); a file that cannot be read is Unreadable.
PictureState CheckMetafileFileWhole(const QString& path, QString* reason = nullptr);

}  // namespace ac
