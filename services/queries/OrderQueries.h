#pragma once
// The four short exchanges of an order with the service host: the login
// check that yields the basket page, the computer's address as the service
// sees it, the user's browser as the service knows it, and the book type's
// registration for the order. All are plain GETs on the configured service
// address (its scheme too, so an https service is asked over https); every
// query value is URL-encoded and the session id never reaches the log.
#include "services/net/ServiceAddress.h"  // IsOnServiceHost
#include "services/xml/DefaultParam.h"

#include <QChar>
#include <QString>
#include <cstdint>

struct ST_XML_BROWSERINFO;

namespace ac {

// The basket page: the service host with the reply's basket path and the
// three identifiers (each URL-encoded). Empty when the result does not lie
// on the configured service host (a reply never sends the user elsewhere).
QString BasketPageUrl(const QString& basketPath, const QString& uniqueId, const QString& memberId,
                      const QString& sessionId);

// The basket page of the order that param names: the page of basketUrl (a
// basket address found earlier in the run, by a login or the login check)
// with param's three identifiers, so that it never names the session of an
// earlier attempt. Empty when basketUrl is no address on the service host.
QString BasketPageForOrder(const QString& basketUrl, const ST_DEFAULT_PARAM& param);

// The login check (Login.xml in xmlFolder): 1 with *basketUrl set when the
// service answered with result "0000" and a basket page on the service host;
// else 0 and *basketUrl untouched. A failed fetch tells nothing itself: it
// leaves text 116 in *failure for the caller to tell (empty otherwise).
int SetUploadInfo(const ST_DEFAULT_PARAM& param, const QString& xmlFolder, QString* basketUrl, QString* failure);

// The first address of this computer's host name in dotted form, empty when
// the name does not resolve.
QString LocalIPAddress();
// The address as the service reports it (IPAddress.xml in workFolder); the
// local address when the reply holds none; empty offline or on failure.
QString GetIPAddress(const QString& workFolder);
// Fills browser from the service (BrowserInfo.xml in workFolder); 1 when the
// reply was read. Fields the reply leaves out keep the caller's values.
int GetBrowserInfo(const QString& workFolder, ST_XML_BROWSERINFO* browser);

// The book-type update address: the folder of URL_DBUpdate (moved onto the
// configured scheme when it names the service host), then the query with each
// value URL-encoded and the tick count followed by a literal "d".
QString BookTypeUpdateUrl(const QString& dbUpdateUrl, const QString& sessionId, int bookType, const QString& coverName,
                          QChar coverCode, std::uint32_t tick);
// The reply rule: upper-cased, the character 9 after the first "TRANSRES" is "1".
bool BookTypeUpdateAccepted(const QString& reply);
// Registers the book type for the order (30-second time-out). The cover name
// is sent only for a material cover (cover type 1). 1 when the service confirmed.
int CallDBUpdateBookType(const ST_DEFAULT_PARAM& param);

// The fixed browser record of the order road before the service's answer.
void DefaultBrowserInfo(ST_XML_BROWSERINFO* browser);
// The order road treats the browser as the built-in one exactly when the
// record's key is still the default.
bool IsDefaultBrowser(const ST_XML_BROWSERINFO& browser);

}  // namespace ac
