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

namespace {
inline constexpr unsigned kDefaultPageMaximum = 80;
}

int GetBookMaximumCount(unsigned* maximum, int bookType, QChar mainCode) {
  unsigned value = kDefaultPageMaximum;
  if (maximum) *maximum = value;
  if (!InternetConnected()) return 1;
  http::Request rq;
  rq.url = FormatPrintf(QStringLiteral("%s?booktype=%d&maincode=%s"), RebaseServiceUrl(LoadFormatString(510)), bookType,
                        URLEncode(QString(mainCode)));
  AC_LOG("%s", rq.url);
  rq.userAgent = http::ApplicationAgent();
  rq.followRedirects = true;
  rq.connectTimeoutMs = 20000;
  const http::Result r = http::Perform(rq);
  if (!r.ok()) {
    AC_LOG("%s", r.message.left(1024));
  } else if (r.status != 200) {
    AC_LOG("HTTP status %d", int(r.status));
  } else if (!r.body.isEmpty()) {
    const QString reply = UpperReply(FromCodePage(r.body));
    AC_LOG("%s", reply);
    const int n = TransResNumber(TransResValue(reply, 2));
    if (n > 0) value = unsigned(n);
  }
  if (maximum) *maximum = value;
  return 1;
}

QString GetCoverID(const QString& newSessionID) {
  if (!InternetConnected()) return {};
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
