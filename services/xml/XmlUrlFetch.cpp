// XML files loaded straight from the service go through the HTTP client.
#include "services/net/HttpTransfer.h"
#include "services/xml/XML.h"

namespace ac {

XmlUrlFetcher DefaultXmlUrlFetcher() {
  // The reason may be null, but the body must point to a buffer; it is assigned only on success,
  // so a failed fetch leaves it as it was.
  return [](const QString& url, QByteArray* body, QString* reason) {
    http::Request rq;
    rq.url = url;
    rq.userAgent = http::ProgramAgent();
    rq.followRedirects = true;
    // Allows 20 seconds to connect and 60 to receive.
    rq.connectTimeoutMs = 20000;
    rq.receiveTimeoutMs = 60000;
    rq.maxBodyBytes = http::MaxBytes(http::FileKind::Xml);
    http::Result r = http::Perform(rq);
    // Any status but 200 fails, even another success code such as 204.
    if (!r.ok() || r.status != 200 || r.tooLarge) {
      if (reason)
        *reason = r.ok() ? QStringLiteral("the service answered %1 for %2").arg(r.status).arg(url)
                         : QStringLiteral("%1 (%2)").arg(r.message).arg(r.error);
      return false;
    }
    *body = std::move(r.body);
    return true;
  };
}

}  // namespace ac
