#include "services/files/TarMemoryMapped.h"

#include "services/core/DataPath.h"
#include "services/files/FileOps.h"
#include "services/files/FolderSize.h"
#include "services/core/OsHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSizeOffset = 124;
constexpr int kSizeLength = 12;
constexpr int kTypeOffset = 156;
constexpr int kPath2Offset = 157;
constexpr int kVersionOffset = 263;
constexpr int kPathFieldBytes = 100;
constexpr char kTypeFolder = '5';
constexpr char kWrittenVersion = '2';

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The entry type of a file from its extension.
char typeOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
  if (ext == QLatin1String("bmp") || ext == QLatin1String("png") || ext == QLatin1String("jpg") ||
      ext == QLatin1String("jpeg"))
    return '1';
  if (ext == QLatin1String("rtf")) return '2';
  return '0';
}

struct Header {
  QString path;
  char type = 0;
  char version = 0;
  uint64_t size = 0;
};

// Validates and decodes one header; nullopt for a bad version or type byte.
std::optional<Header> decodeHeader(const unsigned char* h, uint64_t at, uint64_t archiveSize) {
  Header out;
  out.version = char(h[kVersionOffset]);
  if (out.version != 0 && out.version != '1' && out.version != '2') {
    AC_LOG("Invalidate Version (uSeek : %I64u / %I64u) / version : [%c]", at, archiveSize, out.version);
    return std::nullopt;
  }
  if (at == 0) {
    if (out.version) AC_LOG("version : [%c]", out.version);
    else AC_LOG("version : [NULL]");
  }
  out.type = char(h[kTypeOffset]);
  if (out.type != '0' && out.type != '1' && out.type != '2' && out.type != '5') {
    AC_LOG("Invalidate typeflag(uSeek : %I64u / %I64u)", at, archiveSize);
    return std::nullopt;
  }
  char16_t units[TarMemoryMapped::kMaxPathUnits];
  int n = 0;
  for (int half = 0; half < 2; ++half) {
    const unsigned char* field = h + (half == 0 ? 0 : kPath2Offset);
    for (int i = 0; i < kPathFieldBytes; i += 2) units[n++] = char16_t(field[i] | (field[i + 1] << 8));
  }
  int len = 0;
  while (len < n && units[len] != 0) ++len;
  out.path = QString::fromUtf16(units, len);
  // octal digits up to the first NUL (leading blanks and a trailing blank
  // as classic tar writes them are tolerated)
  int i = kSizeOffset;
  const int end = kSizeOffset + kSizeLength;
  while (i < end && h[i] == ' ') ++i;
  for (; i < end && h[i] >= '0' && h[i] <= '7'; ++i) out.size = out.size * 8 + uint64_t(h[i] - '0');
  return out;
}

// The entry's name below the archived folder: the path after its first
// separator ('\', or '/' when it has none); empty for the folder itself.
QString entryName(const QString& path) {
  qsizetype sep = path.indexOf(u'\\');
  if (sep < 0) sep = path.indexOf(u'/');
  return sep < 0 ? QString() : path.mid(sep + 1);
}

bool readFully(int fd, void* buffer, size_t size, uint64_t offset) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
    offset += uint64_t(n);
  }
  return true;
}

bool restIsZero(int fd, uint64_t from, uint64_t end) {
  char buffer[65536];
  while (from < end) {
    const size_t n = size_t(std::min<uint64_t>(sizeof buffer, end - from));
    if (!readFully(fd, buffer, n, from)) return false;
    if (!std::all_of(buffer, buffer + n, [](char c) { return c == 0; })) return false;
    from += n;
  }
  return true;
}

void showFailure(const char* what, const QString& detail) {
  ac::ShowMessage(ac::FormatPrintf(QStringLiteral("%s\n%s"), what, detail), ac::MB_OK);
}

}  // namespace

bool TarMemoryMapped::CreateTarFile(const QString& source, const QString& archive, ac::IProgress* progress,
                                    uint64_t archiveSize, bool retry) {
  m_strEmptyFile.clear();
  m_bEmptyFile = false;
  if (WriteArchive(source, archive, progress, archiveSize)) return true;
  if (!retry) return false;
  AC_LOG("[%s] is Retry", archive);
  if (progress) progress->Step(ac::IProgress::SetPosition, 0);
  const bool ok = CreateTarFile(source, archive, progress, archiveSize, false);
  if (!ok) AC_LOG("failed");
  return ok;
}

