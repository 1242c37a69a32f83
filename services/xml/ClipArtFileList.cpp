// The clip-art file list of the catalogue and the program's own lists.
#include "services/xml/ClipArtFileList.h"
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

#include <algorithm>
#include <new>

using namespace ac::xml;

// Names are compared one by one and the first entry wins: a later one with the same name returns 1
// but does not update the stored type or rank.
int AddUniqueFile(XmlFileList* list, const ST_XML_FILE* entry) {
  if (!list || !entry) return 0;
  for (const ST_XML_FILE& f : *list)
    if (f.strName == entry->strName) return 1;
  try {
    list->push_back(*entry);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}


// Entries are appended and none of the lists is cleared first, so earlier contents stay. Unlike
// hot and newList, files keeps repeated names.
int GetClipArtFileList(Node node, XmlFileList* files, XmlFileList* hot, XmlFileList* newList) {
  if (!node || !files) {
    AC_LOG("InvalidateParameter");
    return 0;
  }
  for (Node child = node.first_child(); child; child = child.next_sibling()) {
    ST_XML_FILE entry;
    entry.strName = NodeText(child);
    GetAttributeUInt(child, "TypeID", &entry.dwType);
    int32_t value = 0;
    GetAttributeInt(child, "hot", &value);
    if (value != 0) {
      // Any nonzero value marks the entry: TypeID 2 with hot 5 gives dwType 0x12 and rank 5.
      entry.dwType |= 0x10;
      entry.nHotRank = value;
    }
    GetAttributeInt(child, "new", &value);
    if (value != 0) entry.dwType |= 0x20;
    files->push_back(entry);
    if (hot && (entry.dwType & 0x10)) AddUniqueFile(hot, &entry);
    if (newList && (entry.dwType & 0x20)) AddUniqueFile(newList, &entry);
  }
  // The stable sort keeps entries of equal rank in list order.
  if (hot)
    std::stable_sort(hot->begin(), hot->end(),
                     [](const ST_XML_FILE& a, const ST_XML_FILE& b) { return a.nHotRank > b.nHotRank; });
  return 1;
}
