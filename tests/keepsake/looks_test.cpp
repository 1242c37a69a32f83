// What the editor window shows as it starts and as pages change: the dock's
// zoom buttons on a leather cover, where a new text lands.
#include "editor/EditSession.h"
#include "editor/PagePainter.h"
#include "editor/TextObjects.h"
#include "model/page/TextObj.h"
#include "services/catalog/BookGeometry.h"
#include "services/catalog/GuideTables.h"
#include "keepsake/DockDlg.h"
#include "keepsake/EditPageButtons.h"
#include "keepsake/InPlaceTextEditor.h"
#include "tests/keepsake/EditViewFixture.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>

namespace {

class LeatherBook : public ac::test::EditViewFixture {
protected:
  LeatherBook() { m_param.m_dwCoverType = 1; }
};

// The front cover of a leather book is not edited: neither zoom button is
// offered there, however the page is reached; the spreads zoom as before.
TEST_F(LeatherBook, DockZoomButtonsAreOffOnTheFrontCover) {
  CCartItem* cover = AddPage(PAGETYPE_FRONT_COVER);
  CCartItem* spread = AddPage(PAGETYPE_SPREAD);
  AddPage(PAGETYPE_SPREAD);
  CDockDlg* dock = m_view->Dock();
  ASSERT_NE(dock, nullptr);
  auto zoomIn = [&] { return dock->m_btnZoomIn->isEnabled(); };
  auto zoomOut = [&] { return dock->m_btnZoomOut->isEnabled(); };

  ASSERT_EQ(Editor().OnUserSelectPage(spread), 0);
  QApplication::processEvents();
  EXPECT_TRUE(zoomIn()) << "a spread";
  EXPECT_FALSE(zoomOut()) << "a spread at its fit zoom";

  ASSERT_EQ(Editor().OnUserSelectPage(cover), 0);
  QApplication::processEvents();
  EXPECT_FALSE(zoomIn()) << "the leather front cover";
  EXPECT_FALSE(zoomOut()) << "the leather front cover";

  // Zoomed in on a spread, then the cover through the page button: still off.
  ASSERT_EQ(Editor().OnUserSelectPage(spread), 0);
  QApplication::processEvents();
  QTest::mouseClick(dock->m_btnZoomIn, Qt::LeftButton);
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, m_view->rect().center());
  QApplication::processEvents();
  EXPECT_NE(Editor().GetZoom(), Editor().GetFitZoom()) << "the click zoomed in";
  QTest::mouseClick(m_view->PageButtons().Prev(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(Editor().EditCartItem(), cover);
  EXPECT_FALSE(zoomIn()) << "the cover reached from a zoomed spread";
  EXPECT_FALSE(zoomOut()) << "the cover reached from a zoomed spread";

  // And back on a spread the zoom-in is offered again.
  ASSERT_EQ(Editor().OnUserSelectPage(spread), 0);
  QApplication::processEvents();
  EXPECT_TRUE(zoomIn()) << "back on a spread";
}

class SoftBook : public ac::test::EditViewFixture {};

// Zoomed in, the page labels stand in tabs around the page buttons at the
// bottom: two-digit page numbers show whole ("15ページ", never "15ペー"),
// and the two tabs do not run into each other.
TEST_F(SoftBook, NavigatorTabsShowTwoDigitPagesWhole) {
  AddPage(PAGETYPE_FRONT_COVER);
  CCartItem* eighth = nullptr;
  for (int i = 1; i <= 10; ++i) {
    CCartItem* spread = AddPage(PAGETYPE_SPREAD);
    if (i == 8) eighth = spread;
  }
  ASSERT_EQ(Editor().OnUserSelectPage(eighth), 0);
  QApplication::processEvents();
  QTest::mouseClick(m_view->Dock()->m_btnZoomIn, Qt::LeftButton);
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, m_view->rect().center());
  QApplication::processEvents();
  ASSERT_NE(Editor().GetZoom(), Editor().GetFitZoom()) << "zoomed in: the navigator and the tabs";
  const auto [left, right] = ac::PagePainter::PageLabels(Editor(), eighth);
  EXPECT_EQ(left, QString::fromUtf8("15ページ"));
  EXPECT_EQ(right, QString::fromUtf8("16ページ"));
  const QRect prev = m_view->PageButtons().Prev()->geometry();
  const QRect next = m_view->PageButtons().Next()->geometry();
  const auto tabs =
      ac::PagePainter::PlaceNavigatorTabs(ac::PagePainter::NavigatorTabWidth(Editor(), eighth), prev, next);
  const QFontMetrics fm(ac::PagePainter::PageLabelFont());
  EXPECT_LE(fm.horizontalAdvance(left), tabs.leftText.width()) << "the left label is cut";
  EXPECT_LE(fm.horizontalAdvance(right), tabs.rightText.width()) << "the right label is cut";
  EXPECT_FALSE(tabs.leftBox.intersects(tabs.rightBox)) << "the tabs overlap";
  EXPECT_TRUE(tabs.leftBox.contains(prev)) << "the previous-page button stands in its tab";
  EXPECT_TRUE(tabs.rightBox.contains(next)) << "the next-page button stands in its tab";
  EXPECT_TRUE(m_view->rect().contains(tabs.leftBox.united(tabs.rightBox)));
}

// A new text from the text panel lands inside the safe area of the page, in
// the part of it the editor shows: at the fit zoom the safe area's top-left
// corner, zoomed in on the page's far corner where the customer looks.
TEST_F(SoftBook, NewTextLandsInsideTheSafeAreaInView) {
  CCartItem* spread = AddPage(PAGETYPE_SPREAD);
  ASSERT_EQ(Editor().OnUserSelectPage(spread), 0);
  QApplication::processEvents();
  ac::ITextCommands& commands = m_view->Session();
  const RECT safe = m_view->Session().Texts().SafeArea(PAGETYPE_SPREAD, Editor().Frame().Width(),
                                                        Editor().Frame().Height());
  auto inside = [](const RECT& r, const RECT& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
  };
  CTextObj* first = commands.AddTextObject(QString::fromUtf8("はじめに"), QStringLiteral("Noto Sans CJK JP"), 24, 1,
                                           0, false, false, false, false);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(inside(first->m_rtText, safe));
  EXPECT_EQ(first->m_rtText.left, safe.left);
  EXPECT_EQ(first->m_rtText.top, safe.top);

  // Zoomed in twice on the page's bottom-right part.
  QTest::mouseClick(m_view->Dock()->m_btnZoomIn, Qt::LeftButton);
  const QPoint far = Screen(Editor().Frame().Width() * 7 / 8, Editor().Frame().Height() * 7 / 8);
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, far);
  QApplication::processEvents();
  QTest::mouseClick(m_view->Dock()->m_btnZoomIn, Qt::LeftButton);
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, m_view->rect().center() + QPoint(200, 100));
  QApplication::processEvents();
  ASSERT_GT(Editor().GetZoom(), Editor().GetFitZoom());
  ASSERT_LT(Screen(safe.left, safe.top).x(), 0) << "the safe area's corner is out of view";
  CTextObj* second = commands.AddTextObject(QString::fromUtf8("思い出"), QStringLiteral("Noto Sans CJK JP"), 24, 1,
                                            0, false, false, false, false);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(inside(second->m_rtText, safe)) << "inside the safe area";
  const QPoint corner = Screen(second->m_rtText.left, second->m_rtText.top);
  EXPECT_TRUE(m_view->rect().contains(corner)) << "in view: " << corner.x() << "," << corner.y();
}

