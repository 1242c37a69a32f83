// The resource-update list.
#include "services/catalog/ResourceList.h"

#include "services/catalog/CatalogNodes.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

#include <memory>

using namespace ac::xml;

// Collects the children of setup whose folivan attribute is exactly "1" and passes over those with
// another value. A child without the attribute ends the read with 0, but the records added before
// it stay in the caller's list, so a 0 does not mean that the list is unchanged.
int GetResourceInfo(CXML& xml, ResourceInfoList* list) {
  if (!xml.Document() || !list) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  Node setup = xml.Document()->find_node([](Node n) { return ac::catalog::IsElement(n, "setup"); });
  if (!setup) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  for (Node child = setup.first_child(); child; child = child.next_sibling()) {
    QString product;
    if (!GetAttributeData(child, "folivan", &product)) {
      AC_LOG("Get ResourceInfo Failed : %s", product);
      return 0;
    }
    if (product != QLatin1String("1")) continue;
    auto rec = std::make_unique<ST_XML_RESOURCEINFO>();
    GetAttributeData(child, "name", &rec->strName);
    GetAttributeData(child, "version", &rec->strVersion);
    GetAttributeData(child, "url", &rec->strURL);
    list->push_back(std::move(rec));
  }
  return 1;
}

