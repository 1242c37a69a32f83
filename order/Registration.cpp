/*
 * Registers an uploaded order with the service, and separately writes a masked copy of the log.
 * RegisterOrder first has the service copy the index sheet if the order is a repeat, then posts
 * the record through CallDBUpdate and turns the flags of that result into one outcome. Both
 * service calls check the connection before building a request. WriteMaskedLogCopy picks the
 * stretches of the earlier and the current log part to keep and passes them, oldest first, through
 * CopyMaskedLines into one target file.
 */
#include "order/Registration.h"

#include "order/Upload.h"
#include "platform/AtomicFile.h"
#include "platform/Constants.h"
#include "platform/Format.h"
#include "platform/TextCut.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/net/MultipartPost.h"
#include "services/net/ServiceReply.h"
#include "services/core/StringTable.h"
#include "services/net/UrlEncode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace ac {
namespace {

// The text goes in as an argument of "%s", so percent signs in a reply or address are not read as
// a format.
void logLine(const char* func, const QString& text) {
  if (CLog* log = GetLog()) log->Log(LogSourceName(__FILE__), __LINE__, func, QStringLiteral("%s"), text);
}

// A query value: every byte but unreserved ASCII percent-encoded (UTF-8).
QString queryValue(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A stretch of one part of the log: bytes from `from` to `size`.
struct LogPiece {
  int fd = -1;
  qint64 from = 0;
  qint64 size = 0;
  LogPiece() = default;
  // The destructor closes fd, so a copy would close the same descriptor twice.
  LogPiece(const LogPiece&) = delete;
  LogPiece& operator=(const LogPiece&) = delete;
  ~LogPiece() {
    if (fd >= 0) ::close(fd);
  }
};

// Appends the piece's lines to out, each masked (CLog::RedactUtf8). A line
// the piece's start cuts is left out. Read a block at a time and written a
// block at a time: no more than the blocks and the line in hand is held,
// their buffers used again for every line. False with *error set (0 for a
// failed write, whose errno out keeps).
bool CopyMaskedLines(const LogPiece& piece, AtomicFile* out, int* error) {
  constexpr qsizetype kBlock = 64 * 1024;
  qint64 at = piece.from;
  // Whether the piece starts inside a line: the byte before it is no line end.
  bool cut = false;
  if (at > 0) {
    char before = 0;
    ssize_t n;
    while ((n = ::pread(piece.fd, &before, 1, at - 1)) < 0 && errno == EINTR) {
    }
    // A byte that could not be read counts as a cut too: the first line is then dropped rather
    // than copied in part.
    cut = n != 1 || before != '\n';
  }
  QByteArray line, written;
  line.reserve(1024);
  written.reserve(2 * kBlock);
  const auto flush = [&] {
    if (!written.isEmpty() && !out->Write(written)) {
      *error = 0;
      return false;
    }
    written.resize(0);
    return true;
  };
  // Ends the line in hand. After a cut start the first call only clears the flag, since nothing
  // was collected for that line; later calls mask the line and queue it, writing out once a
  // block's worth has gathered.
  const auto put = [&] {
    if (cut) {
      cut = false;
    } else {
      CLog::RedactUtf8(&line);
      written += line;
    }
    line.resize(0);
    return written.size() < kBlock || flush();
  };
  std::vector<char> block(kBlock);
  while (at < piece.size) {
    // Reading stops at piece.size, so lines added to the log after the size was taken are not
    // copied.
    const ssize_t n = ::pread(piece.fd, block.data(), size_t(std::min<qint64>(kBlock, piece.size - at)), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      return false;
    }
    if (n == 0) break;  // the file was cut meanwhile
    at += n;
    const char* p = block.data();
    const char* const end = p + n;
    while (p < end) {
      const char* const newline = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      const char* const stop = newline ? newline + 1 : end;
      // A line running past the block stays in hand and is completed from the next one, so masking
      // sees whole lines and not an identifier split between two blocks.
      if (!cut) line.append(p, stop - p);
      p = stop;
      if (newline && !put()) return false;
    }
  }
  // A last line without a line end is still masked and copied; the final flush writes what never
  // reached a full block.
  return (line.isEmpty() || put()) && flush();
}

}  // namespace

QList<QPair<QString, QString>> RegistrationFields(const RegistrationRecord& r) {
  QList<QPair<QString, QString>> f = {
      {QStringLiteral("mid"), r.memberId},
      {QStringLiteral("uid"), r.uniqueId},
      {QStringLiteral("sid"), r.newSessionId},
      {QStringLiteral("color_id"), QString::number(r.colorId)},
      {QStringLiteral("TransNum"), QString::number(r.transNum)},
      {QStringLiteral("ImageCnt"), QString::number(r.imageCount)},
      {QStringLiteral("max_page_count"), QString::number(r.maxPageCount)},
      {QStringLiteral("OpenFlag"), r.openFlag ? QStringLiteral("1") : QStringLiteral("0")},
  };
  // The cover id, save name and title are sent only when they are set; a missing field stands for
  // an empty value.
  if (!r.coverId.isEmpty()) f.append({QStringLiteral("cid"), r.coverId});
  if (!r.saveName.isEmpty()) f.append({QStringLiteral("savename"), LeftWhole(r.saveName, 50)});
  if (!r.title.isEmpty()) f.append({QStringLiteral("title"), LeftWhole(r.title, 50)});
  return f;
}

QByteArray BuildRegistrationBody(const RegistrationRecord& record) {
  const std::optional<QString> form = BuildFormBody(RegistrationFields(record));
  if (!form) return {};
  // The leading line break means a body that was built is never empty, so CallDBUpdate can take an
  // empty one as failure.
  return (QStringLiteral("\r\n") + *form).toUtf8();
}

ServiceCallResult CallDBUpdate(const QString& dbUpdateUrl, const RegistrationRecord& record) {
  ServiceCallResult out;
  if (!InternetConnected()) {
    out.offline = true;
    out.message = LoadFormatString(359);
    logLine("CallDBUpdate", out.message);
    return out;
  }
  const std::optional<http::Origin> origin = http::OriginOf(dbUpdateUrl);
  if (dbUpdateUrl.isEmpty() || !origin) {
    out.message = QStringLiteral("DBUpdateURL is empty or no http address");
    logLine("CallDBUpdate", out.message);
    return out;
  }
  const QByteArray body = BuildRegistrationBody(record);
  if (body.isEmpty()) {
    out.message = QStringLiteral("a registration value holds the form boundary");
    logLine("CallDBUpdate", out.message);
    return out;
  }
  http::Request rq;
  rq.url = dbUpdateUrl;
  rq.method = "POST";
  rq.body = body;
  rq.headers = MultipartHeaders();
  rq.connectTimeoutMs = 20000;
  rq.receiveTimeoutMs = 20000;
  const http::Result reply = http::Perform(rq);
  if (!reply.ok()) {
    // These two errors do not count as a failed connection, so RegisterOrder does not report
    // kUnreachable for them.
    out.unreachable = reply.error != http::kErrInvalidServerResponse && reply.error != http::kErrWrite;
    out.message = LoadFormatString(319, reply.error);
    logLine("CallDBUpdate", out.message + QStringLiteral(" ") + reply.message);
    return out;
  }
  const QString text = QString::fromUtf8(reply.body);
  logLine("CallDBUpdate", FormatPrintf(QStringLiteral("strResult[%s]"), text.left(200)));
  // Success needs both a 2xx status and a reply text that TransResAccepted takes. errorStatus
  // keeps the two failures apart: a 503 becomes kNotTaken in RegisterOrder, a 200 with a refusing
  // text does not.
  if (reply.status < 200 || reply.status > 299 || !TransResAccepted(text)) {
    out.errorStatus = reply.status < 200 || reply.status > 299;
    out.message = FormatPrintf(QStringLiteral("registration refused (HTTP %d)"), int(reply.status));
    return out;
  }
  out.ok = true;
  return out;
}

QString IndexCopyUrl(const QString& server, const QString& uniqueId, const QString& oldSessionId,
                     const QString& newSessionId) {
  const QString base = ServerBase(server);
  if (base.isEmpty()) return {};
  return base + FormatPrintf(QStringLiteral("/photobook/index_copy.php?uid=%s&osession=%s&nsession=%s"),
                             queryValue(uniqueId), queryValue(oldSessionId), queryValue(newSessionId));
}

ServiceCallResult CallIndexCopy(const QString& server, const QString& uniqueId, const QString& oldSessionId,
                                const QString& newSessionId) {
  ServiceCallResult out;
  if (!InternetConnected()) {
    out.offline = true;
    out.message = QStringLiteral("InternetConnected FALSE");
    logLine("CallIndexCopy", out.message);
    return out;
  }
  const QString url = IndexCopyUrl(server, uniqueId, oldSessionId, newSessionId);
  if (url.isEmpty()) {
    out.message = QStringLiteral("URL_Server names no host");
    logLine("CallIndexCopy", out.message);
    return out;
  }
  http::Request rq;
  rq.url = url;
  rq.userAgent = http::ApplicationAgent();
  rq.connectTimeoutMs = 20000;
  const http::Result reply = http::Perform(rq);
  // The status alone decides here; the reply's body is not looked at. unreachable is set only when
  // the transfer itself failed, not for a status such as 404.
  if (!reply.ok() || reply.status < 200 || reply.status > 299) {
    out.unreachable = !reply.ok();
    out.message = reply.ok() ? FormatPrintf(QStringLiteral("HTTP %d"), int(reply.status))
                             : FormatPrintf(QStringLiteral("(ErrorCode : %d) %s"), reply.error, reply.message);
    logLine("CallIndexCopy", out.message);
    return out;
  }
  out.ok = true;
  return out;
}

RegistrationOutcome RegisterOrder(const OrderRegistration& order, QString* message) {
  if (order.repeatOrder) {
    // The earlier order's index sheet is the service's to copy: without the
    // copy the order is still registered, never lost after its upload.
    const ServiceCallResult copy =
        CallIndexCopy(order.server, order.record.uniqueId, order.oldSessionId, order.record.newSessionId);
    if (!copy.ok) logLine("RegisterOrder", QStringLiteral("index copy failed, registering anyway: ") + copy.message);
  }
  const ServiceCallResult reg = CallDBUpdate(order.dbUpdateUrl, order.record);
  // The message is the registration's alone; a failed index copy is told only in the log. The
  // specific flags are tested before ok, because ok is false for those failures as well and would
  // turn them all into kRefused.
  if (message) *message = reg.message;
  if (reg.offline) return RegistrationOutcome::kOffline;
  if (reg.unreachable) return RegistrationOutcome::kUnreachable;
  if (reg.errorStatus) return RegistrationOutcome::kNotTaken;
  if (!reg.ok) return RegistrationOutcome::kRefused;
  // Runs only once the order is registered, and its result is just logged: it cannot change the
  // outcome.
  if (order.usedMaterials)
    logLine("RegisterOrder", FormatPrintf(QStringLiteral("PostInfo : %d"), PostInfo(order.usedMaterials.get())));
  return RegistrationOutcome::kRegistered;
}

bool WriteMaskedLogCopy(const QString& logPath, const QString& target, const QStringList& identifiers, QString* error) {
  // Flushed before the size is taken below, so that the newest lines fall inside the copied
  // stretch.
  if (CLog* log = GetLog()) log->Flush();
  for (const QString& id : identifiers)
    if (!id.isEmpty()) http::MaskIdentifier(id);
  LogPiece now;
  int err = 0;
  now.fd = OpenLogPartToRead(logPath, &now.size, &err);
  if (now.fd < 0) {
    if (error)
      *error = err ? QStringLiteral("%1: %2").arg(logPath, ErrorText(err))
                   : QStringLiteral("%1 is not a log file of its own").arg(logPath);
    return false;
  }
  // Keeps the end of the log. With a bound of 100 bytes and 30 in the current part, all 30 are
  // taken and the last 70 of the earlier part: from 130 if that part holds 200.
  now.from = std::max<qint64>(0, now.size - kLogCopyBytes);
  // The lines before the part in use, up to the bound; a missing earlier
  // part (or anything but a log file of its own there) adds nothing.
  LogPiece earlier;
  if (now.size < kLogCopyBytes) {
    earlier.fd = OpenLogPartToRead(EarlierLogPart(logPath), &earlier.size, &err);
    earlier.from = std::max<qint64>(0, earlier.size - (kLogCopyBytes - now.size));
  }
  QDir().mkpath(QFileInfo(target).absolutePath());
  AtomicFile out(target);
  if (!out.Open()) {
    if (error) *error = QStringLiteral("cannot create a temporary file beside %1: %2").arg(target, ErrorText(out.Error()));
    return false;
  }
  // Clears what opening the earlier part may have left in err; otherwise a missing earlier part
  // could make a later write failure read as a read error.
  err = 0;
  // The earlier part goes first to keep the lines in order of time. Commit is reached only when
  // both copies succeeded, and its failure leaves err at 0, which selects the "cannot write"
  // message.
  const bool copied = (earlier.fd < 0 || CopyMaskedLines(earlier, &out, &err)) && CopyMaskedLines(now, &out, &err);
  if (!copied || !out.Commit()) {
    if (error)
      *error = err ? QStringLiteral("cannot read %1: %2").arg(logPath, ErrorText(err))
                   : QStringLiteral("cannot write %1: %2").arg(target, ErrorText(out.Error()));
    return false;
  }
  return true;
}

}  // namespace ac
