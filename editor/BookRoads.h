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
// The program around the editor answers what the roads ask (the running
// parameters and the book size they name, the downloader and connection of
// an album load) through IBookHost and hears of another book; it never
// builds an album itself.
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
  // OpenAlbum's template type of Work and Model.
  int xmlType = 0;
  // NewBook: the pages the book type may hold; a book whose parameters ask
  // for more, or for more than their own maximum, is not made (0: not checked).
  unsigned pageMaximum = 0;
};

// The one road that builds an album: the album of source is built beside the
// open one and takes its place only when it stands. 1 when it stands; 0 with
// the open album, its undo history and its modified flag as they were, and
// *failureText the text that says what failed (0: the caller's own text);
// without failureText that text is shown here.
int BuildAlbum(EditorState& editor, const AlbumSource& source, const AlbumFolders& folders, IAlbumLoadHost& host,
               unsigned* failureText);

// What the book roads ask of the program around the editor.
class IBookHost {
public:
  virtual ~IBookHost() = default;
  // The running parameters name a book: that of the book being made or
  // opened (opening: its price list is loaded too), or again that of the
  // open book after a failed road gave them back. The host sizes the book,
  // lays out its panels for it and gives the editor the parameters and the
  // book's size.
  virtual void TakeBookParams(bool opening) = 0;
  // The downloader window, the connection and the font catalogue of an album load.
  virtual IAlbumLoadHost& AlbumLoadHost() = 0;
};

// What the start puts into the editor.
struct StartBook {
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

  // The start's book: the work left in the work folder, a model album of the
  // parameters or a new book of empty pages, by the run and the parameters.
  // 1 when it stands; 0 when it did not (told here, unless the start ends
  // without a message: a service album that cannot be had; or the start
  // tells it: work of a stand-alone start).
  int Start(IBookHost& host, const StartBook& start);
  // A new book of the running parameters in place of the open book (the
  // tool bar's book flow, which set the parameters). 1 when it stands, with
  // an empty undo history; 0 with the open album, its history and its
  // modified flag as they were (the user was told). The caller gives the
  // parameters back and has the host take them again.
  int NewBook(IBookHost& host, unsigned pageMaximum);
  // The open book switched to another product, its pages converted in place
  // (ReplaceBook, which puts them back when it cannot finish). 1 when it
  // stands: the undo history is dropped and the work folder takes the new
  // book at once; 0 with the book as it was.
  int ChangeBook(IReplaceBookHost& host, const BookProduct& product);

private:
  EditorState& m_editor;
  Autosave& m_autosave;
};

}  // namespace ac
