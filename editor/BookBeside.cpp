/*
 * Builds a second editor state that starts with the open editor's view settings and text defaults
 * but owns the new book. Pages come in through Adopt or are made in State(), and Take moves book
 * and pages out together.
 */
#include "editor/BookBeside.h"

namespace ac {

// m_window is declared before m_state, which keeps a pointer to it from construction on.
BookBeside::BookBeside(EditorState& editor, std::unique_ptr<Book> book)
    : m_editor(editor), m_window(editor), m_state(&m_window) {
  m_state.SetGuide(editor.Guide());
  m_state.SetRunType(editor.RunType());
  m_state.SetZoom(editor.GetZoom());
  m_state.SetFitZoom(editor.GetFitZoom());
  m_state.SetFrame(editor.Frame());
  m_state.LoadWarned() = editor.LoadWarned();
  m_state.Document().Record().FaceName = editor.Document().Record().FaceName;
  m_state.Document().Record().FontSize = editor.Document().Record().FontSize;
  m_state.m_pBook = std::move(book);
}

BookBeside::~BookBeside() { m_editor.LoadWarned() = m_state.LoadWarned(); }

void BookBeside::Adopt(PageUnits pages) {
  AlbumDocument& album = m_state.Document();
  for (auto& page : pages) {
    if (page) page->m_pOwner = &m_state;
    album.InsertPage(album.PageCount(), std::move(page));
  }
}

std::unique_ptr<BookAlbum> BookBeside::Take(bool wholeAlbum) {
  auto built = std::make_unique<BookAlbum>();
  // the state beside hands its book and album over whole, as they are
  m_state.m_pEditCartItem = nullptr;
  std::swap(built->book, m_state.m_pBook);
  built->album.SwapAlbum(m_state.Document());
  // Without this the pages would still point at m_state, which ends with this object.
  for (const auto& page : built->album.Pages())
    if (page) page->m_pOwner = &m_editor;
  built->wholeAlbum = wholeAlbum;
  return built;
}

}  // namespace ac