bool TarMemoryMapped::WriteArchive(const QString& source, const QString& archive, ac::IProgress* progress,
                                   uint64_t archiveSize) {
  const QFileInfo info(QDir::cleanPath(QFileInfo(source).absoluteFilePath()));
  if (!info.exists()) {
    AC_LOG("not exist folder");
    return false;
  }
  if (info.fileName().isEmpty()) {
    AC_LOG("dot folder");
    return false;
  }
  ac::AtomicFile file(archive);
  if (!file.Open()) {
    AC_LOG("Error Line : %d\n%s", 1, FormatWin32Error(file.Error()));
    return false;
  }
  m_fd = file.Handle();
  m_chunk.assign(kWriteBuffer, 0);
  m_nFill = 0;
  m_uWritten = 0;
  m_uLimit = archiveSize;
  m_pProgress = progress;
  bool ok = info.isDir() ? EnumFiles(info.absoluteFilePath(), info.fileName())
                         : setVectorDataFromFile(info.absoluteFilePath(), info.fileName());
  ok = ok && FlushChunk();
  if (ok && m_uWritten != archiveSize) {
    AC_LOG("Error Line : %d\narchive %I64u bytes, computed %I64u", 2, m_uWritten, archiveSize);
    ok = false;
  }
  m_fd = -1;
  m_pProgress = nullptr;
  m_chunk.clear();
  m_chunk.shrink_to_fit();
  if (!ok) return false;  // the temporary file is removed with `file`

  const bool emptyStop = m_bEmptyFile;
  const QString emptyName = m_strEmptyFile;
  const bool verified = UnTar(file.TempPath(), nullptr, true, 0);
  m_bEmptyFile = emptyStop;
  m_strEmptyFile = emptyName;
  if (!verified) {
    AC_LOG("Error Line : %d\nverification failed : %s", 3, file.TempPath());
    return false;
  }
  if (!file.Commit()) {
    AC_LOG("Error Line : %d\n%s", 4, FormatWin32Error(file.Error()));
    return false;
  }
  AC_LOG("[%s] is Ok", archive);
  return true;
}

bool TarMemoryMapped::EnumFiles(const QString& folder, const QString& entryPath) {
  if (!CreateHeader(entryPath, 0, kTypeFolder)) return false;
  AC_LOG("strpath : %s", entryPath);
  bool listed = true;
  const auto entries = ac::ListFolder(folder, &listed);
  if (!listed) return false;
  for (const ac::FolderEntry& e : entries) {
    const QString childEntry = entryPath + u'\\' + e.name;
    if (e.folder) {
      if (!EnumFiles(e.path, childEntry)) {
        AC_LOG("failed");
        return false;
      }
    } else if (!setVectorDataFromFile(e.path, childEntry)) {
      AC_LOG("setVectorDataFromFile failed");
      return false;
    }
  }
  return true;
}

bool TarMemoryMapped::setVectorDataFromFile(const QString& file, const QString& entryPath) {
  if (m_pPages && !IsUsed(file, m_pPages)) {
    AC_LOG("Not used(%s)", file);
    return true;
  }
  const int fd = ::open(native(file).constData(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    AC_LOG("Error Line : %d\n%s\nFileName : %s", 5, FormatWin32Error(errno), file);
    if (fd >= 0) ::close(fd);
    return false;
  }
  const uint64_t size = uint64_t(st.st_size);
  const QString name = QFileInfo(file).fileName();
  AC_LOG("%s (%I64d Bytes)", name, size);
  bool ok = false;
  if (size == 0) {
    AC_LOG("0Kbytes File");
    m_strEmptyFile = name;
    m_bEmptyFile = true;
  } else if (size >= ac::kMaxSavedSize) {
    // the size field holds 32 bits: a larger file would be stored wrongly
    AC_LOG("Error Line : %d\nfile of 4 GiB or more\nFileName : %s", 6, file);
  } else if (CreateHeader(entryPath, size, typeOf(name))) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    uint64_t left = size;
    ok = true;
    while (ok && left > 0) {
      if (m_uWritten + m_nFill + 1 > m_uLimit) {
        AC_LOG("Error Line : %d\narchive larger than computed (%I64u)\nFileName : %s", 7, m_uLimit, file);
        ok = false;
        break;
      }
      const size_t room = std::min<uint64_t>({m_chunk.size() - m_nFill, left, m_uLimit - m_uWritten - m_nFill});
      const ssize_t n = ::read(fd, m_chunk.data() + m_nFill, room);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        AC_LOG("Error Line : %d\n%s\nFileName : %s", 8, n == 0 ? QStringLiteral("file shrank") : FormatWin32Error(errno),
               file);
        ok = false;
        break;
      }
      m_nFill += size_t(n);
      left -= uint64_t(n);
      if (m_nFill == m_chunk.size()) ok = FlushChunk();
    }
  }
  ::close(fd);
  return ok;
}

