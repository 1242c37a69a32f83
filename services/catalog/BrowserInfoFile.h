#pragma once
// The service's address and browser replies (IPAddress.xml, BrowserInfo.xml:
// Parameter with the caller's address, or the browser to open pages with).
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

#include <QString>

// The address the service saw; empty when the reply has none.
QString GetIPAddress(CXML& xml);
// 1 read, 0 not.
int GetBrowserInfo(CXML& xml, ST_XML_BROWSERINFO* browser);
