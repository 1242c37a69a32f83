#pragma once
// The editor view as the view tests use it: inside its outer view of
// 1200 x 800, offscreen, on a book of 3600 x 1200 spreads (book type 0, soft
// cover, 4 to 20 pages) with a scripted prompter; torn down with it. A test
// adds its pages and changes the parameters it needs (the view reads them
// through its pointer; in its constructor where they must hold from the
// start). A test that sets m_inMainFrame in its constructor gets the view
// inside the whole main window of 1280 x 800 instead.
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "platform/Prompter.h"
#include "tests/support/PhotoFakes.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <memory>

namespace ac::test {

class EditViewFixture : public ::testing::Test {
protected:
  EditViewFixture() {
    m_param.m_dwBookType = 0;  // 3600 x 1200
    m_param.m_dwCoverType = 0;
    m_param.m_dwPageMin = 4;
    m_param.m_dwPageMax = 20;
  }
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    if (m_inMainFrame) {
      m_frame = std::make_unique<CMainFrame>(&m_state);
      m_frame->StopStartupTimer();
      m_frame->resize(1280, 800);
      m_frame->show();
      QApplication::processEvents();
      m_view = m_frame->KeepsakeView()->EditView();
    } else {
      m_outer = std::make_unique<CKeepsakeView>(nullptr, nullptr);
      m_outer->resize(1200, 800);
      m_outer->show();
      QApplication::processEvents();
      m_view = m_outer->EditView();
    }
    ASSERT_TRUE(m_view);
    // a book of the fixture's parameters stands; tests change its own as they go (Param)
    ac::test::SetUpRun(m_view->Session(), m_param, ac::BookSize{3600, 1200, 3600, 1200}, &m_guide, 0);
    m_view->FollowBook();
  }
  void TearDown() override {
    m_frame.reset();
    m_outer.reset();
    ac::SetPrompter(nullptr);
  }

  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }
  // The open book's parameters, writable.
  ST_DEFAULT_PARAM& Param() { return ac::SessionSetUp::BookParams(Editor()); }
  // Appends a page of the kind with its two background colours.
  CCartItem* AddPage(int kind, COLORREF left = 0xFFFFFF, COLORREF right = 0xFFFFFF) {
    CCartItem* page = AddNewPage(kind);
    page->SetBgColor(true, left);
    page->SetBgColor(false, right);
    return page;
  }
  // Appends a page of the kind as the editor makes it.
  CCartItem* AddNewPage(int kind) {
    auto page = Editor().NewPage();
    page->m_PageType = kind;
    CCartItem* raw = page.get();
    Editor().PutPage(Editor().Pages().size(), std::move(page));
    return raw;
  }
  // Adds to the page a photo of 3000 x 2000 in the frame, its picture loaded
  // (a small dark cyan one) and its file at path.
  CImageObj* AddPhotoObj(CCartItem* page, RECT frame, const QString& path) {
    return static_cast<CImageObj*>(page->AddObject(LoadedPhoto(frame, path)));
  }
  // The client position of a page point at the current zoom.
  QPoint Screen(int x, int y) {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return {f.left + int(float(x) * z), f.top + int(float(y) * z)};
  }

  ac::ScriptedPrompter m_prompter;
  ST_DEFAULT_PARAM m_param;
  CGuideTables m_guide;
  std::unique_ptr<CKeepsakeView> m_outer;
  bool m_inMainFrame = false;
  ac::StartupState m_state;
  std::unique_ptr<CMainFrame> m_frame;
  CKeepsakeEditView* m_view = nullptr;
};

}  // namespace ac::test
