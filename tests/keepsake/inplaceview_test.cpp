// Words typed into the in-place editor while the page moves under it, in the
// whole main window, offscreen: the window made smaller, the pressed text
// tab clicked (the panel row hides and the page moves up), the page strip
// folded, Ctrl+wheel in and out, Ctrl+= and Ctrl+-, and the page tool's
// mirror and exchange. Each time the words are kept as one edit of their
// own, and their text stands on the page where it was typed (within a pixel
// of the screen), or mirrored or exchanged with the page's other objects;
// through a new layout of the view (the window made smaller, the row hidden,
// the strip folded) the edit goes on, its window over its text. (Ctrl+= and
// Ctrl+- go to the editor, which takes no zoom keys: the page stays.) A text
// opened by a click with the panel row hidden leaves the row hidden; the page
// keeps its place in the window under the click and the editor opens over
// the text and stays open; the pressed tab shows the row afterwards.
// The keys typed in place stay with the editor through every control of the
// window that leaves it open (each mode tab, the photo picker the photo panel
// opens, the tool bar's Undo, Redo and help with its window opened and
// closed, the text panel's formatting, a face and a size chosen from the text
// panel's lists with the mouse, a face or size list opened and closed
// without a choice, a click in the grid window, each switch of it followed at
// once by keys the window system still sends there): a space and a letter
// typed after each land in the text. Each key reaches the editor once, with
// the window active and while no window of the program is.
#include "editor/EditCommandIds.h"
#include "editor/FontCatalogue.h"
#include "keepsake/DockDlg.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/MainFrame.h"
#include "model/page/TextObj.h"
#include "model/text/RichEditCtrlEx.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "panels/PagePanel.h"
#include "panels/PhotoSelectPanel.h"
#include "panels/GroupComboBox.h"
#include "panels/PageToolDlg.h"
#include "panels/SnapToolDlg.h"
#include "panels/TextPanel.h"
#include "tests/keepsake/SpreadWindow.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/support/SessionSetUp.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/TransparentDlg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

enum class ViewChange { Resize, PressedTab, StripFolded, WheelIn, WheelOut, CtrlEquals, CtrlMinus, Mirror, Exchange };

struct ChangeCase {
  const char* name;
  ViewChange change;
  bool zoomedFirst;  // the page zoomed in a step before the text is opened
  bool movesPage;    // the change moves or scales the page (Ctrl+= and Ctrl+- go to the editor)
};

