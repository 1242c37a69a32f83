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
// or a folder with everything in it, never following a link. True when the
// entry is gone (also when it was missing); false with errno set.
bool RemoveEntryAt(int dir, const QByteArray& name);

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
