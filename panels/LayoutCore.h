#pragma once
// The layout panel without widgets: reading the layout catalogue for a book
// type (the service's copy, kept locally; the local copy when the service's
// cannot be had), and the schematic thumbnails of the templates grouped by
// their number of photo frames.
#include "services/xml/AlbumData.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace ac {

// Where the catalogue came from.
enum class LayoutSource { None, Service, LocalCopy };

struct LayoutLoad {
  LayoutSource source = LayoutSource::None;
  bool readFailed = false;  // a catalogue was loaded but held no templates for the book type (text 173)
  bool unchanged = false;   // the book type's templates were loaded already
};

// Loads the templates of bookType into templates. loadedBookType is the
// caller's record of the book type whose templates it holds (9999 before
// any): the same book type is left unchanged; otherwise it is recorded before
// loading, so a failing catalogue is not read again until the book type
// changes. Online, the service's catalogue (url) is read and saved as
// localCopy; when it cannot be loaded or read, the local copy is read instead.
// Offline only the local copy.
LayoutLoad LoadLayoutCatalogue(int bookType, int* loadedBookType, const QString& url, const QString& localCopy,
                               bool online, ST_XML_TEMPLATEDATA* templates);

// The number of photo frames of a template (non-empty image records).
int FrameCount(const ST_XML_PAGEDATA& page);

// The templates' thumbnails: list 0 holds every template with frames, list n
// those with n frames; index[n][i] is the template of thumbnail i of list n.
struct TemplateThumbs {
  QSize cell;     // the thumbnail cell
  QSize thumb;    // the page drawn inside it
  std::vector<std::vector<QImage>> images;
  std::vector<std::vector<int>> index;
  // The photo counts that occur, ascending (the filter's entries after "all").
  std::vector<int> Counts() const;
};
// Draws each template's page outline with one grey box per frame, turned by
// its angle, into cells of the list's client size less the scroll bar.
TemplateThumbs BuildTemplateThumbs(const ST_XML_TEMPLATEDATA& templates, int pageWidth, int pageHeight,
                                   int bookType, QSize listClient, bool vertical);

}  // namespace ac
