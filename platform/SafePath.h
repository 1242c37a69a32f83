#pragma once
// Joining outside names to folders.
//
// Every name that comes from outside the program (service replies,
// catalogues, album and archive files, the command line) reaches the file
// system only through safeChildPath. Stored names keep Windows backslashes;
// they are turned into '/' here, once.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace ac {

// Joins a relative name below folder. Refuses (returns nullopt) an empty name,
// "." or ".." components, empty components ("a//b"), absolute paths, drive
// letters ("C:"), control characters (Unicode Cc: C0, DEL and C1, NUL
// included), the bidirectional controls that reorder a name on screen and
// names whose result would not stay inside folder. Backslashes are taken as
// separators. The result uses '/' and has no trailing separator.
//
// The check is on the text only: a symbolic link already present below
// folder would still be followed by an ordinary open. Writes and deletes
// below a folder that takes outside names go through OpenFolderBelow.
std::optional<QString> safeChildPath(const QString& folder, const QString& name);
// The same name checked by the same rules, as a '/'-separated relative name
// (for OpenFolderBelow); nullopt when safeChildPath would refuse it.
std::optional<QString> safeRelativeName(const QString& name);

// An open folder descriptor, closed on destruction.
class FolderFd {
public:
  FolderFd() = default;
  explicit FolderFd(int fd) : m_fd(fd) {}
  ~FolderFd();
  FolderFd(FolderFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  FolderFd& operator=(FolderFd&& other) noexcept;
  FolderFd(const FolderFd&) = delete;
  FolderFd& operator=(const FolderFd&) = delete;
  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }

private:
  int m_fd = -1;
};

// Opens the folder base/rel. base is the program's own folder and is opened
// as it is; each '/'-separated component of rel (empty rel: base itself) is
// opened without following symbolic links, so a link planted below base
// never leads elsewhere. With create, missing folders are made. An invalid
// handle with errno set on failure (ELOOP or ENOTDIR when a component is a
// link or not a folder).
FolderFd OpenFolderBelow(const QString& base, const QString& rel, bool create);

// The names in the open folder dir (without "." and ".."); nullopt with
// errno set when it cannot be read.
std::optional<std::vector<QByteArray>> ListFolderAt(int dir);

// Removes the entry name of the open folder dir: a file or a link itself,
// or a folder with everything in it, never following a link. The walk goes
// by folder descriptors opened without following links: a folder swapped
// for a link while it is walked is removed as the link it has become, and
// nothing the link names is read or touched. True when the entry is gone
// (also when it was missing); false with errno set.
bool RemoveEntryAt(int dir, const QByteArray& name);

// The one way a folder of the program's own is removed or cleared (the
// log's copy, the preview's pictures, the order's files, a work folder and
// its backup, whatever a delete of FolderOperation is given): the entry at
// path goes as RemoveEntryAt removes it. A symbolic link at path is removed
// as a link, never followed: the folder it names, and everything in it,
// stays as it was; a link met inside the tree is removed as a link too. A
// plain file at path is removed. The folders above path are opened as they
// are (they are the program's data folders, wherever the customer keeps
// them). True when nothing stands at path afterwards (also when nothing
// stood there); false with errno set, whatever could not be removed left.
bool RemoveFolderTree(const QString& path);

// Makes the folder at path (and the folders above it) for files of the
// program's own: a symbolic link standing at path is removed first, as a
// link (the folder it names stays as it was), so that nothing of ours is
// written through it. True when a real folder stands at path afterwards.
bool MakeOwnFolder(const QString& path);

// The name with '\' turned into '/', for comparisons of stored paths.
QString toSlashes(const QString& name);
// The last component of a path written with either separator (a stored
// name or a path of this system): the whole path when it has none.
QString leafOf(const QString& path);

// Looks for an existing entry of folder whose name equals name ignoring case
// (files made on Windows may differ in case). Only for the program's own
// work folders. Returns the full path of the match or nullopt.
std::optional<QString> findCaseInsensitive(const QString& folder, const QString& name);

}  // namespace ac
