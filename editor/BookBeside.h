#pragma once
// A book and its album built beside the open ones. An editor state of its
// own holds the new book and the pages while they are built or converted, so
// that their sizes, spine, frames and safe areas are the new book's, and the
// editor's open book and album are not touched: the window, which may paint
// while the album builds (a progress window and the downloader run the event
// loop), shows the open book with its own sizes. When the pages stand they
// leave as one value (BookAlbum) for the editor's one swap,
// EditorState::StandBook (a model album's pages alone: StandPages).
#include "editor/EditorState.h"

#include <memory>

namespace ac {

class BookBeside {
public:
  // The album of book is built beside editor: the editor's guide tables, run
  // type, zoom, page frame and the loading warnings it has shown are taken
  // over; the progress window and the client size are the editor's window's.
  BookBeside(EditorState& editor, std::unique_ptr<Book> book);
  // The warnings shown while building count as the editor's.
  ~BookBeside();
  BookBeside(const BookBeside&) = delete;
  BookBeside& operator=(const BookBeside&) = delete;

  // The editor state of the book beside: the pages are built or converted
  // here.
  EditorState& State() { return m_state; }
  // Pages made elsewhere (copies of the open album's) are appended to the
  // album beside and answer to its book from now on.
  void Adopt(PageUnits pages);
  // The book and the album built, as one value: the pages answer to the
  // editor (they go into it with EditorState::StandBook or StandPages), the album beside
  // is empty afterwards. wholeAlbum as BookAlbum has it.
  std::unique_ptr<BookAlbum> Take(bool wholeAlbum);

private:
  // The editor's window, for what building shows: the progress window and
  // the client size the page frames are computed for.
  class Window : public NoWindowEditorHost {
  public:
    explicit Window(EditorState& editor) : m_editor(editor) {}
    QSize ClientSize() const override { return m_editor.Host()->ClientSize(); }
    void ShowProgress(const QString& title, const QString& text, int count) override {
      m_editor.Host()->ShowProgress(title, text, count);
    }
    void StepProgress(int mode) override { m_editor.Host()->StepProgress(mode); }
    void CloseProgress() override { m_editor.Host()->CloseProgress(); }
    std::size_t WorkingSetSize() const override { return m_editor.Host()->WorkingSetSize(); }

  private:
    EditorState& m_editor;
  };

  EditorState& m_editor;
  Window m_window;
  EditorState m_state;
};

}  // namespace ac
