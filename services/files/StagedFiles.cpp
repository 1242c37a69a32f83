#include "services/files/StagedFiles.h"

#include "platform/AtomicFile.h"
#include "platform/BoundedRead.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ac {

namespace {

constexpr char kStagedSuffix[] = ".next";
// A note names a handful of short leaf names.
constexpr qint64 kMaxNoteBytes = 4096;

bool IsLeafName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/') &&
         !name.contains(QChar(0));
}

// Folder flushes are left to whoever deferred them (a save flushes its archive once).
bool FlushFolder(const QString& folder) { return DiskSyncsDeferred() || SyncFolder(folder); }

bool RenameOver(const QString& from, const QString& to, QString* reason) {
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
  if (reason) *reason = QStringLiteral("rename %1: %2").arg(from, QString::fromLocal8Bit(std::strerror(errno)));
  return false;
}

// The names a note holds, one a line; empty when it is unreadable or names
// anything but leaf names.
QStringList ReadNote(const QString& note) {
  const BoundedRead read = ReadBoundedFile(note, kMaxNoteBytes);
  if (!read.Read()) return {};
  QStringList names;
  for (const QByteArray& line : read.bytes.split('\n')) {
    if (line.isEmpty()) continue;
    const QString name = QFile::decodeName(line);
    if (!IsLeafName(name)) return {};
    names << name;
  }
  return names;
}

// Renames every staged file the note names over its final name, then
// removes the note. Idempotent: a file already renamed is skipped.
bool FinishChange(const QString& folder, const QStringList& names, QString* reason) {
  bool ok = true;
  for (const QString& name : names) {
    const QString final = folder + u'/' + name;
    const QString staged = StagedPath(final);
    if (!QFileInfo::exists(staged)) continue;
    if (!RenameOver(staged, final, reason)) ok = false;
  }
  if (!ok) return false;
  if (!FlushFolder(folder)) {
    if (reason) *reason = QStringLiteral("flush %1").arg(folder);
    return false;
  }
  QFile::remove(StagedCommitNote(folder));
  FlushFolder(folder);
  return true;
}

}  // namespace

QString StagedPath(const QString& path) { return path + QLatin1String(kStagedSuffix); }

QString StagedCommitNote(const QString& folder) { return folder + QStringLiteral("/Staged.commit"); }

bool CommitStagedFiles(const QString& folder, const QStringList& names, QString* reason) {
  const auto dropStaged = [&] {
    for (const QString& name : names) QFile::remove(StagedPath(folder + u'/' + name));
  };
  QByteArray note;
  for (const QString& name : names) {
    if (!IsLeafName(name) || !QFileInfo(StagedPath(folder + u'/' + name)).isFile()) {
      if (reason) *reason = QStringLiteral("not staged: %1").arg(name);
      dropStaged();
      return false;
    }
    note += QFile::encodeName(name) + '\n';
  }
  // The atomic writer has put the staged files on disk before the note
  // that says they are the files.
  if (!WriteFileAtomically(StagedCommitNote(folder), note, reason)) {
    dropStaged();
    return false;
  }
  return FinishChange(folder, names, reason);
}

bool SettleStagedFiles(const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return true;
  const QString note = StagedCommitNote(folder);
  if (QFileInfo::exists(note)) {
    const QStringList names = ReadNote(note);
    QString reason;
    if (!names.isEmpty() && FinishChange(folder, names, &reason)) {
      AC_LOG("an interrupted replacement finished : %s", names.join(QStringLiteral(", ")));
    } else if (names.isEmpty()) {
      AC_LOG("unreadable commit note removed : %s", note);
      QFile::remove(note);
    } else {
      AC_LOG("an interrupted replacement not finished : %s", reason);
      return false;
    }
  }
  // Staged files without a note belong to a change that never took place.
  const QStringList left =
      QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kStagedSuffix)}, QDir::Files | QDir::Hidden);
  for (const QString& name : left) {
    AC_LOG("unfinished file removed : %s", name);
    QFile::remove(folder + u'/' + name);
  }
  return true;
}

}  // namespace ac
