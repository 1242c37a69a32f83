/*
 * GetCoverID sends one request for an order session and returns the decoded body unchanged. Being
 * offline, a failed transfer and a status other than 200 all end in an empty text, so the caller
 * cannot tell them apart; the last two are told in the log.
 */
#include "services/net/ServiceQuery.h"

#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "services/net/ServiceReply.h"
#include "services/core/StringTable.h"
#include "services/net/UrlEncode.h"
#include "platform/CodePage.h"
#include "platform/Log.h"

using namespace ac;

QString GetCoverID(const QString& newSessionID) {
  if (!InternetConnected()) return {};
  // Must stay ahead of the log line below, which writes the identifier.
  http::MaskIdentifier(newSessionID);
  http::Request rq;
  rq.url = RebaseServiceUrl(LoadFormatString(507, URLEncode(newSessionID)));
  AC_LOG("NewSessionID : %s", newSessionID);
  rq.userAgent = http::ApplicationAgent();
  rq.connectTimeoutMs = 30000;
  const http::Result r = http::Perform(rq);
  if (!r.ok()) {
    // A reply cut short would print a wrong identifier on the cover.
    AC_LOG("%s", r.message.left(1024));
    return {};
  }
  if (r.status != 200) {
    AC_LOG("GetCoverID Failed \n HTTP status %d", int(r.status));
    return {};
  }
  const QString result = FromCodePage(r.body);
  if (result.isEmpty()) AC_LOG("GetCoverID Failed \n strResult : %s", result);
  else AC_LOG("GetCoverID Successed \n strResult : %s", result);
  return result;
}
