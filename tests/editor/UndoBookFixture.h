#pragma once
// The book the undo tests work on: parameters of 4 to 40 pages, the guide
// tables, the book size, a front cover and three spreads, the first spread
// being edited, over an editor with the window host of the test (Host), and
// a scripted prompter while the test runs. The members are public: the
// tables of cases reach the album through the fixture.
#include "editor/EditorState.h"
#include "platform/Prompter.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

namespace ac::test {

template <class Host>
class UndoBookFixture : public ::testing::Test {
public:
  void SetUp() override {
    SetPrompter(&m_prompter);
    m_param.m_dwPageMax = 40;
    m_param.m_dwPageMin = 4;
    ac::SessionSetUp::BookSizes(m_editor) = {3600, 1200, 3800, 1300};
    m_editor.SetGuide(&m_guide);
    for (int kind : {PAGETYPE_FRONT_COVER, PAGETYPE_SPREAD, PAGETYPE_SPREAD, PAGETYPE_SPREAD}) {
      auto page = m_editor.NewPage();
      page->m_PageType = kind;
      m_editor.PutPage(m_editor.Pages().size(), std::move(page));
    }
    m_editor.SetEditCartItem(Page(1));
  }
  void TearDown() override { SetPrompter(nullptr); }

  // Page unit i (0 the front cover).
  CCartItem* Page(int i) const { return m_editor.Pages().at(std::size_t(i)).get(); }

  ScriptedPrompter m_prompter;
  Host m_host;
  CGuideTables m_guide;
  EditorState m_editor{&m_host};
  // the open book's parameters: what a test writes, the editor reads
  ST_DEFAULT_PARAM& m_param = ac::test::SetUpBook(m_editor);
};

}  // namespace ac::test
