#pragma once
// The whole main window over the small book's spread, for the tests that type
// and drag on the page: a front cover and a spread, the spread shown and
// fitted, texts added where a test puts them; and the words of a text and a
// rectangle as the failures' messages name them.
#include "editor/FontCatalogue.h"
#include "model/page/TextObj.h"
#include "model/text/RichEditCtrlEx.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/SessionSetUp.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>

namespace ac::test {

inline QString Words(const CTextObj* text) {
  CRichEditCtrlEx engine;
  engine.SetRTF(text->m_strRTF);
  return engine.GetWindowText();
}

inline std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

class SpreadWindowTest : public MainWindowTest {
protected:
  // The window at its size, the spread shown and fitted to it.
  void OpenSpread(QSize window = QSize()) {
    ac::SetPrompter(&m_prompter);
    OpenSmallBookFrame();
    if (window.isValid()) {
      m_frame->resize(window);
      QApplication::processEvents();
      ASSERT_EQ(m_frame->size(), window);
    }
    for (int kind : {PAGETYPE_FRONT_COVER, PAGETYPE_SPREAD}) {
      auto page = Editor().NewPage();
      page->m_PageType = kind;
      Editor().PutPage(Editor().Pages().size(), std::move(page));
    }
    ASSERT_EQ(Editor().OnUserSelectPage(Editor().Pages()[1].get()), 0);
    m_view->Session().FitPageToCanvas();
    QApplication::processEvents();
    ASSERT_GT(Editor().Frame().Width(), 0);
  }
  ac::EditorState& Editor() { return EditorOf(m_view->Session()); }
  // A text of the default face at the page point (its top-left corner).
  CTextObj* AddText(const QString& words, int left, int top, int points) {
    CTextObj* text =
        m_view->Session().AddTextObject(words, ac::DefaultTextFace(), points, 0, 0, false, false, false, false);
    if (!text) return nullptr;
    RECT& r = text->m_rtText;
    r = RECT{left, top, left + r.Width(), top + r.Height()};
    return text;
  }
};

}  // namespace ac::test
