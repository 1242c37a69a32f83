// Album data file records: defaults, release and file names.
#include "services/xml/AlbumData.h"

#include "platform/SafePath.h"
#include "services/core/StringTable.h"

namespace {

// Compares the records behind the pointers, since comparing unique pointers would compare
// addresses. Order counts, and a null entry equals only another null.
template <class T>
bool sameList(const std::vector<std::unique_ptr<T>>& a, const std::vector<std::unique_ptr<T>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i] || !b[i]) {
      if (a[i] || b[i]) return false;
    } else if (!(*a[i] == *b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool operator==(const ST_XML_PAGEDATA& a, const ST_XML_PAGEDATA& b) {
  // No title and a title with default values are different.
  const bool sameTitle = (!a.Title && !b.Title) || (a.Title && b.Title && *a.Title == *b.Title);
  return a.PageType == b.PageType && sameTitle && sameList(a.QRCodeList, b.QRCodeList) &&
         sameList(a.ImageList, b.ImageList) && sameList(a.ClipArtList, b.ClipArtList) &&
         sameList(a.TextList, b.TextList) && a.LeftBg == b.LeftBg && a.RightBg == b.RightBg;
}

int InitPageData(ST_XML_PAGEDATA* page) {
  if (!page) return 0;
  *page = ST_XML_PAGEDATA();
  return 1;
}

int InitImageData(ST_XML_IMAGEDATA* image) {
  if (!image) return 0;
  *image = ST_XML_IMAGEDATA();
  return 1;
}

// Only the pages go; book type, zoom and font keep their values.
void ReleaseTemplateData(ST_XML_TEMPLATEDATA* data) {
  if (data) data->Pages.clear();
}

// The result borrows pages, so the vector must outlive it. EditZoom is not passed on, as the save
// record has no field for it.
ST_XML_SAVEDATA SaveDataOf(const ST_XML_TEMPLATEDATA& album, std::vector<ST_XML_PAGEDATA>* pages) {
  ST_XML_SAVEDATA save;
  save.BookType = album.BookType;
  save.Pages = pages;
  save.ThemeURL = album.ThemeURL;
  save.CoverID = album.CoverID;
  save.FaceName = album.FaceName;
  save.FontSize = album.FontSize;
  save.FontColor = album.FontColor;
  return save;
}

QString NormalizeClipArtFileName(QString name) {
  // The string table does not change once loaded; an album holds many clip arts.
  static const QString oldStamp = ac::LoadStringResource(387);
  // The whole name is compared, before the cut. Without the empty test, a missing text 387 would
  // turn an empty name into the stamp.
  if (!oldStamp.isEmpty() && name == oldStamp) return QStringLiteral("quilt04.png");
  // Cut in place: a string of its own loses its front without a copy.
  name.remove(0, name.lastIndexOf(u'\\') + 1);
  return name;
}

std::optional<QString> ResolveAlbumFileName(const QString& folder, const QString& storedName) {
  QString name = storedName;
  // Only one leading separator is dropped; whatever follows is left for safeChildPath to judge.
  if (name.startsWith(u'\\') || name.startsWith(u'/')) name.remove(0, 1);
  return ac::safeChildPath(folder, name);
}
