#pragma once
// The picture download lists (FgDownLoadList.xml, BackgroundList.xml): Cover
// with one FileName per picture.
#include "services/catalog/Catalog.h"
#include "services/xml/XML.h"

// mode 1 reads the labels (a missing label becomes text 122 with the
// number); any other mode the pictures of bookType's shape with their warp
// modes. 1 read, 0 not.
int GetDownLoadList(CXML& xml, int mode, DownloadDataList* list, int bookType);
