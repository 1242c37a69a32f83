/*
 * Asks the service for a book's page maximum and falls back to the catalogue's default whenever no
 * usable number arrives. Failures are logged but not returned, so the caller always gets 1 and a
 * value it can use.
 */
#include "services/queries/BookMaximum.h"

#include "services/catalog/BookCatalogue.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "services/net/ServiceReply.h"
#include "services/net/UrlEncode.h"
#include "platform/CodePage.h"
#include "platform/Log.h"

using namespace ac;

int GetBookMaximumCount(unsigned* maximum, int bookType, QChar mainCode) {
  unsigned value = ac::kDefaultPageMaximum;
  // Written before the online check, so the early return leaves the default in place as well. A
  // null maximum is allowed.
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
    // A missing value, text without digits, zero and a negative number all fail this test and keep
    // the default; "TRANSRES=64" gives 64.
    if (n > 0) value = unsigned(n);
  }
  if (maximum) *maximum = value;
  return 1;
}
