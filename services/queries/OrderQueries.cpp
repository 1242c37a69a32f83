/*
 * Handles the exchanges with the service around an order: the login result with its basket page,
 * the machine's address and browser settings, and the book type update. XML answers are fetched
 * into a file by GetXMLData and then read from it by CXML, while the update's short reply is read
 * from memory. Both ways to a basket page end in BasketPageUrl, which gives out an address only on
 * the configured service. GetBrowserInfo first needs an address from GetIPAddress. Being offline
 * gives the same 0 or empty text as a failure.
 */
#include "services/queries/OrderQueries.h"

#include "services/catalog/Catalog.h"
#include "services/catalog/CoverCatalogue.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpClient.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "services/net/ServiceReply.h"
#include "services/net/UrlEncode.h"
#include "services/xml/XML.h"
#include "services/catalog/BrowserInfoFile.h"
#include "services/catalog/LoginReply.h"
#include "platform/CodePage.h"
#include "platform/Log.h"

#include <chrono>

#include <QDir>
#include <QUrl>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ac {
namespace {

inline constexpr int kXmlTimeoutSeconds = 10;
inline constexpr int kUpdateTimeoutMs = 30000;
// Shared by DefaultBrowserInfo, which sets it, and IsDefaultBrowser, which compares with it, so
// the two stay in step.
const QString kDefaultSubKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE");

// Nothing but printable characters other than blanks may come from a reply
// into an address.
bool plainAddressText(const QString& text) {
  // An empty text passes, so the caller has to test for that itself.
  for (const QChar c : text)
    if (c.unicode() <= 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

std::uint32_t TickCount() {
  using namespace std::chrono;
  // The cut to 32 bits makes the count wrap after about 49.7 days, so it serves to vary an
  // address, not to measure time.
  return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// An http(s) address naming the service host on any scheme or port (it is
// then moved onto the configured scheme and port).
bool OnServiceHostName(const QString& url) {
  const std::optional<http::Origin> origin = http::OriginOf(url);
  if (!origin) return false;
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || !parsed.userInfo().isEmpty()) return false;
  const ServiceEndpoint service = GetServiceEndpoint();
  // The transfer layer's reading of the host and QUrl's must both match. Scheme and port are left
  // out of the comparison, unlike in IsOnServiceHost.
  return origin->host.compare(service.host, Qt::CaseInsensitive) == 0 &&
         parsed.host().compare(service.host, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString BasketPageUrl(const QString& basketPath, const QString& uniqueId, const QString& memberId,
                      const QString& sessionId) {
  QString path = basketPath;
  // A full address in the reply must name the service host; its path is taken
  // onto the configured address.
  if (path.contains(QLatin1String("://"))) {
    const QUrl full(path, QUrl::StrictMode);
    if (!full.isValid() || full.hasQuery() || full.hasFragment() || !IsOnServiceHost(path)) return {};
    // Taken fully encoded, so an escaped blank stays "%20" and passes the character test below
    // instead of turning into a real blank.
    path = full.path(QUrl::FullyEncoded);
  }
  // A '?' or '#' here would end the path early and turn the rest of it into a query or fragment.
  if (path.isEmpty() || !plainAddressText(path) || path.contains(u'?') || path.contains(u'#') ||
      path.contains(u'\\'))
    return {};
  while (path.startsWith(u'/')) path.remove(0, 1);
  const QString url = RebaseServiceUrl(LoadFormatString(296, path, URLEncode(uniqueId), URLEncode(memberId),
                                                        URLEncode(sessionId)));
  // Checked once more on the finished address, because text from the reply has been built into it.
  return IsOnServiceHost(url) ? url : QString();
}

QString BasketPageForOrder(const QString& basketUrl, const ST_DEFAULT_PARAM& param) {
  if (!IsOnServiceHost(basketUrl)) return {};
  const QUrl page(basketUrl, QUrl::StrictMode);
  if (!page.isValid()) return {};
  // Only the path of the earlier address is used. Its query is dropped and the identifiers are
  // filled in again from param.
  return BasketPageUrl(page.path(QUrl::FullyEncoded), param.m_strUniqueID, param.m_strMemberID,
                       param.m_strNewSessionID);
}

int SetUploadInfo(const ST_DEFAULT_PARAM& param, const QString& xmlFolder, QString* basketUrl, QString* failure) {
  // Cleared first, so a text found here after the call means that the fetch failed. The other
  // failures return 0 and leave it empty.
  if (failure) failure->clear();
  if (!InternetConnected()) return 0;
  const QString url = RebaseServiceUrl(LoadFormatString(294, QString()));
  AC_LOG("%s", url);
  const QString local = QDir(xmlFolder).filePath(LoadFormatString(184));
  // the caller tells a failed fetch, in one text
  if (!GetXMLData(local, CP_UTF8, kXmlTimeoutSeconds, url, false)) {
    if (failure) *failure = LoadFormatString(116, url);
    return 0;
  }
  CXML xml(local, 1);
  if (!xml.m_bLoadStatus) {
    AC_LOG("XML Load Failed");
    return 0;
  }
  ST_XML_LOGINRESULT result;
  if (!GetLoginResult(xml, &result, nullptr)) {
    AC_LOG("%s", LoadFormatString(115, QStringLiteral("SetUploadInfo")));
    return 0;
  }
  // Any other result code ends the call without a log line, and *basketUrl keeps its old value, as
  // it does on every failure.
  if (result.strResultCode != QLatin1String("0000")) return 0;
  // Has to come before the session identifier is put into an address.
  http::MaskIdentifier(param.m_strNewSessionID);
  const QString basket =
      BasketPageUrl(result.strBasketURL, param.m_strUniqueID, param.m_strMemberID, param.m_strNewSessionID);
  if (basket.isEmpty()) {
    AC_LOG("basket page off the service host ignored");
    return 0;
  }
  if (basketUrl) *basketUrl = basket;
  return 1;
}

QString LocalIPAddress() {
  char name[256] = {};
  // The buffer is zeroed and its last byte held back, so the name stays terminated even when it is
  // cut.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  addrinfo hints{};
  // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in in the loop valid.
  hints.ai_family = AF_INET;
  // Without a socket type the list would repeat each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &list) != 0 || !list) return {};
  QString first;
  // Every address is logged, but the first one that converts is the one returned.
  for (addrinfo* a = list; a; a = a->ai_next) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
    AC_LOG("IPAddress : %s", QString::fromLatin1(text));
    if (first.isEmpty()) first = QString::fromLatin1(text);
  }
  // The texts have been copied into QStrings by now, so the list can go.
  freeaddrinfo(list);
  return first;
}

QString GetIPAddress(const QString& workFolder) {
  QString address = LocalIPAddress();
  if (!InternetConnected()) return {};
  const QString url = ServiceUrl(QStringLiteral("/photobook/getIPAddress.php?uip=") + URLEncode(address));
  const QString local = QDir(workFolder).filePath(QStringLiteral("IPAddress.xml"));
  // A failed fetch gives an empty text, not the local address. The local one is returned only when
  // a reply was stored but could not be loaded or named no address.
  if (!GetXMLData(local, CP_UTF8, kXmlTimeoutSeconds, url)) return {};
  CXML xml(local, 1);
  if (xml.m_bLoadStatus) {
    // This is the overload that reads a loaded document, not a recursive call.
    const QString reported = GetIPAddress(xml);
    if (!reported.isEmpty()) address = reported;
  }
  return address;
}

int GetBrowserInfo(const QString& workFolder, ST_XML_BROWSERINFO* browser) {
  if (!browser || !InternetConnected()) return 0;
  const QString address = GetIPAddress(workFolder);
  if (address.isEmpty()) return 0;
  const QString url = ServiceUrl(QStringLiteral("/photobook/browserInfo.php?uip=") + URLEncode(address));
  const QString local = QDir(workFolder).filePath(QStringLiteral("BrowserInfo.xml"));
  if (!GetXMLData(local, CP_UTF8, kXmlTimeoutSeconds, url)) return 0;
  CXML xml(local, 1);
  if (!xml.m_bLoadStatus) return 0;
  // The reader overwrites only the elements it finds.
  ST_XML_BROWSERINFO read = *browser;
  // Reading goes into the copy, so a failure halfway leaves *browser as the caller set it, and
  // elements absent from the reply keep their earlier values.
  if (!GetBrowserInfo(xml, &read)) return 0;
  *browser = read;
  return 1;
}

QString BookTypeUpdateUrl(const QString& dbUpdateUrl, const QString& sessionId, int bookType, const QString& coverName,
                          QChar coverCode, std::uint32_t tick) {
  // Cuts the last segment: "/a/b/update.php" becomes "/a/b". Without a slash lastIndexOf gives -1,
  // which is raised to 0 and leaves an empty base.
  QString base = dbUpdateUrl.left(std::max<qsizetype>(0, dbUpdateUrl.lastIndexOf(u'/')));
  // An address on the service host follows the configured scheme and port.
  if (base.contains(QLatin1String("://"))) {
    // The slash closes a base that is only scheme and host. For such a base RebaseServiceUrl
    // returns the service base with "/" at its end, which the loop below removes again.
    if (OnServiceHostName(base + u'/')) base = RebaseServiceUrl(base);
  } else {
    base = ServiceUrl(base);
  }
  while (base.endsWith(u'/')) base.chop(1);
  // An empty cover name or a null cover code still sends its parameter, with nothing after the
  // "=". A tick of 1234 ends the address in "&dummy=1234d".
  return base + QStringLiteral("/sUpdate.php?sid=") + URLEncode(sessionId) + QStringLiteral("&booktype=") +
         QString::number(bookType) + QStringLiteral("&covername=") + URLEncode(coverName) +
         QStringLiteral("&maincode=") + URLEncode(coverCode.isNull() ? QString() : QString(coverCode)) +
         QStringLiteral("&dummy=") + QString::number(tick) + u'd';
}

bool BookTypeUpdateAccepted(const QString& reply) {
  if (reply.isEmpty()) return false;
  // Only the first character of the value counts: "transres=1" is accepted, "TRANSRES=0" is not.
  return TransResAccepted(UpperReply(reply));
}

int CallDBUpdateBookType(const ST_DEFAULT_PARAM& param) {
  if (!InternetConnected()) return 0;
  // Covers other than leather send an empty name, even when param holds one.
  const QString coverName = param.m_dwCoverType == ac::kCoverLeather ? param.m_strCoverName : QString();
  http::MaskIdentifier(param.m_strNewSessionID);
  http::Request rq;
  rq.url = BookTypeUpdateUrl(param.m_strURL_DBUpdate, param.m_strNewSessionID, int(param.m_dwBookType), coverName,
                             param.m_chCoverCode, TickCount());
  AC_LOG("BookType : %d, CoverName : %s, MainCode : %s", int(param.m_dwBookType), coverName,
         QString(param.m_chCoverCode));
  rq.userAgent = http::ApplicationAgent();
  rq.connectTimeoutMs = kUpdateTimeoutMs;
  rq.receiveTimeoutMs = kUpdateTimeoutMs;
  const http::Result r = http::Perform(rq);
  if (!r.ok()) {
    AC_LOG("DB Update Failed\nResult : %s", r.message.left(1024));
    return 0;
  }
  // A status other than 200 is turned into an empty reply, which BookTypeUpdateAccepted refuses,
  // so it takes the same failure path as a refusal.
  const QString reply = r.status == 200 ? FromCodePage(r.body) : QString();
  if (!BookTypeUpdateAccepted(reply)) {
    AC_LOG("DB Update Failed\nResult : %s", reply.left(1024));
    return 0;
  }
  AC_LOG("DB Update Successed\nResult : %s", reply.left(1024));
  return 1;
}

void DefaultBrowserInfo(ST_XML_BROWSERINFO* browser) {
  if (!browser) return;
  browser->strIPAddress.clear();
  browser->strAgent = QStringLiteral("IE");
  browser->strProgID = QStringLiteral("IE.HTTP");
  browser->strSubKey = kDefaultSubKey;
}

// The comparison is exact, so the same key in other letter case does not count as the default.
bool IsDefaultBrowser(const ST_XML_BROWSERINFO& browser) { return browser.strSubKey == kDefaultSubKey; }

}  // namespace ac
