#pragma once
// Loading an album or template file into the editor's page units: the file
// read into the album data block, the missing photos, clip art, backgrounds
// and fonts fetched through the downloader, then one page unit per page
// record. Every file name read from the album reaches the file system only
// below its own folder (ResolveAlbumFileName, ac::safeChildPath).
#include "editor/EditorState.h"
#include "services/net/DownloadQueue.h"

#include <QString>
#include <memory>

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

// Template types of LoadXML: 0 the user's album in the work folder, 1 a
// template of the service, 2 a template that must come from the service;
// bit value 2 also takes the cover identifier from the command line.
// 1 when the album is loaded, 0 on failure (texts shown as designed).
int LoadXML(EditorState& editor, const QString& path, int xmlType, const AlbumFolders& folders, IAlbumLoadHost& host,
            const QString& commandLineCoverID = QString());
// The second half of LoadXML: the album data block already read.
int LoadAlbumData(EditorState& editor, int xmlType, const AlbumFolders& folders, IAlbumLoadHost& host,
                  const QString& commandLineCoverID = QString());
// A new album of empty pages from the default parameters.
int LoadXMLDefault(EditorState& editor, const AlbumFolders& folders);

// Queues every missing file of one page record: server photos (fgimage),
// clip art, backgrounds (bgimage) and the fonts of its texts. Names that
// would leave their folder are refused and logged. Returns the number queued,
// or -1 when the record or a parameter is missing.
int SetPageDownLoadList(const ST_XML_PAGEDATA& page, const ST_DEFAULT_PARAM& param, const AlbumFolders& folders,
                        bool online, IDownloadQueue& queue, const IAlbumLoadHost& host);

// The background file name for a book type's orientation ("_h", "_r", "_v").
QString BackgroundNameForBook(const QString& name, int bookType);

// The once-per-run warnings of loading (damaged texts, spine title, backgrounds).
void ResetLoadWarnings();

}  // namespace ac
