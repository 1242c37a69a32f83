/*
 * Sends one order file to the service as a multipart POST and sorts what happened into an
 * UploadResult. UpLoadImage checks for a stop request and a connection, builds the address and
 * remote name, then makes up to two attempts. Each attempt builds the header and footer around the
 * open file and lets the HTTP transfer pull the three in turn through a callback. The body length
 * is declared up front, so the callback must hand out exactly that many bytes. The stop flag and
 * the WorkStatus counters are atomics, which lets another thread set or read them during a
 * transfer.
 */
#include "order/Upload.h"
#include "platform/SafePath.h"

#include "platform/BoundedRead.h"
#include "platform/Constants.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/net/MultipartPost.h"
#include "services/net/ServiceReply.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace ac {
namespace {

int64_t nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// Opens one form part and ends its headers with the blank line, so the caller must append the
// value directly and then its own "\r\n".
QString field(const char* name) {
  return MultipartDelimiter() +
         FormatPrintf(QStringLiteral("Content-Disposition: form-data; name=\"%s\"\r\n\r\n"), QString::fromLatin1(name));
}

}  // namespace

// The comparison is exact, including case. A page such as "p01.jpg" keeps its name, while the
// album XML with session "77" gets "_77" before its extension.
QString RemoteFileName(const QString& localPath, const QString& newSessionId) {
  const QString name = leafOf(localPath);
  const QString xml = FormatPrintf(QStringLiteral("%s.xml"), QString::fromUtf16(names::kProduct));
  if (name == xml) return FormatPrintf(QStringLiteral("%s_%s.xml"), QString::fromUtf16(names::kProduct), newSessionId);
  return name;
}

// The dot is part of the compared text: "a.b.jpg" gives ".JPG" and passes, "photo.jpeg" and a name
// without a dot do not.
bool IsImageFileName(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot >= 0 && name.mid(dot).toUpper() == QLatin1String(".JPG");
}

// Ends with the blank line after the part's headers, so the file's first byte must follow at once.
// The result is UTF-8, which makes its size() a count of bytes, as the body length needs.
QByteArray BuildPostHeader(const QString& remoteName, const QString& uniqueId, const QString& memberId,
                           const QString& newSessionId, uint64_t fileSize, bool image) {
  QString h = QStringLiteral("\r\n");
  h += field("post_value[0]") + uniqueId + QStringLiteral("\r\n");
  h += field("post_value[1]") + memberId + QStringLiteral("\r\n");
  h += field("post_value[2]") + newSessionId + QStringLiteral("\r\n");
  h += field("img_filesize") + QString::number(fileSize) + QStringLiteral("\r\n");
  h += MultipartDelimiter() + QStringLiteral("Content-Disposition: form-data; name=\"upfile[0]\"; filename=\"") +
       remoteName + QStringLiteral("\"\r\n");
  h += image ? QStringLiteral("Content-Type: image/jpeg\r\n") : QStringLiteral("Content-Type: application/octet-stream\r\n");
  h += QStringLiteral("Content-Transfer-Encoding: binary\r\n\r\n");
  return h.toUtf8();
}

// The leading "\r\n" separates the file's last byte from the closing boundary; it is not part of
// the file.
QByteArray PostFooter() { return (QStringLiteral("\r\n") + MultipartClosing()).toUtf8(); }

QString ServerBase(const QString& server) {
  const QString text = server.trimmed();
  QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return {};
  QString base = scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
  // QUrl::port() is -1 when the address names no port, and then none is written.
  if (url.port() > 0) base += QStringLiteral(":") + QString::number(url.port());
  return base;
}

QString UploadUrl(const UploadTarget& target, const UploadFileInfo& info) {
  const QString base = ServerBase(target.server);
  if (base.isEmpty()) return {};
  QString path = target.uploadPath.trimmed();
  // The service's parameters may give the upload service as a whole address:
  // its path is taken, and the file still goes to URL_Server's host only.
  if (path.contains(QLatin1String("://"))) path = QUrl(path).path(QUrl::FullyEncoded);
  if (!path.startsWith(u'/')) path.prepend(u'/');
  // With path "/up", page 3 and 5 photos, a page unit gets "/up?page=3&dualChk=2&image_count=5"
  // and any other file "/up?page=3&dualChk=0".
  const QString object =
      info.kind == 2 ? FormatPrintf(QStringLiteral("%s?page=%d&dualChk=2&image_count=%d"), path, info.page, info.imageCount)
                     : FormatPrintf(QStringLiteral("%s?page=%d&dualChk=0"), path, info.page);
  return base + object;
}

