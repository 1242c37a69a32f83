#include "services/core/Settings.h"

#include "services/core/DataPath.h"
#include "services/core/Notices.h"
#include "platform/AtomicFile.h"
#include "platform/Constants.h"
#include "platform/IniFile.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

namespace ac::ini {
QString BalloonKey(const QString& text) { return text.left(30); }
}  // namespace ac::ini

namespace {

QString cut(QString value) {
  if (value.size() > ac::ini::kMaxValue) {
    value.truncate(ac::ini::kMaxValue);
    // never leave half of a surrogate pair at the end
    if (value.back().isHighSurrogate()) value.chop(1);
  }
  return value;
}

// The settings file could not be read: the user is told that the program
// starts with new settings, and where the old file is kept.
constexpr int kSettingsSetAsideText = 64201;

// A warning for the customer, reported from whichever thread writes (the
// editor tells it on the window's thread; the writer does not wait for it).
void ShowSettingsWarning(const QString& text) {
  ac::ReportNotice(text, ac::MB_OK | ac::MB_ICONWARNING | ac::MB_TOPMOST);
}

void TellSettingsSetAside(const QString& aside) {
  ShowSettingsWarning(LoadFormatString(kSettingsSetAsideText, QDir::toNativeSeparators(aside)));
}

// The settings cannot be written (something other than a file at their
// path, a folder that refuses the write): the user is told once in the
// program's life that changed settings will not be kept.
constexpr int kSettingsNotKeptText = 64290;

void TellSettingsNotKept() {
  static std::atomic<bool> told{false};
  if (told.exchange(true)) return;
  ShowSettingsWarning(ac::LoadStringResource(kSettingsNotKeptText));
}

// A settings file whose text cannot be decoded would never be written again,
// and no setting would be kept. It is kept under another name (replacing one
// kept before) and the settings start anew; the user is told. False when it
// could not be moved.
bool SetUnreadableFileAside(const QString& path) {
  const QString aside = path + QStringLiteral(".unreadable");
  QFile::remove(aside);
  if (!QFile::rename(path, aside)) {
    AC_LOG("unreadable settings file not set aside : %s", path);
    return false;
  }
  AC_LOG("unreadable settings file set aside : %s", aside);
  TellSettingsSetAside(aside);
  return true;
}

}  // namespace

QString GetINIPath() {
  const QString folder = GetProgramDataFolder();
  if (folder.isEmpty()) return {};
  return folder + u'/' + QString::fromUtf16(ac::names::kSettingsFile);
}

QString GetINIString(const QString& section, const QString& key, const QString& defaultValue) {
  const QString path = GetINIPath();
  if (path.isEmpty()) return cut(defaultValue);
  return cut(ac::ReadIniValue(path, section, key).value_or(defaultValue));
}

int GetINIInt(const QString& section, const QString& key, int defaultValue) {
  const QString path = GetINIPath();
  if (path.isEmpty()) return defaultValue;
  const auto text = ac::ReadIniValue(path, section, key);
  if (!text || text->isEmpty()) return defaultValue;
  qsizetype i = 0;
  bool negative = false;
  if (text->at(0) == u'-' || text->at(0) == u'+') {
    negative = text->at(0) == u'-';
    ++i;
  }
  long long v = 0;
  for (; i < text->size() && text->at(i).isDigit() && text->at(i).unicode() < 0x80; ++i) {
    v = v * 10 + (text->at(i).unicode() - u'0');
    if (v > 0x80000000LL) break;
  }
  if (negative) v = -v;
  return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

int CreateINIFile(const QString& path) {
  const ac::IniWriteLock lock(path);
  const QFileInfo info(path);
  if (info.exists() && info.size() > 0) return 0;
  if (!QDir().mkpath(info.absolutePath())) {
    AC_LOG("GetLastError : %ld", long(ENOENT));
    return ENOENT;
  }
  QString reason;
  if (!ac::WriteFileAtomically(path, QByteArray("\xFF\xFE", 2), &reason)) {
    const int error = errno ? errno : EIO;
    AC_LOG("GetLastError : %ld (%s)", long(error), reason);
    return error;
  }
  return 0;
}

int SetINIString(const QString& section, const QString& key, const QString& value) {
  const QString path = GetINIPath();
  if (path.isEmpty()) return 0;
  // one writer at a time from making the file to replacing it
  const ac::IniWriteLock lock(path);
  // A folder, a pipe or a device at the settings path is left as it is.
  if (ac::IniPathHoldsNoFile(path)) {
    AC_LOG("[%s] %s not written: no regular file at %s", section, key, path);
    TellSettingsNotKept();
    return 0;
  }
  if (ac::IniFileUnreadable(path) && !SetUnreadableFileAside(path)) return 0;
  if (CreateINIFile(path) != 0) {
    TellSettingsNotKept();
    return 0;
  }
  QString reason;
  const ac::WriteFailureWatch watch;
  if (!ac::WriteIniValue(path, section, key, value, &reason)) {
    AC_LOG("[%s] %s not written: %s", section, key, reason);
    // A full disk met inside a step that watches its writes (a photo
    // copied, work saved) is told by that step, once, with its folder.
    const bool stepTells = !watch.Outermost() && ac::IsDiskFullError(watch.Error());
    if (!stepTells && ac::IniDocument().SetValue(section, key, value)) TellSettingsNotKept();  // not a refused name or value
    return 0;
  }
  return 1;
}

int SetINIInt(const QString& section, const QString& key, int value) {
  return SetINIString(section, key, QString::number(value));
}
