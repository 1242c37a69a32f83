/*
 * Builds per-user folders from Qt's standard locations and the program's own paths from the
 * running executable. GetDataPath rests on GetShellFolderPath, GetProgramDataFolder on
 * GetProgramPath. An unusable location comes back as an empty string, so callers must test for
 * that before appending a name.
 */
#include "services/core/DataPath.h"

#include "platform/Constants.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString executablePath() {
  // Qt needs the application object for this path; before one exists, the /proc link is read
  // instead.
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}
}  // namespace

QString GetShellFolderPath(ac::ShellFolder which) {
  // Qt falls back to the root folder when HOME is empty; per-user data never goes there.
  auto usable = [](const QString& path) {
    // The path is cleaned before the comparison, so "/home/.." also counts as the root.
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QDir::cleanPath(path) != QLatin1String("/");
  };
  // Home is tested on its own because a folder built on a root home, such as "/Documents", would
  // itself pass the test.
  if (!usable(QDir::homePath())) return {};
  const QString p = QStandardPaths::writableLocation(which == ac::ShellFolder::Documents ? QStandardPaths::DocumentsLocation
                                                                                         : QStandardPaths::GenericDataLocation);
  return usable(p) ? QDir::cleanPath(p) : QString();
}

QString GetDataPath(int index, bool sourceTree) {
  const QString shell = GetShellFolderPath(index == 1 ? ac::ShellFolder::Documents : ac::ShellFolder::LocalAppData);
  if (shell.isEmpty()) {
    AC_LOG("no %s folder: per-user data path %d unavailable", index == 1 ? "documents" : "home", index);
    return {};
  }
  const QString base = shell + u'/' + QString::fromUtf16(ac::names::kBaseSuffix);
  // Only indexes 6 to 9 use this: index 7 with sourceTree set ends in "/images_src/fgimage".
  const QString images = sourceTree ? QStringLiteral("/images_src") : QStringLiteral("/images");
  switch (index) {
    case 2: return base + QStringLiteral("/Temp");
    case 3: return base + QStringLiteral("/Temp_Backup");
    case 4: return base + QStringLiteral("/ClipArts");
    case 5: return base + QStringLiteral("/fonts");
    case 6: return base + images;
    case 7: return base + images + QStringLiteral("/fgimage");
    case 8: return base + images + QStringLiteral("/bgimage");
    case 9: return base + images + QStringLiteral("/cover");
    case 10: return base + QStringLiteral("/Theme");
    case 11: return base + QStringLiteral("/Log");
    case 12: return base + QStringLiteral("/Xml");
    case 13: return base + QStringLiteral("/Book");
    case 14: return base + QStringLiteral("/Book/files");
    default: return base;
  }
}

QString GetProgramPath(bool folderOnly) {
  const QString exe = executablePath();
  if (exe.isEmpty()) return {};
  return folderOnly ? QFileInfo(exe).absolutePath() : exe;
}

QString GetProgramDataFolder() {
  const QString over = qEnvironmentVariable("ALBUMCRAFT_PROGRAM_DATA");
  // The override wins without a test for existence or write access, and a relative one stays
  // relative.
  if (!over.isEmpty()) return QDir::cleanPath(over);
  const QString prog = GetProgramPath(true);
  // An installation folder the user cannot write to falls through to the per-user configuration
  // folder.
  if (!prog.isEmpty() && QFileInfo(prog).isWritable()) return prog;
  const QString cfg = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (cfg.isEmpty()) return {};
  return cfg + u'/' + QString::fromUtf16(ac::names::kBaseSuffix);
}
