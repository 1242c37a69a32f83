#pragma once
// The roads that put a book into the editor, beside opening saved work
// (editor/WorkFile): the start's book (the work left in the work folder or
// named on the command line, a model album of the parameters, a new book of
// empty pages), a new book chosen on the tool bar and the change of the open
// book to another product. Every album is built by one road, BuildAlbum:
// beside the open album, which it replaces only when the new one stands. A
// failed build leaves the open album, its undo history and its modified flag
// as they were; the user is told what failed in words of the string table
// and the detail goes to the log.
//
// Each road builds the new book (editor/Book.h: the product, the service's
// parameters, the size) beside the open one with its album, and swaps both
// in at once; nothing of the open book is touched before. The program
// around the editor answers what the roads ask (a book's size, the
// service's parameters, the downloader and connection of an album load)
// through IBookHost, and hears that another book stands by the editor
// state's one notice (IEditorHost::BookStands); it never builds a book or an
// album itself.
#include "editor/AlbumLoad.h"
#include "editor/BookResize.h"

#include <QString>

namespace ac {

class Autosave;

// Where an album comes from.
struct AlbumSource {
  enum class Kind {
    Work,     // an album file of the work folder (path)
    Model,    // a model album of the service (path: its address)
    NewBook,  // a book of empty pages from the running parameters
  };
  Kind kind = Kind::NewBook;
  QString path;
  // ReadAlbum's template type (xmlType) of Work and Model.
  int xmlType = 0;
  // NewBook: the pages the book type may hold; a book whose parameters ask
  // for more, or for more than their own maximum, is not made (0: not checked).
  unsigned pageMaximum = 0;
};

// The one road that builds an album: the album of source is built for book
// beside the editor's open book and album, which are only read. The book and
// its album as one value, which the road puts in with EditorState::StandBook;
// null when it does not stand, with *failureText the text that says what
// failed (0: the caller's own text), which the road tells: nothing is shown
// here.
std::unique_ptr<BookAlbum> BuildAlbum(EditorState& editor, std::unique_ptr<Book> book, const AlbumSource& source,
                                      const AlbumFolders& folders, IAlbumLoadHost& host, unsigned* failureText);

// What came of asking the service for a book's parameters.
enum class ParamFetch {
  Done,     // the service's parameters of the book were taken
  Offline,  // no connection: the parameters are those known last
  Failed,   // the service gave none that can be used (it answered with an
            // error, or with no parameters; logged): taken as a service that
            // does not answer, the parameters are those known last
  DiskFull, // the service answered, but its reply could not be stored for
            // want of room (logged; nothing shown): the parameters are those
            // known last, and the host names the full folder (FullDiskFolder)
};

// What the book roads ask of the program around the editor. That another
// book stands the editor state's one swap tells (EditorState::StandBook).
class IBookHost {
public:
  virtual ~IBookHost() = default;
  // The size in print pixels of a book of a type and cover code.
  virtual BookSize BookSizeOf(int bookType, QChar coverCode) = 0;
  // The service's parameters of the book that params names (its session,
  // the addresses of its materials and of the order, its page limits),
  // taken into params; nothing is written to disk.
  virtual ParamFetch FetchParams(ST_DEFAULT_PARAM& params) = 0;
  // The folder whose disk was full when the last FetchParams answered
  // DiskFull, as the customer knows it.
  virtual QString FullDiskFolder() const = 0;
  // The downloader window, the connection and the font catalogue of an album load.
  virtual IAlbumLoadHost& AlbumLoadHost() = 0;
};

// What the start puts into the editor.
struct StartBook {
  // The parameters the start read (the service's, the work's).
  ST_DEFAULT_PARAM params;
  // The work left in the work folder (recovery, the start's open).
  bool fromWorkData = false;
  // The work folder's album file that recovery or the start's open chose
  // (empty: the saved copy; a stand-alone start: the parameters' model album).
  QString album;
  // The work taken back holds edits of an autosave copy that are in no saved
  // work yet: the book stands modified.
  bool recoveredEdits = false;
};

class BookRoads {
public:
  BookRoads(EditorState& editor, Autosave& autosave) : m_editor(editor), m_autosave(autosave) {}

  // The parameters known last: the open book's, else those the start read
  // (a new book is made of them offline).
  const ST_DEFAULT_PARAM& KnownParams() const;
  // The start read parameters but puts no book into the editor (the start
  // dialog comes first).
  void KnowParams(const ST_DEFAULT_PARAM& params) { m_known = params; }

  // The start's book: the work left in the work folder, a model album of the
  // parameters or a new book of empty pages, by the run and the parameters.
  // 1 when it stands; 0 when it did not (told here, unless the start ends
  // without a message: a service album that cannot be had; or the start
  // tells it: work of a stand-alone start).
  int Start(IBookHost& host, const StartBook& start);
  // A new book of the product in place of the open book (the tool bar's
  // book flow): its parameters fetched from the service once (offline, or
  // the service giving none: the parameters known last, and the customer is
  // told once that prices and parameters are brought up to date at the
  // order), its album of empty
  // pages built beside the open one, both swapped in together, then the work
  // folder's pair (parameters and album) written as one. 1 when it stands,
  // with an empty undo history; 0 with the open book, its album, its history
  // and its modified flag as they were (the user was told; a disk too full
  // to keep the service's reply is told as such).
  int NewBook(IBookHost& host, const BookProduct& product);
  // The open book switched to another product: the new book's parameters
  // (fetched from the service when it answers; else the order brings them
  // up to date) and a converted copy of its pages take the open book's and
  // album's places together (ReplaceBook), as one step of the undo lists. 1
  // when it stands: the work folder takes the new book at once, the customer
  // told once (that
  // the work folder's disk is full; made offline or without the service's
  // parameters, that the settings known last were used); 0 with the book,
  // its album and its history as they were.
  int ChangeBook(IBookHost& bookHost, IReplaceBookHost& host, const BookProduct& product);

private:
  EditorState& m_editor;
  Autosave& m_autosave;
  ST_DEFAULT_PARAM m_known;
};

}  // namespace ac
