// The list of pictures kept on the service.
#include "services/catalog/ServerImageList.h"

#include "services/catalog/CatalogNodes.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

#include <memory>

using namespace ac::xml;

// Appends one entry per FileName element below Cover, with the label from its attribute and the
// file name from its text. A failed allocation empties the whole list, including entries the
// caller had put there before. A Cover without any FileName is a success with nothing added.
int GetServerImageList(CXML& xml, ServerImageList* list) {
  if (!xml.Document() || !list) return 0;
  if (!xml.SelectRoot("Cover", "GetServerImageList")) return 0;
  const std::vector<Node> names = ac::catalog::SelectBelow(xml.Document(), "Cover", "FileName");
  for (Node node : names) {
    std::unique_ptr<ST_XML_SERVER_IMAGE_DATA> entry(new (std::nothrow) ST_XML_SERVER_IMAGE_DATA());
    if (!entry) {
      AC_LOG("memory allocated failed");
      list->clear();
      return 0;
    }
    GetAttributeData(node, "Label", entry->szLabel, 255);
    CopyToFixed(entry->szFileName, NodeText(node));
    list->push_back(std::move(entry));
  }
  return 1;
}

