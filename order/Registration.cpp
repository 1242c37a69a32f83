#include "order/Registration.h"

#include "order/Upload.h"
#include "platform/AtomicFile.h"
#include "platform/Constants.h"
#include "platform/Format.h"
#include "platform/TextCut.h"
#include "platform/Log.h"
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

namespace ac {
namespace {

void logLine(const char* func, const QString& text) {
  if (CLog* log = GetLog()) log->Log(LogSourceName(__FILE__), __LINE__, func, QStringLiteral("%s"), text);
}

// A query value: every byte but unreserved ASCII percent-encoded (UTF-8).
QString queryValue(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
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
  if (!r.coverId.isEmpty()) f.append({QStringLiteral("cid"), r.coverId});
  if (!r.saveName.isEmpty()) f.append({QStringLiteral("savename"), LeftWhole(r.saveName, 50)});
  if (!r.title.isEmpty()) f.append({QStringLiteral("title"), LeftWhole(r.title, 50)});
  return f;
}

QByteArray BuildRegistrationBody(const RegistrationRecord& record) {
  const std::optional<QString> form = BuildFormBody(RegistrationFields(record));
  if (!form) return {};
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
    out.unreachable = reply.error != http::kErrInvalidServerResponse && reply.error != http::kErrWrite;
    out.message = LoadFormatString(319, reply.error);
    logLine("CallDBUpdate", out.message + QStringLiteral(" ") + reply.message);
    return out;
  }
  const QString text = QString::fromUtf8(reply.body);
  logLine("CallDBUpdate", FormatPrintf(QStringLiteral("strResult[%s]"), text.left(200)));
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
  if (message) *message = reg.message;
  if (reg.offline) return RegistrationOutcome::kOffline;
  if (reg.unreachable) return RegistrationOutcome::kUnreachable;
  if (reg.errorStatus) return RegistrationOutcome::kNotTaken;
  if (!reg.ok) return RegistrationOutcome::kRefused;
  if (order.usedMaterials)
    logLine("RegisterOrder", FormatPrintf(QStringLiteral("PostInfo : %d"), PostInfo(order.usedMaterials.get())));
  return RegistrationOutcome::kRegistered;
}

bool WriteMaskedLogCopy(const QString& logPath, const QString& target, const QStringList& identifiers, QString* error) {
  if (CLog* log = GetLog()) log->Flush();
  for (const QString& id : identifiers)
    if (!id.isEmpty()) http::MaskIdentifier(id);
  QFile in(logPath);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = in.errorString();
    return false;
  }
  QByteArray out;
  while (!in.atEnd()) {
    const QByteArray line = in.readLine();
    out += CLog::Redact(QString::fromUtf8(line)).toUtf8();
  }
  QDir().mkpath(QFileInfo(target).absolutePath());
  return WriteFileAtomically(target, out, error);
}

}  // namespace ac
