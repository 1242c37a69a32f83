// The page stands still under a live mouse gesture, in the whole main window
// offscreen at the customer's two screen sizes. The panel row hidden (the
// pressed mode tab clicked), a press on an object selects it and readies the
// panel its selection asks for, its tab pressed, but the row stays hidden
// until the customer clicks a mode tab: nothing lays the window out under the
// hand, so a drag of a text, a photo, a stamp or a QR code lands where it is
// let go, and a double-click on a text opens that text for typing (no new
// text, no step). The mouse is moved as a customer's hand moves it: over the
// window, wherever the editor view has gone meanwhile.
//
// Through the window system as the customer's hand works it (the pointer
// enters the view, the clicks' own timing), on a book whose page fills the
// view's height: a double-click on a text in the page's top band, and two
// clicks slower than a double-click, open the text aimed at and take the
// typed letter; the row stays hidden when the hand leaves the page. A click
// in the page strip after a click on a text opens the spread aimed at; the
// pressed tab shows the row; an edit in place lives through a click on each
// mode tab (the row's return laying the page out anew), every letter typed
// after one in the text. A key or the wheel in the middle of a drag leaves
// the drag going on: it lands under the mouse and is one step.
#include "editor/EditCommandIds.h"
#include "editor/FontCatalogue.h"
#include "keepsake/EditorDialogs.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/ThumbListCtrl.h"
#include "model/page/QRCodeObj.h"
#include "model/page/TextObj.h"
#include "model/text/RichEditCtrlEx.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "photos/window/AddImageDlg.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/keepsake/SpreadWindow.h"
#include "tests/support/GuiTest.h"
#include "tests/support/PhotoFakes.h"
#include "tests/support/SessionSetUp.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// A photo whose colour check found reddish faces shows the photo panel when it is selected.
enum class Kind { Text, Photo, PhotoRedFaces, Stamp, QRCode };
enum class Mode { Text, PhotoEdit };  // the mode tab pressed twice to hide the row

struct DragCase {
  const char* name;
  QSize window;
  Kind kind;
  Mode mode;
};