class HardBook : public ac::test::EditViewFixture {
protected:
  HardBook() {
    m_param.m_dwCoverType = ac::kCoverHard;
    // 15 mm of bleed around a hard cover's spread, as the demo's guide table has it
    for (auto& row : m_guide.m_HardCover) row.m_fGuideLine = {15, 15, 15, 15};
    SetAppGuideTables(&m_guide);
  }
  ~HardBook() override { SetAppGuideTables(nullptr); }
};

// A new text on a hard cover lands inside the safe area, clear of the wide
// bleed band the cover wraps around its boards, whether the panel or a click
// made it.
TEST_F(HardBook, NewTextOnTheCoverLandsClearOfTheBleedBand) {
  CCartItem* cover = AddPage(PAGETYPE_FRONT_COVER);
  AddPage(PAGETYPE_INSIDE_FRONT);
  AddPage(PAGETYPE_SPREAD);
  ASSERT_EQ(Editor().OnUserSelectPage(cover), 0);
  QApplication::processEvents();
  RECT bleed;
  GetBleedRect(0, PAGETYPE_FRONT_COVER, ac::kCoverHard, 1.0f, &bleed);
  ASSERT_GT(bleed.left, 150) << "the hard cover's band";
  ac::ITextCommands& commands = m_view->Session();
  CTextObj* text = commands.AddTextObject(QString::fromUtf8("卒業アルバム"), QStringLiteral("Noto Sans CJK JP"), 36, 1,
                                          0, false, false, false, false);
  ASSERT_NE(text, nullptr);
  const QSize page(Editor().Frame().Width(), Editor().Frame().Height());
  EXPECT_GE(text->m_rtText.left, bleed.left + kSnapBand);
  EXPECT_GE(text->m_rtText.top, bleed.top + kSnapBand);
  EXPECT_LE(text->m_rtText.right, page.width() - bleed.right);
  EXPECT_LE(text->m_rtText.bottom, page.height() - bleed.bottom);
  // On the screen: inside the page's hatched band's inner edge.
  const QPoint corner = Screen(text->m_rtText.left, text->m_rtText.top);
  const QPoint inner = Screen(bleed.left, bleed.top);
  EXPECT_GT(corner.x(), inner.x());
  EXPECT_GT(corner.y(), inner.y());

  // A click in text mode on the band's corner opens the new text's editor clear of it.
  m_view->Session().SetTextMode(true);
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, Screen(bleed.left / 3, bleed.top / 3));
  QApplication::processEvents();
  CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible()) << "the click opened a new text";
  EXPECT_GT(editor->geometry().left(), inner.x());
  EXPECT_GT(editor->geometry().top(), inner.y());
}

