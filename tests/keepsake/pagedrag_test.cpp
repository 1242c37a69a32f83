// The page pieces in the running main window, offscreen: the page panel
// shows the editor's thumbnail list, whose drags reorder the book; an object
// dragged with the mouse out of the editor onto another page's thumbnail
// moves there (Ctrl: a copy), Ctrl inside the page places a copy, one undo
// step restores; refusals leave everything in place; no guide line stays on
// the page however a drag ends; the photo editing and frame panels follow the
// photo the mouse selects.
#include "editor/EditCommandIds.h"
#include "editor/ObjectDrop.h"
#include "editor/PageClipboard.h"
#include "keepsake/EditDragOut.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/ThumbListCtrl.h"
#include "panels/FramePanel.h"
#include "panels/FrameSubViewMask.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "panels/PagePanel.h"
#include "panels/PhotoEditPanel.h"
#include "platform/Prompter.h"
#include "tests/editor/EditorProbe.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

class PageDrag : public ac::test::EditViewFixture {
protected:
  PageDrag() {
    m_inMainFrame = true;
    m_param.m_dwCoverType = ac::kCoverHard;
    m_param.m_dwPageMax = 40;
  }
  void SetUp() override {
    EditViewFixture::SetUp();
    // A hard-cover book holds its inside covers; a soft or leather one the cover and its spreads.
    const std::vector<int> kinds = m_param.m_dwCoverType == uint32_t(ac::kCoverHard) ? std::vector<int>{1, 2, 0, 0, 0, 3}
                                                                                      : std::vector<int>{1, 0, 0, 0};
    for (int kind : kinds) AddPage(kind);
    for (int i = 0; i < int(kinds.size()); ++i) m_view->Session().SetThumbImage(Page(i), i, true);  // as a loaded book has them
    Editor().OnUserSelectPage(Page(2));
    m_view->Session().Mouse().SetSnap(ac::SnapSettings{0, false, 10});
    m_list = m_view->ThumbList();
    // A copied photo gets its own copy of the picture file.
    m_photoFile = m_tmp.File(QStringLiteral("photo.png"));
    ASSERT_TRUE(ac::test::WriteFile(m_photoFile, ac::test::PngBytes(Qt::darkCyan, QSize(90, 60))));
    QApplication::processEvents();
  }
  CCartItem* Page(int i) { return Editor().Pages().at(std::size_t(i)).get(); }
  std::vector<const CCartItem*> Order() {
    std::vector<const CCartItem*> order;
    for (const auto& p : Editor().Pages()) order.push_back(p.get());
    return order;
  }
  CImageObj* AddPhoto(CCartItem* page, RECT frame) { return AddPhotoObj(page, frame, m_photoFile); }
  // Editor client point over the middle of a thumbnail.
  QPoint OverThumb(int item) {
    return m_view->mapFromGlobal(m_list->viewport()->mapToGlobal(m_list->GetThumbRect(item).center()));
  }
  void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, mods);
    QApplication::sendEvent(w, &event);
  }
  // Presses on the editor at from, lets the hold time pass and moves to to in steps.
  void PressAndDrag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(m_view, QEvent::MouseButtonPress, from, Qt::NoModifier);
    m_view->HoldTimer()->stop();
    m_view->Session().Mouse().OnHoldTimer();
    for (int i = 1; i <= 6; ++i) Send(m_view, QEvent::MouseMove, from + (to - from) * i / 6, mods);
  }
  void Release(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(m_view, QEvent::MouseButtonRelease, at, mods);
    QApplication::processEvents();
  }
  void Undo() {
    m_view->Session().OnEditCommand(ac::kCmdUndo);
    QApplication::processEvents();
  }
  // The strip's item right-clicked (its page opens, as a press on it opens
  // it), and the item of command id chosen in its menu.
  bool ChooseFromStripMenu(int item, int id) {
    QWidget* vp = m_list->viewport();
    m_list->scrollToItem(m_list->item(item));  // in sight, as a customer finds it
    QApplication::processEvents();
    QPoint at = m_list->GetThumbRect(item).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(vp->mapToGlobal(at)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(vp->mapToGlobal(at)), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
    QApplication::processEvents();
    EXPECT_EQ(Editor().EditCartItem(), m_list->GetItemPage(item)) << "the right click opens the item's page";
    at = m_list->GetThumbRect(item).center();  // where the opened page's item now stands
    EXPECT_TRUE(vp->rect().contains(at));
    return ac::test::ChooseFromContextMenu(vp, at, id);
  }
  // The editor's page right-clicked in its middle, and the item of command id chosen.
  bool ChooseFromPageMenu(int id) {
    const RECT& f = Editor().Frame();
    return ac::test::ChooseFromContextMenu(m_view, Screen(f.Width() / 2, f.Height() / 2), id);
  }
  void Keys(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
    w->setFocus();
    QTest::keyClick(w, key, mods);
    QApplication::processEvents();
  }
  std::string Shown() const {
    std::string shown;
    for (const auto& m : m_prompter.Messages()) shown += m.text.toStdString() + "\n";
    return shown;
  }

  ac::test::TempFolder m_tmp;
  QString m_photoFile;
  CThumbListCtrl* m_list = nullptr;
};

