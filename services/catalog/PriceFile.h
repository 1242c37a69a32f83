#pragma once
// The price list (Price.xml: result with the product kinds and their prices).
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

// 1 read, 0 not.
int GetPriceInfo(CXML& xml, PriceKindList* list);
