#pragma once
// The mask list (Mask with one Group of Info elements per mask group).
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

#include <vector>

// The groups in file order; count gets their number (0 on failure).
std::vector<ST_XML_MASK_GROUP> GetMaskData(CXML& xml, int* count);
