#pragma once
// The login reply (Login.xml: Data with the result, the member and the
// shared albums).
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

// Frees every folder with its images and empties the list; 1, or 0 without a list.
int FreeAlbumList(AlbumDataList* list);
// Orders one folder's images: 1 name descending, 2 date ascending, 3 date
// descending, anything else name ascending (names in logical order). Stable.
void SortAlbumImages(std::vector<std::unique_ptr<ST_XML_ALBUMIMAGE>>* images, int order);
// 1 read, 0 not; albums may be null.
int GetLoginResult(CXML& xml, ST_XML_LOGINRESULT* result, AlbumDataList* albums);
