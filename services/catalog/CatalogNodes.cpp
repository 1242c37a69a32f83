// The node helpers of the catalogue readers.
#include "services/catalog/CatalogNodes.h"

#include "services/catalog/BookCatalogue.h"
#include "services/catalog/Catalog.h"
#include "services/core/StringTable.h"
#include "services/xml/XmlValues.h"

#include <cstring>
#include <string>

using namespace ac::xml;

namespace ac::catalog {

// Finds the elements of a catalogue file and decides which picture entries suit a book type.
// SelectBelow gathers the nodes, and ReadPictureEntry then judges a single entry and builds its
// file name.
bool IsElement(Node n, const char* name) {
  return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

std::vector<Node> SelectBelow(const pugi::xml_document* doc, const char* outer, const char* inner) {
  std::vector<Node> out;
  if (!doc) return out;
  // The double slashes match at any depth: "Data" and "Group" give "//Data//Group", so Group
  // needn't be a direct child.
  const std::string xpath = std::string("//") + outer + "//" + inner;
  // A query that throws yields an empty list, the same as no match.
  try {
    const pugi::xpath_node_set set = doc->select_nodes(xpath.c_str());
    out.reserve(set.size());
    for (const auto& n : set)
      if (n.node()) out.push_back(n.node());
  } catch (const pugi::xpath_exception&) {
  }
  return out;
}

}  // namespace ac::catalog

namespace ac::catalog {

bool ReadPictureEntry(Node node, int bookType, uint32_t* warpMode, QString* fileName) {
  int32_t use = 0, horizon = 0, vertical = 0, rectangle = 0;
  GetAttributeInt(node, "use", &use);
  GetAttributeInt(node, "horizon", &horizon);
  GetAttributeInt(node, "vertical", &vertical);
  GetAttributeInt(node, "rectangle", &rectangle);
  const int cls = BookShapeClass(bookType);
  // For a type outside the catalogue the class is -1, the shape flags are ignored and "use" alone
  // decides.
  if (cls >= 0) {
    const int32_t flag = cls == int(BookShape::kLandscape)  ? horizon
                         : cls == int(BookShape::kPortrait) ? vertical
                                                            : rectangle;
    if (flag == 0) use = 0;
  }
  // A refused entry leaves both outputs unwritten.
  if (use == 0) return false;
  uint32_t warp = 4;
  GetAttributeUInt(node, "WarpMode", &warp);
  QString ext;
  GetAttributeData(node, "Ext", &ext);
  const QString text = NodeText(node);
  *warpMode = warp;
  // Mode 4, also the starting value, names a picture kept per shape: text "bg01" with Ext "jpg"
  // gives "bg01_v.jpg" for a portrait book, and "bg01.jpg" in any other mode.
  if (warp == 4)
    *fileName = ac::FormatPrintf(QStringLiteral("%s%s.%s"), text, BookShapeSuffix(bookType), ext);
  else
    *fileName = ac::FormatPrintf(QStringLiteral("%s.%s"), text, ext);
  return true;
}

}  // namespace ac::catalog
