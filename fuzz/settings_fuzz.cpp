// The settings reader on arbitrary settings files: every read gives the
// stored value (at most 254 characters) or the default, never a crash.
#include "services/core/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir folder;
  static int round = 0;
  if (!folder.isValid()) return 0;
  // A folder of its own each round: a reader that keeps what it read once
  // meets every input afresh.
  const QString dir = folder.filePath(QString::number(++round));
  QDir().mkpath(dir);
  qputenv("ALBUMCRAFT_PROGRAM_DATA", QFile::encodeName(dir));
  QFile file(GetINIPath());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  file.write(reinterpret_cast<const char*>(data), qint64(size));
  file.close();
  const QString sections[] = {ac::ini::kPhotoSelect, ac::ini::kSnapTool, ac::ini::kLogin, ac::ini::kSave,
                              ac::ini::kBalloonMsg, QStringLiteral("")};
  const QString keys[] = {ac::ini::kLastDir, ac::ini::kSort, ac::ini::kSnapValue, ac::ini::kLoginID,
                          ac::ini::kSavePath, QStringLiteral("")};
  for (const QString& section : sections) {
    for (const QString& key : keys) {
      const QString text = GetINIString(section, key, QStringLiteral("-"));
      if (text.size() > ac::ini::kMaxValue) std::abort();
      GetINIInt(section, key, 7);
    }
  }
  QDir(dir).removeRecursively();
  return 0;
}
