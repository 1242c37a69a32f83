// The service's notice.
#include "services/catalog/NoticeFile.h"

#include "services/catalog/CatalogNodes.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

using namespace ac::xml;

// Reads the notice from two elements looked up by name anywhere in the document. Information is
// required and supplies the login flag, folded to 0 or 1. Notice is optional: without it the call
// still returns 1 and the display, address, run and size fields keep what the caller had in them.
int GetNoticeInfo(CXML& xml, ST_XML_NOTICEINFO* notice) {
  if (!xml.Document() || !notice) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  Node info = xml.Document()->find_node([](Node n) { return ac::catalog::IsElement(n, "Information"); });
  if (!info) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  int32_t pass = 0;
  GetElementInt(info, "LoginPass", &pass);
  notice->nLoginPass = pass != 0 ? 1 : 0;
  Node n = xml.Document()->find_node([](Node x) { return ac::catalog::IsElement(x, "Notice"); });
  if (n) {
    GetElementText(n, "ShowDisplay", &notice->strShowDisplay);
    GetElementText(n, "URL", &notice->strURL);
    GetElementText(n, "Run", &notice->strRun);
    GetElementUInt(n, "Width", &notice->dwWidth);
    GetElementUInt(n, "Height", &notice->dwHeight);
  }
  return 1;
}

