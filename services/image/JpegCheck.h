#pragma once
// The check every order file passes before upload: the file must exist, not
// be empty, a JPEG file must decode completely, and any other picture must
// hold every row it declares, a file of no picture format failing (a
// metafile is judged by a judge the caller gives). The check writes a
// one-line report of the file's properties and verdict, which is logged.
// It runs on the worker pool while the application's thread waits for it:
// it tells nobody, its verdict says what it found.
#include "services/image/PictureDecode.h"

#include <QString>

#include <functional>

class QImage;

// Success flag. An empty or missing file fails; a ".jpg" file, and a JPEG
// by its content under any name, must pass CheckJpeg; any other file must be
// a picture that reads through whole at a thumbnail's size
// (CheckPictureFileWhole: a file cut short, or one that is no picture of a
// format the program reads, fails), except a metafile (by its content),
// which passes (this layer cannot read its records). A photo too large to
// be checked within the decode budget fails (JudgePrintedPicture: TooLarge).
bool CheckFile(const QString& path);

// The check of a clip art or background picture a page prints: CheckFile's.
bool CheckDrawnPicture(const QString& path);

// The judge of a metafile, which the page model gives (its records:
// model/emf/MetafileCheck.h; a photo's also as its load takes it); drawn:
// a clip art or background picture, else a photo.
using MetafileJudge = std::function<ac::PictureState(const QString& path, bool drawn)>;
// The check of a picture the order prints: CheckDrawnPicture's when drawn
// (a clip art or background picture), else CheckFile's; a metafile (by its
// content) is judged by metafile instead of passing, when one is given.
bool CheckPrintedPicture(const QString& path, bool drawn, const MetafileJudge& metafile);
// The same check's verdict: Whole when it passes; TooLarge for a picture
// that cannot be checked within the decode budget; Unreadable for an empty,
// missing or unreadable file; Cut for one that fails its decode (or the
// metafile judge's own verdict).
ac::PictureState JudgePrintedPicture(const QString& path, bool drawn, const MetafileJudge& metafile);

// 1 when the JPEG file is acceptable, else 0. The report line is written
// either way (at most size - 1 characters):
//   "<name> <w> x <h> <bits>bit <marker><mode> <size> <colour space> <outcome>"
// Decoding is strict: every message of the library is judged by its code and
// fails the file, except invalid SOS parameters of a sequential file and a
// short run of padding before the end marker of a completely decoded picture.
// CMYK and YCCK files are decoded (as CMYK) like any other.
int CheckJpeg(const QString& path, QString* report, int size = 1023);
// The same check, keeping what it decodes: a grey, RGB or YCbCr file comes
// back in *reduced as a Format_RGB32 picture at 1/8 of its size, the pixels
// DecodeJpeg gives for a size that 1/8 covers. *reduced is null for a failed
// file, for a CMYK or YCCK file, and when the picture would take more than
// 64 MB. With reducedWidth, the picture comes at the least scale of n/8
// (n from 1 to 8) whose width reaches it; the check itself is the same.
// *outOfBounds is set when the file could not be checked within the decode
// budget (services/image/DecodeLimits.h) it shares with every decode of the
// process: the check waits for its memory there, and a file needing more than
// the whole budget (or more than the decoder may use) fails unchecked.
int CheckJpeg(const QString& path, QString* report, int size, QImage* reduced, int reducedWidth = 0,
              bool* outOfBounds = nullptr);