// The spine title is typed one character under another, as it reads along
// the spine: digits and Latin letters do not sit side by side ("み2", "026").
TEST_F(SoftBook, SpineTitleIsTypedOneCharacterALine) {
  CCartItem* cover = AddPage(PAGETYPE_FRONT_COVER);
  cover->m_nSpineWidthOrg = cover->m_nSpineWidthEdit = 120;
  AddPage(PAGETYPE_SPREAD);
  ASSERT_EQ(Editor().OnUserSelectPage(cover), 0);
  QApplication::processEvents();
  m_view->TextEditor().Open(&cover->m_Title, true);
  CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
  ASSERT_TRUE(editor && editor->isVisible());
  const QString words = QString::fromUtf8("夏休み2026Summer");
  QInputMethodEvent commit;
  commit.setCommitString(words);
  QApplication::sendEvent(editor, &commit);
  QApplication::processEvents();
  ASSERT_EQ(editor->toPlainText(), words);
  int lines = 0;
  for (QTextBlock b = editor->document()->begin(); b.isValid(); b = b.next())
    lines += b.layout() ? b.layout()->lineCount() : 0;
  EXPECT_EQ(lines, words.size()) << "one line a character";
  // A new text afterwards is typed on lines of its own again.
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  m_view->TextEditor().OpenNew(RECT{100, 100, 400, 200});
  EXPECT_EQ(editor->lineWrapMode(), QTextEdit::NoWrap);
}

}  // namespace