UploadResult UpLoadImage(const UploadTarget& target, const UploadFileInfo& info, const std::atomic<bool>* stop,
                         WorkStatus* status) {
  UploadResult result;
  auto stopped = [&] { return stop && stop->load(); };
  // Leaves offline and connectionLost as they stand, so a caller sets them before calling this.
  auto fail = [&](int code, QString message) {
    result.ok = false;
    result.code = code;
    result.message = std::move(message);
    if (CLog* log = GetLog()) log->Log(LogSourceName(__FILE__), __LINE__, "UpLoadImage", QStringLiteral("%s"), result.message);
    if (status) status->end = nowSeconds();
    return result;
  };
  if (status) status->start = nowSeconds();
  if (stopped()) {
    result.stopped = true;
    return result;
  }
  if (!InternetConnected()) {
    result.offline = true;
    return fail(kUploadRequest, QStringLiteral("InternetConnected FALSE"));
  }
  const QString url = UploadUrl(target, info);
  if (url.isEmpty()) return fail(kUploadRequest, QStringLiteral("strURL is empty"));
  const QString remote = RemoteFileName(info.localPath, target.newSessionId);
  const bool image = IsImageFileName(remote);

  long lastStatus = 0;
  // The second attempt starts from nothing: the file is reopened, its size read again and the
  // counts reset. Only a cut transfer or a refusal gets here again; a local file error returns at
  // once.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    result.attempts = attempt;
    // a regular file only, opened without waiting: a pipe or a device in the
    // order's folder is refused, not sent on for ever
    QFile file;
    BoundedReadStatus opened = BoundedReadStatus::kFailed;
    int openError = 0;
    if (!OpenRegularFile(file, info.localPath, &opened, &openError))
      return fail(kUploadLocalOpen,
                  FormatPrintf(QStringLiteral("%s: %s"), info.localPath, BoundedReadRefusal(opened, openError)));
    // This size goes into both the form and the body length. The reads below stop at it even if
    // the file grows meanwhile.
    const uint64_t size = uint64_t(file.size());
    const QByteArray header = BuildPostHeader(remote, target.uniqueId, target.memberId, target.newSessionId, size, image);
    const QByteArray footer = PostFooter();
    const int64_t total = int64_t(header.size()) + int64_t(size) + int64_t(footer.size());
    if (status) {
      status->toSend = total;
      status->sent = 0;
    }

    // The body as one stream: header, the file in reads as large as the
    // transfer's send buffer, footer.
    int64_t offset = 0;
    bool readFailed = false;
    QString readError;
    http::Request rq;
    rq.url = url;
    rq.method = "POST";
    rq.headers = MultipartHeaders();
    rq.bodySize = total;
    rq.cancel = stop;
    // Each call serves one section only, so it may return less than max. With a 600-byte header,
    // 1000 file bytes and a 40-byte footer, offsets 0 to 599 are header, 600 to 1599 file and 1600
    // to 1639 footer; at 1640 it returns 0.
    rq.bodySource = [&](char* buf, size_t max) -> int64_t {
      if (stopped()) return 0;
      int64_t n = 0;
      const int64_t fileEnd = int64_t(header.size()) + int64_t(size);
      if (offset < header.size()) {
        n = std::min<int64_t>(int64_t(max), header.size() - offset);
        memcpy(buf, header.constData() + offset, size_t(n));
      } else if (offset < fileEnd) {
        // As much of the file as the transfer's send buffer takes (http::kBodySourcePiece).
        const qint64 got = file.read(buf, std::min<qint64>(qint64(max), fileEnd - offset));
        // A read of 0 here means the file became shorter than the size already declared, so the
        // body can no longer be completed.
        if (got <= 0) {
          readFailed = true;
          readError = got < 0 ? file.errorString() : QStringLiteral("the file ended early");
          return 0;
        }
        n = got;
      } else {
        n = std::min<int64_t>(int64_t(max), total - offset);
        memcpy(buf, footer.constData() + (offset - fileEnd), size_t(n));
      }
      offset += n;
      // Counts bytes handed to the transfer, header and footer included, not bytes the service has
      // confirmed.
      if (status) status->sent = offset;
      return n;
    };
    const http::Result reply = http::Perform(rq);
    file.close();
    // Tested before the reply, because a stop makes the body source end early and the transfer's
    // resulting error would otherwise count as a failed upload.
    if (stopped()) {
      result.stopped = true;
      if (status) status->end = nowSeconds();
      return result;
    }
    // Comes before the reply check for the same reason: the local read is the cause, the
    // transfer's error only its result.
    if (readFailed) return fail(kUploadLocalRead, FormatPrintf(QStringLiteral("%s: %s"), info.localPath, readError));
    if (!reply.ok()) {
      // (a reply the service spoiled is no lost connection)
      result.connectionLost = reply.error != http::kErrInvalidServerResponse && reply.error != http::kErrWrite &&
                              reply.error != http::kErrBadUrl && reply.error != http::kErrUnsupportedScheme;
      // No status and not one body byte taken means the request never got going; that fails
      // without a second attempt.
      const bool unreachable = reply.status == 0 && offset == 0;
      const QString message = FormatPrintf(QStringLiteral("(ErrorCode : %d) %s"), reply.error, reply.message);
      // A send that failed on the way goes once more, as a refused one does.
      if (unreachable || attempt == 2) return fail(unreachable ? kUploadRequest : kUploadSend, message);
      if (CLog* log = GetLog())
        log->Log(LogSourceName(__FILE__), __LINE__, "UpLoadImage", QStringLiteral("%s, sending once more"), message);
      continue;
    }
    const bool answered = reply.status >= 200 && reply.status <= 299;
    // Any other file needs a 2xx reply; a page unit is judged by its reply
    // text too. An error status is the service refusing the file for now,
    // whatever the file: it is sent once more.
    result.connectionLost = false;
    // A page unit answered 200 but without TRANSRES 1 falls through to the log and the next
    // attempt, as an error status does.
    if (answered && (info.kind != 2 || TransResAccepted(QString::fromUtf8(reply.body)))) {
      result.ok = true;
      result.code = kUploadOk;
      if (status) status->end = nowSeconds();
      return result;
    }
    if (CLog* log = GetLog())
      log->Log(LogSourceName(__FILE__), __LINE__, "UpLoadImage", QStringLiteral("HTTP %d strResult[%s]"),
               int(reply.status), QString::fromUtf8(reply.body.left(200)));
    lastStatus = reply.status;
  }
  // Reached only when the second attempt's reply was not accepted. The empty session id keeps the
  // real one out of the message.
  return fail(kUploadRefused, FormatPrintf(QStringLiteral("refused twice (HTTP %d): %s"), int(lastStatus),
                                           RemoteFileName(info.localPath, {})));
}

}  // namespace ac
