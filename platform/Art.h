#pragma once
// The program's pictures, looked up by their resource names ("IDR_PNG_WARNING",
// "IDR_GIF_DIRECTORY_COVER") or bitmap numbers (333).
//
// resources/art/*.tsv list every picture with its size in the windows; a picture file
// resources/art/<name>.png (or .gif, .bmp) compiled into the program is used
// when it exists, otherwise the picture the art generator drew from the list
// at build time (caption, icon, calm palette), and failing that a placeholder
// drawn here at that size, so drawing code works the same before and
// after the real artwork arrives.
// Safe from any thread: pictures are QImage (ARGB32 premultiplied), cached.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

namespace ac::art {

struct Entry {
  QString key;     // resource name, or the bitmap number in decimal
  QSize size;      // size in pixels, as the windows lay it out
  QColor colour;   // placeholder fill; invalid: derived from the key
  QString label;   // placeholder caption; empty: the key without its IDR_ prefix
};

// Every listed picture, in file order.
const std::vector<Entry>& Entries();
const Entry* Find(const QString& key);

// The picture, or a null image (logged) for a name that is neither listed nor
// present as a file.
QImage Image(const QString& name);
QImage Bitmap(int number);

// The run-time placeholder of an entry (used when no drawn picture exists).
QImage Placeholder(const Entry& entry);
// True when the picture comes from a real file rather than the generator: a
// compiled-in one, or one of the user folder that its reader took (a
// refused one is no file).
bool HasFile(const QString& key);
// The real file of a picture (the user folder's first, then the compiled-in
// one), or empty. Only a regular file of the user folder is named.
QString FilePath(const QString& key);
// The bytes of that file, for pictures read by other readers (an
// animation): a file of the user folder is read as ReadBoundedFile reads
// (platform/BoundedRead.h: no wait on a pipe, no device read, at most
// 16 MiB) and handed on only when its reader (SetUserArtFolder) decodes it
// within the key's bound (UserPicturePixels); one refused gives the
// compiled-in picture's bytes. Empty when there is none. Never read a
// picture of the user folder by its name.
QByteArray FileBytes(const QString& key);

// How a picture of the user folder is decoded: the picture its file's bytes
// hold when it has at most maxPixels pixels, decided from its declared size
// before any pixel is decoded; else a null image (the reader logs why).
using UserPictureReader = QImage (*)(const QByteArray& bytes, qint64 maxPixels);
// The most pixels a picture of the user folder may have in place of key's:
// the windows lay it out at its listed size (a name not listed: its
// compiled-in picture's), so it may be twice as wide and twice as high (a
// screen of twice the density), and never less than 128 x 128. A small file
// can declare a picture of gigabytes: one beyond its bound is refused
// (logged) and the compiled-in picture stands in, as for a file that is no
// regular file.
qint64 UserPicturePixels(const QString& key);

// A per-user folder whose pictures (<key>.png, .gif or .bmp) are used before
// the compiled-in ones: the resource update installs newer pictures there.
// Its pictures are decoded by reader only (the decoder of services/image,
// which reads within the decode limits); without a reader the folder is not
// used. An empty folder uses none.
void SetUserArtFolder(const QString& folder, UserPictureReader reader);

}  // namespace ac::art