TEST_F(PageDrag, ThePagePanelShowsTheEditorsList) {
  auto* panel = qobject_cast<CSubViewPage*>(m_frame->GetSubView(CMainFrame::Page));
  ASSERT_TRUE(panel);
  ASSERT_TRUE(m_list);
  EXPECT_EQ(static_cast<QWidget*>(m_list), static_cast<QWidget*>(panel->ThumbList()));
  EXPECT_EQ(m_list->parentWidget(), panel);
  EXPECT_EQ(m_list->geometry(), QRect(37, 100, 137, panel->height() - 200));
  EXPECT_EQ(m_list->count(), 6);
  EXPECT_TRUE(panel->ThumbSize().isValid()) << "the panel sized the thumbnails for the book";
  EXPECT_EQ(m_list->currentRow(), 2);
  // The list's thumbnails are the editor's page drawings, made at the thumbnail size
  // (by workers; the event loop puts them in).
  QElapsedTimer waited;
  waited.start();
  const auto drawn = [&] {
    for (int i = 0; i < 6; ++i)
      if (m_list->item(i)->data(Qt::DecorationRole).value<QImage>().isNull()) return false;
    return true;
  };
  while (!drawn() && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(m_list->item(i)->data(Qt::DecorationRole).value<QImage>().size(), panel->ThumbSize()) << i;
  // A click on a thumbnail opens its page.
  QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, m_list->GetThumbRect(4).center());
  EXPECT_EQ(Editor().EditCartItem(), Page(4));
  // The order summary stays below the list.
  m_view->Session().UpdatePageInfo();
  EXPECT_FALSE(panel->BookSizeText().isEmpty());
  ac::test::GrabToPng(panel, ac::test::ShotsFolder(), "pagepanel_thumbnails");
}

