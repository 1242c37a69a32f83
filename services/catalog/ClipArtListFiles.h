#pragma once
// The program's own clip-art lists: the bookmarked stamps and the recently
// used clip art (RecentlyUsedCliparts.xml), both ClipArts with one clip-art
// file list, kept in the program's data folders.
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

// Appends the list document's file list to folder's files. 1 read, 0 not.
int GetBookmarkClipArtData(CXML& xml, ST_XML_CLIPART_FOLDER* folder);
// Writes the names of the list, each once where it first stands, to the
// document's path; the records are consumed. 1 saved, 0 not.
int SaveClipArtList(CXML& xml, ClipDataList* list);

// Loads the bookmarked-stamp list into a favourites folder (kind 3 only).
void GetBookmarkClipArtData(ST_XML_CLIPART_FOLDER* folder);
// Appends the recently used clip art to the folder.
void GetRecentlyClipArtData(ST_XML_CLIPART_FOLDER* folder);
// Writes the recently used list (its records are consumed), or deletes the file for an empty list.
void SaveRecentlyClipArtData(ClipDataList* list);
