#pragma once
// A small book for the editor's tests: default parameters (pages 4 to
// max), a soft-cover spine row for book type 0, the book sizes, and the
// editor state over them, with a scripted prompter installed.
#include "editor/EditorState.h"
#include "platform/Prompter.h"
#include "tests/support/SessionSetUp.h"

namespace ac::test {

struct BookFixture {
  BookFixture() {
    param.m_dwPageMax = 8;
    param.m_dwPageMin = 4;
    param.m_dwBookType = 0;
    editor.SetGuide(&guide);
    ST_GUIDE_COVER& row = guide.m_Cover[0];
    row.m_fAvr = 0.1f;
    row.m_fSpace = 2.0f;
    row.m_fAdjustMin = 0.5f;
    row.m_fAdjustMax = 1.5f;
    SetPrompter(&prompter);
  }
  ~BookFixture() { SetPrompter(nullptr); }
  BookFixture(const BookFixture&) = delete;
  BookFixture& operator=(const BookFixture&) = delete;

  // Appends a page unit of a kind; returns it.
  CCartItem* AddPage(int kind) {
    auto page = editor.NewPage();
    page->m_PageType = kind;
    editor.PutPage(editor.Pages().size(), std::move(page));
    return editor.Pages().back().get();
  }

  ScriptedPrompter prompter;
  CGuideTables guide;
  EditorState editor;
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& param = SetUpBook(editor, {}, {3600, 1200, 3800, 1300});
};

}  // namespace ac::test
