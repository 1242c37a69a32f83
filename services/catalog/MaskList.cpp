// The mask list.
#include "services/catalog/MaskList.h"

#include "services/catalog/CatalogNodes.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

using namespace ac::xml;

// Collects each Group found below a Mask element, at whatever depth, with its Info children as
// masks. An empty result covers a missing document, a missing Mask element and a list without
// groups; count, when given, is 0 in all three, and only the log line tells a failure from an
// empty list.
std::vector<ST_XML_MASK_GROUP> GetMaskData(CXML& xml, int* count) {
  std::vector<ST_XML_MASK_GROUP> groups;
  if (count) *count = 0;
  if (!xml.Document()) {
    AC_LOG("Invalidate Parameter");
    return groups;
  }
  Node root = xml.Document()->find_node([](Node n) { return ac::catalog::IsElement(n, "Mask"); });
  if (!root) {
    AC_LOG("GetMaskData Failed");
    return groups;
  }
  const std::vector<Node> nodes = ac::catalog::SelectBelow(xml.Document(), "Mask", "Group");
  if (count) *count = int(nodes.size());
  if (nodes.empty()) return groups;
  groups.resize(nodes.size());
  for (size_t g = 0; g < nodes.size(); ++g) {
    ST_XML_MASK_GROUP& group = groups[g];
    GetAttributeData(nodes[g], "title", group.szTitle, 31);
    for (Node child = nodes[g].first_child(); child; child = child.next_sibling()) {
      if (!ac::catalog::IsElement(child, "Info")) continue;
      ST_XML_MASK mask;
      GetAttributeUInt(child, "ResourceID", &mask.nResourceID);
      GetAttributeData(child, "Type", mask.szType, 7);
      // The comparison is case-sensitive: a type of "png" leaves the rectangle as ST_XML_MASK sets
      // it up.
      if (FixedToString(mask.szType) == QLatin1String("PNG"))
        GetAttributeRect(child, "Rect", &mask.rect, 1.0f);
      group.masks.push_back(mask);
    }
  }
  return groups;
}