const ChangeCase kCases[] = {
    {"WindowMadeSmaller", ViewChange::Resize, false, true},
    {"PressedTextTabClicked", ViewChange::PressedTab, false, true},
    {"PageStripFolded", ViewChange::StripFolded, false, true},
    {"CtrlWheelIn", ViewChange::WheelIn, false, true},
    {"CtrlWheelOut", ViewChange::WheelOut, true, true},
    {"CtrlEquals", ViewChange::CtrlEquals, false, false},
    {"CtrlMinus", ViewChange::CtrlMinus, true, false},
    {"PageMirrored", ViewChange::Mirror, false, false},
    {"PagesExchanged", ViewChange::Exchange, false, false},
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

using ac::test::Describe;
using ac::test::Words;

class TypedInPlace : public ac::test::SpreadWindowTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenSpread());
    // 「Hello」 on the left page near the fold, 「Other」 on the right page.
    m_typed = AddText(QStringLiteral("Hello"), 1300, 500, 24);
    m_other = AddText(QStringLiteral("Other"), 2300, 500, 24);
    ASSERT_TRUE(m_typed && m_other);
    m_view->Session().ReleaseSelect();
    // The tool bar's buttons as a book standing leaves them.
    m_frame->ToolBarHost()->SetControlState(false);
    QApplication::processEvents();
  }
  // A page point in the view's pixels.
  QPoint Screen(double x, double y) {
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return QPoint(f.left + int(x * z), f.top + int(y * z));
  }
  QPoint CentreOf(const CTextObj* text) {
    const RECT& r = text->m_rtText;
    return Screen((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
  }
  int UndoGroups() { return ac::UndoStack::Groups(Editor().UndoLists().UndoActions()); }
  void Wheel(int delta) {
    // Over the right page, beside the editor.
    const QPoint at = CentreOf(m_other);
    QWheelEvent wheel(at, m_view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view, &wheel);
    QApplication::processEvents();
  }
  // The customer's key, where the keyboard's focus is.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : m_view, key, modifiers);
    QApplication::processEvents();
  }
  void Click(QWidget* button) {
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
  // The page tool as the dock's Page button shows it, and one of its buttons.
  void PageTool(const char* button) {
    ASSERT_NO_FATAL_FAILURE(Click(m_view->Dock()->m_btnPage));
    CPageToolDlg* tool = m_frame->PageToolDlg();
    ASSERT_TRUE(tool && tool->isVisible()) << "the page tool shows";
    ASSERT_NO_FATAL_FAILURE(Click(tool->findChild<CxSkinButton*>(QString::fromLatin1(button))));
  }
  void MakeChange(ViewChange change) {
    switch (change) {
      case ViewChange::Resize:
        m_frame->resize(1100, 700);
        QApplication::processEvents();
        ASSERT_EQ(m_frame->size(), QSize(1100, 700));
        return;
      case ViewChange::PressedTab:
        ASSERT_NO_FATAL_FAILURE(Click(m_frame->MainControlView()->Button(ac::IDC_RADIO_TEXTEDIT)));
        return;
      case ViewChange::StripFolded: {
        auto* strip = qobject_cast<CSubViewPage*>(m_frame->GetSubView(CMainFrame::Page));
        ASSERT_TRUE(strip);
        ASSERT_NO_FATAL_FAILURE(Click(strip->PinButton()));
        ASSERT_FALSE(strip->PinButton()->GetCheck()) << "the strip folded";
        return;
      }
      case ViewChange::WheelIn: return Wheel(120);
      case ViewChange::WheelOut: return Wheel(-120);
      case ViewChange::CtrlEquals: return Key(Qt::Key_Equal, Qt::ControlModifier);
      case ViewChange::CtrlMinus: return Key(Qt::Key_Minus, Qt::ControlModifier);
      case ViewChange::Mirror: return PageTool("button1198");
      case ViewChange::Exchange: return PageTool("button1197");
    }
  }
  // A click on 「Hello」 where it stands now: the first selects it.
  void ClickTyped() {
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(m_typed));
    QApplication::processEvents();
  }
  // The selected 「Hello」 clicked again, which opens it, and 「 World」 typed at its end.
  void OpenAndType() {
    ASSERT_EQ(Editor().EditText(), m_typed);
    ClickTyped();
    ASSERT_TRUE(ac::test::WaitFor([&] { return m_view->IsTextEditorVisible(); }, 10000)) << "the in-place editor opened";
    CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral(" World"));
    QApplication::processEvents();
    ASSERT_TRUE(m_view->IsTextEditorVisible());
    ASSERT_EQ(editor->GetRTF(SF_TEXT), QStringLiteral("Hello World"));
    // The click's gesture is over (a customer types for longer than the double-click time).
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
  }
  // Keys typed one by one where the keyboard's focus is, as the customer's keyboard types them.
  void Type(const QString& keys) {
    for (const QChar c : keys) {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus ? focus : m_view, c.toLatin1());
      QApplication::processEvents();
    }
  }
  // The overlay that opens next closed by its close mark, as a customer
  // closes it (m_overlayClosed set then); given up after 20 s.
  void CloseOverlayLater() {
    m_overlayClosed = false;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    m_closeOverlay = [this, clock] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* overlay = qobject_cast<CTransparentDlg*>(w);
            overlay && overlay->isVisible() && !overlay->CloseMarkRect().isEmpty()) {
          m_overlayClosed = true;
          QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, overlay->CloseMarkRect().center());
          return;
        }
      if (clock->elapsed() < 20000) QTimer::singleShot(50, m_frame.get(), m_closeOverlay);
    };
    QTimer::singleShot(50, m_frame.get(), m_closeOverlay);
  }
  std::function<void()> m_closeOverlay;
  bool m_overlayClosed = false;
  // The customer ends what is still open, as Escape does.
  void EndWithEscape() {
    if (m_view->IsTextEditorVisible()) {
      QTest::keyClick(m_view->TextEditor().Control(), Qt::Key_Escape);
      QApplication::processEvents();
    }
    ASSERT_FALSE(m_view->IsTextEditorVisible());
  }
  CTextObj* m_typed = nullptr;
  CTextObj* m_other = nullptr;
};

