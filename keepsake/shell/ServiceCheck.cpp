/*
 * Talks to the print service before the editor opens and, when the versions differ, starts the
 * updater. CheckNotice fetches and evaluates the notice on its own. RunVersionStep drives the
 * rest: GetServiceVersion downloads the version file, ParseServiceVersion splits its first line,
 * AcceptParamURL filters the parameter address, and UpdaterArguments feeds the launcher. The steps
 * report through their return values, and ending the program is left to the caller.
 */
#include "keepsake/shell/ServiceCheck.h"

#include "keepsake/shell/RunParams.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/System.h"
#include "services/catalog/Catalog.h"
#include "services/catalog/NoticeFile.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpClient.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "services/net/UrlEncode.h"
#include "services/xml/XML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ac {

// The result starts with all fields 0, and that is what the caller gets when offline, without a
// work folder or after a failed fetch.
NoticeResult CheckNotice(const NoticeWindow& showNotice) {
  NoticeResult out;
  if (!InternetConnected()) return out;
  const QString url = RebaseServiceUrl(LoadFormatString(506));
  const QString work = GetDataPath(2);
  if (work.isEmpty() || !QDir().mkpath(work)) return out;
  const QString file = work + QStringLiteral("/NoticeInfo.xml");
  http::Request rq;
  rq.url = url;
  rq.userAgent = http::ApplicationAgent();
  // The login pass is judged by the address requested here, so the answer must not come from
  // somewhere a redirect points to.
  rq.followRedirects = false;
  rq.connectTimeoutMs = http::ApplyTimeLimit(10000);
  rq.receiveTimeoutMs = http::ApplyTimeLimit(10000);
  const http::Result reply = http::Perform(rq);
  if (reply.status != 200 || !reply.ok() || !StoreXmlReply(reply, file, 65001)) {
    AC_LOG("notice not fetched (%d, %d)", int(reply.status), reply.error);
    return out;
  }
  // Set before parsing: a reply that was stored but cannot be loaded still returns 1, with stop
  // and loginPass at 0.
  out.result = 1;
  CXML xml(file, 1);
  if (!xml.m_bLoadStatus) return out;
  ST_XML_NOTICEINFO notice;
  GetNoticeInfo(xml, &notice);
  // Both conditions are needed, as IsServiceHostUrl also accepts plain http when the service is
  // configured that way.
  const bool trusted = GetServiceEndpoint().scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
                       IsServiceHostUrl(url);
  out.loginPass = notice.nLoginPass && trusted ? 1 : 0;
  if (notice.nLoginPass && !trusted) AC_LOG("LoginPass ignored: the notice did not come over https from the service");
  // The stop flag is read only in this branch, after the window call has returned, so a notice
  // that is not displayed cannot stop the program.
  if (notice.strShowDisplay == QLatin1String("0000")) {
    if (showNotice) showNotice(notice.strURL, int(notice.dwWidth), int(notice.dwHeight));
    if (notice.strRun.compare(QLatin1String("stop"), Qt::CaseInsensitive) == 0) out.stop = 1;
    return out;
  }
  // Clears only the result; a login pass granted above stays.
  if (notice.strShowDisplay == QLatin1String("9999")) out.result = 0;
  return out;
}

// Empty fields keep their place: "1.2,a,,/p" gives version "1.2", first argument "a", an empty
// second argument and the address "/p". Fields after the fourth are ignored. Nothing is written to
// out unless true is returned.
bool ParseServiceVersion(const QByteArray& body, ServiceVersion* out) {
  QByteArray line = body;
  const qsizetype end = line.indexOf('\n');
  if (end >= 0) line.truncate(end);
  QString text;
  MultiByteToWide(line, text, CP_ACP);  // the version file is in the ANSI code page
  text = text.trimmed().left(258);
  AC_LOG("ServiceVersion : %s", text);
  const QStringList fields = text.split(u',');
  if (fields.size() < 4 || !out) return false;
  out->version = fields[0].trimmed();
  out->updaterArg1 = fields[1].trimmed();
  out->updaterArg2 = fields[2].trimmed();
  out->paramURL = fields[3].trimmed();
  return true;
}

// Fills out only when it returns 1. Being offline, a reply that broke off and a line with too few
// fields show the user nothing, even with tellUser set.
int GetServiceVersion(ServiceVersion* out, bool tellUser) {
  if (!out || !InternetConnected()) return 0;
  const auto tell = [tellUser](const QString& text) {
    if (tellUser) ShowMessage(text);
  };
  http::Request rq;
  rq.url = RebaseServiceUrl(LoadFormatString(105));
  rq.connectTimeoutMs = http::ApplyTimeLimit(10000);
  rq.receiveTimeoutMs = http::ApplyTimeLimit(10000);
  rq.maxBodyBytes = 64 * 1024;
  const http::Result r = http::Perform(rq);
  // Status 0 means that no HTTP answer came; a timeout is shown with its error code in text 106,
  // other causes with text 112.
  if (r.status == 0) {
    if (r.error == http::kErrTimeout) tell(LoadFormatString(106, int(http::kErrTimeout)));
    else tell(LoadFormatString(112));
    AC_LOG("CInternetException Error : %s", r.message);
    return 0;
  }
  if (r.status != 200) {
    tell(LoadFormatString(106, int(r.status)));
    AC_LOG("HTTP status %d", int(r.status));
    return 0;
  }
  if (!r.ok()) {
    AC_LOG("ReadString Failed(%s)", r.message);
    return 0;
  }
  return ParseServiceVersion(r.body, out) ? 1 : 0;
}

