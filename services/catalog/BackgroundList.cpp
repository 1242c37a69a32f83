// The background list.
#include "services/catalog/BackgroundList.h"

#include "services/catalog/CatalogNodes.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

#include <memory>
#include <new>

using namespace ac::xml;

// Reads the background list into one record per Group element below Data, in file order, with the
// pictures that ReadPictureEntry accepts for the book type. The count is written only once the
// root has been selected, so a missing document or root leaves the caller's value as it was.
std::vector<ST_XML_BG_GROUP> GetBackgroundData(CXML& xml, int bookType, int* count) {
  std::vector<ST_XML_BG_GROUP> groups;
  if (!xml.Document()) return groups;
  if (!xml.SelectRoot("Data", "GetBackgroundData")) return groups;
  const std::vector<Node> nodes = ac::catalog::SelectBelow(xml.Document(), "Data", "Group");
  if (count) *count = int(nodes.size());
  if (nodes.empty()) return groups;
  try {
    // All records are made up front, so a group keeps its place even when none of its pictures
    // suit the book type and its item list stays empty.
    groups.resize(nodes.size());
    for (size_t g = 0; g < nodes.size(); ++g) {
      ST_XML_BG_GROUP& group = groups[g];
      GetAttributeData(nodes[g], "title", group.szTitle, 31);
      for (Node child = nodes[g].first_child(); child; child = child.next_sibling()) {
        uint32_t warp = 4;
        QString fileName;
        if (!ac::catalog::ReadPictureEntry(child, bookType, &warp, &fileName)) continue;
        auto item = std::make_unique<ST_XML_BG_ITEM>();
        InitImageData(&item->Image);
        item->WrapMode = warp;
        // A name that would not fit its field is dropped rather than cut:
        // a cut name would fetch another picture.
        if (fileName.size() > 255) {
          AC_LOG("file name too long : %s", fileName.left(64));
          continue;
        }
        CopyToFixed(item->szFileName, fileName);
        group.items.push_back(std::move(item));
      }
    }
  } catch (const std::bad_alloc&) {
    AC_LOG("memory allocated failed");
    // Running out of memory midway gives up the whole list and sets the count back to 0, so the
    // caller doesn't get a half-filled one.
    for (auto& g : groups) DestroyGroupItems(&g);
    groups.clear();
    if (count) *count = 0;
  }
  return groups;
}