// A text opened with the row hidden: the text panel is readied in the
// hidden row (not shown over the text the customer types in), the page stays
// where it stands in the window under the click, the editor is placed over
// the text and stays open; the row stays hidden once the edit has ended,
// until the pressed tab shows it and the page is laid out for the window.
TEST_F(TypedInPlace, OpenedWithThePanelRowHiddenStandsOverTheText) {
  // Selected (the text panel shows), then the pressed tab hides the panel row.
  ClickTyped();
  ASSERT_EQ(m_frame->CurrentSubView(), CMainFrame::TextEdit);
  ASSERT_NO_FATAL_FAILURE(Click(m_frame->MainControlView()->Button(ac::IDC_RADIO_TEXTEDIT)));
  ASSERT_EQ(m_frame->CurrentSubView(), -1) << "the pressed tab hides the panel row";
  ASSERT_EQ(Editor().EditText(), m_typed);
  const RECT rowHidden = Editor().Frame();
  const QPoint cornerInWindow = m_view->mapTo(m_frame.get(), Screen(0, 0));
  const RECT typedAt = m_typed->m_rtText;
  const int pixel = int(std::ceil(1.0 / double(Editor().GetZoom())));
  ASSERT_NO_FATAL_FAILURE(OpenAndType());  // opened with the row hidden, and it stays open
  EXPECT_FALSE(m_frame->GetSubView(CMainFrame::TextEdit)->isVisible()) << "the panel row stays hidden";
  EXPECT_EQ(m_view->mapTo(m_frame.get(), Screen(0, 0)), cornerInWindow) << "the page stays under the click";
  // The editor's window stands over the text where the page draws it.
  const QRect window = m_view->TextEditor().Control()->geometry();
  const QPoint corner = Screen(typedAt.left, typedAt.top);
  EXPECT_LE(std::abs(window.left() - corner.x()), 1) << window.left() << " " << corner.x();
  EXPECT_LE(std::abs(window.top() - corner.y()), 1) << window.top() << " " << corner.y();
  ASSERT_NO_FATAL_FAILURE(EndWithEscape());
  EXPECT_EQ(Words(m_typed), QStringLiteral("Hello World"));
  EXPECT_LE(std::abs(m_typed->m_rtText.left - typedAt.left), pixel) << Describe(m_typed->m_rtText);
  EXPECT_LE(std::abs(m_typed->m_rtText.top - typedAt.top), pixel) << Describe(m_typed->m_rtText);
  // The edit ended: the row stays hidden until the pressed tab shows it; the
  // page is laid out for the window with it.
  QApplication::processEvents();
  EXPECT_FALSE(m_frame->GetSubView(CMainFrame::TextEdit)->isVisible()) << "the panel row stays hidden";
  EXPECT_TRUE(Editor().Frame() == rowHidden) << "nothing moved the page";
  ASSERT_NO_FATAL_FAILURE(Click(m_frame->MainControlView()->Button(ac::IDC_RADIO_TEXTEDIT)));
  EXPECT_TRUE(m_frame->GetSubView(CMainFrame::TextEdit)->isVisible()) << "the pressed tab shows the row";
  EXPECT_FALSE(Editor().Frame() == rowHidden) << "laid out for the row that came back";
  const RECT laidOut = Editor().Frame();
  m_view->Session().FitPageToCanvas();
  EXPECT_TRUE(Editor().Frame() == laidOut) << Describe(laidOut) << " -> " << Describe(Editor().Frame());
}