// A field starting with "//" names a host rather than a path, so it is not joined to the service
// base and fails the host check for want of a scheme. A joined path is checked as well.
QString AcceptParamURL(const QString& field) {
  const QString f = field.trimmed();
  if (f.isEmpty()) return {};
  // a path is taken on the service host, as long as it makes a valid address there
  const QString address = f.startsWith(u'/') && !f.startsWith(QLatin1String("//")) ? ServiceUrl(f) : f;
  if (IsServiceHostUrl(address)) return address;
  AC_LOG("parameter address refused (not the service host): %s", f);
  return {};
}

// Leaving out an empty field moves the next one up: with field 1 empty, field 2 becomes the
// updater's first argument.
QStringList UpdaterArguments(const ServiceVersion& v) {
  QStringList args;
  if (!v.updaterArg1.isEmpty()) args << v.updaterArg1;
  if (!v.updaterArg2.isEmpty()) args << v.updaterArg2;
  return args;
}

ProgramUpdaterLauncher::ProgramUpdaterLauncher(QString programFolder) : m_strFolder(std::move(programFolder)) {}

namespace {

// What to do when the program folder takes no files: install the new version.
constexpr int kTextInstallNewVersion = 64210;

// Whether a file can be made in the folder: tried with the file itself, since
// the folder's mode does not tell (an administrator passes any mode, a
// read-only or immutable folder refuses even him). The file is left empty.
bool CanCreateIn(const QString& path) {
  // O_CLOEXEC keeps the descriptor from being inherited by a program started meanwhile.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  // Saved at once, because the calls made for logging may change errno.
  const int error = errno;
  AC_LOG("updater copy not made: %s (%s)", path, ErrorText(error));
  // Only these three errors count as a folder that takes no files. With another one, such as a
  // full disk, the answer is true although no file was made, and the copy step in Launch decides.
  return error != EACCES && error != EPERM && error != EROFS;
}

}  // namespace

UpdaterStart ProgramUpdaterLauncher::Launch(const QStringList& arguments) {
  // A relative folder would make the program that gets started depend on the current directory.
  if (m_strFolder.isEmpty() || !QFileInfo(m_strFolder).isAbsolute()) {
    AC_LOG("updater: program folder unknown");
    return UpdaterStart::Failed;
  }
  const QString source = m_strFolder + QStringLiteral("/albumcraftUpdate");
  const QString copy = m_strFolder + QStringLiteral("/Update");
  // The copy replaces an old one only when it is complete.
  const QString temp = copy + QStringLiteral(".tmp");
  // A leftover must go first: opening an existing file does not show whether the folder accepts a
  // new one.
  QFile::remove(temp);
  if (!CanCreateIn(temp)) return UpdaterStart::FolderNotWritable;
  // QFile::copy does not overwrite, so the empty trial file has to be removed before the copy.
  QFile::remove(temp);
  if (!QFileInfo(source).isFile()) {
    AC_LOG("updater missing: %s", source);
    return UpdaterStart::Failed;
  }
  if (!QFile::copy(source, temp)) {
    AC_LOG("updater copy failed: %s", temp);
    return UpdaterStart::Failed;
  }
  // QFile::rename does not replace an existing file either. The old copy is given up only now,
  // when the new one is complete.
  QFile::remove(copy);
  if (!QFile::rename(temp, copy)) {
    QFile::remove(temp);
    AC_LOG("updater copy failed: %s", copy);
    return UpdaterStart::Failed;
  }
  QFile::setPermissions(copy, QFile::permissions(source));
  // The updater runs on after this program ends, with the program folder as its working directory.
  if (!QProcess::startDetached(copy, arguments, m_strFolder)) {
    AC_LOG("updater did not start: %s", copy);
    return UpdaterStart::Failed;
  }
  return UpdaterStart::Started;
}

// Offline returns Continue with an empty paramURL, so a missing connection does not keep the
// editor from starting.
VersionCheck RunVersionStep(const QString& ownVersion, IUpdaterLauncher* launcher,
                            const std::function<void(const QString&)>& openPage) {
  VersionCheck out;
  if (!InternetConnected()) return out;
  if (ownVersion.isEmpty()) {
    out.step = VersionStep::NoOwnVersion;
    return out;
  }
  ServiceVersion v;
  // tellUser is left at true here, so text 106 or 112 may appear before text 108.
  if (GetServiceVersion(&v) != 1) {
    AC_LOG("%s", LoadFormatString(108));
    ShowMessage(LoadFormatString(108));
    out.step = VersionStep::Unreadable;
    return out;
  }
  // Taken before the versions are compared, so the caller gets the address with an unchanged
  // version too.
  out.paramURL = AcceptParamURL(v.paramURL);
  // Compared as text, not by rank: any difference starts the updater, even when the service names
  // a lower number.
  if (v.version == ownVersion) return out;
  AC_LOG("version %s differs from %s: update", v.version, ownVersion);
  // Without a launcher the outcome is treated as a failed start, which leads to text 109 and the
  // page.
  const UpdaterStart start = launcher ? launcher->Launch(UpdaterArguments(v)) : UpdaterStart::Failed;
  if (start == UpdaterStart::Started) {
    out.step = VersionStep::HandedOver;
    return out;
  }
  // Clicking "make" again would end here again: the user is told to install
  // the new version from the page with the rights to.
  ShowMessage(LoadFormatString(start == UpdaterStart::FolderNotWritable ? kTextInstallNewVersion : 109));
  if (openPage) openPage(RebaseServiceUrl(LoadFormatString(110)));
  out.step = VersionStep::UpdaterFailed;
  return out;
}

}  // namespace ac
