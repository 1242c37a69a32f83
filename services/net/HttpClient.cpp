/*
 * Fetches pictures and XML replies over HTTP into local files, and asks about addresses without
 * taking a body. Each requesting function asks InternetConnected before its request, fills an
 * http::Request, and turns the http::Result of http::Perform into 1 or 0. A picture streams
 * through a sink into a PendingFile, which is committed only after a complete, non-empty reply
 * with status 200. An XML reply is held in memory, trimmed by StoreXmlReply and written in one go,
 * so a failed fetch leaves the earlier file in place.
 */
#include "services/net/HttpClient.h"

#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceReply.h"
#include "services/core/Notices.h"
#include "services/core/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/System.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace ac {
namespace {

QString limited(const QString& text, int max) { return text.left(max); }

bool startsWithScheme(const QString& url) {
  return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Accepts an address only if curl's URL parser takes it and finds a host that is not empty.
bool curlParses(const QString& url) {
  CURLU* h = curl_url();
  if (!h) return false;
  const QByteArray bytes = url.toUtf8();
  const bool ok = curl_url_set(h, CURLUPART_URL, bytes.constData(), 0) == CURLUE_OK;
  char* host = nullptr;
  const bool hasHost = ok && curl_url_get(h, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
  // Every outcome passes here: host is still null when nothing was fetched, and curl_free accepts
  // null.
  curl_free(host);
  curl_url_cleanup(h);
  return hasHost;
}

}  // namespace

// Each refusal comes before the write, so a reply that is too large, empty or without XML leaves
// the file at localPath as it was.
int StoreXmlReply(const http::Result& reply, const QString& localPath, int codePage) {
  if (reply.tooLarge) {
    AC_LOG("memory allocated failed");
    AC_LOG("no datas");
    return 0;
  }
  if (reply.body.isEmpty()) {
    AC_LOG("no datas");
    return 0;
  }
  const QByteArray stored = TrimXmlReplyBytes(reply.body, codePage);
  if (stored.isEmpty()) {
    // An error page or other text without markup is no reply worth keeping.
    AC_LOG("no datas (%d bytes without XML)", int(reply.body.size()));
    return 0;
  }
  QString error;
  if (!ReplaceFileContents(localPath, stored, &error)) {
    // The system's words go to the log; the customer is told where, in ours,
    // here or by the step that watches the writes (a full disk told as such).
    AC_LOG("%s Open Failed\n%s", localPath, error);
    if (!WriteFailuresWatched())
      ReportNotice(LoadFormatString(64006, QDir::toNativeSeparators(QFileInfo(localPath).absolutePath())), MB_OK);
    return 0;
  }
  return 1;
}

PendingFile::PendingFile(const QString& path) : m_path(path) {}
// Defined here, where AtomicFile is a complete type, as unique_ptr needs to delete it.
PendingFile::~PendingFile() = default;

// Write and Commit call this themselves, so a download refused before its first byte creates
// neither folder nor file. Once open, further calls return at once.
bool PendingFile::Open() {
  if (m_file) return true;
  if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
    m_error = QStringLiteral("cannot create the folder of %1").arg(m_path);
    return false;
  }
  auto file = std::make_unique<AtomicFile>(m_path);
  if (!file->Open()) {
    m_error = QStringLiteral("%1: %2").arg(m_path, ErrorText(file->Error()));
    return false;
  }
  // Handed over only after a successful open: a non-null m_file is ready for writing, and a failed
  // open is tried afresh at the next call.
  m_file = std::move(file);
  return true;
}

bool PendingFile::Write(const char* data, qint64 size) {
  if (!Open()) return false;
  if (!m_file->Write(data, size_t(size))) {
    m_error = QStringLiteral("%1: %2").arg(m_path, ErrorText(m_file->Error()));
    return false;
  }
  return true;
}

bool PendingFile::Commit() {
  // A commit with nothing written opens the file here and would put an empty one in place;
  // DownLoadImage checks the received count first to prevent that.
  if (!Open()) return false;
  const bool ok = m_file->Commit();
  // The error must be read before the reset below destroys the object that holds it.
  if (!ok) m_error = QStringLiteral("%1: %2").arg(m_path, ErrorText(m_file->Error()));
  m_file.reset();
  return ok;
}

void PendingFile::Cancel() { m_file.reset(); }

bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    if (error) *error = QStringLiteral("cannot create the folder of %1").arg(path);
    return false;
  }
  return WriteFileAtomically(path, bytes, error);
}

}  // namespace ac

using namespace ac;

