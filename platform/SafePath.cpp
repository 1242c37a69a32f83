/*
 * Keeps outside names below a folder and opens, lists and deletes folders by descriptor, so that a
 * symbolic link met below the starting folder is not followed. safeRelativeName judges the text of
 * a name, and safeChildPath and findCaseInsensitive build on its verdict. RemoveFolderTree opens
 * the parent and hands the leaf to RemoveEntryAt, which calls itself for each child that
 * ListFolderAt returns. The descriptor functions report failures through errno, so it is saved
 * across calls that may overwrite it.
 */
#include "platform/SafePath.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unistd.h>
#include <vector>

namespace ac {

namespace {

// Control characters (Cc) and the bidirectional controls (LRM, RLM, ALM, the
// embeddings, overrides and isolates) have no place in a file name.
bool refusedInNames(char32_t c) {
  return u_charType(UChar32(c)) == U_CONTROL_CHAR || u_hasBinaryProperty(UChar32(c), UCHAR_BIDI_CONTROL);
}

}  // namespace

QString toSlashes(const QString& name) {
  QString s = name;
  s.replace(u'\\', u'/');
  return s;
}

// lastIndexOf gives -1 for a missing separator, so a bare name is cut at 0 and returned whole.
QString leafOf(const QString& path) { return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1); }

std::optional<QString> safeRelativeName(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  const QString rel = toSlashes(name);
  if (rel.startsWith(u'/')) return std::nullopt;
  // drive letters and any other colon (Windows streams "a:b") are refused
  if (rel.contains(u':')) return std::nullopt;
  for (const char32_t c : rel.toUcs4()) {
    if (refusedInNames(c)) return std::nullopt;
  }
  // This split keeps empty parts, so a//b and a trailing slash as in a/ are both refused below.
  const QStringList parts = rel.split(u'/');
  for (const QString& p : parts) {
    if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..")) return std::nullopt;
  }
  return rel;
}

std::optional<QString> safeChildPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return std::nullopt;
  const auto rel = safeRelativeName(name);
  if (!rel) return std::nullopt;
  QString base = QDir::cleanPath(toSlashes(folder));
  if (base.isEmpty()) return std::nullopt;
  QString joined = base == QLatin1String("/") ? base + *rel : base + u'/' + *rel;
  const QString clean = QDir::cleanPath(joined);
  // The slash belongs to the prefix: without it /data/album2/x would pass as lying inside
  // /data/album.
  const QString prefix = base.endsWith(u'/') ? base : base + u'/';
  if (!clean.startsWith(prefix)) return std::nullopt;
  return clean;
}

std::optional<QString> findCaseInsensitive(const QString& folder, const QString& name) {
  auto exact = safeChildPath(folder, name);
  if (!exact) return std::nullopt;
  if (QFileInfo::exists(*exact)) return exact;
  // walk component by component
  QString cur = QDir::cleanPath(toSlashes(folder));
  const QStringList parts = toSlashes(name).split(u'/');
  // The first entry that matches is taken and not reconsidered: with both Pics and pics present, a
  // file that lies only in the other one is not found.
  for (const QString& p : parts) {
    QDir d(cur);
    const QStringList entries = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString hit;
    for (const QString& e : entries) {
      if (e.compare(p, Qt::CaseInsensitive) == 0) { hit = e; break; }
    }
    if (hit.isEmpty()) return std::nullopt;
    cur += u'/' + hit;
  }
  return cur;
}

FolderFd::~FolderFd() {
  if (m_fd >= 0) ::close(m_fd);
}

FolderFd& FolderFd::operator=(FolderFd&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

FolderFd OpenFolderBelow(const QString& base, const QString& rel, bool create) {
  constexpr int kFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  FolderFd cur(::open(QFile::encodeName(base).constData(), kFolder));
  if (!cur.valid()) return cur;
  for (const QString& part : rel.split(u'/', Qt::SkipEmptyParts)) {
    const QByteArray name = QFile::encodeName(part);
    // A .. entry is a real folder and not a link, so O_NOFOLLOW would let it climb out of base; it
    // is refused by name.
    if (name == "." || name == "..") {
      errno = EINVAL;
      return FolderFd();
    }
    int fd = ::openat(cur.get(), name.constData(), kFolder | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT && create) {
      // EEXIST means the entry was made by someone else in the meantime; the second open still
      // refuses it if it is a link.
      if (::mkdirat(cur.get(), name.constData(), 0777) != 0 && errno != EEXIST) return FolderFd();
      fd = ::openat(cur.get(), name.constData(), kFolder | O_NOFOLLOW);
    }
    if (fd < 0) return FolderFd();
    cur = FolderFd(fd);
  }
  return cur;
}

std::optional<std::vector<QByteArray>> ListFolderAt(int dir) {
  // A second descriptor is opened because closedir closes the one its stream was made from, while
  // dir stays the caller's.
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!d) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    errno = err;
    return std::nullopt;
  }
  std::vector<QByteArray> names;
  // readdir returns null at the end and on an error alike; only errno, cleared beforehand, tells
  // them apart.
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  const int err = errno;
  ::closedir(d);
  if (err != 0) {
    errno = err;
    return std::nullopt;
  }
  return names;
}

bool RemoveEntryAt(int dir, const QByteArray& name) {
  // Twice at most: an entry that stopped being a folder between its look and
  // its open (a link put in its place) is looked at again as what it is now.
  for (int look = 0; look < 2; ++look) {
    struct stat st {};
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(dir, name.constData(), 0) == 0 || errno == ENOENT;
    const FolderFd folder(::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
      if (errno == ELOOP || errno == ENOTDIR) continue;
      return errno == ENOENT;
    }
    const auto names = ListFolderAt(folder.get());
    if (!names) return false;
    bool ok = true;
    int err = 0;
    for (const QByteArray& child : *names) {
      // A child that fails does not stop the others; the errno of the last failure is what the
      // caller sees.
      if (!RemoveEntryAt(folder.get(), child)) {
        ok = false;
        err = errno;
      }
    }
    if (!ok) {
      errno = err;
      return false;
    }
    // a link put in the folder's place since is no folder: it stays, and false tells the caller
    return ::unlinkat(dir, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
  }
  errno = ELOOP;
  return false;
}

bool RemoveFolderTree(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  const qsizetype cut = clean.lastIndexOf(u'/');
  const QString leaf = clean.mid(cut + 1);
  // A path of / has an empty leaf, so the root is refused here along with . and .. as leaves.
  if (path.isEmpty() || leaf.isEmpty() || leaf == QLatin1String(".") || leaf == QLatin1String("..")) {
    errno = EINVAL;
    return false;
  }
  // For b the parent is the current folder, for /b it is the root, and for /a/b the cut at 2 gives
  // /a.
  const QString parent = cut < 0 ? QStringLiteral(".") : cut == 0 ? QStringLiteral("/") : clean.left(cut);
  const FolderFd above(::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!above.valid()) return errno == ENOENT;
  return RemoveEntryAt(above.get(), QFile::encodeName(leaf));
}

bool MakeOwnFolder(const QString& path) {
  if (path.isEmpty()) return false;
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode)) RemoveFolderTree(path);
  // The results of the removal and of mkpath are not looked at; the lstat after them decides, and
  // a link still standing there gives false.
  QDir().mkpath(path);
  return ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace ac
