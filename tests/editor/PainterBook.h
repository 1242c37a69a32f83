#pragma once
// An editing session without a window and its page painter, over a book of
// 3600 x 1200 spreads: a cover and three spreads, the first spread shown.
#include "editor/PagePainter.h"
#include "platform/Prompter.h"
#include "tests/editor/SessionFakes.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

namespace ac::test {

class PainterBook : public ::testing::Test {
protected:
  static constexpr int kPageWidth = 3600, kPageHeight = 1200;

  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    m_param.m_dwBookType = 0;  // 3600 x 1200 spreads
    m_param.m_dwCoverType = 0;
    m_param.m_dwPageMin = 4;
    m_param.m_dwPageMax = 20;
    // a book of the fixture's parameters stands; tests change its own as they go (Param)
    ac::test::SetUpRun(m_session, m_param, ac::BookSize{kPageWidth, kPageHeight, kPageWidth, kPageHeight}, &m_guide, 0);
    AddPage(PAGETYPE_FRONT_COVER);
    m_spread = AddPage(PAGETYPE_SPREAD);
    AddPage(PAGETYPE_SPREAD);
    AddPage(PAGETYPE_SPREAD);
    ASSERT_EQ(Editor().OnUserSelectPage(m_spread), 0);
  }
  void TearDown() override { ac::SetPrompter(nullptr); }

  ac::EditorState& Editor() { return ac::test::EditorOf(m_session); }
  // The open book's parameters, writable.
  ST_DEFAULT_PARAM& Param() { return ac::SessionSetUp::BookParams(Editor()); }
  CCartItem* AddPage(int kind) {
    auto page = Editor().NewPage();
    page->m_PageType = kind;
    CCartItem* raw = page.get();
    Editor().PutPage(Editor().Pages().size(), std::move(page));
    return raw;
  }

  ac::ScriptedPrompter m_prompter;
  ST_DEFAULT_PARAM m_param;
  CGuideTables m_guide;
  ac::test::RecordingCanvas m_canvas;
  ac::NoWindowMouseHost m_mouse;
  ac::test::IdleOrderHost m_order;
  ac::EditSession m_session{m_canvas, m_mouse, m_order};
  ac::PagePainter m_painter{m_session};
  CCartItem* m_spread = nullptr;
};

}  // namespace ac::test
