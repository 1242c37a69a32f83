// The in-place editor shows a text where the page draws it: a line that mixes
// a face without Japanese letters with Japanese (taken from the Japanese
// face), at 12 and 36 points, over three lines and zoomed in, opened with the
// mouse in the real editor view, has its letters within a pixel of the page's
// picture of it, none cut by the editor's box, and they stay put while typing.
#include "editor/Zoom.h"
#include "keepsake/InPlaceTextEditor.h"
#include "model/page/TextObj.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/GuiTest.h"
#include "ui/richedit/RichEditWnd.h"

#include <QFontDatabase>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

const QString kLatinFace = QStringLiteral("DejaVu Serif Condensed");
constexpr COLORREF kBlue = 0xFF0000;

using ac::test::BlueInk;
using ac::test::Blueness;
using ac::test::Ink;

// The share of the page's ink the editor's picture misses or adds, at the
// best shift of at most reach pixels either way.
double InkMismatch(const QImage& page, const QImage& editor, const QRect& area, int reach = 1) {
  double best = 1e9;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      long long diff = 0, sum = 0;
      for (int y = area.top() + 1; y < area.bottom(); ++y)
        for (int x = area.left() + 1; x < area.right(); ++x) {
          const int a = Blueness(page.pixel(x, y)), b = Blueness(editor.pixel(x + dx, y + dy));
          diff += std::abs(a - b);
          sum += a;
        }
      best = std::min(best, sum > 0 ? double(diff) / double(sum) : 1.0);
    }
  return best;
}

std::string Describe(const QRect& r) {
  return "(" + std::to_string(r.left()) + "," + std::to_string(r.top()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height()) + ")";
}

class InPlaceText : public ac::test::EditViewFixture {
protected:
  void SetUp() override {
    ac::test::EditViewFixture::SetUp();
    if (!QFontDatabase::families().contains(kLatinFace)) GTEST_SKIP() << "no " << kLatinFace.toStdString();
  }
  QImage Shot() {
    m_view->repaint();
    QApplication::processEvents();
    return ac::test::GrabWidget(m_view);
  }
};

TEST_F(InPlaceText, AMixedTextStandsInTheEditorWhereThePageDrawsIt) {
  struct Case {
    const char* what;
    QString words;
    int points;
    float zoom;  // 0: the page fits the view
  };
  const Case cases[] = {
      {"12 points", QStringLiteral("Kyoto 京都 2026 gjpqy"), 12, 0},
      {"36 points", QStringLiteral("Kyoto 京都 2026 gjpqy"), 36, 0},
      {"three lines", QStringLiteral("Kyoto 京都 2026\n夏の旅 gjpqy\nÅsa 思い出"), 36, 0},
      {"12 points zoomed in", QStringLiteral("Kyoto 京都 2026 gjpqy"), 12, 0.61f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCartItem* spread = AddPage(PAGETYPE_SPREAD);
    ASSERT_EQ(Editor().OnUserSelectPage(spread), 0);
    CTextObj* text =
        m_view->Session().AddTextObject(c.words, kLatinFace, c.points, PFA_LEFT, kBlue, false, false, false, false);
    ASSERT_NE(text, nullptr);
    Editor().ReleaseSelect();
    if (c.zoom > 0) {
      // Zoomed in with the text's corner in view, the text clear of the
      // area's edge (where the editor's window is moved into the area as
      // it grows).
      RECT& r = text->m_rtText;
      r = {r.left + 100, r.top + 100, r.right + 100, r.bottom + 100};
      ac::ChangeZoom(Editor(), m_view->size(), c.zoom);
      ASSERT_EQ(Editor().GetZoom(), c.zoom);
      Editor().MoveFrameTo(POINT{int(60 - text->m_rtText.left * c.zoom), int(60 - text->m_rtText.top * c.zoom)});
    }
    const QImage page = Shot();
    const RECT& rt = text->m_rtText;
    const QPoint a = Screen(rt.left, rt.top), b = Screen(rt.right, rt.bottom);
    // The box and some room around it: ink the page draws there must not be cut.
    const QRect area = QRect(a, b).adjusted(-12, -12, 12, 12).intersected(page.rect());
    const Ink pageInk = BlueInk(page, area);
    ASSERT_FALSE(pageInk.box.isNull()) << "the page draws the text";

    // Opened as a customer does: a click selects the text, the next opens it.
    const QPoint at = QRect(a, b).center();
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(m_view->IsTextEditorVisible()) << "the in-place editor opened";
    CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
    const QImage shown = Shot();
    const Ink shownInk = BlueInk(shown, area);
    EXPECT_LE(std::abs(shownInk.box.left() - pageInk.box.left()), 1) << Describe(shownInk.box) << Describe(pageInk.box);
    EXPECT_LE(std::abs(shownInk.box.top() - pageInk.box.top()), 1) << Describe(shownInk.box) << Describe(pageInk.box);
    EXPECT_LE(std::abs(shownInk.box.right() - pageInk.box.right()), 1) << Describe(shownInk.box) << Describe(pageInk.box);
    EXPECT_LE(std::abs(shownInk.box.bottom() - pageInk.box.bottom()), 1)
        << "descenders cut or moved: " << Describe(shownInk.box) << Describe(pageInk.box) << " editor "
        << Describe(editor->geometry());
    EXPECT_LT(InkMismatch(page, shown, area), 0.05) << "the letters differ from the page's";
    EXPECT_GT(double(shownInk.total), 0.97 * double(pageInk.total)) << "letters cut";
    ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), QStringLiteral("inplacetext_%1").arg(QString::fromUtf8(c.what)));

    // Typed at the end of the first line: what stood stays where it stood.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("AB"));
    const QImage typed = Shot();
    const QRect before = shownInk.box.adjusted(-1, -1, -4, 1);
    EXPECT_LT(InkMismatch(shown, typed, before, 0), 0.05) << "the text moved while typing";
    EXPECT_EQ(BlueInk(typed, before).box.top(), BlueInk(shown, before).box.top()) << "the tops scrolled away";
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_FALSE(m_view->IsTextEditorVisible());
  }
}

}  // namespace
