// The model-album gallery list.
#include "services/catalog/OpenAlbumList.h"

#include "services/catalog/CatalogNodes.h"
#include "services/xml/XmlValues.h"

#include <memory>
#include <set>

using namespace ac::xml;

// Reads the gallery list into records and writes the bookmarked ones back in the same shape, Info
// elements with a cid attribute, which is what mode 1 reads. Reading appends to the caller's list
// and stops at the first bad entry, so after a 0 the earlier entries are still there.
int GetOpenAlbumList(CXML& xml, ST_XML_OPENALBUM_LIST* list, int mode) {
  if (!xml.Document() || !list) return 0;
  Node root = xml.SelectRoot("Data", "GetOpenAlbumList");
  if (!root) return 0;
  if (Node cur = root.child("curPage")) list->nCurPage = ac::XmlToInt(NodeText(cur).toUtf8().constData());
  if (Node total = root.child("totalPage")) list->nPageCount = ac::XmlToInt(NodeText(total).toUtf8().constData());
  for (Node info : ac::catalog::SelectBelow(xml.Document(), "Data", "Info")) {
    auto entry = std::make_unique<ST_XML_OPENALBUM_DATA>();
    entry->nBookmarked = mode;
    const bool hasId = GetAttributeData(info, "cid", &entry->strAlbumID);
    bool accepted = hasId;
    if (mode == 0) {
      accepted = false;
      if (hasId && GetAttributeData(info, "thumb", &entry->strThumb)) {
        entry->strPictureURL = NodeText(info);
        accepted = !entry->strPictureURL.isEmpty();
      }
    }
    if (!accepted) {
      FreeOpenAlbumData(std::move(entry));
      return 0;
    }
    list->entries.push_back(std::move(entry));
  }
  return 1;
}

int SaveOpenAlbumList(CXML& xml, const std::vector<std::unique_ptr<ST_XML_OPENALBUM_DATA>>* list) {
  if (!list) return 0;
  // The set removes duplicate ids and sorts them as text, so the list order is not kept: "7",
  // "12", "7" is written as "12", "7".
  std::set<QString> ids;
  for (const auto& e : *list)
    if (e && e->nBookmarked) ids.insert(e->strAlbumID);
  Node data = xml.BeginListDocument("Data");
  if (!data) return 0;
  for (const QString& id : ids) {
    Node info = data.append_child("Info");
    if (info) SetAttributeText(info, "cid", id);
  }
  // Save reports success as 0, the reverse of this function. With no bookmarks a Data element
  // without entries is saved.
  return xml.Save() == 0 ? 1 : 0;
}