// A control of the window clicked while the in-place editor is open, and
// the window it opens over the editor, which the customer closes.
enum class OpensOver { Nothing, PhotoPicker, HelpWindow };
// Where the click lands: a button of the tool bar or of the text panel, a
// row of a box's list (the photo panel's order, the text panel's face and
// size, boxes one types into), or the grid window the dock's Snap button
// shows (a switch of it, its body).
// A face or size list may also be opened and closed without a choice (or
// given a letter while the face list shows, which moves the list, and closed
// with Escape after), and
// the grid window's switch may be followed at once by keys the window system
// still sends to the grid window (it answers the switch slowly).
enum class Clicked {
  ToolBar,
  TextPanel,
  PhotoOrderList,
  FaceList,
  SizeList,
  FaceListClosed,
  SizeListClosed,
  FaceListShows,
  GridSwitch,
  GridSwitchKeysToIt,
  GridWindow
};
// How a list opened with a press on its arrow closes without a choice.
enum ListClosed { kArrowAgain, kEscape, kClickElsewhere };
struct OpenEditorClick {
  const char* name;
  Clicked where;
  int id;  // the button, the row's face size, the switch, or how the list closes
  OpensOver opens;
};
const OpenEditorClick kClicksThatKeepTheEdit[] = {
    {"Layout", Clicked::ToolBar, ac::IDC_RADIO_LAYOUT, OpensOver::Nothing},
    // the photo panel with no photos opens the photo picker
    {"PhotoSelect", Clicked::ToolBar, ac::IDC_RADIO_PHOTOSELECT, OpensOver::PhotoPicker},
    {"PhotoOrderFromTheList", Clicked::PhotoOrderList, 0, OpensOver::Nothing},
    {"PhotoEdit", Clicked::ToolBar, ac::IDC_RADIO_PHOTOEDIT, OpensOver::Nothing},
    {"Frame", Clicked::ToolBar, ac::IDC_RADIO_FRAME, OpensOver::Nothing},
    {"Stamp", Clicked::ToolBar, ac::IDC_RADIO_STAMP, OpensOver::Nothing},
    {"TextEdit", Clicked::ToolBar, ac::IDC_RADIO_TEXTEDIT, OpensOver::Nothing},
    {"Undo", Clicked::ToolBar, ac::IDC_BUTTON_UNDO, OpensOver::Nothing},
    {"Redo", Clicked::ToolBar, ac::IDC_BUTTON_REDO, OpensOver::Nothing},
    {"Help", Clicked::ToolBar, ac::IDC_BUTTON_HELP, OpensOver::HelpWindow},
    {"Bold", Clicked::TextPanel, ac::kTextBold, OpensOver::Nothing},
    {"AlignLeft", Clicked::TextPanel, ac::kTextAlignLeft, OpensOver::Nothing},
    {"FaceFromTheList", Clicked::FaceList, 0, OpensOver::Nothing},
    {"SizeFromTheList", Clicked::SizeList, 36, OpensOver::Nothing},
    {"GridWindowSwitch", Clicked::GridSwitch, ac::SnapCtlGrid, OpensOver::Nothing},
    {"GridWindowBody", Clicked::GridWindow, 0, OpensOver::Nothing},
    {"FaceListArrowAgain", Clicked::FaceListClosed, kArrowAgain, OpensOver::Nothing},
    {"FaceListEscape", Clicked::FaceListClosed, kEscape, OpensOver::Nothing},
    {"FaceListClickElsewhere", Clicked::FaceListClosed, kClickElsewhere, OpensOver::Nothing},
    {"SizeListArrowAgain", Clicked::SizeListClosed, kArrowAgain, OpensOver::Nothing},
    {"SizeListEscape", Clicked::SizeListClosed, kEscape, OpensOver::Nothing},
    {"SizeListClickElsewhere", Clicked::SizeListClosed, kClickElsewhere, OpensOver::Nothing},
    {"TypedWhileTheFaceListShows", Clicked::FaceListShows, 0, OpensOver::Nothing},
    {"GridSwitchKeysToTheGridWindow", Clicked::GridSwitchKeysToIt, ac::SnapCtlGrid, OpensOver::Nothing},
    {"DotSwitchKeysToTheGridWindow", Clicked::GridSwitchKeysToIt, ac::SnapCtlDot, OpensOver::Nothing},
    {"ObjectSwitchKeysToTheGridWindow", Clicked::GridSwitchKeysToIt, ac::SnapCtlObject, OpensOver::Nothing},
    {"GuideSwitchKeysToTheGridWindow", Clicked::GridSwitchKeysToIt, ac::SnapCtlGuideLine, OpensOver::Nothing},
};

// A press on a box's arrow, as a customer opens its list.
QPoint ArrowOf(const QComboBox* box) { return QPoint(box->width() - 6, box->height() / 2); }

// A box's list opened with a press on its arrow and closed without a choice,
// each through the window system as the customer's mouse and keyboard give
// them: the arrow pressed again, Escape, or a click elsewhere in the window
// (at a point of the panel's own).
void OpenTheList(QComboBox* box) {
  ASSERT_TRUE(box && box->isVisible());
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, ArrowOf(box));
  QApplication::processEvents();
  ASSERT_TRUE(ac::test::WaitFor([&] { return box->view()->isVisible(); }, 5000)) << "the list opened";
  QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
}
void OpenAndCloseTheList(QComboBox* box, ListClosed how, QWidget* panel) {
  const int was = box->currentIndex();
  ASSERT_NO_FATAL_FAILURE(OpenTheList(box));
  QAbstractItemView* list = box->view();
  QWidget* main = box->window();
  switch (how) {
    case kArrowAgain:
      QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, box->mapTo(main, ArrowOf(box)));
      break;
    // (the list's window holds the keyboard while it shows)
    case kEscape: QTest::keyClick(list->window()->windowHandle(), Qt::Key_Escape); break;
    case kClickElsewhere: {
      QPoint at(-1, -1);
      for (int y = panel->height() - 4; y > 0 && at.x() < 0; y -= 4)
        for (int x = 4; x < panel->width() && at.x() < 0; x += 4)
          if (!panel->childAt(x, y)) at = QPoint(x, y);
      ASSERT_GE(at.x(), 0) << "a point of the panel's own";
      QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, panel->mapTo(main, at));
      break;
    }
  }
  // (nothing more runs before the keys that follow at once)
  ASSERT_FALSE(list->isVisible()) << "the list closed";
  ASSERT_EQ(box->currentIndex(), was) << "nothing chosen";
}

