#pragma once
// Entries of a saved-work archive made by hand (services/files/TarMemoryMapped.h):
// a 512-byte header with the path in UTF-16LE over its two fields, the octal
// size, the type ('5' folder, '1' picture, '0' other) and the version.
#include <QByteArray>
#include <QString>

#include <cstring>

namespace ac::test {

inline QByteArray ArchiveHeader(const QString& path, const char* octalSize, char type, char version = '2') {
  QByteArray h(512, '\0');
  for (qsizetype i = 0; i < path.size(); ++i) {
    const qsizetype at = i < 50 ? 2 * i : 157 + 2 * (i - 50);
    h[at] = char(path[i].unicode() & 0xFF);
    h[at + 1] = char(path[i].unicode() >> 8);
  }
  std::memcpy(h.data() + 124, octalSize, std::strlen(octalSize));
  h[156] = type;
  h[263] = version;
  return h;
}

}  // namespace ac::test
