#pragma once
// A small reader and writer for profile-style settings files: "[section]"
// lines and "key=value" lines, stored as UTF-16LE with the FF FE mark so
// that Japanese text survives, lines ended by CR LF.
//
// Section and key names compare without regard to case; values are trimmed
// and lose one pair of enclosing quotes when read (as the Windows profile
// functions read them), so a value that would not read back as it is (blanks
// at its ends, enclosing quotes of its own) is written inside double quotes.
// Lines beginning with ';' are comments. A file is decoded once and kept
// (ReadIniDocument) until it changes on disk. A file without the mark is read as
// UTF-8, or as CP932 (Shift_JIS, as Windows programs write it) when it is no
// UTF-8, and gets the mark on its next write; a file that decodes as neither
// (or a UTF-16 file cut at an odd byte) gives no values and is never
// rewritten. Writes replace the file atomically, one at a time
// (a lock of the process and, where the folder allows, of the folder).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace ac {

class IniDocument {
public:
  IniDocument() = default;
  // Decodes file bytes (UTF-16LE with mark, otherwise UTF-8 or CP932).
  static IniDocument FromBytes(const QByteArray& bytes);
  // The file's bytes: FF FE mark, UTF-16LE, CR LF line ends.
  QByteArray ToBytes() const;

  // The trimmed value of the first such key in a section of that name;
  // nullopt for every key of a document that was not decoded.
  std::optional<QString> Value(const QString& section, const QString& key) const;
  // Replaces the key's value in place or adds the key (and section). False
  // for names or values that would break the file's lines (line breaks, a
  // '=' in a key, a ']' in a section, empty names).
  bool SetValue(const QString& section, const QString& key, const QString& value);

  bool HadMark() const { return m_bMark; }
  // False when the bytes held sequences that no decoding could read: the
  // text is then not the file's, and writing it back would destroy it.
  bool Decoded() const { return m_bDecoded; }
  // A document for a file that is not read at all (too large to be ours).
  static IniDocument Unreadable() {
    IniDocument doc;
    doc.m_bDecoded = false;
    return doc;
  }

private:
  QStringList m_lines;
  bool m_bMark = false;
  bool m_bDecoded = true;
};

// Serialises the read-modify-write of settings files: held by WriteIniValue
// and by callers that prepare the file first. Nests on one thread.
class IniWriteLock {
public:
  explicit IniWriteLock(const QString& path);
  ~IniWriteLock();
  IniWriteLock(const IniWriteLock&) = delete;
  IniWriteLock& operator=(const IniWriteLock&) = delete;

private:
  int m_fd = -1;  // the folder, locked across processes (outermost holder only)
};

// A settings file larger than this is not read (none of ours comes near):
// it counts as undecodable.
inline constexpr qint64 kMaxIniFileBytes = 4 << 20;

// The file's document. A file is read and decoded once; later calls give
// the same document for as long as the file stays as it was (its inode,
// size and modification time), and read it again after another writer
// changed it. nullopt when the file is missing or cannot be read, and when
// the path holds no regular file (links resolved): a pipe, a device or a
// folder is never opened for long, never waited on and never read past the
// size bound. The documents of a few files are kept; those of paths that
// are gone are dropped.
std::optional<IniDocument> ReadIniDocument(const QString& path);
// True when something other than a regular file (links resolved) is at the
// path: a folder, a pipe, a device. No setting can be kept there.
bool IniPathHoldsNoFile(const QString& path);
// The documents kept (tests).
size_t CachedIniDocuments();
// Reads one value from a file; nullopt when the file or the key is missing.
std::optional<QString> ReadIniValue(const QString& path, const QString& section, const QString& key);
// True when the file exists but its text cannot be decoded (or it is too
// large to be read): writes leave it as it is.
bool IniFileUnreadable(const QString& path);
// Writes one value, replacing the file atomically. The folder must exist.
// False with a readable reason on failure.
bool WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value,
                   QString* reason = nullptr);

}  // namespace ac
