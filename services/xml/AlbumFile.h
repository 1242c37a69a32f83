#pragma once
// The album data file (albumcraft.xml, its autosaved copy albumcraft_temp.xml,
// and the service's theme and model-album templates): its reader and writer
// over a CXML document. The records are in services/xml/AlbumData.h.
#include "services/xml/AlbumData.h"
#include "services/xml/XML.h"

#include <cstddef>

// Reads the album into data. templateMode 1 reads a theme template (no
// photos of the customer), 0 an album. 1 read, 0 not (the reason logged).
int GetTemplateData(CXML& xml, ST_XML_TEMPLATEDATA* data, int templateMode);
// The Page elements GetTemplateData would read, counted no further than stopAt.
size_t CountTemplatePages(const CXML& xml, size_t stopAt);
// The spine title of the album: the first Title below a Page whose
// attribute (PageType or, in older files, CoverPage) is 1.
int GetCoverTitle(CXML& xml, ST_XML_TEXTDATA* title, const char* pageAttribute);
// Writes the album to the document's path: 1 saved, 0 not (the file on disk
// is then left as it was).
int SaveTemplateData(CXML& xml, ST_XML_SAVEDATA* data);

// The Image elements named name below a page element, appended to list as
// photo frames (the layout file's pages share the album's form).
int GetAttributeImage(pugi::xml_node page, const char* name, ImageDataList* list, int templateMode, float zoom);
