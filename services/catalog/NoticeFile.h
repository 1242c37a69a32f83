#pragma once
// The service's notice (NoticeInfo.xml: Information and Notice elements).
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

// 1 read, 0 not.
int GetNoticeInfo(CXML& xml, ST_XML_NOTICEINFO* notice);
