#pragma once
// The clip-art file list: the children of a catalogue folder element, each a
// file name with its type id and "hot" and "new" marks. The catalogue, the
// bookmark list and the recently used list share it.
#include "services/xml/XmlValues.h"

#include <QString>
#include <cstdint>
#include <vector>

// One entry of a clip-art file list.
struct ST_XML_FILE {
  QString strName;      // the element's text
  uint32_t dwType = 0;  // TypeID, plus 0x10 for a "hot" entry and 0x20 for a "new" one
  int32_t nHotRank = 0; // the hot value, 0 when not hot
};
using XmlFileList = std::vector<ST_XML_FILE>;

// Appends a copy of the entry unless an entry of the same name (exact
// comparison) is in the list. 1 in both cases, 0 when no entry is given.
int AddUniqueFile(XmlFileList* list, const ST_XML_FILE* entry);

// Every child of node becomes an entry of files; hot entries also go to hot
// (sorted by descending rank) and new ones to newList, each without doubles.
// 0 when node or files is missing.
int GetClipArtFileList(pugi::xml_node node, XmlFileList* files, XmlFileList* hot, XmlFileList* newList);