TEST_F(PageDrag, ThePanelsListReordersThePages) {
  const auto before = Order();
  QWidget* vp = m_list->viewport();
  const QPoint from = m_list->GetThumbRect(2).center(), to = m_list->GetThumbRect(4).center();
  Send(vp, QEvent::MouseButtonPress, from, Qt::NoModifier);
  for (int i = 1; i <= 4; ++i) Send(vp, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoModifier);
  EXPECT_TRUE(m_list->IsDragging());
  EXPECT_EQ(m_list->DropTarget(), 4);
  Send(vp, QEvent::MouseButtonRelease, to, Qt::NoModifier);
  QApplication::processEvents();
  EXPECT_EQ(Order(), (std::vector<const CCartItem*>{before[0], before[1], before[3], before[4], before[2], before[5]}));
  EXPECT_EQ(m_list->GetItemPage(4), before[2]);
  EXPECT_EQ(m_list->currentRow(), 4) << "the moved page is current and its thumbnail selected";
  Undo();
  EXPECT_EQ(Order(), before);
  EXPECT_EQ(m_list->GetItemPage(2), before[2]);
  // A page pasted through the list's keys appears in the list and is selected.
  m_list->setFocus();
  QTest::keyClick(m_list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(m_list, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  ASSERT_EQ(m_list->count(), 7);
  EXPECT_EQ(m_list->GetItemPage(m_list->currentRow()), Editor().EditCartItem());
}

// The panel's add and delete buttons change the book, and the list follows.
TEST_F(PageDrag, AddAndDeleteButtonsReachTheList) {
  auto* panel = qobject_cast<CSubViewPage*>(m_frame->GetSubView(CMainFrame::Page));
  ASSERT_TRUE(panel);
  const auto before = Order();
  QTest::mouseClick(panel->AddButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(m_list->count(), 7);
  EXPECT_EQ(m_list->GetItemPage(3), Page(3)) << "a spread after the current one";
  EXPECT_EQ(std::count(before.begin(), before.end(), Page(3)), 0);
  EXPECT_EQ(m_list->currentRow(), 2) << "the current page stays";
  // The current spread goes; the list follows the book.
  QTest::mouseClick(panel->DeleteButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(m_list->count(), 6);
  const auto after = Order();
  EXPECT_EQ(std::count(after.begin(), after.end(), before[2]), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m_list->GetItemPage(i), Page(i)) << i;
  EXPECT_EQ(m_list->GetItemPage(m_list->currentRow()), Editor().EditCartItem());
}

// With the keyboard in the list only its page keys act (Ctrl+C, the object
// copy, does nothing there); in the editor the same key copies the photo.
TEST_F(PageDrag, TheListTakesOnlyItsPageKeys) {
  Editor().SetEditLayout(AddPhoto(Page(2), RECT{300, 300, 1200, 900}));
  m_list->setFocus();
  QTest::keyClick(m_list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(m_view->Session().Clipboard().CopiedObject(), nullptr);
  m_view->setFocus();
  QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_NE(m_view->Session().Clipboard().CopiedObject(), nullptr);
}

// A closed book leaves the list empty and the thumbnail size open for the next book's pages.
TEST_F(PageDrag, ClosingTheBookEmptiesTheList) {
  auto* panel = qobject_cast<CSubViewPage*>(m_frame->GetSubView(CMainFrame::Page));
  ASSERT_TRUE(panel && panel->ThumbSize().isValid());
  m_frame->KeepsakeView()->EditView()->Session().ClearAlbum();
  QApplication::processEvents();
  EXPECT_EQ(m_list->count(), 0);
  EXPECT_FALSE(panel->ThumbSize().isValid());
}

// A photo dragged out of the page onto another spread's thumbnail: it waits
// at its place while the ghost travels, then moves (or with Ctrl is copied)
// to the same place of that spread; one undo step restores.
TEST_F(PageDrag, PhotoDraggedOntoAnotherSpread) {
  struct Case {
    Qt::KeyboardModifiers mods;
    size_t sourceAfter;
  };
  for (const Case& c : {Case{Qt::NoModifier, 0}, Case{Qt::ControlModifier, 1}}) {
    SCOPED_TRACE(c.mods == Qt::NoModifier ? "move" : "copy");
    CImageObj* photo = AddPhoto(Page(2), RECT{300, 300, 1200, 900});
    const RECT place = photo->m_rtLayout;
    const QPoint over = OverThumb(4);
    PressAndDrag(Screen(700, 600), over, c.mods);
    EXPECT_EQ(m_view->DragOut().State(), int(c.mods ? ac::DragOut::CopyOut : ac::DragOut::OverList));
    EXPECT_TRUE(m_view->DragOut().Ghost().isVisible());
    EXPECT_EQ(m_view->DragOut().ImageForm(), 1) << "an icon over the list";
    EXPECT_EQ(m_view->DragOut().Ghost().size(), QSize(70, 46)) << "90 x 60 in 70 pixels";
    EXPECT_EQ(m_view->DragOut().Ghost().pos() + m_view->DragOut().Ghost().HotSpot(), m_view->mapToGlobal(over));
    EXPECT_EQ(m_list->DropTarget(), 4);
    EXPECT_EQ(photo->m_rtLayout, place) << "the photo waits at its place";
    ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(), "pagepanel_object_drag");
    Release(over, c.mods);
    EXPECT_FALSE(m_view->DragOut().Ghost().isVisible());
    EXPECT_EQ(m_list->DropTarget(), -1);
    EXPECT_EQ(Editor().MouseMode(), ac::kMouseNone);
    EXPECT_EQ(Editor().EditCartItem(), Page(2)) << "the current page stays";
    ASSERT_EQ(Page(2)->m_ImageObjList.size(), c.sourceAfter);
    ASSERT_EQ(Page(4)->m_ImageObjList.size(), 1u);
    EXPECT_EQ(Page(4)->m_ImageObjList[0]->m_rtLayout, place);
    EXPECT_EQ(ac::test::GroupHeads(Editor()), 1);
    Undo();
    EXPECT_EQ(Page(2)->m_ImageObjList.size(), 1u);
    EXPECT_TRUE(Page(4)->m_ImageObjList.empty());
    EXPECT_EQ(Page(2)->m_ImageObjList[0]->m_rtLayout, place);
    Page(2)->m_ImageObjList.clear();
    Editor().RemoveAllActions();
    Editor().ReleaseSelect();
  }
}

TEST_F(PageDrag, TextDraggedOntoAnotherSpreadMoves) {
  auto text = std::make_unique<CTextObj>();
  text->m_nObjKind = OBJKIND_TEXT;
  text->m_rtText = RECT{400, 400, 1400, 700};
  text->m_strRTF = QStringLiteral("{\\rtf1 abc}");
  CObjControl* added = Page(2)->AddObject(std::move(text));
  ASSERT_TRUE(added);
  const QPoint over = OverThumb(3);
  PressAndDrag(Screen(900, 550), over);
  ASSERT_EQ(Editor().EditText(), added);
  EXPECT_EQ(m_view->DragOut().State(), int(ac::DragOut::OverList));
  EXPECT_EQ(m_view->DragOut().Ghost().size(), QSize(42, 51));
  Release(over);
  EXPECT_TRUE(Page(2)->m_TextObjList.empty());
  ASSERT_EQ(Page(3)->m_TextObjList.size(), 1u);
  EXPECT_EQ(Page(3)->m_TextObjList[0]->m_rtText, (RECT{400, 400, 1400, 700}));
  Undo();
  EXPECT_EQ(Page(2)->m_TextObjList.size(), 1u);
  EXPECT_TRUE(Page(3)->m_TextObjList.empty());
}

// The guide line an object's edge shows beside another object's edge belongs
// to the live drag: however the drag ends, the page is drawn without it.
TEST_F(PageDrag, NoGuideStaysWhenADragEnds) {
  m_view->Session().Mouse().SetSnap(ac::SnapSettings{});  // edges of objects and guide lines
  const RECT& f = Editor().Frame();
  ASSERT_GT(f.Height(), 1100);
  const float z = Editor().GetZoom();
  const QRect pageRect(Screen(0, 0), QSize(int(float(f.Width()) * z), int(float(f.Height()) * z)));
  // A line of the guide's colour across most of the page, down or across.
  const auto guideDrawn = [&] {
    const QImage shot = ac::test::GrabWidget(m_view);
    const QRgb guide = qRgb(0, 0, 255);
    for (int x = pageRect.left(); x <= pageRect.right(); ++x)
      if (ac::test::PixelsNear(shot, QRect(x, pageRect.top(), 1, pageRect.height()), guide, 40) > pageRect.height() / 2)
        return true;
    for (int y = pageRect.top(); y <= pageRect.bottom(); ++y)
      if (ac::test::PixelsNear(shot, QRect(pageRect.left(), y, pageRect.width(), 1), guide, 40) > pageRect.width() / 2)
        return true;
    return false;
  };
  struct Case {
    const char* name;
    std::function<QPoint()> end;
    Qt::KeyboardModifiers mods;
    bool photo = false;  // the photo dragged beside the text, else the text beside the photo
    bool box = false;    // the drop is refused with a box
  };
  // The text's left edge 3 pixels off the photo's; the photo's 3 pixels off the text's.
  const QPoint textFrom = Screen(900, 550), textAligned = Screen(900 + 603, 550);
  const QPoint photoFrom = Screen(1300, 975), photoAligned = Screen(1300 - 597, 975);
  // A spread holding 32 photo frames refuses a further photo with a box.
  for (int i = 0; i < ac::kPagePhotoLimit; ++i) AddPhoto(Page(4), RECT{10 * i, 10, 10 * i + 100, 110});
  const std::vector<Case> cases = {
      {"dropped on another page's thumbnail", [&] { return OverThumb(3); }, Qt::NoModifier},
      {"copied onto another page's thumbnail", [&] { return OverThumb(3); }, Qt::ControlModifier},
      {"released on the page", [&] { return textAligned; }, Qt::NoModifier},
      {"released outside the view", [&] { return QPoint(-30, textAligned.y()); }, Qt::NoModifier},
      {"refused by a full page with a box", [&] { return OverThumb(4); }, Qt::NoModifier, true, true},
      {"photo released on the page", [&] { return photoAligned; }, Qt::NoModifier, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = std::make_unique<CTextObj>();
    text->m_nObjKind = OBJKIND_TEXT;
    text->m_rtText = RECT{400, 400, 1400, 700};
    text->m_strRTF = QStringLiteral("{\\rtf1 abc}");
    ASSERT_TRUE(Page(2)->AddObject(std::move(text)));
    AddPhoto(Page(2), RECT{1000, 850, 1600, 1100});
    QApplication::processEvents();
    EXPECT_FALSE(guideDrawn()) << "none before the drag";
    PressAndDrag(c.photo ? photoFrom : textFrom, c.photo ? photoAligned : textAligned);
    ASSERT_TRUE(guideDrawn()) << "the guide shows while the drag lives";
    const QPoint end = c.end();
    Send(m_view, QEvent::MouseMove, end, c.mods);
    Release(end, c.mods);
    EXPECT_EQ(Editor().MouseMode(), ac::kMouseNone);
    EXPECT_FALSE(guideDrawn());
    EXPECT_EQ(m_prompter.Messages().size(), c.box ? 1u : 0u);
    m_prompter.Clear();
    ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(), QStringLiteral("drag_end_guide_%1").arg(&c - cases.data()));
    Editor().ReleaseSelect();
    Editor().RemoveAllActions();
    for (CCartItem* page : {Page(2), Page(3)}) {
      while (!page->m_TextObjList.empty()) page->RemoveObject(page->m_TextObjList.back().get());
      while (!page->m_ImageObjList.empty()) page->RemoveObject(page->m_ImageObjList.back().get());
    }
  }
}

// A Ctrl drag above the list scrolls it toward the pointer.
TEST_F(PageDrag, ADragAboveTheListScrollsIt) {
  AddPhoto(Page(2), RECT{300, 300, 1200, 900});
  QScrollBar* bar = m_list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "six spreads do not fit the list";
  bar->setValue(bar->maximum());
  const QPoint above = m_view->mapFromGlobal(m_list->viewport()->mapToGlobal(QPoint(20, -30)));
  PressAndDrag(Screen(700, 600), above, Qt::ControlModifier);
  EXPECT_EQ(m_view->DragOut().State(), int(ac::DragOut::CopyOut));
  EXPECT_LT(bar->value(), bar->maximum());
  Release(above, Qt::ControlModifier);
  EXPECT_EQ(Page(2)->m_ImageObjList.size(), 1u) << "no page under the pointer: nothing copied";
}

// Ctrl inside the page: the full-size picture follows the pointer, held where
// the photo was pressed; the release places a copy moved by the drag.
TEST_F(PageDrag, CtrlInsideThePagePlacesACopy) {
  CImageObj* photo = AddPhoto(Page(2), RECT{300, 300, 1200, 900});
  const QPoint from = Screen(700, 600), to = Screen(1700, 800);
  PressAndDrag(from, to, Qt::ControlModifier);
  EXPECT_EQ(m_view->DragOut().State(), int(ac::DragOut::CopyInPage));
  EXPECT_EQ(m_view->DragOut().ImageForm(), 0);
  const float z = Editor().GetZoom();
  EXPECT_EQ(m_view->DragOut().Ghost().size(), QSize(int(900 * z), int(600 * z)));
  EXPECT_NEAR(m_view->DragOut().Ghost().HotSpot().x(), 400 * z, 2);
  EXPECT_NEAR(m_view->DragOut().Ghost().HotSpot().y(), 300 * z, 2);
  Release(to, Qt::ControlModifier);
  ASSERT_EQ(Page(2)->m_ImageObjList.size(), 2u);
  EXPECT_EQ(photo->m_rtLayout, (RECT{300, 300, 1200, 900})) << "the original stays";
  const RECT copy = Page(2)->m_ImageObjList[1]->m_rtLayout;
  EXPECT_NEAR(copy.left, 1300, 3);
  EXPECT_NEAR(copy.top, 500, 3);
  Undo();
  ASSERT_EQ(Page(2)->m_ImageObjList.size(), 1u);
  EXPECT_EQ(Page(2)->m_ImageObjList[0].get(), photo);
}

// Refusals: a full spread, an inside cover's thumbnail, and objects on an
// inside cover never leave it.
TEST_F(PageDrag, RefusedDropsLeaveEverythingInPlace) {
  CImageObj* photo = AddPhoto(Page(2), RECT{300, 300, 1200, 900});
  // Onto the inside front cover: no-drop, the release is an ordinary move back.
  PressAndDrag(Screen(700, 600), OverThumb(1));
  EXPECT_EQ(m_view->cursor().shape(), Qt::ForbiddenCursor);
  Release(OverThumb(1));
  EXPECT_EQ(Page(2)->m_ImageObjList.size(), 1u);
  EXPECT_TRUE(Page(1)->m_ImageObjList.empty());
  EXPECT_EQ(photo->m_rtLayout, (RECT{300, 300, 1200, 900}));

  // A spread holding 32 photo frames takes no further photo: text 360 with 32.
  for (int i = 0; i < ac::kPagePhotoLimit; ++i) AddPhoto(Page(4), RECT{10 * i, 10, 10 * i + 100, 110});
  m_prompter.Clear();
  Editor().ReleaseSelect();
  PressAndDrag(Screen(700, 600), OverThumb(4));
  Release(OverThumb(4));
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages()[0].text, QStringLiteral("総32枚イメージが追加できます。"));
  EXPECT_EQ(Page(2)->m_ImageObjList.size(), 1u);
  EXPECT_EQ(Page(4)->m_ImageObjList.size(), size_t(ac::kPagePhotoLimit));

  // On the inside front cover the photo only moves inside its page.
  Editor().OnUserSelectPage(Page(1));
  QApplication::processEvents();
  CImageObj* inside = AddPhoto(Page(1), RECT{2000, 300, 2900, 900});
  PressAndDrag(Screen(2400, 600), OverThumb(3));
  EXPECT_EQ(m_view->DragOut().State(), 0);
  EXPECT_FALSE(m_view->DragOut().Ghost().isVisible());
  Release(OverThumb(3));
  EXPECT_EQ(Page(1)->m_ImageObjList.size(), 1u);
  EXPECT_EQ(Page(1)->m_ImageObjList[0].get(), inside);
  EXPECT_TRUE(Page(3)->m_ImageObjList.empty());
}

// The photo editing panel shows the photo the mouse selects, the frame panel
// its outline; a photo with reddish faces brings the photo editing panel up.
TEST_F(PageDrag, PanelsFollowTheSelectedPhoto) {
  CImageObj* wide = AddPhoto(Page(2), RECT{300, 300, 1200, 900});
  CImageObj* narrow = AddPhoto(Page(2), RECT{2000, 300, 2500, 900});
  narrow->m_fLineDepth = 7.0f;
  auto* edit = qobject_cast<CSubViewPhotoEdit*>(m_frame->SwitchView(CMainFrame::PhotoEdit));
  ASSERT_TRUE(edit);
  QApplication::processEvents();
  for (auto [photo, at] : {std::pair{wide, Screen(700, 600)}, std::pair{narrow, Screen(2200, 600)}}) {
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(Editor().EditLayout(), photo);
    EXPECT_EQ(edit->WidthEdit()->text(), QString::number(photo->m_rtLayout.Width()));
  }
  auto* framePanel = qobject_cast<CSubViewFrame*>(m_frame->SwitchView(CMainFrame::Frame));
  ASSERT_TRUE(framePanel);
  QApplication::processEvents();
  auto* mask = dynamic_cast<CFrameSubViewMask*>(framePanel->GetSubView());
  ASSERT_TRUE(mask) << "the main window gives the frame panel its mask page";
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, Screen(2200, 600));
  EXPECT_FLOAT_EQ(mask->Outline().lineDepth, 7.0f);
  // Reddish faces: the photo editing panel comes up with its radio checked.
  wide->m_FaceInfo.bAlarm = 1;
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, Screen(700, 600));
  EXPECT_EQ(m_frame->CurrentSubView(), int(CMainFrame::PhotoEdit));
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->WidthEdit()->text(), QStringLiteral("900"));
  EXPECT_TRUE(m_frame->MainControlView()->Button(ac::IDC_RADIO_PHOTOEDIT)->GetCheck());
}