int DownLoadImage(const QString& url, const QString& localPath, int timeoutSeconds, const std::atomic<bool>* cancel) {
  if (!InternetConnected()) {
    AC_LOG("InternetConnected Failed");
    return 0;
  }
  // StrictMode rejects a malformed address, where QUrl's default mode would try to mend it.
  const QUrl parsed(url, QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"http" && scheme != u"https") || localPath.isEmpty()) {
    AC_LOG("%s / %s", url, localPath);
    return 0;
  }
  const QString path = parsed.path();
  // Logs the host and the last part of the path: /a/b/pic.jpg gives pic.jpg. Without a slash
  // lastIndexOf gives -1, and mid(0) is the whole path.
  AC_LOG("%s  / %s", parsed.host(), path.mid(path.lastIndexOf(u'/') + 1));

  PendingFile file(localPath);
  // The sink returns false both for an unwanted status and for a failed write; this flag tells the
  // two apart.
  bool writeFailed = false;
  http::Request rq;
  rq.url = url;
  rq.userAgent = http::ProgramAgent();
  rq.connectTimeoutMs = timeoutSeconds * 1000;
  rq.receiveTimeoutMs = timeoutSeconds * 1000;
  rq.maxBodyBytes = http::MaxBytes(http::KindOfFile(localPath));
  rq.cancel = cancel;
  rq.sink = [&](long status, const char* data, size_t size) {
    if (status != 200) return false;  // the body of an error is not wanted
    if (!file.Write(data, qint64(size))) {
      writeFailed = true;
      return false;
    }
    return true;
  };
  const http::Result r = http::Perform(rq);
  if (r.status == 404) {
    AC_LOG("Not Found File(404) : %s", url);
    return 0;
  }
  // Status 0 means that no reply came; it goes on to the r.ok() check, which logs the reason.
  if (r.status != 0 && r.status != 200) {
    AC_LOG("Connect HTTP Failed(%d)", int(r.status));
    return 0;
  }
  // GetServerFileLength and IsValideURL count on r.ok() holding after their sinks return false, so
  // r.ok() cannot be relied on to show a failed write. Without this check a picture cut short
  // could reach Commit.
  if (writeFailed) {
    AC_LOG("%s Open Failed\n%s", localPath, file.Error());
    return 0;
  }
  if (!r.ok()) {
    AC_LOG("OpenURL Failed [%s]\n%s", url, limited(QStringLiteral("%1 (%2)").arg(r.message).arg(r.error), 1024));
    return 0;
  }
  if (r.received == 0) {
    // No picture is empty: keep whatever the file held before.
    AC_LOG("no datas : %s", url);
    return 0;
  }
  if (!file.Commit()) {
    AC_LOG("%s Open Failed\n%s", localPath, file.Error());
    return 0;
  }
  return 1;
}

// tellUser governs only the notices about the transfer. Being offline or given an empty path or
// address is just logged, and StoreXmlReply may report a failed write whatever tellUser says.
int GetXMLData(const QString& localPath, int codePage, int timeoutSeconds, const QString& url, bool tellUser) {
  if (!InternetConnected()) {
    AC_LOG("InternetConnected Failed");
    return 0;
  }
  if (localPath.isEmpty()) {
    AC_LOG("strLocalPath is Empty");
    return 0;
  }
  if (url.isEmpty()) {
    AC_LOG("Invalidate Parameter(pszURL IS NULL)");
    return 0;
  }
  AC_LOG("pszURL : %s", url);
  http::Request rq;
  rq.url = url;
  rq.userAgent = http::ApplicationAgent();
  rq.followRedirects = true;
  rq.connectTimeoutMs = timeoutSeconds * 1000;
  rq.receiveTimeoutMs = timeoutSeconds * 1000;
  rq.maxBodyBytes = http::MaxBytes(http::FileKind::Xml);
  const http::Result r = http::Perform(rq);

  const auto tell = [tellUser](const QString& text) {
    if (tellUser) ReportNotice(text);
  };
  if (r.status == 0) {
    // No reply at all: the service could not be reached or did not answer.
    if (r.error == http::kErrTimeout) tell(LoadFormatString(106, int(http::kErrTimeout)));
    else tell(LoadFormatString(112));
    AC_LOG("%s", limited(QStringLiteral("%1 (%2)").arg(r.message).arg(r.error), 1024));
    return 0;
  }
  if (r.status != 200) {
    AC_LOG("%s", LoadFormatString(441, int(r.status)));
    tell(LoadFormatString(106, int(r.status)));
    return 0;
  }
  // A reply over the size limit is let through to StoreXmlReply, which logs and refuses it without
  // a notice.
  if (!r.ok() && !r.tooLarge) {
    // The transfer library's words go to the log; the customer sees the number.
    AC_LOG("%s", LoadFormatString(115, limited(r.message, 1024), int(r.error)));
    tell(LoadFormatString(115, QString(), int(r.error)));
    return 0;
  }
  return StoreXmlReply(r, localPath, codePage);
}

