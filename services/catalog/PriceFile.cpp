// The price list.
#include "services/catalog/PriceFile.h"

#include "services/catalog/CatalogNodes.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

#include <memory>
#include <QStringList>

using namespace ac::xml;

// Reads each items child of the result root as a price kind and each child node of that as one
// price, both in file order. Kinds are appended to the caller's list, which is not emptied first.
// The attribute reads are not checked, so an incomplete entry is still kept, and a 1 means only
// that the result root was found.
int GetPriceInfo(CXML& xml, PriceKindList* list) {
  if (!xml.Document() || !list) return 0;
  Node root = xml.SelectRoot("result", "GetPriceInfo");
  if (!root) return 0;
  for (Node kindNode = root.first_child(); kindNode; kindNode = kindNode.next_sibling()) {
    if (!ac::catalog::IsElement(kindNode, "items")) continue;
    // The nothrow form turns a failed allocation into a null pointer. For a kind that ends the
    // loop and keeps the kinds read so far.
    std::unique_ptr<ST_XML_PRICE_KIND> kind(new (std::nothrow) ST_XML_PRICE_KIND());
    if (!kind) {
      AC_LOG("pKind is NULL");
      break;
    }
    GetAttributeData(kindNode, "name", kind->szName, 63);
    GetAttributeData(kindNode, "title", kind->szTitle, 63);
    GetAttributeData(kindNode, "subtitle", kind->szSubTitle, 63);
    GetAttributeInt(kindNode, "kid", &kind->nKindID);
    GetAttributeInt(kindNode, "color_id", &kind->nColorID);
    GetAttributeData(kindNode, "main_code", &kind->cMainCode, 1);
    GetAttributeInt(kindNode, "act", &kind->nActive);
    GetAttributeData(kindNode, "message", kind->szMessage, 4095);
    for (Node itemNode = kindNode.first_child(); itemNode; itemNode = itemNode.next_sibling()) {
      std::unique_ptr<ST_XML_PRICE> item(new (std::nothrow) ST_XML_PRICE());
      if (!item) continue;
      GetAttributeFloat(itemNode, "base", &item->fBase);
      GetAttributeFloat(itemNode, "unit", &item->fUnit);
      GetAttributeFloat(itemNode, "base_sale", &item->fBaseSale);
      GetAttributeFloat(itemNode, "unit_sale", &item->fUnitSale);
      GetAttributeData(itemNode, "size_text", item->szSizeText, 15);
      GetAttributeData(itemNode, "direction", &item->cDirection, 1);
      GetAttributeInt(itemNode, "sale_flag", &item->nSaleFlag);
      QString color;
      GetAttributeData(itemNode, "sale_text_color", &color);
      const QStringList parts = color.split(u',');
      // The colour is text such as "255,128,0", packed with red in the lowest byte: 255 | 128 << 8
      // | 0 << 16 gives 0x0080FF. Components that are absent stay 0, a fourth is ignored, and the
      // mask keeps the low eight bits, so 256 becomes 0.
      uint32_t rgb[3] = {0, 0, 0};
      for (int i = 0; i < 3 && i < parts.size(); ++i)
        rgb[i] = uint32_t(ac::XmlToInt(parts[i].toUtf8().constData())) & 0xFF;
      item->crSaleTextColor = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
      GetAttributeData(itemNode, "img_item", item->szImgItem, 255);
      GetAttributeData(itemNode, "img_info", item->szImgInfo, 255);
      GetAttributeData(itemNode, "img_thum", item->szImgThum, 255);
      GetAttributeUInt(itemNode, "book_type", &item->dwBookType);
      kind->items.push_back(std::move(item));
    }
    list->push_back(std::move(kind));
  }
  return 1;
}

