#pragma once
// The editor view as the program holds it, offscreen: an outer view of
// 1200 x 800 shown, its editor view given the test's parameters and a book
// of 3600 x 1200 pixels, work copies of photos in a folder of the test,
// every message going to a scripted prompter.
// A test sets m_param before OpenView (SetUp opens it as it stands).
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "platform/Prompter.h"
#include "tests/support/TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace ac::test {

class EditViewTest : public ::testing::Test {
protected:
  void SetUp() override { OpenView(); }
  void TearDown() override {
    m_outer.reset();
    SetPrompter(nullptr);
  }
  void OpenView() {
    SetPrompter(&m_prompter);
    m_outer = std::make_unique<CKeepsakeView>(nullptr, nullptr);
    m_outer->resize(1200, 800);
    m_outer->show();
    QApplication::processEvents();
    m_view = m_outer->EditView();
    m_view->OnInitialUpdate(&m_param, &m_guide, BookSize{3600, 1200, 3600, 1200}, 0);
    m_view->Placer().imagesFolder = m_work.File(QStringLiteral("images"));
  }

  TempFolder m_work;
  ScriptedPrompter m_prompter;
  _ST_DEFAULT_PARAM m_param;
  CGuideTables m_guide;
  std::unique_ptr<CKeepsakeView> m_outer;
  CKeepsakeEditView* m_view = nullptr;
};

}  // namespace ac::test
