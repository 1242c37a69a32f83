#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedRead.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace ac {

namespace {

bool isComment(QStringView trimmed) { return trimmed.startsWith(u';'); }

// "[name]" -> name; nullopt for other lines.
std::optional<QString> sectionName(QStringView trimmed) {
  if (!trimmed.startsWith(u'[')) return std::nullopt;
  const qsizetype close = trimmed.indexOf(u']');
  const QStringView inner = close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1);
  return inner.trimmed().toString();
}

// A value as read: trimmed, and one pair of enclosing quotes removed.
QString readValue(QStringView raw) {
  QStringView value = raw.trimmed();
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    value = value.mid(1, value.size() - 2);
  return value.toString();
}

struct KeyLine {
  QString key;
  QString value;
};

std::optional<KeyLine> keyLine(QStringView trimmed) {
  if (trimmed.isEmpty() || isComment(trimmed) || trimmed.startsWith(u'[')) return std::nullopt;
  const qsizetype eq = trimmed.indexOf(u'=');
  if (eq < 0) return std::nullopt;
  return KeyLine{trimmed.left(eq).trimmed().toString(), readValue(trimmed.mid(eq + 1))};
}

// How a value is stored: inside double quotes when reading it back as it
// stands would change it.
QString storedValue(const QString& value) {
  return readValue(value) == value ? value : u'"' + value + u'"';
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool hasLineBreak(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

}  // namespace

IniDocument IniDocument::FromBytes(const QByteArray& bytes) {
  IniDocument doc;
  QString text;
  if (bytes.startsWith("\xFF\xFE")) {
    doc.m_bMark = true;
    QStringDecoder dec(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    text = dec(bytes.mid(2));
    doc.m_bDecoded = !dec.hasError() && bytes.size() % 2 == 0;
  } else {
    const bool utf8Mark = bytes.startsWith("\xEF\xBB\xBF");
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = dec(utf8Mark ? bytes.mid(3) : bytes);
    if (dec.hasError() && !utf8Mark) {
      // Windows programs write profile files in the ANSI code page
      bool lossless = false;
      text = FromCodePage(bytes, kAnsiCodePage, &lossless);
      doc.m_bDecoded = lossless && !text.isEmpty();
    } else {
      doc.m_bDecoded = !dec.hasError();
    }
  }
  if (text.isEmpty()) return doc;
  for (QStringView line : QStringView(text).split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    doc.m_lines.append(line.toString());
  }
  // a final line break leaves one empty piece that is no line of its own
  if (!doc.m_lines.isEmpty() && doc.m_lines.back().isEmpty()) doc.m_lines.removeLast();
  return doc;
}

QByteArray IniDocument::ToBytes() const {
  QString text;
  for (const QString& line : m_lines) {
    text += line;
    text += QStringLiteral("\r\n");
  }
  QByteArray out("\xFF\xFE", 2);
  out.reserve(2 + text.size() * 2);
  for (const QChar c : text) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
  // text that is not the file's serves no value (a UTF-16 file cut at an odd
  // byte would give a path ending in a replacement character)
  if (!m_bDecoded) return std::nullopt;
  bool inSection = false;
  for (const QString& line : m_lines) {
    const QStringView t = QStringView(line).trimmed();
    if (auto name = sectionName(t)) {
      inSection = sameName(*name, section);
      continue;
    }
    if (!inSection) continue;
    if (auto kv = keyLine(t); kv && sameName(kv->key, key)) return kv->value;
  }
  return std::nullopt;
}

bool IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
  if (section.trimmed().isEmpty() || key.trimmed().isEmpty()) return false;
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
  if (section.contains(u']') || key.contains(u'=') || key.trimmed().startsWith(u'[') || key.trimmed().startsWith(u';'))
    return false;
  qsizetype sectionLine = -1;  // header of the first section of that name
  qsizetype lastInSection = -1;  // last non-empty line of that section
  bool inSection = false;
  for (qsizetype i = 0; i < m_lines.size(); ++i) {
    const QStringView t = QStringView(m_lines[i]).trimmed();
    if (auto name = sectionName(t)) {
      if (inSection) break;
      inSection = sameName(*name, section) && sectionLine < 0;
      if (inSection) sectionLine = lastInSection = i;
      continue;
    }
    if (!inSection) continue;
    if (!t.isEmpty()) lastInSection = i;
    if (auto kv = keyLine(t); kv && sameName(kv->key, key)) {
      m_lines[i] = kv->key + u'=' + storedValue(value);
      return true;
    }
  }
  if (sectionLine < 0) {
    m_lines.append(u'[' + section + u']');
    m_lines.append(key + u'=' + storedValue(value));
  } else {
    m_lines.insert(lastInSection + 1, key + u'=' + storedValue(value));
  }
  return true;
}

namespace {

// What tells one version of a file from another: a replacement (a new file
// renamed over it) or a write in place changes at least one of these.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

std::optional<FileStamp> stampOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// The settings files as last read or written: each is read and decoded once
// and again only when another writer has changed it.
struct CachedDocument {
  FileStamp stamp;
  IniDocument doc;
};
std::mutex g_cacheMutex;
std::map<QString, CachedDocument> g_cache;  // guarded by g_cacheMutex

// A program keeps one or two settings files; a few more are kept for
// tests and tools that point the settings elsewhere.
constexpr size_t kMaxCachedDocuments = 8;

// Keeps path's document, dropping those of paths that are gone (no file any
// more) and, beyond a few, any other. Called with g_cacheMutex held.
void keepLocked(const QString& path, CachedDocument entry) {
  g_cache[path] = std::move(entry);
  for (auto it = g_cache.begin(); it != g_cache.end();) {
    if (it->first != path && !stampOf(it->first)) it = g_cache.erase(it);
    else ++it;
  }
  for (auto it = g_cache.begin(); g_cache.size() > kMaxCachedDocuments && it != g_cache.end();) {
    if (it->first != path) it = g_cache.erase(it);
    else ++it;
  }
}

void remember(const QString& path, const IniDocument& doc) {
  const auto stamp = stampOf(path);
  std::lock_guard lock(g_cacheMutex);
  if (stamp) keepLocked(path, CachedDocument{*stamp, doc});
  else g_cache.erase(path);
}

}  // namespace

bool IniPathHoldsNoFile(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::optional<IniDocument> ReadIniDocument(const QString& path) {
  const auto stamp = stampOf(path);
  if (!stamp || IniPathHoldsNoFile(path)) {
    std::lock_guard lock(g_cacheMutex);
    g_cache.erase(path);
    return std::nullopt;
  }
  {
    std::lock_guard lock(g_cacheMutex);
    const auto it = g_cache.find(path);
    if (it != g_cache.end() && it->second.stamp == *stamp) return it->second.doc;
  }
  const BoundedRead read = ReadBoundedFile(path, kMaxIniFileBytes);
  if (!read.Read() && read.status != BoundedReadStatus::kTooLarge) return std::nullopt;
  // no settings file of ours grows this large: it is not read
  const IniDocument doc = read.Read() ? IniDocument::FromBytes(read.bytes) : IniDocument::Unreadable();
  // the stamp taken before the read: a change during it is read again next time
  std::lock_guard lock(g_cacheMutex);
  keepLocked(path, CachedDocument{*stamp, doc});
  return doc;
}

size_t CachedIniDocuments() {
  std::lock_guard lock(g_cacheMutex);
  return g_cache.size();
}

std::optional<QString> ReadIniValue(const QString& path, const QString& section, const QString& key) {
  const auto doc = ReadIniDocument(path);
  if (!doc) return std::nullopt;
  return doc->Value(section, key);
}

bool IniFileUnreadable(const QString& path) {
  const auto doc = ReadIniDocument(path);
  return doc && !doc->Decoded();
}

namespace {
std::recursive_mutex g_writeMutex;
int g_writeDepth = 0;  // guarded by g_writeMutex
}  // namespace

IniWriteLock::IniWriteLock(const QString& path) {
  g_writeMutex.lock();
  if (g_writeDepth++ > 0) return;
  // another process of the program writing the same file waits as well
  m_fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

IniWriteLock::~IniWriteLock() {
  if (m_fd >= 0) ::close(m_fd);  // releases the folder lock
  --g_writeDepth;
  g_writeMutex.unlock();
}

bool WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value,
                   QString* reason) {
  const IniWriteLock lock(path);
  IniDocument doc;
  if (QFileInfo::exists(path)) {
    const auto read = ReadIniDocument(path);
    if (!read) {
      if (reason) *reason = QStringLiteral("the file cannot be read");
      return false;
    }
    doc = *read;
  }
  if (!doc.Decoded()) {
    if (reason) *reason = QStringLiteral("the file's text cannot be decoded; it is left as it is");
    return false;
  }
  if (!doc.SetValue(section, key, value)) {
    if (reason) *reason = QStringLiteral("a name or value that would break the file's lines");
    return false;
  }
  if (!WriteFileAtomically(path, doc.ToBytes(), reason)) return false;
  remember(path, doc);
  return true;
}

}  // namespace ac
