#pragma once
// The resource-update list (ResourceUpdate.xml: setup with one entry per
// resource file).
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

// 1 read, 0 not.
int GetResourceInfo(CXML& xml, ResourceInfoList* list);
