#pragma once
// The background list (BackgroundList.xml: Data with one Group of
// backgrounds per tab).
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

#include <vector>

// The groups of bookType's shape in file order; count gets their number.
std::vector<ST_XML_BG_GROUP> GetBackgroundData(CXML& xml, int bookType, int* count);
