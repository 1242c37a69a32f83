#pragma once
// Opening and saving an album, as one mirrored pair. Opening reads an album
// or template file into a record of its own, fetches the missing photos,
// clip art, backgrounds and fonts through the downloader, and builds one page
// unit per page record straight from the records into a document beside the
// open one; the album leaves with its book as one value, which the road that
// asked (ac::BuildAlbum's callers) puts in only when the new album stands (a
// failed open leaves the open album, its record included, as it was). Saving rebuilds the record from the page units and writes it. Every
// file name read from the album reaches the file system only below its own
// folder (ResolveAlbumFileName, ac::safeChildPath).
#include "editor/EditorState.h"
#include "services/net/DownloadQueue.h"

#include <QString>
#include <functional>
#include <memory>

class CRichEditCtrlEx;

namespace ac {

// The folders an album's names are resolved below.
struct AlbumFolders {
  QString work;      // the work folder; its images and RTFTexts folders
  QString fgimage;   // server materials
  QString bgimage;   // backgrounds
  QString clipArts;  // clip art and stamps
  QString fonts;     // downloaded fonts
  QString xml;       // the program's own lists (recently used clip art)
  QString Images() const { return work + QStringLiteral("/images"); }
  QString RtfTexts() const { return work + QStringLiteral("/RTFTexts"); }
  // The per-user folders of the program.
  static AlbumFolders FromDataPath();
};

// What loading needs from around it: the downloader window, the machine's
// connection and the font catalogue.
class IAlbumLoadHost {
public:
  virtual ~IAlbumLoadHost() = default;
  // A new downloader (the program's window); null downloads nothing.
  virtual std::unique_ptr<IDownloadQueue> CreateDownloader() = 0;
  virtual bool IsOnline() const = 0;
  // Whether the font catalogue offers the face for download.
  virtual bool IsKnownFont(const QString& face) const = 0;
};

// A load without a window: nothing is downloaded, the machine counts as
// offline and no font as the catalogue's.
IAlbumLoadHost& OfflineAlbumLoadHost();

// What an album write needs from the windows around the editor.
struct AlbumWriteHooks {
  // Ends the in-place text editing, committing the text typed so far.
  std::function<void()> commitText;
  // The text panel's default font, when the panel exists (false: none).
  std::function<bool(QString* face, uint32_t* size, COLORREF* colour)> panelFont;
};

// The album at path built for book beside the editor's open book and album,
// which are only read: the book and its album as one value, for
// EditorState::StandBook (its file path is path); null on failure. Template
// types (xmlType): 0 the user's album in the work folder, 1 a model album of
// the service. A failure with a text of its own (a damaged or oversized
// album, an unreadable record, no cover) gives that text in *failureText for
// the caller to tell, 0 where the caller's own load failure says it; nothing
// is shown here.
std::unique_ptr<BookAlbum> ReadAlbum(EditorState& editor, std::unique_ptr<Book> book, const QString& path,
                                     int xmlType, const AlbumFolders& folders, IAlbumLoadHost& host,
                                     unsigned* failureText);
// The check every page built from outside records passes once it is laid:
// a saved work's at the open, a model album's as it is applied (LoadTheme)
// and a page a layout of the service is laid over (ReplaceLayout, before
// its photos are fitted): one rule for objects off their page and for mask
// windows. Pages of the customer's own objects (a paste) do not pass it. An object whose frame is damaged or
// lies wholly off its page is laid again where a new one of its kind goes,
// a photo's damaged picture laid in its frame, a mask window that is empty
// or reaches beyond its mask picture made the picture's whole; anything
// sound stays as it was given. engine measures texts laid again.
void CheckPageObjects(const EditorState& editor, CCartItem& page, CRichEditCtrlEx& engine);

// A new album of empty pages for book, from its parameters, beside the
// editor's: null when the parameters give no page.
std::unique_ptr<BookAlbum> NewAlbum(EditorState& editor, std::unique_ptr<Book> book, const AlbumFolders& folders);

// Rebuilds the album record's page records from the page list: 1, or 0
// when a page could not be converted. An empty list leaves the record as it was.
int GetTemplatePageData(EditorState& editor);
// Writes the album to the album file at path: 1 written, 0 not (the -pcid
// start writes no album; a failure keeps the file that was there).
int SaveAlbum(EditorState& editor, const QString& path, const AlbumWriteHooks& hooks = {});

// Queues every missing file of one page record: server photos (fgimage),
// clip art, backgrounds (bgimage) and the fonts of its texts. Names that
// would leave their folder are refused and logged. Returns the number queued,
// or -1 when the record or a parameter is missing.
int SetPageDownLoadList(const ST_XML_PAGEDATA& page, const ST_DEFAULT_PARAM& param, const AlbumFolders& folders,
                        bool online, IDownloadQueue& queue, const IAlbumLoadHost& host);

// The background file name for a book type's orientation ("_h", "_r", "_v").
QString BackgroundNameForBook(const QString& name, int bookType);

}  // namespace ac
