// The service's browser information reply.
#include "services/catalog/BrowserInfoFile.h"

#include "services/catalog/CatalogNodes.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

using namespace ac::xml;

// Takes the caller's address or the browser fields from the first Parameter element found at any
// depth of the reply. Both readers log what they read. Here a missing document and a missing
// Parameter both give an empty string, so a caller can't tell them apart.
QString GetIPAddress(CXML& xml) {
  if (!xml.Document()) {
    AC_LOG("Invalidate Parameter");
    return {};
  }
  Node p = xml.Document()->find_node([](Node n) { return ac::catalog::IsElement(n, "Parameter"); });
  if (!p) {
    if (CLog* log = GetLog()) log->Log(LogSourceName(__FILE__), __LINE__, "GetBrowserInfo", QStringLiteral("Invalidate Parameter"));
    return {};
  }
  QString ip;
  GetElementText(p, "IPAddress", &ip);
  AC_LOG("IPAddress:%s", ip);
  return ip;
}

// A result of 1 means only that a Parameter was found; the four field reads aren't checked one by
// one. On 0 the record is left untouched.
int GetBrowserInfo(CXML& xml, ST_XML_BROWSERINFO* browser) {
  if (!xml.Document() || !browser) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  Node p = xml.Document()->find_node([](Node n) { return ac::catalog::IsElement(n, "Parameter"); });
  if (!p) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  GetElementText(p, "IPAddress", &browser->strIPAddress);
  GetElementText(p, "Agent", &browser->strAgent);
  GetElementText(p, "ProgID", &browser->strProgID);
  GetElementText(p, "SubKey", &browser->strSubKey);
  AC_LOG("IPAddress:%s", browser->strIPAddress);
  AC_LOG("Agent:%s", browser->strAgent);
  AC_LOG("ProgID:%s", browser->strProgID);
  AC_LOG("SubKey:%s", browser->strSubKey);
  return 1;
}