// Keys as the window system sends them, to a window's keyboard focus.
void TypeTo(QWindow* window, const QString& keys) {
  ASSERT_TRUE(window);
  for (const QChar c : keys) {
    QTest::keyClick(window, c.toLatin1());
    QApplication::processEvents();
  }
}

// A row of a box's list chosen with the mouse as a customer chooses it: a
// press on the box opens its list, the row is clicked a moment later.
void ChooseFromTheList(QComboBox* box, int row) {
  ASSERT_TRUE(box && row >= 0 && row < box->count());
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, ArrowOf(box));
  QApplication::processEvents();
  QAbstractItemView* list = box->view();
  ASSERT_TRUE(ac::test::WaitFor([&] { return list->isVisible(); }, 5000)) << "the list opened";
  QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
  const QModelIndex index = box->model()->index(row, box->modelColumn());
  list->scrollTo(index);
  QApplication::processEvents();
  const QPoint at = list->visualRect(index).center();
  QTest::mouseMove(list->viewport(), at);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  ASSERT_FALSE(list->isVisible()) << "the list closed with the choice";
  ASSERT_EQ(box->currentIndex(), row);
}

// A click in a window of its own as the window system gives it: the press
// makes the window the active one, then goes to the widget under it.
void ClickInItsWindow(QWidget* widget, QPoint at) {
  ASSERT_TRUE(widget && widget->isVisible());
  // (a tool window counts as active with its main window: wait for its own activation)
  widget->window()->activateWindow();
  ASSERT_TRUE(ac::test::WaitFor([&] { return QApplication::activeWindow() == widget->window(); }, 5000));
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
}