// 1 means that the server replied, not that a length was found. With a status other than 200, or
// no content length, *length keeps its value, so set it before the call.
int GetServerFileLength(const QString& url, uint64_t* length) {
  if (!InternetConnected()) {
    AC_LOG("InternetConnected Failed");
    return 0;
  }
  http::Request rq;
  rq.url = url;
  rq.userAgent = http::ProgramAgent();
  rq.connectTimeoutMs = 20000;
  rq.receiveTimeoutMs = 20000;
  rq.maxBodyBytes = http::kMaxArchiveBytes;  // no byte of the body is read
  rq.sink = [](long, const char*, size_t) { return false; };  // the headers are all we need
  const http::Result r = http::Perform(rq);
  if (!r.ok()) {
    AC_LOG("OpenURL Failed (Win32Err:%d)\n%s", r.error, url);
    AC_LOG("%s", limited(r.message, 255));
    return 0;
  }
  if (r.status != 200) {
    // The length of an error page is not the file's.
    AC_LOG("HTTP status %d : %s", int(r.status), url);
  } else if (r.contentLength >= 0 && length) {
    *length = uint64_t(r.contentLength);
  }
  return 1;
}

namespace {

// The reasons IsValideURL gives when the address did not answer.
constexpr int kTextUrlNoServer = 64470;
constexpr int kTextUrlNoAnswer = 64471;
constexpr int kTextUrlNoConnection = 64472;
constexpr int kTextUrlOffline = 64473;

// Any error but the two named reads as no connection; a new error code needs a case only if it is
// to have its own text.
int UnansweredText(int error) {
  switch (error) {
    case http::kErrNameNotResolved: return kTextUrlNoServer;
    case http::kErrTimeout: return kTextUrlNoAnswer;
    default: return kTextUrlNoConnection;
  }
}

}  // namespace

// The checks on the text come first, so a mistyped address costs no network work. message is set
// for most failures, but not for an address curl cannot parse, nor on success; go by the return
// value.
int IsValideURL(const QString& url, QString* message) {
  QString dummy;
  QString& msg = message ? *message : dummy;
  const QByteArray utf8 = url.toUtf8();
  for (char c : utf8) {
    // Every byte of a non-ASCII character in UTF-8 is 0x80 or more. The cast matters where char is
    // signed: 0xE3 would compare as -29 and pass.
    if (static_cast<unsigned char>(c) >= 0x80) {
      msg = LoadFormatString(425);
      return 0;
    }
  }
  const QString checked = startsWithScheme(url) ? url : QStringLiteral("http://") + url;
  if (checked.toLower().contains(QLatin1String("ftp://"))) {
    AC_LOG("[Invalidate URL]strURL : %s", checked);
    msg = LoadFormatString(427);
    return 0;
  }
  if (!curlParses(checked)) {
    AC_LOG("[Invalidate URL]strURL : %s", checked);
    return 0;
  }
  if (!InternetConnected()) {
    msg = LoadFormatString(kTextUrlOffline);
    return 0;
  }
  http::Request rq;
  rq.url = checked;
  rq.userAgent = http::ProgramAgent();
  rq.followRedirects = true;
  rq.redirectToOtherHosts = true;  // the user's own address may move elsewhere, never to plain http
  rq.connectTimeoutMs = 20000;
  rq.maxBodyBytes = http::kMaxArchiveBytes;  // no byte of the body is read
  rq.sink = [](long, const char*, size_t) { return false; };
  const http::Result r = http::Perform(rq);
  if (!r.ok()) {
    // The customer reads what failed and what to do; the library's words and the number go to the log.
    AC_LOG("%s (%d) : %s", limited(r.message, 255), r.error, checked);
    msg = LoadFormatString(UnansweredText(r.error));
    return 0;
  }
  // With redirects followed, this is the status of the last address reached. Only 200 passes; a
  // 403 gives the failure text with its number.
  if (r.status == 200) return 1;
  if (r.status == 404) msg = QStringLiteral("Not Found File(404)");
  else msg = FormatPrintf(QStringLiteral("Connect HTTP Failed(%d)"), int(r.status));
  AC_LOG("%s", msg);
  return 0;
}