const DragCase kDrags[] = {
    {"Text1366", {1366, 768}, Kind::Text, Mode::Text},
    {"Photo1366", {1366, 768}, Kind::Photo, Mode::Text},
    {"PhotoRedFaces1366", {1366, 768}, Kind::PhotoRedFaces, Mode::Text},
    {"Stamp1366", {1366, 768}, Kind::Stamp, Mode::Text},
    {"QRCode1366", {1366, 768}, Kind::QRCode, Mode::Text},
    {"TextFromPhotoEdit1366", {1366, 768}, Kind::Text, Mode::PhotoEdit},
    {"Text1600", {1600, 1000}, Kind::Text, Mode::Text},
    {"Photo1600", {1600, 1000}, Kind::Photo, Mode::Text},
    {"PhotoRedFaces1600", {1600, 1000}, Kind::PhotoRedFaces, Mode::Text},
    {"Stamp1600", {1600, 1000}, Kind::Stamp, Mode::Text},
    {"QRCode1600", {1600, 1000}, Kind::QRCode, Mode::Text},
    {"TextFromPhotoEdit1600", {1600, 1000}, Kind::Text, Mode::PhotoEdit},
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

struct ClickCase {
  const char* name;
  QSize window;
  bool selected;  // the text selected before the row was hidden
  Mode mode;
};

const ClickCase kDoubleClicks[] = {
    {"Unselected1366", {1366, 768}, false, Mode::Text},
    {"Selected1366", {1366, 768}, true, Mode::Text},
    {"FromPhotoEdit1366", {1366, 768}, false, Mode::PhotoEdit},
    {"Unselected1600", {1600, 1000}, false, Mode::Text},
    {"Selected1600", {1600, 1000}, true, Mode::Text},
    {"FromPhotoEdit1600", {1600, 1000}, false, Mode::PhotoEdit},
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

using ac::test::Describe;
using ac::test::Words;

class StillPage : public ac::test::SpreadWindowTest {
protected:
  void Open(QSize window) {
    ASSERT_NO_FATAL_FAILURE(OpenSpread(window));
    m_page = Editor().EditCartItem();
    m_view->Session().Mouse().SetSnap(ac::SnapSettings{0, false, 10});
    // A row of objects across the spread, each with room to its right; 28 pt texts.
    m_text = AddText(QStringLiteral("Hello"), 300, 300, 28);
    m_lower = AddText(QStringLiteral("Kyoto"), 300, 800, 28);
    // The photo's file is read again when the page's zoom changes.
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = m_dir.File(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(picture.save(file, "JPEG"));
    m_photo = static_cast<CImageObj*>(
        m_page->AddObject(ac::test::LoadedPhotoOf(RECT{1000, 300, 1400, 700}, file, picture)));
    auto stamp = ac::test::LoadedPhoto(RECT{1900, 300, 2200, 600}, QString());
    stamp->m_dwImageType = IMAGETYPE_CLIPART;
    m_stamp = static_cast<CImageObj*>(m_page->AddObject(std::move(stamp)));
    auto qr = std::make_unique<CQRCodeObj>();
    qr->m_dwImageType = IMAGETYPE_QRCODE;
    qr->m_strURL = QStringLiteral("https://example.invalid/album");
    qr->m_rtLayout = qr->m_rtImage = RECT{2500, 300, 2800, 600};
    ASSERT_EQ(qr->CreateQRCode(), 1);
    m_qr = static_cast<CQRCodeObj*>(m_page->AddObject(std::move(qr)));
    ASSERT_TRUE(m_text && m_lower && m_photo && m_stamp && m_qr);
    m_view->Session().ReleaseSelect();
    m_frame->ToolBarHost()->SetControlState(false);
    QApplication::processEvents();
  }
  int UndoGroups() { return ac::UndoStack::Groups(Editor().UndoLists().UndoActions()); }
  void Click(QWidget* button) {
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
  // The mode's panel shown, then its pressed tab clicked: the panel row hides.
  void HideRow(Mode mode) {
    const int tab = mode == Mode::Text ? ac::IDC_RADIO_TEXTEDIT : ac::IDC_RADIO_PHOTOEDIT;
    const int panel = mode == Mode::Text ? CMainFrame::TextEdit : CMainFrame::PhotoEdit;
    if (m_frame->CurrentSubView() != panel) ASSERT_NO_FATAL_FAILURE(Click(m_frame->MainControlView()->Button(tab)));
    ASSERT_EQ(m_frame->CurrentSubView(), panel);
    ASSERT_NO_FATAL_FAILURE(Click(m_frame->MainControlView()->Button(tab)));
    ASSERT_EQ(m_frame->CurrentSubView(), -1) << "the pressed tab hides the panel row";
  }
  // A page point, in the window's pixels.
  QPoint InWindow(double x, double y) {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return m_view->mapTo(m_frame.get(), QPoint(f.left + int(std::lround(x * z)), f.top + int(std::lround(y * z))));
  }
  QPoint CentreInWindow(const RECT& r) { return InWindow((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0); }
  // The left button at a point of the window, sent to the editor view where
  // it stands now; with under, a press goes to the view's window under the
  // point (the in-place editor), and what follows it to the same window.
  void Mouse(QEvent::Type type, QPoint inWindow, bool under = false) {
    QWidget* target = m_view;
    if (under && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
      QWidget* at = m_frame->childAt(inWindow);
      if (at && m_view->isAncestorOf(at)) target = at;
      m_grab = target;
    } else if (under && m_grab) {
      target = m_grab;
    }
    const QPoint at = target->mapFrom(m_frame.get(), inWindow);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    QApplication::processEvents();
  }
  // The gesture is over: the double-click time has passed since the release.
  void WaitGestureEnd() {
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 150);
    QApplication::processEvents();
  }
  // The page as a fresh layout of the window as it stands puts it.
  void ExpectLaidOut() {
    const RECT before = Editor().Frame();
    const float zoom = Editor().GetZoom();
    m_view->Session().FitPageToCanvas();
    EXPECT_TRUE(Editor().Frame() == before) << "laid out for the window once the gesture ended: "
                                            << Describe(before) << " -> " << Describe(Editor().Frame());
    EXPECT_EQ(Editor().GetZoom(), zoom);
  }

  QPointer<QWidget> m_grab;
  CCartItem* m_page = nullptr;
  CTextObj* m_text = nullptr;
  CTextObj* m_lower = nullptr;
  CImageObj* m_photo = nullptr;
  CImageObj* m_stamp = nullptr;
  CQRCodeObj* m_qr = nullptr;
};

class DraggedWithTheRowHidden : public StillPage, public testing::WithParamInterface<DragCase> {};

TEST_P(DraggedWithTheRowHidden, LandsWhereReleased) {
  const DragCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(c.window));
  ASSERT_NO_FATAL_FAILURE(HideRow(c.mode));
  RECT* place = nullptr;
  switch (c.kind) {
    case Kind::Text: place = &m_text->m_rtText; break;
    case Kind::Photo: place = &m_photo->m_rtLayout; break;
    case Kind::PhotoRedFaces:
      m_photo->m_FaceInfo.bAlarm = 1;
      place = &m_photo->m_rtLayout;
      break;
    case Kind::Stamp: place = &m_stamp->m_rtLayout; break;
    case Kind::QRCode: place = &m_qr->m_rtLayout; break;
  }
  const RECT from = *place;
  const float zoom = Editor().GetZoom();
  const int pixel = int(std::ceil(1.0 / double(zoom)));  // a screen pixel on the page
  const QPoint pageCorner = InWindow(0, 0);
  const QPoint press = CentreInWindow(from);
  const QPoint release = press + QPoint(100, 0);
  const int groups = UndoGroups();

  Mouse(QEvent::MouseButtonPress, press);
  ASSERT_TRUE(ac::test::WaitFor([&] { return m_view->Session().Mouse().HoldElapsed(); }, 5000))
      << "the hold time of a freshly selected object ends";
  for (int step = 1; step <= 10; ++step) Mouse(QEvent::MouseMove, press + QPoint(10 * step, 0));
  EXPECT_EQ(InWindow(0, 0), pageCorner) << "the page stands still under the drag";
  EXPECT_EQ(Editor().GetZoom(), zoom);
  Mouse(QEvent::MouseButtonRelease, release);
  WaitGestureEnd();

  const RECT& now = *place;
  const int expected = int(std::lround(100.0 / double(zoom)));
  EXPECT_LE(std::abs((now.left - from.left) - expected), pixel)
      << "from " << Describe(from) << " to " << Describe(now) << ", expected " << expected << " to the right";
  EXPECT_LE(std::abs(now.top - from.top), pixel) << "from " << Describe(from) << " to " << Describe(now);
  EXPECT_EQ(now.Width(), from.Width());
  EXPECT_EQ(now.Height(), from.Height());
  if (c.kind == Kind::Text) EXPECT_EQ(m_page->m_TextObjList.size(), 2u);
  // The selection's panel is readied, its tab pressed; the row stays hidden.
  const int tab = c.kind == Kind::Text ? ac::IDC_RADIO_TEXTEDIT : c.kind == Kind::PhotoRedFaces ? ac::IDC_RADIO_PHOTOEDIT : 0;
  if (tab) EXPECT_EQ(static_cast<CxSkinButton*>(m_frame->MainControlView()->Button(tab))->GetCheck(), 1);
  EXPECT_EQ(m_frame->CurrentSubView(), -1) << "the row stays hidden";
  EXPECT_EQ(InWindow(0, 0), pageCorner) << "nothing moved the page";
  EXPECT_EQ(UndoGroups(), groups + 1) << "one move";
  ExpectLaidOut();
}

INSTANTIATE_TEST_SUITE_P(Objects, DraggedWithTheRowHidden, testing::ValuesIn(kDrags),
                         [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

class DoubleClickedWithTheRowHidden : public StillPage, public testing::WithParamInterface<ClickCase> {};

TEST_P(DoubleClickedWithTheRowHidden, OpensTheTextForTyping) {
  const ClickCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(c.window));
  if (c.selected) {
    Mouse(QEvent::MouseButtonPress, CentreInWindow(m_lower->m_rtText));
    Mouse(QEvent::MouseButtonRelease, CentreInWindow(m_lower->m_rtText));
    WaitGestureEnd();
    ASSERT_EQ(Editor().EditText(), m_lower);
  }
  ASSERT_NO_FATAL_FAILURE(HideRow(c.mode));
  ASSERT_EQ(Editor().EditText(), c.selected ? m_lower : nullptr);
  ASSERT_FALSE(m_view->IsTextEditorVisible());
  const int groups = UndoGroups();
  QWidget* save = m_frame->MainControlView()->Button(ac::IDC_BUTTON_SAVE);
  ASSERT_TRUE(save);
  const bool saveLit = save->isEnabled();
  const QPoint pageCorner = InWindow(0, 0);

  // As the window system delivers a double-click: press, release, press,
  // double-click, release, each to the window under the mouse (the second
  // press lands in the editor when the first click opened it).
  const QPoint at = CentreInWindow(m_lower->m_rtText);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
    Mouse(type, at, true);
  EXPECT_EQ(InWindow(0, 0), pageCorner) << "the page stands still under the double-click";
  WaitGestureEnd();

  ASSERT_TRUE(m_view->IsTextEditorVisible()) << "the text is open for typing";
  EXPECT_EQ(Editor().EditText(), m_lower) << "the text aimed at is the one open";
  EXPECT_EQ(m_view->TextEditor().Control()->GetRTF(SF_TEXT), QStringLiteral("Kyoto"));
  EXPECT_EQ(UndoGroups(), groups) << "the double-click records no step";
  EXPECT_EQ(save->isEnabled(), saveLit) << "保存 is not lit by the double-click";
  EXPECT_EQ(m_frame->CurrentSubView(), -1) << "the row stays hidden";

  // The keys reach it.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus);
  QTest::keyClick(focus, Qt::Key_End);
  QTest::keyClicks(focus, QStringLiteral("x"));
  QApplication::processEvents();
  EXPECT_EQ(m_view->TextEditor().Control()->GetRTF(SF_TEXT), QStringLiteral("Kyotox"));
  QTest::keyClick(m_view->TextEditor().Control(), Qt::Key_Escape);
  QApplication::processEvents();
  ASSERT_FALSE(m_view->IsTextEditorVisible());
  EXPECT_EQ(m_page->m_TextObjList.size(), 2u) << "no text added";
  EXPECT_EQ(Words(m_lower), QStringLiteral("Kyotox"));
  EXPECT_EQ(UndoGroups(), groups + 1) << "the letter is the one step";
  // The row stays hidden once the edit has ended, the page where it stood.
  QApplication::processEvents();
  EXPECT_EQ(m_frame->CurrentSubView(), -1) << "the row stays hidden";
  EXPECT_FALSE(m_frame->GetSubView(CMainFrame::TextEdit)->isVisible());
  EXPECT_EQ(InWindow(0, 0), pageCorner);
  ExpectLaidOut();
}

INSTANTIATE_TEST_SUITE_P(Texts, DoubleClickedWithTheRowHidden, testing::ValuesIn(kDoubleClicks),
                         [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// ---- through the window system, the page filling the view's height --------------------------

// A spread of 3:2, whose page fills the view's height at both sizes, the row hidden or shown.
class HandOnThePage : public StillPage {
protected:
  void OpenTall(QSize window) {
    ASSERT_NO_FATAL_FAILURE(Open(window));
    ac::SessionSetUp::BookSizes(Editor()) = ac::BookSize{3000, 2000, 3000, 2000};
    m_view->Session().FitPageToCanvas();
    QApplication::processEvents();
    // A 28 pt text in the page's top band, where 追加 puts a new one.
    m_top = AddText(QStringLiteral("Top"), 200, 130, 28);
    ASSERT_TRUE(m_top);
    m_view->Session().ReleaseSelect();
    QApplication::processEvents();
  }
  QWindow* Window() { return m_frame->windowHandle(); }
  // The pointer over the window's title band: off the page.
  void HandOff() {
    QTest::mouseMove(Window(), QPoint(m_frame->width() / 2, 5));
    QApplication::processEvents();
  }
  QPoint TopBandOfView() { return m_view->mapTo(m_frame.get(), QPoint(0, 0)); }

  CTextObj* m_top = nullptr;
};

enum class Clicks { Double, Apart450, Apart600 };
struct HandCase {
  const char* name;
  QSize window;
  Clicks clicks;
};
const HandCase kHandClicks[] = {
    {"Double1366", {1366, 768}, Clicks::Double},     {"Apart450ms1366", {1366, 768}, Clicks::Apart450},
    {"Apart600ms1366", {1366, 768}, Clicks::Apart600}, {"Double1600", {1600, 1000}, Clicks::Double},
    {"Apart450ms1600", {1600, 1000}, Clicks::Apart450}, {"Apart600ms1600", {1600, 1000}, Clicks::Apart600},
};
void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

class ClickedInTheTopBand : public HandOnThePage, public testing::WithParamInterface<HandCase> {};

TEST_P(ClickedInTheTopBand, OpensTheTextAimedAt) {
  const HandCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenTall(c.window));
  ASSERT_NO_FATAL_FAILURE(HideRow(Mode::Text));
  QApplication::processEvents();
  ASSERT_FALSE(m_view->IsTextEditorVisible());
  const QPoint at = CentreInWindow(m_top->m_rtText);
  ASSERT_LT(at.y(), TopBandOfView().y() + CMainFrame::kPanelRowHeight) << "the text lies in the row's band";
  const int groups = UndoGroups();
  const std::size_t texts = m_page->m_TextObjList.size();
  const QPoint pageCorner = InWindow(0, 0);

  // Nothing selected; the hand goes to the text.
  ASSERT_EQ(Editor().EditText(), nullptr);
  QTest::mouseMove(Window(), at + QPoint(0, 10));
  QTest::mouseMove(Window(), at);
  ASSERT_TRUE(m_view->underMouse()) << "the pointer is over the editor";
  switch (c.clicks) {
    case Clicks::Double: QTest::mouseDClick(Window(), Qt::LeftButton, {}, at); break;
    case Clicks::Apart450:
    case Clicks::Apart600: {
      const int apart = c.clicks == Clicks::Apart450 ? 450 : 600;
      QElapsedTimer clock;
      clock.start();
      QTest::mouseClick(Window(), Qt::LeftButton, {}, at);
      QTest::qWait(std::max<int>(0, apart - int(clock.elapsed())));
      QTest::mouseClick(Window(), Qt::LeftButton, {}, at);
      break;
    }
  }
  QApplication::processEvents();
  EXPECT_EQ(InWindow(0, 0), pageCorner) << "the page stays where the clicks were aimed";

  ASSERT_TRUE(m_view->IsTextEditorVisible()) << "the text is open for typing";
  EXPECT_EQ(Editor().EditText(), m_top) << "the text aimed at is the one open";
  EXPECT_EQ(m_page->m_TextObjList.size(), texts) << "no new text";
  EXPECT_EQ(UndoGroups(), groups) << "the clicks record no step";
  QTest::keyClick(Window(), Qt::Key_End);
  QTest::keyClick(Window(), 'Q');
  QApplication::processEvents();
  EXPECT_EQ(m_view->TextEditor().Control()->GetRTF(SF_TEXT), QStringLiteral("TopQ")) << "the letter reaches the text";

  // The edit ends; the row stays hidden, also once the hand has left the page.
  QTest::keyClick(Window(), Qt::Key_Escape);
  QApplication::processEvents();
  ASSERT_FALSE(m_view->IsTextEditorVisible());
  EXPECT_EQ(Words(m_top), QStringLiteral("TopQ"));
  EXPECT_EQ(m_page->m_TextObjList.size(), texts) << "no stray text";
  EXPECT_EQ(UndoGroups(), groups + 1) << "the letter is the one step";
  EXPECT_EQ(m_frame->CurrentSubView(), -1) << "the row stays hidden";
  EXPECT_EQ(InWindow(0, 0), pageCorner);
  HandOff();
  QTest::qWait(300);
  EXPECT_EQ(m_frame->CurrentSubView(), -1) << "the row stays hidden once the hand has left";
  EXPECT_FALSE(m_frame->GetSubView(CMainFrame::TextEdit)->isVisible());
  EXPECT_EQ(InWindow(0, 0), pageCorner) << "nothing moved the page";
  ExpectLaidOut();
}

INSTANTIATE_TEST_SUITE_P(Texts, ClickedInTheTopBand, testing::ValuesIn(kHandClicks),
                         [](const testing::TestParamInfo<HandCase>& info) { return std::string(info.param.name); });

// ---- the row the customer hid comes back only for a mode tab ----------------------------------

struct SizeCase {
  const char* name;
  QSize window;
};
const SizeCase kSizes[] = {{"1366", {1366, 768}}, {"1600", {1600, 1000}}};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class WithTheRowHidden : public HandOnThePage, public testing::WithParamInterface<SizeCase> {
protected:
  // The tall spread with two spreads after it in the page strip, the row hidden.
  void OpenHidden() {
    ASSERT_NO_FATAL_FAILURE(OpenTall(GetParam().window));
    for (int i = 0; i < 2; ++i) {
      auto page = Editor().NewPage();
      page->m_PageType = PAGETYPE_SPREAD;
      Editor().PutPage(Editor().Pages().size(), std::move(page));
    }
    m_view->RefreshThumbList();
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(HideRow(Mode::Text));
    ASSERT_FALSE(TextPanel()->isVisible());
    m_viewAt = TopBandOfView();
  }
  QWidget* TextPanel() { return m_frame->GetSubView(CMainFrame::TextEdit); }
  QWidget* Tab(int id) { return m_frame->MainControlView()->Button(id); }
  QPoint CentreOf(QWidget* widget) { return widget->mapTo(m_frame.get(), widget->rect().center()); }
  // The hand goes to a point of the window in a few moves, as a hand moves, and clicks there.
  void MoveAndClick(QPoint to) {
    const QPoint from = m_hand;
    for (int step = 1; step <= 4; ++step) {
      QTest::mouseMove(Window(), from + (to - from) * step / 4);
      QApplication::processEvents();
    }
    QTest::mouseClick(Window(), Qt::LeftButton, {}, to);
    QApplication::processEvents();
    m_hand = to;
  }
  // A click on the text in the page's top band: it is selected, its panel readied in the hidden row.
  void ClickTheText() {
    m_hand = CentreInWindow(m_top->m_rtText) + QPoint(0, 20);
    QTest::mouseMove(Window(), m_hand);
    ASSERT_NO_FATAL_FAILURE(MoveAndClick(CentreInWindow(m_top->m_rtText)));
    ASSERT_EQ(Editor().EditText(), m_top);
    auto* tab = static_cast<CxSkinButton*>(Tab(ac::IDC_RADIO_TEXTEDIT));
    EXPECT_EQ(tab->GetCheck(), 1) << "the text tab is pressed for the text";
    EXPECT_FALSE(TextPanel()->isVisible()) << "the row stays hidden";
    WaitGestureEnd();  // the hand goes on at a hand's pace, slower than a double-click
  }
  // The row's band of the window, drawn as the customer sees it.
  QImage RowBand() {
    const QImage shown = ac::test::GrabWidget(m_frame.get());
    return shown.copy(QRect(QPoint(0, m_viewAt.y()), QSize(m_frame->width(), CMainFrame::kPanelRowHeight)));
  }

  QPoint m_viewAt;  // the view's corner in the window with the row hidden
  QPoint m_hand;
};

// A click on a text, then the pointer to another spread in the page strip
// and a click: that spread opens, and nothing moved under the hand.
TEST_P(WithTheRowHidden, AClickInTheStripOpensTheSpreadAimedAt) {
  ASSERT_NO_FATAL_FAILURE(OpenHidden());
  ASSERT_NO_FATAL_FAILURE(ClickTheText());
  CThumbListCtrl* strip = m_view->ThumbList();
  ASSERT_TRUE(strip);
  CCartItem* aimed = Editor().Pages().back().get();
  ASSERT_NE(aimed, m_page);
  const int item = strip->FindItemByPage(aimed);
  ASSERT_GE(item, 0);
  strip->scrollTo(strip->model()->index(item, 0));
  QApplication::processEvents();
  const QPoint at = strip->viewport()->mapTo(m_frame.get(), strip->GetThumbRect(item).center());
  ASSERT_NO_FATAL_FAILURE(MoveAndClick(at));
  QTest::qWait(300);
  EXPECT_EQ(Editor().EditCartItem(), aimed) << "the spread aimed at opens, not item "
                                            << Editor().ThumbIndexOf(Editor().EditCartItem());
  EXPECT_EQ(TopBandOfView(), m_viewAt) << "the view and the strip stay where they stood";
  EXPECT_FALSE(TextPanel()->isVisible()) << "the row stays hidden";
}

// A click on a text, then a click on the pressed text tab: the row shows with
// the text panel, and stays.
TEST_P(WithTheRowHidden, ThePressedTabShowsTheRow) {
  ASSERT_NO_FATAL_FAILURE(OpenHidden());
  ASSERT_NO_FATAL_FAILURE(ClickTheText());
  const QImage hidden = RowBand();
  ASSERT_NO_FATAL_FAILURE(MoveAndClick(CentreOf(Tab(ac::IDC_RADIO_TEXTEDIT))));
  WaitGestureEnd();
  QWidget* panel = TextPanel();
  ASSERT_TRUE(panel->isVisible()) << "the row shows";
  EXPECT_EQ(panel->mapTo(m_frame.get(), QPoint(0, 0)).y(), m_viewAt.y()) << "in the row's band";
  EXPECT_EQ(TopBandOfView().y(), m_viewAt.y() + CMainFrame::kPanelRowHeight) << "the view below the row";
  EXPECT_EQ(m_frame->CurrentSubView(), CMainFrame::TextEdit);
  EXPECT_EQ(static_cast<CxSkinButton*>(Tab(ac::IDC_RADIO_TEXTEDIT))->GetCheck(), 1);
  // What the window draws in the row's band is the text panel.
  const QImage band = RowBand();
  const QImage drawn = ac::test::GrabWidget(panel).convertToFormat(band.format());
  const QPoint panelAt = panel->mapTo(m_frame.get(), QPoint(0, 0));
  EXPECT_LT(ac::test::DiffRatio(band.copy(QRect(QPoint(panelAt.x(), 0), drawn.size())), drawn, 8), 0.02)
      << "the band shows the text panel";
  EXPECT_GT(ac::test::DiffRatio(band, hidden, 8), 0.2) << "the band showed the page before";
  EXPECT_EQ(Editor().EditText(), m_top) << "the text stays selected";
}

// A text open in place, a click on each mode tab and a letter after each:
// every letter is in the text, typed as one edit where the text stands.
TEST_P(WithTheRowHidden, TheEditLivesThroughEachModeTab) {
  ASSERT_NO_FATAL_FAILURE(OpenHidden());
  // The photo tab opens the photo picker over an empty list: the customer closes it.
  m_view->Dialogs().m_onPickerShown = [](CAddImageDlg& dlg) { QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); }); };
  const RECT typedAt = m_top->m_rtText;
  const int groups = UndoGroups();
  m_hand = CentreInWindow(m_top->m_rtText);
  QTest::mouseMove(Window(), m_hand);
  QTest::mouseDClick(Window(), Qt::LeftButton, {}, m_hand);
  QApplication::processEvents();
  ASSERT_TRUE(m_view->IsTextEditorVisible()) << "the text is open for typing";
  QTest::keyClick(Window(), Qt::Key_End);
  QTest::keyClick(Window(), 'A');
  QApplication::processEvents();
  QString expected = QStringLiteral("TopA");
  ASSERT_EQ(m_view->TextEditor().Control()->GetRTF(SF_TEXT), expected);
  char letter = 'b';
  for (int tab = ac::IDC_RADIO_LAYOUT; tab <= ac::IDC_RADIO_TEXTEDIT; ++tab, ++letter) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    ASSERT_NO_FATAL_FAILURE(MoveAndClick(CentreOf(Tab(tab))));
    QTest::qWait(50);
    ASSERT_EQ(m_frame->CurrentSubView(), ac::PanelOfRadio(tab)) << "the tab's panel shows";
    ASSERT_TRUE(m_view->IsTextEditorVisible()) << "the edit goes on";
    QTest::keyClick(Window(), letter);
    QApplication::processEvents();
    expected += QLatin1Char(letter);
    EXPECT_EQ(m_view->TextEditor().Control()->GetRTF(SF_TEXT), expected) << "the letter is in the text";
    // The editor stands over its text where the page now draws it.
    const QPoint window = m_view->TextEditor().Control()->geometry().topLeft();
    const QPoint corner = m_view->mapFrom(m_frame.get(), InWindow(typedAt.left, typedAt.top));
    EXPECT_LE((window - corner).manhattanLength(), 2) << "editor at " << window.x() << "," << window.y()
                                                      << ", text at " << corner.x() << "," << corner.y();
  }
  EXPECT_EQ(TopBandOfView().y(), m_viewAt.y() + CMainFrame::kPanelRowHeight) << "the row shows";
  QTest::keyClick(Window(), Qt::Key_Escape);
  QApplication::processEvents();
  ASSERT_FALSE(m_view->IsTextEditorVisible());
  EXPECT_EQ(Words(m_top), expected);
  EXPECT_EQ(UndoGroups(), groups + 1) << "the letters are one edit";
  const int pixel = int(std::ceil(1.0 / double(Editor().GetZoom()))) + 1;
  EXPECT_LE(std::abs(m_top->m_rtText.left - typedAt.left), pixel) << Describe(m_top->m_rtText);
  EXPECT_LE(std::abs(m_top->m_rtText.top - typedAt.top), pixel) << Describe(m_top->m_rtText);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WithTheRowHidden, testing::ValuesIn(kSizes),
                         [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// What comes in the middle of a drag.
enum class Meanwhile { Escape, CtrlWheelUp, CtrlWheelDown, Wheel };
struct MeanwhileCase {
  const char* name;
  bool text;  // a text, else a stamp
  Meanwhile what;
};
const MeanwhileCase kMeanwhile[] = {
    {"TextEscape", true, Meanwhile::Escape},           {"StampEscape", false, Meanwhile::Escape},
    {"TextCtrlWheelUp", true, Meanwhile::CtrlWheelUp}, {"StampCtrlWheelUp", false, Meanwhile::CtrlWheelUp},
    {"TextCtrlWheelDown", true, Meanwhile::CtrlWheelDown},
    {"StampCtrlWheelDown", false, Meanwhile::CtrlWheelDown},
    {"TextWheel", true, Meanwhile::Wheel},             {"StampWheel", false, Meanwhile::Wheel},
};
void PrintTo(const MeanwhileCase& c, std::ostream* os) { *os << c.name; }

class InTheMiddleOfADrag : public HandOnThePage, public testing::WithParamInterface<MeanwhileCase> {};

TEST_P(InTheMiddleOfADrag, TheDragLandsUnderTheMouseAsOneStep) {
  const MeanwhileCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenTall(QSize(1366, 768)));
  RECT* place = c.text ? &m_lower->m_rtText : &m_stamp->m_rtLayout;
  // Room to the right and below for the drag at any zoom.
  *place = RECT{600, 500, 600 + place->Width(), 500 + place->Height()};
  QApplication::processEvents();
  const RECT from = *place;
  QWidget* save = m_frame->MainControlView()->Button(ac::IDC_BUTTON_SAVE);
  ASSERT_TRUE(save);
  Editor().SetModifyFlag(0);
  QApplication::processEvents();
  ASSERT_FALSE(save->isEnabled());
  const int groups = UndoGroups();

  const QPoint press = CentreInWindow(from);
  const auto pagePoint = [&](QPoint inWindow) {
    const RECT& f = Editor().Frame();
    const QPoint client = m_view->mapFrom(m_frame.get(), inWindow);
    const float z = Editor().GetZoom();
    return QPointF((client.x() - f.left) / double(z), (client.y() - f.top) / double(z));
  };
  const QPointF pressed = pagePoint(press);
  QTest::mouseMove(Window(), press);
  QTest::mousePress(Window(), Qt::LeftButton, {}, press);
  ASSERT_TRUE(ac::test::WaitFor([&] { return m_view->Session().Mouse().HoldElapsed(); }, 5000));
  for (int step = 1; step <= 5; ++step) QTest::mouseMove(Window(), press + QPoint(10 * step, 0));
  const QPoint middle = press + QPoint(50, 0);
  switch (c.what) {
    case Meanwhile::Escape: QTest::keyClick(Window(), Qt::Key_Escape); break;
    case Meanwhile::CtrlWheelUp:
    case Meanwhile::CtrlWheelDown:
    case Meanwhile::Wheel: {
      const QPoint local = m_view->mapFrom(m_frame.get(), middle);
      const int delta = c.what == Meanwhile::CtrlWheelDown ? -120 : 120;
      const Qt::KeyboardModifiers keys = c.what == Meanwhile::Wheel ? Qt::NoModifier : Qt::ControlModifier;
      QWheelEvent wheel(QPointF(local), QPointF(m_view->mapToGlobal(local)), QPoint(), QPoint(0, delta),
                        Qt::LeftButton, keys, Qt::NoScrollPhase, false);
      QApplication::sendEvent(m_view, &wheel);
      break;
    }
  }
  QApplication::processEvents();
  if (c.what == Meanwhile::CtrlWheelUp) ASSERT_GT(Editor().GetZoom(), Editor().GetFitZoom()) << "the notch zoomed in";
  for (int step = 1; step <= 4; ++step) QTest::mouseMove(Window(), middle + QPoint(10 * step, 5 * step));
  const QPoint release = middle + QPoint(40, 20);
  const QPointF released = pagePoint(release);
  QTest::mouseRelease(Window(), Qt::LeftButton, {}, release);
  QApplication::processEvents();

  // Under the mouse: moved by the page distance between the press and the release.
  const float z = Editor().GetZoom();
  const int pixel = int(std::ceil(1.0 / double(z))) + 1;
  const RECT& now = *place;
  EXPECT_LE(std::abs((now.left - from.left) - int(std::lround(released.x() - pressed.x()))), pixel)
      << "from " << Describe(from) << " to " << Describe(now);
  EXPECT_LE(std::abs((now.top - from.top) - int(std::lround(released.y() - pressed.y()))), pixel)
      << "from " << Describe(from) << " to " << Describe(now);
  EXPECT_EQ(UndoGroups(), groups + 1) << "the drag is one step";
  EXPECT_TRUE(save->isEnabled()) << "保存 is lit: the work changed";
  EXPECT_EQ(Editor().MouseMode(), ac::kMouseNone);
  // ↶ puts it back where the press found it.
  m_view->Session().OnEditCommand(ac::kCmdUndo);
  QApplication::processEvents();
  EXPECT_EQ(place->left, from.left);
  EXPECT_EQ(place->top, from.top);
}

INSTANTIATE_TEST_SUITE_P(KeysAndWheel, InTheMiddleOfADrag, testing::ValuesIn(kMeanwhile),
                         [](const testing::TestParamInfo<MeanwhileCase>& info) { return std::string(info.param.name); });

}  // namespace
