/*
 * Sets up the picker's HTTP requests and turns a reply into a failure text, which stays empty when
 * the answer is usable.
 */
#include "clipshelf/core/ClipHttp.h"

namespace ac {

http::Request ClipRequest(const QString& url, http::FileKind kind) {
  http::Request rq;
  rq.url = url;
  rq.userAgent = http::ProgramAgent();
  rq.followRedirects = true;
  rq.connectTimeoutMs = http::ApplyTimeLimit(20000);
  rq.receiveTimeoutMs = http::ApplyTimeLimit(20000);
  rq.maxBodyBytes = http::MaxBytes(kind);
  return rq;
}

QString ClipReplyFailure(const QString& url, const http::Result& reply) {
  // The checks run in this order, so an oversized answer is named as such before any transfer
  // error or status.
  if (reply.tooLarge) return QStringLiteral("%1: the answer is too large").arg(url);
  if (!reply.ok()) return QStringLiteral("%1: %2 (%3)").arg(url, reply.message).arg(reply.error);
  if (reply.status != 200) return QStringLiteral("%1: HTTP status %2").arg(url).arg(reply.status);
  return {};
}

}  // namespace ac
