#include "services/core/OsHelpers.h"

#include "services/core/DataPath.h"
#include "services/core/Notices.h"
#include "services/core/StringTable.h"
#include "platform/Log.h"
#include "platform/System.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstdint>

namespace {
// The desktop started no browser for a web address.
constexpr unsigned kTextNoBrowser = 64474;

// An address as it may be logged: its query and fragment carry the
// session's identifiers, so they are cut off.
QString loggable(const QString& url) {
  qsizetype cut = url.size();
  for (const QChar c : {u'?', u'#'})
    if (const qsizetype at = url.indexOf(c); at >= 0) cut = std::min(cut, at);
  return url.left(cut);
}
}  // namespace

int GotoURL(const QString& url, const QString* browserKey) {
  AC_LOG("pszURL : %s", loggable(url));
  if (browserKey) AC_LOG("pszSubKey : %s", *browserKey);
  QString address = url;
  if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
      !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
    address.prepend(QLatin1String("http://"));
  AC_LOG("RunDefaultBrowser");
  const QUrl u(address);
  const QString scheme = u.scheme().toLower();
  if (!u.isValid() || (scheme != u"http" && scheme != u"https") || u.host().isEmpty()) {
    AC_LOG("not a web address : %s", loggable(address));
    ac::ReportNotice(LoadFormatString(123));
    return 2;  // the shell's "file not found", a failure value below 32
  }
  if (QDesktopServices::openUrl(u)) return 0;
  // A web address the desktop has no browser for: the customer is told
  // where to go (the query, which may carry the session, stays out of it).
  AC_LOG("no browser opened %s", loggable(address));
  ac::ReportNotice(LoadFormatString(kTextNoBrowser, loggable(address)));
  return 2;
}

bool GetFileVersion(const QString& path, QString& version) {
  const QString self = GetProgramPath(false);
  if (path.isEmpty() || self.isEmpty() || QFileInfo(path).canonicalFilePath() != QFileInfo(self).canonicalFilePath())
    return false;
  version = QStringLiteral(ALBUMCRAFT_FILE_VERSION);
  return true;
}

QString FormatWin32Error(int code) {
  if (code == 0) code = errno;
  return ac::FormatPrintf(QStringLiteral("%s(Win32Err:%d)"), ac::ErrorText(code), code);
}

QString FormatWinSockError(int code) {
  return ac::FormatPrintf(QStringLiteral("%s(WinSockErr:%d)"), ac::ErrorText(code), code);
}

std::size_t GetWorkingSetSize() {
  const int64_t bytes = ac::WorkingSetBytes();
  if (bytes < 0) return SIZE_MAX;
  return std::size_t(bytes) >> 20;
}


int CompareLogical(const QString& a, const QString& b) {
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      qsizetype ei = i, ej = j;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      // Compare by value: skip leading zeros, then length, then digits.
      qsizetype si = i, sj = j;
      while (si < ei - 1 && a[si] == u'0') ++si;
      while (sj < ej - 1 && b[sj] == u'0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      for (qsizetype k = 0; k < ei - si; ++k) {
        if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
      }
      i = ei;
      j = ej;
      continue;
    }
    const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
    if (ca != cb) {
      if (isDigit(ca) != isDigit(cb)) return isDigit(ca) ? -1 : 1;  // digits before other characters
      return ca < cb ? -1 : 1;
    }
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}
