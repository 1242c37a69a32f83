#pragma once
// A metafile's size on the page, shared by every road that lays a picture's
// frame: the photo object's natural size and the change of book.
#include <QSize>
#include <QString>

// Whether the file at path begins with an EMF header (a regular file only:
// a pipe or a device is not waited on, and is none).
bool IsMetafileFile(const QString& path);

// The size a metafile of picture's proportions takes on the page for an
// area: it is drawn at any size and has none of its own. A photo's covers
// the area, as a camera-sized photo file's picture does, so that no frame
// within the area is held smaller by it and every road that lays a frame
// again treats it as it treats a photo file; clip art's and a background's
// lies within the area. An empty picture or area gives the area.
QSize MetafileOnPageSize(QSize picture, QSize area, bool photo);