bool TarMemoryMapped::CreateHeader(const QString& entryPath, uint64_t size, char type) {
  if (entryPath.size() > kMaxPathUnits) {
    // a cut path would extract somewhere else: refuse it
    AC_LOG("Error Line : %d\npath of %d units is too long : %s", 9, int(entryPath.size()), entryPath);
    return false;
  }
  char h[kHeaderSize] = {};
  for (qsizetype i = 0; i < entryPath.size(); ++i) {
    const char16_t u = entryPath[i].unicode();
    char* at = i < 50 ? h + 2 * i : h + kPath2Offset + 2 * (i - 50);
    at[0] = char(u & 0xFF);
    at[1] = char(u >> 8);
  }
  std::snprintf(h + kSizeOffset, kSizeLength, "%o", unsigned(uint32_t(size)));
  h[kTypeOffset] = type;
  h[kVersionOffset] = kWrittenVersion;
  return CopyData(h, sizeof h);
}

bool TarMemoryMapped::CopyData(const char* data, size_t size) {
  if (m_uWritten + m_nFill + size > m_uLimit) {
    AC_LOG("Error Line : %d\narchive larger than computed (%I64u)", 10, m_uLimit);
    return false;
  }
  while (size > 0) {
    const size_t n = std::min(size, m_chunk.size() - m_nFill);
    std::memcpy(m_chunk.data() + m_nFill, data, n);
    m_nFill += n;
    data += n;
    size -= n;
    if (m_nFill == m_chunk.size() && !FlushChunk()) return false;
  }
  return true;
}

bool TarMemoryMapped::FlushChunk() {
  const char* p = m_chunk.data();
  size_t left = m_nFill;
  while (left > 0) {
    const ssize_t n = ::write(m_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      AC_LOG("Error Line : %d\n%s", 11, FormatWin32Error(errno));
      return false;
    }
    p += n;
    left -= size_t(n);
  }
  const uint64_t before = m_uWritten;
  m_uWritten += m_nFill;
  m_nFill = 0;
  // one progress step for every 64 KiB chunk of the archive completed
  if (m_pProgress)
    for (uint64_t i = before / kChunkSize; i < m_uWritten / kChunkSize; ++i) m_pProgress->Step(ac::IProgress::Advance);
  return true;
}

