#pragma once
// The open album as a document, without widgets: its page units in book
// order, the album record read from or written to its file, the cover
// identifier and the path of the album file. Who shows the album (the page
// strip, the window) listens for changes instead of reaching into it.
//
// Every work copy of a photo (the picture file below the work folder's
// images folder that the album's photo objects use) is made here: placing,
// opening, copies of pages and objects, and the photo picker all go through
// MakeWorkCopy. The page model's other file questions come here too (see
// IWorkCopies): whether a photo file is there, and which picture file goes
// when a photo's picture is cleared.
#include "model/page/CartItem.h"
#include "model/page/WorkCopies.h"
#include "services/image/ImageFile.h"
#include "services/xml/AlbumData.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace ac {

using PageUnits = std::vector<std::unique_ptr<CCartItem>>;

// What the document tells those who show it.
class IAlbumDocumentListener {
public:
  virtual ~IAlbumDocumentListener() = default;
  // Another album took the document's place (opened, new, or none).
  virtual void OnAlbumReplaced() = 0;
  // Page units were added, taken out or moved.
  virtual void OnPagesChanged() = 0;
  // What the page shows changed (an edit, its undo or redo, a page arranged,
  // a new book look): whoever shows a picture of the page draws it again.
  virtual void OnPageEdited(CCartItem* page) = 0;
  // The album file behind the document is another one (empty: none).
  virtual void OnFilePathChanged(const QString& path) = 0;
};

class AlbumDocument : public IWorkCopies {
public:
  AlbumDocument();
  ~AlbumDocument() override;
  AlbumDocument(const AlbumDocument&) = delete;
  AlbumDocument& operator=(const AlbumDocument&) = delete;

  // ---- pages -----------------------------------------------------------------
  const PageUnits& Pages() const { return m_pages; }
  std::size_t PageCount() const { return m_pages.size(); }
  bool Empty() const { return m_pages.empty(); }
  // Puts the page at index (clamped to the end); returns it. The code that
  // walks the pages skips an empty entry, so a null page is kept too.
  CCartItem* InsertPage(std::size_t index, std::unique_ptr<CCartItem> page);
  // Takes the page at index out of the document (null past the end).
  std::unique_ptr<CCartItem> TakePageAt(std::size_t index);
  // Drops every page (told as a replaced album: none is open any more).
  void ClearPages();

  // ---- the album record, cover and file ------------------------------------------
  // The album's record: book values, default font and, after a save or an
  // open, one record per page.
  const ST_XML_TEMPLATEDATA& Record() const { return m_record; }
  ST_XML_TEMPLATEDATA& Record() { return m_record; }
  const QString& CoverID() const { return m_coverID; }
  void SetCoverID(const QString& id) { m_coverID = id; }
  const QString& FilePath() const { return m_filePath; }
  void SetFilePath(const QString& path);

  // The album in other takes this document's place whole -- pages, record,
  // cover identifier and file path -- and other receives what this held.
  // Listeners of this document are told; those of other are not.
  void SwapAlbum(AlbumDocument& other);
  // The pages of other, the same album in another book or look (a change of
  // book and its undo, a model album), take the place of this document's;
  // other receives those it held. The record, cover identifier and file path
  // stay. Listeners of this document are told of another album.
  void SwapPages(AlbumDocument& other);

  // ---- listeners -----------------------------------------------------------------
  void AddListener(IAlbumDocumentListener* listener);
  void RemoveListener(IAlbumDocumentListener* listener);
  // Drops every listener (the editor is going away with its window).
  void ForgetListeners() { m_listeners.clear(); }
  // Called by the page list after it changed the pages through the calls above.
  void NotifyPagesChanged();
  // The one road of every change to what a page shows: the editor calls it
  // for each recorded step, each step undone or redone and each change made
  // without a step (a theme, a book change). Null is ignored.
  void NotifyPageEdited(CCartItem* page);

  // ---- work copies ---------------------------------------------------------------
  // Copies the photo file source into the folder of target (made when
  // missing) under a new unique name with target's extension, so that
  // same-named photos of two folders never meet; turned upright and
  // downsized to limits (none: only turned). The path of the copy, or
  // nullopt (the user was told when the picture could not be read; nothing
  // of the copy is left).
  // With unreadable given, a picture that cannot be read is not told but
  // noted there, for the caller to name the photo.
  static std::optional<QString> MakeWorkCopy(const QString& source, const QString& target,
                                             const IPhotoCopyLimits* limits, bool* unreadable = nullptr);
  // A work copy the album records that is missing, made again from its
  // source under the recorded path target (which must not exist): the
  // copy is made in full under a new name first and then takes target's.
  static std::optional<QString> RestoreWorkCopy(const QString& source, const QString& target);
  // IWorkCopies: a copy beside the photo, for copies of pages and objects.
  // A file gone or holding no picture it can read is not told here: it is
  // noted (TakeUnreadableCopies), and the step that copied names the photo.
  std::optional<QString> CopyPhotoFile(const QString& path) override;
  // The photo files CopyPhotoFile found gone or unreadable since the last
  // call, each once.
  QStringList TakeUnreadableCopies();
  // IWorkCopies: a photo file is there when it is a folder or a file of at
  // least one byte.
  bool PhotoFileExists(const QString& path) override;
  // IWorkCopies: a temporary picture (extension ".tmp", in any case) belongs
  // to its frame alone and is deleted (retried once when it is in use);
  // every other picture file stays.
  bool ReleasePhotoFile(const QString& path) override;

private:
  PageUnits m_pages;
  ST_XML_TEMPLATEDATA m_record;
  QString m_coverID;
  QString m_filePath;
  std::vector<IAlbumDocumentListener*> m_listeners;
  QStringList m_unreadableCopies;

  template <typename Call>
  void Tell(Call call);
};

}  // namespace ac
