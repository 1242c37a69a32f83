#pragma once
// The layout template file (TemplateList.xml): for each book type, template
// pages whose Image elements are the photo frames.
#include "services/xml/AlbumData.h"
#include "services/xml/XML.h"

// Reads the template pages of bookType into data. 1 read, 0 not.
int GetLayoutData(CXML& xml, int bookType, ST_XML_TEMPLATEDATA* data);

// The layout panel's template loading. loadedBookType is the panel's own
// record of the book type whose templates it holds (9999 before any). Nothing
// to do (1) when the album's book type is the loaded one; otherwise the book
// type is taken as the loaded one (also when the read then fails, so a
// failing file is not read again until the book type changes), the previous
// templates are freed and the templates are read from xml. 0 when there is no
// document or the read fails.
int LoadTemplateData(int albumBookType, int* loadedBookType, ST_XML_TEMPLATEDATA* templates, CXML* xml);