bool TarMemoryMapped::UnTar(const QString& archive, ac::IProgress* progress, bool checkOnly, unsigned mode) {
  m_strEmptyFile.clear();
  m_bEmptyFile = false;
  QString target;
  if (!checkOnly) {
    if (mode & BesideArchive) {
      // the archive's own path without its extension
      const QFileInfo info(archive);
      const QString name = info.fileName();
      const qsizetype dot = name.lastIndexOf(u'.');
      target = info.absolutePath() + u'/' + (dot > 0 ? name.left(dot) : name);
    } else {
      target = GetDataPath(2);
    }
    if (target.isEmpty()) {
      AC_LOG("Error Line : %d\nno target folder\nFileName : %s", 20, archive);
      return false;
    }
  }
  const int fd = ::open(native(archive).constData(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    AC_LOG("Error Line : %d\n%s\nFileName : %s", 21, FormatWin32Error(errno), archive);
    if (fd >= 0) ::close(fd);
    return false;
  }
  const uint64_t archiveSize = uint64_t(st.st_size);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  // One pass over the headers; with `extractTo` set the entries are written there.
  auto pass = [&](const QString& extractTo) -> bool {
    // names are checked against some folder also when nothing is extracted
    const QString base = extractTo.isEmpty() ? QStringLiteral("/archive") : extractTo;
    const bool picturesOnly = mode & PicturesOnly;
    unsigned char h[kHeaderSize];
    uint64_t p = 0;
    while (p < archiveSize) {
      const size_t got = size_t(std::min<uint64_t>(kHeaderSize, archiveSize - p));
      if (!readFully(fd, h, got, p)) {
        AC_LOG("FindNextHeader Failed");
        return false;
      }
      // Zero bytes after the last entry (a tail the writer reserved but did
      // not fill) end the archive; anything else short of a header is a cut.
      if (std::all_of(h, h + got, [](unsigned char c) { return c == 0; }) && restIsZero(fd, p + got, archiveSize)) break;
      if (got < size_t(kHeaderSize)) {
        AC_LOG("Error Line : %d\ntruncated header (uSeek : %I64u / %I64u)", 26, p, archiveSize);
        return false;
      }
      const auto header = decodeHeader(h, p, archiveSize);
      if (!header) {
        AC_LOG("FindNextHeader Failed");
        return false;
      }
      p += kHeaderSize;
      const QString name = entryName(header->path);
      std::optional<QString> out;
      if (!name.isEmpty()) {
        out = ac::safeChildPath(base, name);
        if (!out) {
          AC_LOG("Error Line : %d\nunsafe entry name : %s\nFileName : %s", 22, header->path, archive);
          return false;
        }
      }
      if (header->type == kTypeFolder) {
        AC_LOG("Extract Directory : [%s]", name);
        if (!extractTo.isEmpty() && !picturesOnly && out) {
          std::error_code ec;
          std::filesystem::create_directories(native(*out).toStdString(), ec);
          if (ec) {
            const QString error = FormatWin32Error(ec.value());
            showFailure("CreateDirectory Failed", error);
            AC_LOG("Error Line : %d\n%s\nFileName : %s", 23, error, archive);
            return false;
          }
        }
      } else {
        AC_LOG("Extract File : %s (%I64d Bytes)", name, header->size);
        const uint64_t stored = header->version == 0 ? (header->size + 511) / 512 * 512 : header->size;
        if (header->size > archiveSize - p || stored > archiveSize - p) {
          AC_LOG("FileSize Error");
          return false;
        }
        if (!extractTo.isEmpty() && out) {
          std::optional<QString> dest = out;
          if (picturesOnly) {
            const QString rel = ac::toSlashes(name);
            const qsizetype sep = rel.indexOf(u'/');
            dest = sep > 0 && rel.left(sep) == QLatin1String("images") ? ac::safeChildPath(extractTo, rel.mid(sep + 1))
                                                                        : std::nullopt;
          }
          if (dest && !Extract(fd, *dest, p, header->size)) {
            const QString error = FormatWin32Error(errno);
            showFailure("Extract Failed", error);
            AC_LOG("Error Line : %d\n%s\nFileName : %s", 24, error, archive);
            return false;
          }
        }
        p += stored;
      }
      if (progress && !extractTo.isEmpty()) progress->Step(ac::IProgress::SetPosition, int(p * 100 / archiveSize));
    }
    return true;
  };

  // Everything is checked before anything is written, so a bad archive
  // leaves the target folder as it was.
  bool ok = pass(QString());
  if (ok && !checkOnly) {
    std::error_code ec;
    std::filesystem::create_directories(native(target).toStdString(), ec);
    if (ec) {
      AC_LOG("Error Line : %d\n%s\nFileName : %s", 25, FormatWin32Error(ec.value()), archive);
      ok = false;
    } else {
      ok = pass(target);
    }
  }
  ::close(fd);
  return ok;
}

bool TarMemoryMapped::Extract(int archive, const QString& target, uint64_t offset, uint64_t size) {
  if (size == 0) return true;
  std::error_code ec;
  std::filesystem::create_directories(native(QFileInfo(target).path()).toStdString(), ec);
  if (ec) {
    errno = ec.value();
    return false;
  }
  QString temp;
  const int out = ac::CreateUniqueTemp(target, &temp);
  if (out < 0) return false;
  bool ok = ac::CopyRange(archive, offset, out, size);
  int err = ok ? 0 : errno;
  if (::close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(native(temp).constData(), native(target).constData()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(native(temp).constData());
    AC_LOG("Error Line : %d\n%s", 30, FormatWin32Error(err));
    errno = err;
  }
  return ok;
}
