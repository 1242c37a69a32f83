// The service's clip-art catalogue.
#include "services/catalog/ClipArtCatalogue.h"

#include "services/catalog/CatalogNodes.h"
#include "services/core/StringTable.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

#include <memory>

using namespace ac::xml;

// The result order is favourites at the front of list, then whatever list already held, then hot,
// new and the catalogue folders in document order. The early returns leave list untouched, but
// once the three fixed folders are in they stay, so a 0 does not prove that list is unchanged.
int GetClipArtData(CXML& xml, ClipArtFolderList* list) {
  if (!xml.Document() || !list) return 0;
  Node root = xml.SelectRoot("ClipArts", "GetClipArtData");
  if (!root) return 0;
  const std::vector<Node> folders = ac::catalog::SelectBelow(xml.Document(), "ClipArts", "Folder");
  AC_LOG("nFolderCnt : %d", int(folders.size()));

  auto favourites = std::make_unique<ST_XML_CLIPART_FOLDER>();
  favourites->strCategory = LoadFormatString(464);
  favourites->dwKind = CLIPART_KIND_FAVORITE;
  auto hot = std::make_unique<ST_XML_CLIPART_FOLDER>();
  hot->strCategory = LoadFormatString(407);
  hot->dwKind = CLIPART_KIND_HOT;
  auto fresh = std::make_unique<ST_XML_CLIPART_FOLDER>();
  fresh->strCategory = LoadFormatString(408);
  fresh->dwKind = CLIPART_KIND_NEW;
  // Taken before the folders are moved into list: the move hands over the owning pointer, not the
  // folder itself, so these addresses stay good while list grows.
  XmlFileList* hotFiles = &hot->files;
  XmlFileList* newFiles = &fresh->files;
  list->insert(list->begin(), std::move(favourites));
  list->push_back(std::move(hot));
  list->push_back(std::move(fresh));

  int result = 0;
  for (Node folderNode : folders) {
    auto folder = std::make_unique<ST_XML_CLIPART_FOLDER>();
    folder->dwKind = CLIPART_KIND_CATALOGUE;
    // A Category that is present but empty counts as missing, so no nameless folder reaches list.
    const bool hasCategory = GetAttributeData(folderNode, "Category", &folder->strCategory) && !folder->strCategory.isEmpty();
    if (!hasCategory) {
      AC_LOG("Get Category is failed(%s)", folder->strCategory);
      result = 0;
      continue;
    }
    if (GetClipArtFileList(folderNode, &folder->files, hotFiles, newFiles)) {
      list->push_back(std::move(folder));
      result = 1;
    } else {
      AC_LOG("GetClipArtFileList is failed");
      result = 0;
    }
  }
  return result;
}

