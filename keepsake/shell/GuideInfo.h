#pragma once
// The spine table (GuideLineHeight_v2.xml): fetched from the service when
// online and kept as a local copy in the Xml data folder; read from that copy
// when offline. A first start without network finds the copy seeded from the
// program's own table.
#include "services/catalog/GuideTables.h"

#include <QString>

namespace ac {

// Both tables to their defaults (cover rows: 2.0, 2.0, spine 0.275 per page
// on 2.26 with adjustments 0.24..0.7, colour "54,255,255"; hard-cover rows 5.0, 5.0).
void InitGuideInfo(CGuideTables* tables);

// Fills tables from the service (online) or the local copy (offline). True on
// success. Offline without a local copy the program's own table is copied
// there first; where it cannot be (a full disk: the write's watch hears it),
// the program's own table is read as it is.
bool GetGuideInfo(CGuideTables* tables, bool online);

// The local copy's path ("<Xml folder>/GuideLineHeight_v2.xml"); empty without a home.
QString LocalGuideFile();
// Writes the program's own table to the local copy when there is none. True
// when a copy exists afterwards.
bool SeedLocalGuideFile();

}  // namespace ac
