#pragma once
// The editor view as the view tests use it: inside its outer view of
// 1200 x 800, offscreen, on a book of 3600 x 1200 spreads (book type 0, soft
// cover, 4 to 20 pages) with a scripted prompter; torn down with it. A test
// adds its pages and changes the parameters it needs (the view reads them
// through its pointer).
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "platform/Prompter.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace ac::test {

class EditViewFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    m_param.m_dwBookType = 0;  // 3600 x 1200
    m_param.m_dwCoverType = 0;
    m_param.m_dwPageMin = 4;
    m_param.m_dwPageMax = 20;
    m_outer = std::make_unique<CKeepsakeView>(nullptr, nullptr);
    m_outer->resize(1200, 800);
    m_outer->show();
    QApplication::processEvents();
    m_view = m_outer->EditView();
    m_view->OnInitialUpdate(&m_param, &m_guide, ac::BookSize{3600, 1200, 3600, 1200}, 0);
  }
  void TearDown() override {
    m_outer.reset();
    ac::SetPrompter(nullptr);
  }

  ac::EditorState& Editor() { return m_view->Editor(); }
  // Appends a page of the kind with its two background colours.
  CCartItem* AddPage(int kind, COLORREF left = 0xFFFFFF, COLORREF right = 0xFFFFFF) {
    auto page = Editor().NewPage();
    page->m_PageType = kind;
    page->SetBgColor(true, left);
    page->SetBgColor(false, right);
    CCartItem* raw = page.get();
    Editor().m_lstCartItem.push_back(std::move(page));
    return raw;
  }
  // The client position of a page point at the current zoom.
  QPoint Screen(int x, int y) {
    const RECT& f = Editor().m_rtFrame;
    const float z = Editor().m_fZoom;
    return {f.left + int(float(x) * z), f.top + int(float(y) * z)};
  }

  ac::ScriptedPrompter m_prompter;
  _ST_DEFAULT_PARAM m_param;
  CGuideTables m_guide;
  std::unique_ptr<CKeepsakeView> m_outer;
  CKeepsakeEditView* m_view = nullptr;
};

}  // namespace ac::test
