#pragma once
// Reading a file the program keeps in its data folders (settings, the font
// memory, the XML data files, small notes): only a regular file, and never
// more than the caller's bound. Whatever else a path may hold (a pipe with
// no writer, a link to /dev/zero or /dev/urandom, a folder) gives its answer
// at once: the file is opened without waiting, told by what is open (links
// resolved) and read no further than one byte past the bound, so that a
// hostile or broken path can neither stop the program nor take its memory.
// Every reader of the data folders' files and of the customer's goes
// through these calls (the list: docs/ARCHITECTURE.md, House rules); the
// library stands alone (Qt Core only) so that the retoucher can link it.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

namespace ac {

enum class BoundedReadStatus {
  kRead,      // bytes holds the whole file
  kAbsent,    // nothing at the path (or a folder on the way is missing)
  kNotAFile,  // a pipe, a device, a folder, a socket: not read
  kTooLarge,  // more than the bound (at the open or while it was read): not kept
  kFailed,    // the open or a read failed otherwise (error tells why)
};

struct BoundedRead {
  BoundedReadStatus status = BoundedReadStatus::kFailed;
  QByteArray bytes;  // the file's bytes when status is kRead, else empty
  int error = 0;     // errno of a failed open or read
  bool Read() const { return status == BoundedReadStatus::kRead; }
};

// Reads the regular file at path whole when it holds at most maxBytes.
BoundedRead ReadBoundedFile(const QString& path, qint64 maxBytes);

// Opens the regular file at path for reading as ReadBoundedFile does, for a
// reader of a part of it: the descriptor (the caller closes it) and, when
// asked, the file's size as it was opened; or -1 with *status (kAbsent,
// kNotAFile, kFailed) and *error set.
int OpenRegularFile(const QString& path, BoundedReadStatus* status, int* error, qint64* size = nullptr);
// The same into file, open for reading on that descriptor (which it closes),
// for a reader that reads through a QFile; false with file left closed. The
// file then keeps no name (a QFile opened on a descriptor has none).
bool OpenRegularFile(QFile& file, const QString& path, BoundedReadStatus* status = nullptr, int* error = nullptr);
// The same as a C stream ("rb"), for a reader of the C library's kind
// (libjpeg): the caller closes it with fclose; null with *status and
// *error set when asked.
std::FILE* OpenRegularStream(const QString& path, BoundedReadStatus* status = nullptr, int* error = nullptr,
                             qint64* size = nullptr);

// What a refused open or read says in a reader's error text and the log:
// "not a regular file" for a pipe, a device or a folder, "larger than its
// bound" for a file past the bound, else the system's text of error.
QString BoundedReadRefusal(BoundedReadStatus status, int error);

}  // namespace ac
