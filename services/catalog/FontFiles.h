#pragma once
// The font catalogue of the service (Fonts.xml) and the program's list of
// recently used fonts (RecentlyUsedFonts.xml).
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

#include <QString>
#include <vector>

// Appends the catalogue's fonts to the font table (FontTable()); with a fonts
// folder, a font file older than the catalogue's entry is removed so that it
// is fetched again. 1 read, 0 not.
int GetFontData(CXML& xml, const QString& fontsFolder);
// Writes the list, most recent first, to the document's path: 1 saved, 0 not.
int SaveRecentlyUsedFonts(CXML& xml, const std::vector<ST_FONT_INFO*>* list);
// Appends the stored list to list. 1 read, 0 not.
int GetRecentlyUsedFonts(CXML& xml, FontInfoList* list);
