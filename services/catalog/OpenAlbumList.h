#pragma once
// The model-album gallery list (Data with one Info per album), read from the
// service and kept as the program's own list of bookmarked albums.
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

#include <memory>
#include <vector>

// mode 0 reads the service's page of the gallery (every entry needs its id,
// thumbnail and picture), 1 the bookmarked list (ids only); the entries are
// marked with mode as their bookmark flag. 1 read, 0 on the first bad entry.
int GetOpenAlbumList(CXML& xml, ST_XML_OPENALBUM_LIST* list, int mode);
// Writes the list to the document's path: 1 saved, 0 not.
int SaveOpenAlbumList(CXML& xml, const std::vector<std::unique_ptr<ST_XML_OPENALBUM_DATA>>* list);
