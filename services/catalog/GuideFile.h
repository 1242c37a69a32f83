#pragma once
// The guide file (GuideLineHeight_v2.xml: GuideData with the cover and
// hard-cover rows of every book type).
#include "services/catalog/GuideTables.h"
#include "services/xml/XML.h"

// Fills the caller's tables from the file. 1 when every book type was read,
// 0 otherwise.
int GetGuideInfoData(CXML& xml, CGuideTables* tables);
