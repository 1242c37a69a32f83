#pragma once
// The login reply (Login.xml: Data with the result, the member and the
// shared albums).
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

// 1 read, 0 not; albums may be null.
int GetLoginResult(CXML& xml, ST_XML_LOGINRESULT* result, AlbumDataList* albums);