// Typed in place, then each control that leaves the editor open clicked as a
// customer clicks it (a window it opens closed, a row chosen from a list, a
// list opened and closed without a choice, the grid window's switches and
// body), a space and a letter typed after each where the keyboard's focus is
// (at once after a list or a switch, as the window system sends them): every
// letter is in the text. A field the customer clicks into (the face, the
// size, the grid's step) keeps what is typed there.
TEST_F(TypedInPlace, KeysAfterAControlThatKeepsTheEditGoIntoTheText) {
  UseFakeWebViews();  // the help page
  m_view->Dialogs().m_onPickerShown = [this](CAddImageDlg& dlg) {
    ++m_pickersShown;
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); });
  };
  if (m_frame->CurrentSubView() != CMainFrame::TextEdit)
    ASSERT_NO_FATAL_FAILURE(Click(m_frame->MainControlView()->Button(ac::IDC_RADIO_TEXTEDIT)));
  m_frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
  ClickTyped();
  ASSERT_NO_FATAL_FAILURE(OpenAndType());
  QString expected = QStringLiteral("Hello World");
  char letter = 'a';
  const auto textPanel = [this] { return qobject_cast<CSubViewTextEdit*>(m_frame->GetSubView(CMainFrame::TextEdit)); };
  for (const OpenEditorClick& c : kClicksThatKeepTheEdit) {
    SCOPED_TRACE(c.name);
    const int pickers = m_pickersShown;
    switch (c.where) {
      case Clicked::ToolBar:
      case Clicked::TextPanel: {
        QWidget* control = c.where == Clicked::ToolBar
                               ? static_cast<QWidget*>(m_frame->MainControlView()->Button(c.id))
                               : textPanel()->Button(c.id);
        ASSERT_TRUE(control && control->isVisible());
        if (c.opens == OpensOver::HelpWindow) CloseOverlayLater();
        ASSERT_NO_FATAL_FAILURE(Click(control));
        break;
      }
      case Clicked::PhotoOrderList: {
        auto* photos = qobject_cast<CSubViewPhotoSelect*>(m_frame->GetSubView(CMainFrame::PhotoSelect));
        ASSERT_TRUE(photos && photos->isVisible()) << "the photo panel shows";
        QComboBox* order = photos->SortBox();
        ASSERT_NO_FATAL_FAILURE(ChooseFromTheList(order, order->currentIndex() == 1 ? 2 : 1));
        break;
      }
      case Clicked::FaceList: {
        // a face other than the one shown
        CGroupComboBox* faces = textPanel()->FontCombo();
        int row = 0;
        while (row < faces->count() &&
               (!faces->GetFontInfoAt(row) || faces->itemText(row) == faces->currentText()))
          ++row;
        ASSERT_NO_FATAL_FAILURE(ChooseFromTheList(faces, row));
        break;
      }
      case Clicked::SizeList: {
        const int row = ac::SizeIndex(c.id);
        ASSERT_GE(row, 0);
        ASSERT_NO_FATAL_FAILURE(ChooseFromTheList(textPanel()->SizeCombo(), row));
        break;
      }
      case Clicked::FaceListClosed:
        ASSERT_NO_FATAL_FAILURE(OpenAndCloseTheList(textPanel()->FontCombo(), ListClosed(c.id), textPanel()));
        break;
      case Clicked::SizeListClosed:
        ASSERT_NO_FATAL_FAILURE(OpenAndCloseTheList(textPanel()->SizeCombo(), ListClosed(c.id), textPanel()));
        break;
      case Clicked::FaceListShows: ASSERT_NO_FATAL_FAILURE(OpenTheList(textPanel()->FontCombo())); break;
      case Clicked::GridSwitch:
      case Clicked::GridSwitchKeysToIt:
      case Clicked::GridWindow: {
        CSnapToolDlg* grid = m_frame->SnapToolDlg();
        if (!grid->isVisible()) ASSERT_NO_FATAL_FAILURE(Click(m_view->Dock()->m_btnSnap));
        ASSERT_TRUE(grid->isVisible()) << "the grid window shows";
        if (c.where != Clicked::GridWindow) {
          CxSkinButton* box = grid->Check(c.id);
          const int was = box->GetCheck();
          ASSERT_NO_FATAL_FAILURE(ClickInItsWindow(box, box->rect().center()));
          EXPECT_NE(box->GetCheck(), was) << "the switch turned";
        } else {
          // below the switches, beside the step: the window's own picture
          ASSERT_NO_FATAL_FAILURE(ClickInItsWindow(grid, QPoint(grid->width() / 2, grid->height() - 12)));
        }
        break;
      }
    }
    if (c.opens == OpensOver::HelpWindow) ASSERT_TRUE(m_overlayClosed) << "the help window opened and was closed";
    if (c.opens == OpensOver::PhotoPicker)
      ASSERT_TRUE(ac::test::WaitFor([&] { return m_pickersShown > pickers; }, 10000)) << "the photo picker opened";
    QApplication::processEvents();
    ASSERT_TRUE(m_view->IsTextEditorVisible()) << "the click keeps the edit";
    const QString keys = QStringLiteral(" ") + QChar::fromLatin1(letter);
    letter = letter == 'z' ? 'A' : char(letter + 1);
    switch (c.where) {
      case Clicked::FaceListClosed:
      case Clicked::SizeListClosed:
        // at once, to the main window, which has the window system's keyboard
        ASSERT_NO_FATAL_FAILURE(TypeTo(m_frame->windowHandle(), keys));
        break;
      case Clicked::FaceListShows: {
        // A letter to the list's window, which holds the keyboard while it
        // shows, is the list's own: it moves to a face of that letter, and the
        // text stays as it was. Escape closes the list without a choice; the
        // keys after it go into the text.
        CGroupComboBox* faces = textPanel()->FontCombo();
        QAbstractItemView* rows = faces->view();
        QWidget* list = rows->window();
        const QString face = faces->currentText();
        const QString shown = rows->currentIndex().data().toString();
        char initial = 0;
        for (int row = 0; row < faces->count() && !initial; ++row) {
          const QString name = faces->itemText(row);
          if (faces->GetFontInfoAt(row) && !name.isEmpty() && name.front().isLetter() && name.front().unicode() < 0x80 &&
              !shown.startsWith(name.front(), Qt::CaseInsensitive))
            initial = name.front().toLatin1();
        }
        ASSERT_NE(initial, 0) << "a face of another initial";
        ASSERT_NO_FATAL_FAILURE(TypeTo(list->windowHandle(), QString(QLatin1Char(initial))));
        ASSERT_TRUE(list->isVisible()) << "the list still shows";
        EXPECT_TRUE(rows->currentIndex().data().toString().startsWith(QLatin1Char(initial), Qt::CaseInsensitive))
            << "the list moved to a face of " << initial << ", at "
            << rows->currentIndex().data().toString().toStdString();
        EXPECT_EQ(m_view->TextEditor().Control()->GetRTF(SF_TEXT), expected) << "the letter stayed the list's";
        QTest::keyClick(list->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(ac::test::WaitFor([&] { return !list->isVisible(); }, 5000)) << "Escape closed the list";
        EXPECT_EQ(faces->currentText(), face) << "nothing chosen";
        ASSERT_NO_FATAL_FAILURE(TypeTo(m_frame->windowHandle(), keys));
        break;
      }
      case Clicked::GridSwitchKeysToIt:
        // the program has asked for its main window, the window system still sends the keys to the grid window
        ASSERT_NO_FATAL_FAILURE(TypeTo(m_frame->SnapToolDlg()->windowHandle(), keys));
        break;
      default: Type(keys); break;
    }
    expected += keys;
    ASSERT_TRUE(m_view->IsTextEditorVisible()) << "the keys keep the edit";
    EXPECT_EQ(m_view->TextEditor().Control()->GetRTF(SF_TEXT), expected);
  }
  // A field clicked into keeps what is typed there: the face and the size
  // typed (taken back with Backspace, nothing applied), the grid's step.
  struct TypedField {
    const char* name;
    QLineEdit* field;
    bool takenBack;
  };
  const TypedField fields[] = {{"Face", textPanel()->FontCombo()->lineEdit(), true},
                               {"Size", textPanel()->SizeCombo()->lineEdit(), true},
                               {"GridStep", m_frame->SnapToolDlg()->StepEdit(), false}};
  for (const TypedField& f : fields) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(f.field);
    ASSERT_NO_FATAL_FAILURE(ClickInItsWindow(f.field, f.field->rect().center()));
    QTest::keyClick(f.field, Qt::Key_End);
    const QString was = f.field->text();
    Type(QStringLiteral("5"));
    EXPECT_EQ(f.field->text(), was + QLatin1Char('5')) << "the field keeps its keys";
    if (f.takenBack) Key(Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(m_view->TextEditor().Control()->GetRTF(SF_TEXT), expected);
    ASSERT_TRUE(m_view->IsTextEditorVisible());
  }
  ASSERT_NO_FATAL_FAILURE(EndWithEscape());
  EXPECT_EQ(Words(m_typed), expected);
}

