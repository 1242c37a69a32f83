#pragma once
// The service's clip-art catalogue (ClipArts.xml): ClipArts with one
// Folder per tab, each a clip-art file list.
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

// Appends one folder per Folder element to list. 1 read, 0 not.
int GetClipArtData(CXML& xml, ClipArtFolderList* list);
