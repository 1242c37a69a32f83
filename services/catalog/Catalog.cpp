// The records' helpers and the node helpers of the catalogue readers.
#include "services/catalog/Catalog.h"
#include "services/catalog/CatalogNodes.h"
#include "services/core/StringTable.h"
#include "services/xml/XmlValues.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace ac::xml;

namespace ac::catalog {

bool IsElement(Node n, const char* name) {
  return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

std::vector<Node> SelectBelow(const pugi::xml_document* doc, const char* outer, const char* inner) {
  std::vector<Node> out;
  if (!doc) return out;
  const std::string xpath = std::string("//") + outer + "//" + inner;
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

void CopyToFixed(char16_t* buffer, size_t count, const QString& text) {
  if (!buffer || count == 0) return;
  size_t n = std::min(size_t(text.size()), count - 1);
  if (n < size_t(text.size()) && n > 0 && text.at(qsizetype(n) - 1).isHighSurrogate()) --n;
  std::copy_n(text.utf16(), n, buffer);
  buffer[n] = u'\0';
}

QString FixedToString(const char16_t* buffer, size_t count) {
  size_t n = 0;
  while (n < count && buffer[n]) ++n;
  return QString::fromUtf16(buffer, qsizetype(n));
}

int BookTypeShapeClass(int bookType) {
  static const int kClass[12] = {0, 1, 0, 1, 2, 2, 0, 1, 2, 0, 1, 1};
  return bookType >= 0 && bookType < 12 ? kClass[bookType] : -1;
}

void FreeBgItem(std::unique_ptr<ST_XML_BG_ITEM> item) { item.reset(); }

void DestroyGroupItems(ST_XML_BG_GROUP* group) {
  if (group) group->items.clear();
}

void FreeOpenAlbumData(std::unique_ptr<ST_XML_OPENALBUM_DATA> entry) { entry.reset(); }

namespace {
QString shapeSuffix(int shapeClass) {
  switch (shapeClass) {
    case 0: return QStringLiteral("_h");
    case 1: return QStringLiteral("_v");
    case 2: return QStringLiteral("_r");
    default: return {};
  }
}
}  // namespace

namespace ac::catalog {

bool ReadPictureEntry(Node node, int bookType, uint32_t* warpMode, QString* fileName) {
  int32_t use = 0, horizon = 0, vertical = 0, rectangle = 0;
  GetAttributeInt(node, "use", &use);
  GetAttributeInt(node, "horizon", &horizon);
  GetAttributeInt(node, "vertical", &vertical);
  GetAttributeInt(node, "rectangle", &rectangle);
  const int cls = BookTypeShapeClass(bookType);
  if (cls >= 0) {
    const int32_t flag = cls == 0 ? horizon : cls == 1 ? vertical : rectangle;
    if (flag == 0) use = 0;
  }
  if (use == 0) return false;
  uint32_t warp = 4;
  GetAttributeUInt(node, "WarpMode", &warp);
  QString ext;
  GetAttributeData(node, "Ext", &ext);
  const QString text = NodeText(node);
  *warpMode = warp;
  if (warp == 4)
    *fileName = ac::FormatPrintf(QStringLiteral("%s%s.%s"), text, shapeSuffix(cls), ext);
  else
    *fileName = ac::FormatPrintf(QStringLiteral("%s.%s"), text, ext);
  return true;
}

}  // namespace ac::catalog
