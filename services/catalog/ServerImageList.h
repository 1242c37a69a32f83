#pragma once
// The list of pictures kept on the service (Cover with one FileName each).
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

// 1 read, 0 not.
int GetServerImageList(CXML& xml, ServerImageList* list);