// Each key typed reaches the in-place editor once, press and release, with
// the main window active and while it is not (no window manager made it so,
// or not yet again: the application then has no focused control). A release
// the editor leaves goes up through its parents to the main window; taken
// there for a key of the window's own, it was handed to the editor a second
// time, and every key was handed to the text and painted twice.
TEST_F(TypedInPlace, EachKeyReachesTheEditorOnce) {
  ClickTyped();
  ASSERT_NO_FATAL_FAILURE(OpenAndType());
  CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
  struct KeyCount : QObject {
    int presses = 0, releases = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      presses += e->type() == QEvent::KeyPress;
      releases += e->type() == QEvent::KeyRelease;
      return false;
    }
  } count;
  editor->installEventFilter(&count);
  QString expected = QStringLiteral("Hello World");
  for (const bool active : {true, false}) {
    SCOPED_TRACE(active ? "window active" : "no window active");
    if (active) {
      m_frame->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    } else {
      QApplication::setActiveWindow(nullptr);
      ASSERT_EQ(QApplication::focusWidget(), nullptr);
    }
    count.presses = count.releases = 0;
    QTest::keyClicks(editor, QStringLiteral("ab"));
    QApplication::processEvents();
    expected += QStringLiteral("ab");
    EXPECT_EQ(count.presses, 2);
    EXPECT_EQ(count.releases, 2);
    EXPECT_EQ(editor->GetRTF(SF_TEXT), expected);
  }
  editor->removeEventFilter(&count);
  ASSERT_NO_FATAL_FAILURE(EndWithEscape());
  EXPECT_EQ(Words(m_typed), expected);
}

class TypedWhileThePageMoves : public TypedInPlace, public testing::WithParamInterface<ChangeCase> {};

