// The picture download lists.
#include "services/catalog/DownloadList.h"

#include "services/catalog/CatalogNodes.h"
#include "services/core/StringTable.h"
#include "services/xml/XmlValues.h"

#include <memory>

using namespace ac::xml;

// Mode 1 fills name and label and ignores bookType; other modes fill name and warp mode and set no
// label. Records are appended in document order, and a document with a Cover root but no matching
// entries still returns 1.
int GetDownLoadList(CXML& xml, int mode, DownloadDataList* list, int bookType) {
  if (!xml.Document() || !list) return 0;
  if (!xml.SelectRoot("Cover", "GetDownLoadList")) return 0;
  const std::vector<Node> names = ac::catalog::SelectBelow(xml.Document(), "Cover", "FileName");
  for (size_t i = 0; i < names.size(); ++i) {
    Node node = names[i];
    if (mode == 1) {
      auto rec = std::make_unique<ST_XML_DOWNLOADDATA>();
      rec->strFileName = NodeText(node);
      // The fallback number is the element's place among all FileName elements, counted from one:
      // an unlabelled third entry gets 3 even when the first two have labels.
      QString label;
      if (GetAttributeData(node, "Label", &label))
        rec->strLabel = label;
      else
        rec->strLabel = LoadFormatString(122, int(i + 1));
      list->push_back(std::move(rec));
    } else {
      uint32_t warp = 4;
      QString fileName;
      if (!ac::catalog::ReadPictureEntry(node, bookType, &warp, &fileName)) continue;
      auto rec = std::make_unique<ST_XML_DOWNLOADDATA>();
      rec->dwWarpMode = warp;
      rec->strFileName = fileName;
      list->push_back(std::move(rec));
    }
  }
  return 1;
}