// A leather book, whose front cover takes nothing.
class LeatherPages : public PageDrag {
protected:
  LeatherPages() { m_param.m_dwCoverType = uint32_t(ac::kCoverLeather); }
  static size_t Objects(const CCartItem* page) {
    return page->m_ImageObjList.size() + page->m_ClipArtList.size() + page->m_TextObjList.size() +
           page->m_QRCodeList.size();
  }
};

// The leather cover refuses an object without a word: dragged onto its cell
// of the strip (moved, or with Ctrl copied) the pointer shows no-drop and the
// release leaves the photo where it was; a copied photo pasted there by
// Ctrl+V, by either menu's 貼り付け or in the strip lands nowhere. The same
// copy pastes onto a spread.
TEST_F(LeatherPages, APasteOrADropOntoTheCoverChangesNothingAndSaysNothing) {
  const RECT place{300, 300, 1200, 900};
  CImageObj* photo = AddPhoto(Page(2), place);
  for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    SCOPED_TRACE(mods == Qt::NoModifier ? "moved onto the cover's cell" : "copied onto the cover's cell");
    m_prompter.Clear();
    PressAndDrag(Screen(700, 600), OverThumb(0), mods);
    EXPECT_EQ(m_list->DropTarget(), 0);
    EXPECT_EQ(m_view->cursor().shape(), Qt::ForbiddenCursor);
    Release(OverThumb(0), mods);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Objects(Page(0)), 0u);
    ASSERT_EQ(Page(2)->m_ImageObjList.size(), 1u);
    EXPECT_EQ(Page(2)->m_ImageObjList[0].get(), photo);
    EXPECT_EQ(photo->m_rtLayout, place);
    EXPECT_EQ(Editor().EditCartItem(), Page(2));
  }

  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, Screen(700, 600));
  ASSERT_EQ(Editor().EditLayout(), photo);
  Keys(m_view, Qt::Key_C, Qt::ControlModifier);
  ASSERT_NE(m_view->Session().Clipboard().CopiedObject(), nullptr);
  const std::vector<std::pair<const char*, std::function<void()>>> pastes{
      {"Ctrl+V in the editor", [this] { Keys(m_view, Qt::Key_V, Qt::ControlModifier); }},
      {"the editor's menu", [this] { EXPECT_TRUE(ChooseFromPageMenu(ac::kCmdPaste)) << "offered"; }},
      {"the strip's menu", [this] { EXPECT_TRUE(ChooseFromStripMenu(0, ac::kCmdPaste)) << "offered"; }},
      {"Ctrl+V in the strip", [this] { Keys(m_list, Qt::Key_V, Qt::ControlModifier); }},
  };
  for (const auto& [road, paste] : pastes) {
    SCOPED_TRACE(road);
    Editor().OnUserSelectPage(Page(0));
    QApplication::processEvents();
    m_prompter.Clear();
    paste();
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Objects(Page(0)), 0u);
    EXPECT_EQ(Editor().EditCartItem(), Page(0));
  }
  Editor().OnUserSelectPage(Page(3));
  QApplication::processEvents();
  Keys(m_view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Page(3)->m_ImageObjList.size(), 1u) << "the copy stays and pastes onto a spread";
  EXPECT_EQ(Shown(), "");
}

