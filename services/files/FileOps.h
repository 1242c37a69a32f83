#pragma once
// File and folder operations of the program: one entry point for moving,
// copying, renaming and deleting, the program's own existence test (a folder
// exists, an empty file counts as missing), sizes, backups of work folders
// and unique picture names. GUI thread only.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace ac {
enum FolderOperationKind { FO_MOVE_KIND = 1, FO_COPY_KIND = 2, FO_DELETE_KIND = 3, FO_RENAME_KIND = 4 };
// Paths of this many UTF-16 units or more are refused by FolderOperation.
inline constexpr int kMaxOperationPath = 258;

// One entry of a folder listing: plain files and folders only (links, devices
// and pipes are left out), sorted by name.
struct FolderEntry {
  QString name;
  QString path;
  bool folder = false;
  uint64_t size = 0;
};
// The folder's entries; *ok false when the folder cannot be read.
std::vector<FolderEntry> ListFolder(const QString& folder, bool* ok = nullptr);
// Every entry matching a path whose last component may hold the wildcards
// '*' and '?' (compared without regard to case; "*.*" matches every name).
// A path without wildcards yields itself when it exists.
std::vector<FolderEntry> FindMatches(const QString& path);
// Case-insensitive match of a name against a '*'/'?' pattern.
bool WildcardMatch(const QString& pattern, const QString& name);
}  // namespace ac

// Moves (1), copies (2), deletes (3) or renames (4) a file or a folder. For
// move, copy and rename the destination is the new full path; missing parent
// folders are created and existing files are replaced. Deleting a missing
// path or an empty file succeeds without doing anything. A delete removes a
// symbolic link at the path or inside a folder as a link, never the folder
// it names or anything in it (platform/SafePath's RemoveFolderTree). With the
// retry flag, a delete that meets a busy file is tried once more after a second.
bool FolderOperation(const QString& source, const QString& destination, int kind, bool retry);
// Copies one file as FolderOperation copies a file (through a temporary file
// beside the destination, which it replaces only when whole; the holes of a
// sparse file kept), calling copied with the bytes done after each piece of
// at most ac::kCopyPieceBytes (platform/AtomicFile.h): a long copy steps its
// caller's progress window as it goes.
bool CopyFileStepping(const QString& source, const QString& destination, const std::function<void(uint64_t)>& copied);
// True when the first match of the path is a folder or a file of more than 0 bytes.
bool IsExistFile(const QString& path);
// The file's size; 0 when missing, empty or not a plain file. Tells nothing:
// the caller judges what a size of 0 means to the customer.
uint64_t GetFileSize64(const QString& path);
// Sets the folder aside as "<path>.old", pushing an existing "<path>.old" to
// "<path>.old.old" first (and so on).
void BackupDirectory(const QString& path);
// Replaces the file name of the path by a new unique one (a tick count),
// keeping folder and extension. The new name is reserved by creating it as an
// empty file, so that no other caller can draw it too. Always 1.
int RenamePathFile(QString& path);
// Desktop refresh after saving to the desktop folder.
void RefreshDesktop(const QString& path);
