#pragma once
// Converting the album to another book: a copy of every page unit is made
// (ConvertBook) and converted to the new book's size and cover: the inside
// covers a hard cover has, the service's backgrounds exchanged for the
// variants of the new page shape (fetched first), the cover's spine and
// spine title recomputed, every photo, clip art, QR code and text rectangle
// scaled by new size / old size and held within the limits the editor's move
// keeps on its page (MoveBounds.h). Only when the copy stands do the new book
// and its pages take the open ones' places, as one step of the undo lists
// (ReplaceBook); a conversion that cannot finish (among others, a photo
// whose work copy is missing or cannot be read: it cannot be fitted to the
// new book) drops the copy, and the open book and album were never touched.
#include "editor/EditorState.h"
#include "model/graphics/Rounding.h"

#include <QString>
#include <QStringList>
#include <map>

namespace ac {

struct ScalePair {
  float x = 1.0f;
  float y = 1.0f;
};

// The background suffix of a book type's page shape ("_h", "_r", "_v"); empty outside the catalogue.
QString BackgroundSuffix(int bookType);
// The variant of a service background for a book type: the stem up to its
// last "_", the suffix, the extension. A path without "_" after its folder,
// or without an extension, names no variant and is kept.
QString ResizedBackgroundPath(const QString& path, int bookType);
// A photo frame scaled by its top-left corner and size.
RECT ScaleFrame(const RECT& frame, ScalePair s);
// A rectangle scaled edge by edge (clip art, texts).
RECT ScaleEdges(const RECT& r, ScalePair s);
// The scaled frame of a photo with a picture of pixelW x pixelH: shrunk,
// centred, to the picture's on-page size in a dimension where that is
// smaller. A picture file's is its pixels x 5 / 3; a metafile's covers the
// frame (MetafileOnPageSize), which it keeps, as every road that lays a
// frame again keeps a metafile photo's where it keeps a photo file's. A
// fresh placement lays a photo's frame so; the open lays a photo whose
// saved picture rectangle is damaged by it too (AlbumLoad.cpp).
RECT FitFrameToPicture(const RECT& frame, unsigned pixelW, unsigned pixelH, bool metafile = false);

// A turned text's rectangle scaled as the text stands on the page: its
// centre by the scale pair, each side by the scale of the direction it runs
// along on the page (a quarter-turned text's width by s.y, its height by s.x).
RECT ScaleTurnedEdges(const RECT& r, float angle, ScalePair s);

// A converted text moved, its size kept, as far as its measured extent
// (turned by angle, as the text is) needs to lie inside the safe area:
// texts come inside the printed area after a book change, as they do when
// they are dragged or turned. An extent larger than the area is centred on
// it; an empty extent or area leaves the rectangle as it is.
RECT KeepTextInSafeArea(const RECT& text, const RECT& extent, float angle, const RECT& safe);
// The text's measured extent at its place (page pixels): its lines as the
// engine sets them; its own rectangle when it holds nothing to measure.
RECT MeasuredTextExtent(const CTextObj& text, int pageKind);

class IResizeHost;
// A photo frame, clip art or QR code laid on a page of another size (by s,
// that page's size / the size of the page it stood on), as a change of book
// lays every one: a photo's frame scaled by its top-left corner and size and
// fitted to its picture (FitFrameToPicture), the picture filling it; clip
// art scaled edge by edge, never past its picture's own size; a QR code
// moved, its pixel size kept. A change of book and an object pasted in
// another book lay it here (an object brought to a page of another kind in
// its own book keeps its size: LandObject, ObjectLanding.h). False, the
// object untouched, for a photo whose picture cannot be read (the host's
// PictureSize); texts are laid by LayText.
bool LayObject(CObjControl& obj, ScalePair s, IResizeHost& host);
// A text, turned or not, laid on a page (w x h page pixels of book) it was
// brought to: a turned one fitted where its words stand (the host's FitText,
// TurnedBoxOfLines) and moved back just inside the page's safe area where it
// reaches past it; an un-turned one moved whole into the safe area, its
// letters' size kept, then fitted to its measured extent. Whole, never cut. Every road that lays a text on another book's page or
// on a page of another kind or size -- a change of book, a page or an object
// pasted into another book, a pasted text larger than its page's area
// (LandPasted), an object dropped on another page's thumbnail that would
// stand past that page (LandObject) -- lays it here.
void LayText(CCartItem& page, CTextObj& text, int w, int h, const BookSettings& book, IResizeHost& host);

// What the conversion needs from around it.
class IResizeHost {
public:
  virtual ~IResizeHost() = default;
  // Fetches the missing variants (URL -> local path); the downloader window.
  virtual void Download(const std::map<QString, QString>& urlToPath) = 0;
  // The picture's natural pixel size (after its crop and rotate-flip); false
  // when its file is missing or holds no readable picture (a work copy gone
  // or damaged since the page was shown: the change is refused). The file is
  // read only where it changed since the picture's state was found
  // (CImageObj::StateStamp): else that state and the size its load found
  // stand. A size the object knows is natural already and is taken as it
  // is; only a file's own size is cropped and turned (CImageObj::NaturalSizeOf).
  virtual bool PictureSize(const CImageObj& photo, unsigned* width, unsigned* height);
  // Sets a background picture on a half; false when the file is missing or unreadable.
  virtual bool SetBackground(CCartItem& page, bool left, const QString& path, int width, int height);
  // Fits a text into its page (width x height page pixels) of book after its
  // rectangle was scaled: measured again and kept inside the page's safe area.
  virtual void FitText(CCartItem& page, CTextObj& text, int width, int height, const BookSettings& book) = 0;
};

struct ResizeOutcome {
  bool ok = false;
  int droppedBackgrounds = 0;  // backgrounds without a variant, removed (text 525 once)
  QString failure;             // what stopped the conversion
  // The photos whose files are gone or cannot be read, one a line as the
  // customer reads them (the photo's own file, its pages); every one is
  // found before the conversion is refused.
  QString unreadablePhotos;
  QStringList unreadablePaths;  // their files, each as often as it stopped a photo
};

// Converts pages (copies of the album's, in book order) for the editor's
// (already new) book type and sizes. imageBase is URL_Image (variants come
// from <imageBase>/bgimage/<name>). The cover's spine is computed for
// spinePages pages (below 1: the editor's own page count). A conversion that
// stops leaves them half converted: the caller drops them.
ResizeOutcome ResizeAllPages(EditorState& editor, const PageUnits& pages, ScalePair cover, ScalePair spread,
                             const QString& imageBase, IResizeHost& host, int spinePages = -1);

// The scale pairs of a change from a book of size from to one of size to:
// the spreads' (new size / old size); the cover's, for a new book with the
// hard cover (hard), by the cover sizes, else the spreads'.
void BookScales(const BookSize& from, const BookSize& to, bool hard, ScalePair* cover, ScalePair* spread);

// Pages made in another book, of size from, laid for the editor's open book
// as a change of book lays every page (ResizeAllPages, with the scale pairs
// of BookScales): what the clipboard holds of a book that no longer stands
// (a page or an object copied before a change of book, or its undo) is
// pasted laid so. The pages are laid beside the open book (an editor state
// of its own, BookBeside): the editor's frame, zoom and album are not
// touched; afterwards they are the caller's again, answering to editor, the
// pictures they show made for their laid frames at the editor's zoom. A
// cover among them gets the open book's spine, for its page count. A
// laying that could not finish leaves them half laid: the caller drops them.
ResizeOutcome LayForOpenBook(EditorState& editor, const BookSize& from, PageUnits& pages, IResizeHost& host);

// What switching the book needs beyond the resize.
class IReplaceBookHost : public IResizeHost {
public:
  // The size in print pixels of a book of a type and cover code.
  virtual BookSize SetBookSize(int bookType, QChar mainCode) = 0;
};

// Adds the inside back cover (kind 3) at the end of pages when there is
// none: one empty frame in the left half of the editor's book. 1 when there
// is one afterwards.
int InsertEpilogue(EditorState& editor, PageUnits& pages);
// Adds the inside front cover (kind 2) after the cover of pages when there
// is none: one empty frame in the right half.
int InsertPrologue(EditorState& editor, PageUnits& pages);

// The open album converted for next (its product and the service's
// parameters of it), beside the open one: the new book, its size (the
// host's) and a converted copy of every page. Null when the conversion
// failed (logged). The open book and its pages are only read.
// *unreadablePhotos (when given): the photos that stopped it, as
// ResizeOutcome gives them (empty for any other failure); the open album's
// pictures of their files are set missing or unreadable, and the refusal
// that names them counts as their telling.
std::unique_ptr<BookAlbum> ConvertBook(EditorState& editor, std::unique_ptr<Book> next, IReplaceBookHost& host,
                                       QString* unreadablePhotos = nullptr);

// Switches the album to another book: the converted book (ConvertBook) and
// its pages take the open ones' places together, as one step of the undo
// lists (undone, the book before comes back with its pages; the steps before
// stay). 1 on success; 0 when it failed, with the open book, its album and
// its undo lists untouched.
int ReplaceBook(EditorState& editor, std::unique_ptr<Book> next, IReplaceBookHost& host,
                QString* unreadablePhotos = nullptr);

}  // namespace ac