TEST_P(TypedWhileThePageMoves, KeepsTheWordsAsOneEditWhereTheyWereTyped) {
  const ChangeCase& c = GetParam();
  // The text panel shows in the panel row (the texts added showed it), its tab pressed.
  if (m_frame->CurrentSubView() != CMainFrame::TextEdit)
    ASSERT_NO_FATAL_FAILURE(Click(m_frame->MainControlView()->Button(ac::IDC_RADIO_TEXTEDIT)));
  ASSERT_EQ(m_frame->CurrentSubView(), CMainFrame::TextEdit);
  if (c.zoomedFirst) {
    QTest::keyClick(m_view, Qt::Key_Equal, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_GT(Editor().GetZoom(), Editor().GetFitZoom()) << "zoomed in a step";
  }
  ClickTyped();
  ASSERT_NO_FATAL_FAILURE(OpenAndType());

  const RECT typedAt = m_typed->m_rtText, otherAt = m_other->m_rtText;
  const RECT frameBefore = Editor().Frame();
  const float zoomBefore = Editor().GetZoom();
  const int groupsBefore = UndoGroups();
  const int halfWidth = frameBefore.Width() / 2;  // the fold, in page pixels
  // A screen pixel in page pixels.
  const int pixel = int(std::ceil(1.0 / double(zoomBefore)));

  ASSERT_NO_FATAL_FAILURE(MakeChange(c.change));
  const bool moved = !(Editor().Frame() == frameBefore) || Editor().GetZoom() != zoomBefore;
  EXPECT_EQ(moved, c.movesPage) << "frame " << Describe(frameBefore) << " -> " << Describe(Editor().Frame())
                                << ", zoom " << zoomBefore << " -> " << Editor().GetZoom();
  if (c.change == ViewChange::Resize || c.change == ViewChange::PressedTab || c.change == ViewChange::StripFolded) {
    // A new layout of the view: the edit goes on, its window over its text where the page now stands.
    ASSERT_TRUE(m_view->IsTextEditorVisible()) << "the edit goes on through the view's new layout";
    const QPoint window = m_view->TextEditor().Control()->geometry().topLeft();
    const QPoint corner = Screen(typedAt.left, typedAt.top);
    EXPECT_LE((window - corner).manhattanLength(), 2)
        << "editor at " << window.x() << "," << window.y() << ", text at " << corner.x() << "," << corner.y();
  }
  ASSERT_NO_FATAL_FAILURE(EndWithEscape());
  if (c.change == ViewChange::PressedTab) {
    EXPECT_FALSE(m_frame->GetSubView(CMainFrame::TextEdit)->isVisible()) << "the panel row stays hidden";
    EXPECT_EQ(m_frame->CurrentSubView(), -1);
  }
  ASSERT_FALSE(m_typed->m_strRTF.isEmpty());
  EXPECT_EQ(Words(m_typed), QStringLiteral("Hello World")) << "the words are kept";

  const RECT& now = m_typed->m_rtText;
  const RECT& other = m_other->m_rtText;
  switch (c.change) {
    case ViewChange::Mirror: {
      // Reflected about the fold with the other text.
      const int otherShift = 2 * (halfWidth - (otherAt.left + otherAt.right) / 2);
      EXPECT_EQ(other.left, otherAt.left + otherShift) << Describe(other);
      EXPECT_LE(std::abs(now.right - (2 * halfWidth - typedAt.left)), pixel + 1)
          << "typed at " << Describe(typedAt) << ", mirrored to " << Describe(now);
      EXPECT_LE(std::abs(now.top - typedAt.top), pixel) << Describe(now);
      EXPECT_EQ(UndoGroups(), groupsBefore + 2) << "the words, then the mirror";
      break;
    }
    case ViewChange::Exchange: {
      // Each half moved to the other's place.
      EXPECT_EQ(other.left, otherAt.left - halfWidth) << Describe(other);
      EXPECT_LE(std::abs(now.left - (typedAt.left + halfWidth)), pixel)
          << "typed at " << Describe(typedAt) << ", exchanged to " << Describe(now);
      EXPECT_LE(std::abs(now.top - typedAt.top), pixel) << Describe(now);
      EXPECT_EQ(UndoGroups(), groupsBefore + 2) << "the words, then the exchange";
      break;
    }
    default:
      EXPECT_LE(std::abs(now.left - typedAt.left), pixel) << "typed at " << Describe(typedAt) << ", now " << Describe(now);
      EXPECT_LE(std::abs(now.top - typedAt.top), pixel) << "typed at " << Describe(typedAt) << ", now " << Describe(now);
      EXPECT_EQ(other.left, otherAt.left);
      EXPECT_EQ(UndoGroups(), groupsBefore + 1) << "the words are one edit";
      break;
  }
  if (c.change == ViewChange::Mirror || c.change == ViewChange::Exchange) {
    // One undo takes the page back, the words staying where they were typed.
    m_view->Session().OnEditCommand(ac::kCmdUndo);
    EXPECT_EQ(Words(m_typed), QStringLiteral("Hello World"));
    EXPECT_LE(std::abs(m_typed->m_rtText.left - typedAt.left), pixel) << Describe(m_typed->m_rtText);
    EXPECT_EQ(m_other->m_rtText.left, otherAt.left);
  }
  // The next undo takes the words back alone.
  m_view->Session().OnEditCommand(ac::kCmdUndo);
  EXPECT_EQ(Words(m_typed), QStringLiteral("Hello"));
  EXPECT_EQ(m_typed->m_rtText.left, typedAt.left);
  EXPECT_EQ(m_typed->m_rtText.top, typedAt.top);
}

INSTANTIATE_TEST_SUITE_P(Changes, TypedWhileThePageMoves, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
