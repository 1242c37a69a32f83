// The editing session's state, writable, for tests and benchmarks that set up
// an album the windows cannot reach in a few steps (a page with a given
// layout, a selection, a zoom). The program reads the state only through
// EditSession::Editor() const.
#pragma once

#include "editor/EditSession.h"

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
}  // namespace test

}  // namespace ac
