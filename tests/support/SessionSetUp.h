// The editing session's state, writable, for tests and benchmarks that set up
// an album the windows cannot reach in a few steps (a page with a given
// layout, a selection, a zoom). The program reads the state only through
// EditSession::Editor() const.
#pragma once

#include "editor/BookRoads.h"
#include "editor/EditSession.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

namespace ac {

struct SessionSetUp {
  static EditorState& Editor(EditSession& session) { return session.m_Editor; }
  // The open book's parameters, writable (a book is handed in first).
  static ST_DEFAULT_PARAM& BookParams(EditorState& editor) { return editor.m_pBook->params; }
  static BookSize& BookSizes(EditorState& editor) { return editor.m_pBook->size; }
};

namespace test {
inline EditorState& EditorOf(EditSession& session) { return SessionSetUp::Editor(session); }
// A book of params and size handed in; its parameters stay writable for the
// test's set-up (what the test writes, the editor reads).
inline ST_DEFAULT_PARAM& SetUpBook(EditorState& editor, const ST_DEFAULT_PARAM& params = {},
                                   const BookSize& size = {}) {
  ac::HandInBook(editor, params, size);
  return SessionSetUp::BookParams(editor);
}
// The run (guide tables, run type) and a book of params and size standing in
// the session without an album yet, as the set-ups of tests and benchmarks
// begin (the program's books come by the book roads); the book's parameters,
// writable.
inline ST_DEFAULT_PARAM& SetUpRun(EditSession& session, const ST_DEFAULT_PARAM& params, const BookSize& size,
                                  const CGuideTables* guide, std::uint32_t runType) {
  session.SetRun(guide, runType);
  return SetUpBook(EditorOf(session), params, size);
}
// Opens the album file at path as the program opens saved work
// (WorkFile::Open): built for book beside the editor's open album by the one
// road (BuildAlbum: the work folder's album, xmlType 0; a model album of the
// service, 1) and put in by the one swap (EditorState::StandBook). 1, or 0
// with the editor as it was and a failure's own text shown, as the open
// road shows it.
inline int OpenAlbumFile(EditorState& editor, std::unique_ptr<Book> book, const QString& path,
                         const AlbumFolders& folders, IAlbumLoadHost& host, int xmlType = 0) {
  AlbumSource source;
  source.kind = xmlType ? AlbumSource::Kind::Model : AlbumSource::Kind::Work;
  source.path = path;
  source.xmlType = xmlType;
  unsigned why = 0;
  std::unique_ptr<BookAlbum> built = BuildAlbum(editor, std::move(book), source, folders, host, &why);
  if (!built) {
    if (why) ShowMessage(LoadFormatString(why), MB_OK | MB_TOPMOST);
    return 0;
  }
  editor.StandBook(*built);
  return 1;
}
// A book of params and size, for the album a test opens or makes.
inline std::unique_ptr<Book> BookOf(const ST_DEFAULT_PARAM& params, const BookSize& size) {
  return std::make_unique<Book>(Book{params, size});
}
// A cover and a spread put at the end of the album, each with its cell in the
// page strip; the spread.
inline CCartItem* PutCoverAndSpread(EditSession& session) {
  EditorState& editor = EditorOf(session);
  for (int kind : {PAGETYPE_FRONT_COVER, PAGETYPE_SPREAD}) {
    auto page = editor.NewPage();
    page->m_PageType = kind;
    CCartItem* raw = editor.PutPage(editor.Pages().size(), std::move(page));
    session.SetThumbImage(raw, editor.ThumbIndexOf(raw), true);
  }
  return editor.Pages().back().get();
}
// A copy of the editor's open book (another album opened for the same book).
inline std::unique_ptr<Book> CopyOfOpenBook(const EditorState& editor) {
  return editor.OpenBook() ? std::make_unique<Book>(*editor.OpenBook()) : nullptr;
}
}  // namespace test

}  // namespace ac