// A book of each cover type.
class CoverPages : public PageDrag, public ::testing::WithParamInterface<int> {
protected:
  CoverPages() { m_param.m_dwCoverType = uint32_t(GetParam()); }
  int PageCount() { return int(Editor().Pages().size()); }
  // The page at item shown, nothing selected.
  void Show(int item) {
    Editor().OnUserSelectPage(Page(item));
    Editor().ReleaseSelect();
    QApplication::processEvents();
  }
  // Shift+Ctrl+V in the editor on the last spread: true when a page came.
  bool PastedAPage() {
    Show(PageCount() - 1 - (GetParam() == ac::kCoverHard ? 1 : 0));
    const int before = PageCount();
    Keys(m_view, Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(m_list->count(), PageCount()) << "the strip follows the book";
    return PageCount() == before + 1;
  }
};

// Only an ordinary spread is copied as a page. On the front cover (and a
// hard cover's inside covers) every road that copies the page shown --
// ページコピー in the editor's or the strip's menu, Shift+Ctrl+C in either,
// Ctrl+C with nothing selected -- copies nothing and says nothing: ページ貼り付け
// is not offered and Shift+Ctrl+V adds no spread made of the cover. Each
// road copies a spread, which then pastes. A copy empties the clipboard
// first: a spread or a photo copied before is pasted no more after such a
// copy on the cover, neither as a page nor by Ctrl+V, on the cover or on a
// spread. Only Ctrl+C on an inside cover or a leather cover is refused
// before it copies, and the clipboard keeps what it held. A Ctrl-drag of the
// cover's cell duplicates nothing.
TEST_P(CoverPages, OnlyASpreadIsCopiedAsAPage) {
  const bool hard = GetParam() == ac::kCoverHard;
  const bool leather = GetParam() == ac::kCoverLeather;
  const int spread = hard ? 2 : 1;
  // The cover's frames and photos, which a cover pasted as a spread would bring.
  AddPhoto(Page(0), RECT{300, 300, 1200, 900});
  AddPhoto(Page(0), RECT{2000, 300, 2900, 900});
  AddPhoto(Page(spread), RECT{300, 300, 1200, 900});
  struct Road {
    const char* name;
    bool onInsideCovers;  // the menus refuse an inside cover (text 457) before they open
    bool refusedBeforeTheCopy;  // Ctrl+C: an inside cover and a leather cover keep the clipboard
    std::function<void(int item)> copy;
  };
  const std::vector<Road> roads{
      {"the editor's menu", false, false,
       [this](int item) {
         Show(item);
         EXPECT_TRUE(ChooseFromPageMenu(ac::kCmdPageCopy)) << "offered";
       }},
      {"Shift+Ctrl+C in the editor", true, false,
       [this](int item) {
         Show(item);
         Keys(m_view, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
       }},
      {"Ctrl+C in the editor, nothing selected", true, true,
       [this](int item) {
         Show(item);
         Keys(m_view, Qt::Key_C, Qt::ControlModifier);
       }},
      {"the strip's menu", false, false,
       [this](int item) { EXPECT_TRUE(ChooseFromStripMenu(item, ac::kCmdPageCopy)) << "offered"; }},
      {"Shift+Ctrl+C in the strip", true, false,
       [this](int item) {
         Show(item);
         Keys(m_list, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
       }},
  };
  std::vector<int> covers{0};
  if (hard) covers = {0, 1, PageCount() - 1};
  ac::PageClipboard& clip = m_view->Session().Clipboard();
  // Objects on the page at item.
  auto objects = [this](int item) {
    return Page(item)->m_ImageObjList.size() + Page(item)->m_TextObjList.size() + Page(item)->m_ClipArtList.size();
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    // A spread is copied and pastes.
    clip.ClearCopyObject();
    road.copy(spread);
    ASSERT_NE(clip.CopiedPage(), nullptr);
    const int pages = PageCount();
    EXPECT_TRUE(PastedAPage());
    EXPECT_EQ(Page(PageCount() - (hard ? 2 : 1))->m_ImageObjList.size(), 1u) << "the spread's copy";
    Undo();
    ASSERT_EQ(PageCount(), pages);
    for (int item : covers) {
      if (item != 0 && !road.onInsideCovers) continue;
      SCOPED_TRACE(item == 0 ? "the cover" : "an inside cover");
      clip.ClearCopyObject();
      m_prompter.Clear();
      road.copy(item);
      EXPECT_EQ(Shown(), "");
      EXPECT_EQ(clip.CopiedPage(), nullptr);
      Show(spread);
      EXPECT_FALSE(ChooseFromPageMenu(ac::kCmdPagePaste)) << "ページ貼り付け is not offered";
      if (PastedAPage()) {
        ADD_FAILURE() << "a spread made of the cover";
        Undo();
      }
      EXPECT_EQ(PageCount(), pages);
      const bool keeps = road.refusedBeforeTheCopy && (item != 0 || leather);
      // A spread copied before: emptied by the copy on the cover.
      Show(spread);
      Keys(m_view, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
      ASSERT_NE(clip.CopiedPage(), nullptr);
      road.copy(item);
      EXPECT_EQ(Shown(), "");
      EXPECT_EQ(clip.CopiedPage() != nullptr, keeps);
      const bool pasted = PastedAPage();
      EXPECT_EQ(pasted, keeps) << "the spread copied before";
      if (pasted) {
        EXPECT_EQ(Page(PageCount() - (hard ? 2 : 1))->m_ImageObjList.size(), 1u) << "the spread's copy, not the cover";
        Undo();
      }
      ASSERT_EQ(PageCount(), pages);
      // A photo copied on the spread before: Ctrl+V pastes it nowhere.
      Show(spread);
      QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, Screen(700, 600));
      ASSERT_NE(Editor().EditLayout(), nullptr);
      Keys(m_view, Qt::Key_C, Qt::ControlModifier);
      ASSERT_NE(clip.CopiedObject(), nullptr);
      road.copy(item);
      EXPECT_EQ(clip.CopiedObject() != nullptr, keeps);
      const std::size_t onCover = objects(item), onSpread = objects(spread);
      Show(item);
      Keys(m_view, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(objects(item), onCover) << "nothing lands on the cover";
      Show(spread);
      Keys(m_view, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(objects(spread), onSpread + (keeps ? 1 : 0)) << "the photo copied before";
      if (objects(spread) > onSpread) Undo();
      EXPECT_EQ(Shown(), "");
      EXPECT_EQ(PageCount(), pages);
    }
  }
  // A Ctrl-drag of the cover's cell onto a spread's duplicates nothing.
  QWidget* vp = m_list->viewport();
  const QPoint from = m_list->GetThumbRect(0).center(), to = m_list->GetThumbRect(spread + 1).center();
  const int pages = PageCount();
  m_prompter.Clear();
  Send(vp, QEvent::MouseButtonPress, from, Qt::NoModifier);
  for (int i = 1; i <= 4; ++i) Send(vp, QEvent::MouseMove, from + (to - from) * i / 4, Qt::ControlModifier);
  EXPECT_FALSE(m_list->IsDragging());
  Send(vp, QEvent::MouseButtonRelease, to, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(PageCount(), pages);
  EXPECT_EQ(Shown(), "");
}

INSTANTIATE_TEST_SUITE_P(EachCoverType, CoverPages, ::testing::Values(ac::kCoverSoft, ac::kCoverLeather, ac::kCoverHard),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == ac::kCoverSoft      ? "Soft"
                                              : info.param == ac::kCoverLeather ? "Leather"
                                                                                : "Hard");
                         });

}  // namespace
