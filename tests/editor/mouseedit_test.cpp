// Mouse editing without a display, over a fixture spread at zoom 1 with its
// corner at the client origin (client point = page point): the hit code of a
// press and the gesture it starts, the hold time, click versus drag, the undo
// action each release records, angle snapping and baking, panning, the close
// box, the empty frame's photo picker, new texts, hover cursors and tips.
#include "editor/MouseEdit.h"

#include "model/graphics/Geometry.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/editor/MouseSpread.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace ac;

// Keeps the kinds of the actions recorded, in order.
class RecordingEditor : public EditorState {
public:
  using EditorState::EditorState;
  struct Recorded {
    ac::CommandId kind;
    CObjControl* obj;
    bool first;
    CObjControl* prev;
    RECT savedLayout;
    RECT savedText;
    float savedAngle;
    bool owned;
  };
  std::vector<Recorded> actions;
  int AddAction(ac::CommandRequest a) override {
    actions.push_back({a.id, a.pObj, a.bGroupFirst, a.pPrev, a.pSaved ? a.pSaved->m_rtLayout : RECT{},
                       a.pSaved ? a.pSaved->m_rtText : RECT{}, a.pSaved ? a.pSaved->m_fAngle : 0.0f, a.pOwned != nullptr});
    return EditorState::AddAction(std::move(a));
  }
};

class Host : public NoWindowMouseHost, public NoWindowEditorHost {
public:
  std::vector<std::string> calls;
  int cursorRes = 0;
  Qt::CursorShape cursorShape = Qt::ArrowCursor;
  int holdTimer = 0;
  int tip = -1;
  int screenHeight = 1080;
  CImageObj* picked = nullptr;
  RECT newText;
  void SetCursorRes(int r) override {
    cursorRes = r;
    cursorShape = Qt::BitmapCursor;
  }
  void SetCursorShape(Qt::CursorShape s) override {
    cursorShape = s;
    cursorRes = 0;
  }
  void StartHoldTimer(int ms) override { holdTimer = ms; }
  void ShowHitTip(int code, POINT) override { tip = code; }
  void PhotoSelect(CImageObj* frame) override { picked = frame; }
  void ShowBackgroundPanel(bool left) override { calls.push_back(left ? "background left" : "background right"); }
  void OpenNewTextEditor(const RECT& rc) override { newText = rc; }
  void DragMainWindow() override { calls.push_back("drag window"); }
  int ScreenHeight() const override { return screenHeight; }
  QSize ClientSize() const override { return {1200, 841}; }
  // The text measuring: the answer and the extent's size (-1: nothing measured).
  int measureFits = -1;
  QSize measured;
  int MeasureText(CTextObj*, int, const RECT&, RECT* extent) override {
    if (measureFits < 0) return -1;
    *extent = RECT{extent->left, extent->top, extent->left + measured.width(), extent->top + measured.height()};
    return measureFits;
  }
};

class MouseEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    m_page = ac::test::OpenMouseSpread(m_editor, m_param, m_mouse);
  }
  void TearDown() override { ac::SetPrompter(nullptr); }

  CImageObj* AddPhoto(RECT frame, bool picture = true, std::uint32_t type = IMAGETYPE_PHOTO) {
    auto photo = std::make_unique<CImageObj>();
    photo->m_nObjKind = OBJKIND_IMAGE;
    photo->m_dwImageType = type;
    photo->m_rtLayout = frame;
    photo->m_rtImage = frame;
    if (picture) {
      auto img = std::make_shared<QImage>(60, 40, QImage::Format_ARGB32);
      img->fill(Qt::darkGreen);
      photo->m_pbmSrc = img;
      photo->m_pbmAdjust = std::make_shared<QImage>(*img);
      photo->m_nImageWidth = 3000;  // a natural on-page size larger than any frame here
      photo->m_nImageHeight = 2000;
      photo->m_strPath = QStringLiteral("photo.jpg");
    }
    return static_cast<CImageObj*>(m_page->AddObject(std::move(photo)));
  }
  CTextObj* AddText(RECT rc) {
    auto text = std::make_unique<CTextObj>();
    text->m_rtText = rc;
    return static_cast<CTextObj*>(m_page->AddObject(std::move(text)));
  }
  void Press(int x, int y, bool shift = false) { m_mouse.LButtonDown(POINT{x, y}, MouseEventState{true, shift, false}); }
  void Drag(int x, int y, bool shift = false) { m_mouse.MouseMove(POINT{x, y}, MouseEventState{true, shift, false}); }
  void Hover(int x, int y) { m_mouse.MouseMove(POINT{x, y}, MouseEventState{false, false, false}); }
  void Up(int x, int y, bool shift = false) { m_mouse.LButtonUp(POINT{x, y}, MouseEventState{true, shift, false}); }
  int Mode() const { return m_editor.MouseMode(); }
  std::vector<ac::CommandId> Kinds() const {
    std::vector<ac::CommandId> k;
    for (const auto& a : m_editor.actions) k.push_back(a.kind);
    return k;
  }

  ac::ScriptedPrompter m_prompter;
  ST_DEFAULT_PARAM m_param;
  Host m_host;
  RecordingEditor m_editor{&m_host};
  MouseEdit m_mouse{m_editor, &m_host};
  CCartItem* m_page = nullptr;
};

TEST(MouseAngle, SnapsOntoQuarterTurns) {
  const double pi = std::numbers::pi;
  struct Case {
    double degrees;
    float want;
  } cases[] = {{88, 90}, {-3, 0}, {-178, -180}, {100, 100}, {37, 37}, {5, 0}, {95, 90}, {96, 96},
               {-266, -270}, {184.5, 180}, {174, 174}};
  for (const Case& c : cases) EXPECT_NEAR(SnapRotationAngle(c.degrees * pi / 180.0), c.want, 1e-3) << c.degrees;
}

TEST(MouseNewText, EditorRectStaysInsideThePage) {
  const RECT frame{0, 0, 3600, 1200};
  const RECT bleed{};
  // A sixth of the page on screen at zoom 0.5: 300 x 100.
  EXPECT_EQ(NewTextEditorRect(POINT{400, 200}, frame, 0.5f, bleed), RECT({400, 200, 700, 300}));
  // Near the bottom-right corner it is moved inside, 47 pixels from the edges.
  EXPECT_EQ(NewTextEditorRect(POINT{1790, 595}, frame, 0.5f, bleed), RECT({1453, 453, 1753, 553}));
  // Near the top-left corner: at least the bleed margin plus 47 in.
  EXPECT_EQ(NewTextEditorRect(POINT{3, 3}, frame, 0.5f, RECT{20, 10, 20, 10}), RECT({67, 57, 367, 157}));
}

// The press's hit code decides the gesture.
TEST_F(MouseEditTest, HitCodeStartsItsGesture) {
  CImageObj* photo = AddPhoto({100, 100, 700, 500});
  photo->m_rtImage = RECT{100, 50, 700, 550};  // the picture overhangs: centre grip shown
  CTextObj* text = AddText({2000, 200, 2600, 400});
  Press(400, 200);  // the body of an unselected photo selects it
  EXPECT_EQ(Mode(), kMouseMove);
  EXPECT_EQ(m_editor.EditLayout(), photo);
  Up(400, 200);
  struct Case {
    POINT at;
    int mode;
  } cases[] = {
      {{400, 300}, kMousePan},     // centre grip
      {{250, 450}, kMouseMove},    // body of the selected photo
      {{100, 500}, kMouseRotate},  // rotate handle, bottom-left
      {{700, 500}, kMouseResize},  // resize handle, bottom-right (fits the picture to the frame at the release)
  };
  for (const Case& c : cases) {
    Press(c.at.x, c.at.y);
    EXPECT_EQ(Mode(), c.mode) << c.at.x << "," << c.at.y;
    EXPECT_TRUE(m_mouse.IsCapturing());
    Up(c.at.x, c.at.y);
    EXPECT_EQ(Mode(), kMouseNone);
    EXPECT_FALSE(m_mouse.IsCapturing());
  }
  EXPECT_EQ(m_mouse.DragHandle(), 5) << "the handle at the bottom-right";
  Press(2300, 300);
  EXPECT_EQ(Mode(), kMouseTextMove);
  EXPECT_EQ(m_editor.EditText(), text);
  EXPECT_EQ(m_editor.EditLayout(), nullptr);
  Up(2300, 300);
  Press(2607, 407);  // the selected text's resize mark, off its bottom-right corner
  EXPECT_EQ(Mode(), kMouseTextResize);
  Up(2607, 407);
  Press(1991, 409);  // the rotate mark, off its bottom-left corner
  EXPECT_EQ(Mode(), kMouseTextRotate);
  Up(1991, 409);
  Press(2599, 399);  // the last pixel of the text is its body
  EXPECT_EQ(Mode(), kMouseTextMove);
  Up(2599, 399);
}

// The resize mark stands off the corner: a drag from it moves the corner by
// the pointer's way, without a jump to the pointer.
TEST_F(MouseEditTest, ATextsCornerFollowsItsMarkWithoutAJump) {
  CTextObj* text = AddText({2000, 200, 2600, 400});
  Press(2300, 300);
  Up(2300, 300);
  ASSERT_EQ(m_editor.EditText(), text);
  Press(2607, 407);
  ASSERT_EQ(Mode(), kMouseTextResize);
  Drag(2657, 427);
  Up(2657, 427);
  EXPECT_EQ(text->m_rtText.right, 2650);
  EXPECT_EQ(text->m_rtText.bottom, 420);
}

// A photo or text just selected does not move until the hold time is over;
// a selected one moves at once.
TEST_F(MouseEditTest, HoldTimeBeforeAFreshSelectionMoves) {
  CImageObj* photo = AddPhoto({100, 100, 700, 500});
  Press(400, 300);
  EXPECT_EQ(m_host.holdTimer, kHoldTimeMs);
  EXPECT_FALSE(m_mouse.HoldElapsed());
  Drag(450, 330);
  EXPECT_EQ(photo->m_rtLayout, RECT({100, 100, 700, 500}));
  m_mouse.OnHoldTimer();
  Drag(450, 330);
  EXPECT_EQ(photo->m_rtLayout, RECT({150, 130, 750, 530}));
  EXPECT_EQ(photo->m_rtImage, RECT({150, 130, 750, 530}));
  Up(450, 330);
  ASSERT_EQ(Kinds(), std::vector<ac::CommandId>{ac::CommandId::Move});
  EXPECT_TRUE(m_editor.actions[0].first);
  EXPECT_EQ(m_editor.actions[0].savedLayout, RECT({100, 100, 700, 500}));
  EXPECT_EQ(m_editor.ModifyFlag(), 1);
  // Selected now: the next press moves at once, by the whole offset from the press.
  m_host.holdTimer = 0;
  Press(400, 300);
  EXPECT_EQ(m_host.holdTimer, 0);
  Drag(390, 300);
  Drag(380, 290);
  EXPECT_EQ(photo->m_rtLayout, RECT({130, 120, 730, 520}));
  Up(380, 290);
  // A text moved purely sideways follows; back at the press point it is back in place.
  CTextObj* text = AddText({2000, 200, 2600, 400});
  Press(2300, 300);
  m_mouse.OnHoldTimer();
  Drag(2340, 300);
  EXPECT_EQ(text->m_rtText, RECT({2040, 200, 2640, 400}));
  Drag(2300, 300);
  EXPECT_EQ(text->m_rtText, RECT({2000, 200, 2600, 400}));
  Up(2310, 300);
  EXPECT_EQ(Kinds().back(), ac::CommandId::Move);
}

// A moved text keeps its whole measured content: its rectangle grows to the
// extent, or to that extent clipped to the safe area when it does not fit.
TEST_F(MouseEditTest, MovedTextGrowsToItsMeasuredContent) {
  CTextObj* text = AddText({2000, 200, 2600, 400});
  m_host.measureFits = 1;
  m_host.measured = QSize(700, 250);
  Press(2300, 300);
  m_mouse.OnHoldTimer();
  Drag(2200, 400);
  EXPECT_EQ(text->m_rtText, RECT({1900, 300, 2600, 550}));
  m_host.measureFits = 0;
  m_host.measured = QSize(700, 2000);
  Drag(2200, 410);
  EXPECT_EQ(text->m_rtText.left, 1900);
  EXPECT_EQ(text->m_rtText.top, 310);
  EXPECT_EQ(text->m_rtText.right, 2600);
  EXPECT_GT(text->m_rtText.bottom, 510);
  EXPECT_LT(text->m_rtText.bottom, 1200 - kSnapBand) << "clipped to the safe area";
  Up(2200, 410);
  EXPECT_EQ(Kinds().back(), ac::CommandId::Move);
}

TEST_F(MouseEditTest, ClickIsNoMoveButBringsTheFrameForward) {
  CImageObj* below = AddPhoto({100, 100, 700, 500});
  CImageObj* above = AddPhoto({600, 100, 1200, 500});
  // A click on the frame behind: brought forward, one drawing-order action.
  Press(300, 300);
  EXPECT_EQ(m_page->m_ImageObjList.back().get(), below);
  Up(300, 300);
  ASSERT_EQ(Kinds(), std::vector<ac::CommandId>{ac::CommandId::ZOrder});
  EXPECT_EQ(m_editor.actions[0].obj, below);
  EXPECT_EQ(m_editor.actions[0].prev, nullptr) << "it was first: undo puts it back in front";
  EXPECT_EQ(m_editor.ModifyFlag(), 1) << "a drawing-order change is never lost at close";
  // A click on the frame already on top records nothing.
  Press(300, 300);
  Up(300, 300);
  EXPECT_EQ(Kinds().size(), 1u);
  // The other one, now behind and first in the list: brought forward too.
  Press(1000, 300);
  Up(1000, 300);
  ASSERT_EQ(Kinds().size(), 2u);
  EXPECT_EQ(m_editor.actions[1].obj, above);
  EXPECT_EQ(m_editor.actions[1].prev, nullptr);
  EXPECT_EQ(m_page->m_ImageObjList.front().get(), below);
}

TEST_F(MouseEditTest, ResizeRecordsOnlyAChange) {
  CImageObj* photo = AddPhoto({100, 100, 700, 500});
  Press(400, 300);
  Up(400, 300);
  m_editor.actions.clear();
  // a press on the handle without a drag: nothing changes, nothing is recorded
  Press(700, 500);
  Up(700, 500);
  EXPECT_TRUE(Kinds().empty());
  EXPECT_EQ(photo->m_rtLayout, RECT({100, 100, 700, 500}));
  Press(700, 500);
  Drag(800, 560);
  EXPECT_GT(photo->m_rtLayout.right, 700);
  Up(800, 560);
  EXPECT_EQ(Kinds().back(), ac::CommandId::Resize);
  EXPECT_EQ(m_editor.actions.back().savedLayout, RECT({100, 100, 700, 500}));
}

TEST_F(MouseEditTest, RotationSnapsAndBakesAQuarterTurn) {
  CImageObj* photo = AddPhoto({100, 100, 700, 500});
  Press(400, 300);
  Up(400, 300);
  m_editor.actions.clear();
  auto dragTo = [&](float degrees) {
    POINT pt{100, 500};  // the bottom-left corner turned about the centre
    RotatePoint(degrees, 400, 300, &pt);
    Drag(pt.x, pt.y);
    return pt;
  };
  // 37 degrees stays 37.
  Press(100, 500);
  POINT at = dragTo(37.0f);
  EXPECT_NEAR(photo->m_fAngle, 37.0f, 0.5f);
  Up(at.x, at.y);
  EXPECT_NEAR(photo->m_fAngle, 37.0f, 0.5f);
  EXPECT_EQ(Kinds(), std::vector<ac::CommandId>{ac::CommandId::Rotate});
  // Back to the unturned frame and then 88 degrees: exactly 90, baked into
  // the picture at the release (the frame turns, the angle goes back to 0).
  photo->m_fAngle = 0.0f;
  Press(100, 500);
  at = dragTo(88.0f);
  EXPECT_EQ(photo->m_fAngle, 90.0f);
  Up(at.x, at.y);
  EXPECT_EQ(photo->m_fAngle, 0.0f);
  EXPECT_EQ(photo->m_rtLayout.Width(), 400);
  EXPECT_EQ(photo->m_rtLayout.Height(), 600);
  EXPECT_EQ(m_editor.actions.back().savedAngle, 0.0f);
  // Turning back onto 0 is a change too: recorded, never lost.
  photo->m_fAngle = 37.0f;
  m_editor.actions.clear();
  POINT start{photo->m_rtLayout.left, photo->m_rtLayout.bottom};
  RotatePoint(37.0f, 400, 300, &start);
  Press(start.x, start.y);
  ASSERT_EQ(Mode(), kMouseRotate);
  POINT zero{photo->m_rtLayout.left, photo->m_rtLayout.bottom};
  RotatePoint(-3.0f, 400, 300, &zero);
  Drag(zero.x, zero.y);
  EXPECT_EQ(photo->m_fAngle, 0.0f);
  Up(zero.x, zero.y);
  EXPECT_EQ(Kinds(), std::vector<ac::CommandId>{ac::CommandId::Rotate});
  EXPECT_NEAR(m_editor.actions.back().savedAngle, 37.0f, 0.01f);
}

TEST_F(MouseEditTest, PanInsideTheFrame) {
  CImageObj* photo = AddPhoto({100, 100, 700, 500});
  photo->m_rtImage = RECT{100, 50, 700, 550};
  Press(250, 300);
  Up(250, 300);
  m_editor.actions.clear();
  Press(400, 300);
  ASSERT_EQ(Mode(), kMousePan);
  EXPECT_EQ(m_host.cursorRes, kCursorPan);
  Drag(400, 280);
  Drag(400, 200);  // stops where the picture's bottom meets the frame's
  EXPECT_EQ(photo->m_rtImage, RECT({100, 0, 700, 500}));
  Up(400, 200);
  EXPECT_EQ(Kinds(), std::vector<ac::CommandId>{ac::CommandId::MovePicture});
}

TEST_F(MouseEditTest, CloseBoxEmptiesOrRemoves) {
  CImageObj* filled = AddPhoto({100, 100, 700, 500});
  CImageObj* empty = AddPhoto({1000, 100, 1600, 500}, false);
  Press(250, 300);
  Up(250, 300);
  m_editor.actions.clear();
  const RECT close = GetCloseMarkRect(100, 700, 1.0f);
  Press((close.left + close.right) / 2, (close.top + close.bottom) / 2);
  EXPECT_EQ(Kinds(), std::vector<ac::CommandId>{ac::CommandId::ClearPhoto});
  EXPECT_EQ(m_page->m_ImageObjList.size(), 2u) << "the slot stays";
  EXPECT_FALSE(filled->m_pbmAdjust && !filled->m_pbmAdjust->isNull());
  // The empty frame: its centre opens the photo picker on a click...
  Press(1300, 300);
  EXPECT_EQ(Mode(), kMousePan);
  Up(1300, 300);
  EXPECT_EQ(m_host.picked, empty);
  // ...and its close box takes it off the page, owned by the action.
  const RECT close2 = GetCloseMarkRect(100, 1600, 1.0f);
  Press((close2.left + close2.right) / 2, (close2.top + close2.bottom) / 2);
  EXPECT_EQ(Kinds().back(), ac::CommandId::DeleteImage);
  EXPECT_TRUE(m_editor.actions.back().owned);
  EXPECT_EQ(m_page->m_ImageObjList.size(), 1u);
  EXPECT_EQ(m_editor.EditLayout(), nullptr);
}

TEST_F(MouseEditTest, EmptySpaceOutsideAndTextMode) {
  // Nothing selected: the background panel with the half under the press.
  Press(500, 600);
  Press(3000, 600);
  EXPECT_EQ(m_host.calls, (std::vector<std::string>{"background left", "background right"}));
  // Outside the page: the main window follows only on a small screen.
  m_host.calls.clear();
  m_editor.SetFrame(RECT{100, 100, 3700, 1300});
  Press(50, 50);
  EXPECT_TRUE(m_host.calls.empty());
  m_host.screenHeight = 768;
  Press(50, 50);
  EXPECT_EQ(m_host.calls, std::vector<std::string>{"drag window"});
  // Text mode: a click on empty page space opens the editor for a new text.
  m_editor.SetFrame(RECT{0, 0, 3600, 1200});
  m_mouse.SetTextTool(true);
  Press(3590, 1190);
  const RECT b = m_mouse.BleedMargins();
  EXPECT_EQ(m_host.newText,
            RECT({3600 - b.right - 47 - 600, 1200 - b.bottom - 47 - 200, 3600 - b.right - 47, 1200 - b.bottom - 47}));
}

TEST_F(MouseEditTest, HoverCursorsAndTips) {
  CImageObj* photo = AddPhoto({100, 100, 700, 500});
  Hover(2000, 800);
  EXPECT_EQ(m_host.cursorRes, kCursorBackground);
  EXPECT_EQ(m_host.tip, kTipBackground);
  Hover(300, 300);
  EXPECT_EQ(m_host.cursorShape, Qt::PointingHandCursor);
  EXPECT_EQ(m_editor.HoverObject(), photo);
  Press(300, 300);
  Up(300, 300);
  Hover(700, 500);
  EXPECT_EQ(m_host.cursorShape, Qt::SizeFDiagCursor);
  EXPECT_EQ(m_host.tip, 1);
  Hover(100, 500);
  EXPECT_EQ(m_host.cursorRes, kCursorRotate);
  Hover(300, 300);
  EXPECT_EQ(m_host.cursorShape, Qt::SizeAllCursor);
  Hover(2000, 800);
  EXPECT_EQ(m_host.cursorShape, Qt::ArrowCursor) << "empty space with a selection";
  // The tips' texts.
  EXPECT_TRUE(HitTipText(1, photo, 0, 3600).contains(QStringLiteral("[600x400]")));
  EXPECT_EQ(HitTipText(2048, photo, 0, 3600).left(1), QStringLiteral("左"));
  EXPECT_EQ(HitTipText(2048, photo, PAGETYPE_INSIDE_FRONT, 3600).left(1), QStringLiteral("右"));
  EXPECT_TRUE(HitTipText(8, photo, 0, 3600).isEmpty());
  photo->m_pbmAdjust.reset();
  EXPECT_FALSE(HitTipText(1, photo, 0, 3600).contains(QLatin1Char('\n'))) << "no picture: the first line only";
}

TEST_F(MouseEditTest, SnappingAtTheReleaseOfAMove) {
  m_mouse.SetSnap(SnapSettings{kSnapGuideLines, false, 10});
  CImageObj* photo = AddPhoto({1000, 100, 1600, 500});
  Press(1300, 300);
  Up(1300, 300);
  Press(1300, 300);
  Drag(1495, 300);  // the right edge 5 pixels short of the fold
  EXPECT_EQ(m_page->m_SnapContext.m_rtSnapLines.right, 1800);
  Up(1495, 300);
  EXPECT_EQ(photo->m_rtLayout.right, 1800);
  EXPECT_EQ(m_page->m_SnapContext.m_rtSnapLines, RECT{});
}

TEST_F(MouseEditTest, CoverOfALeatherBookIgnoresTheMouse) {
  ac::SessionSetUp::BookParams(m_editor).m_dwCoverType = kCoverLeather;
  m_page->m_PageType = PAGETYPE_FRONT_COVER;
  CImageObj* photo = AddPhoto({100, 100, 700, 500});
  Press(300, 300);
  EXPECT_EQ(m_editor.EditLayout(), nullptr);
  EXPECT_EQ(Mode(), kMouseNone);
  (void)photo;
}

}  // namespace

namespace {

TEST_F(MouseEditTest, MarqueeZoomAndHandTool) {
  m_editor.SetZoom(0.3f);
  m_editor.SetFitZoom(0.3f);
  m_editor.SetFrame(RECT{60, 100, 3660, 1300});
  m_editor.SetMouseMode(kMouseZoomIn);
  Hover(300, 200);
  EXPECT_EQ(m_host.cursorRes, kCursorZoomIn);
  Press(300, 200);
  Drag(500, 300);
  EXPECT_EQ(m_mouse.ZoomMarquee(), RECT({300, 200, 500, 300}));
  Up(500, 300);
  // The marquee fills the view: clamped at 1, where the tool ends.
  EXPECT_EQ(m_editor.GetZoom(), 1.0f);
  EXPECT_EQ(Mode(), kMouseNone);
  EXPECT_TRUE(IsRectEmpty(m_mouse.ZoomMarquee()));
  EXPECT_EQ(m_host.cursorRes, kCursorZoomLimit);
  // The hand tool drags the page and stops at the view's edge.
  m_editor.SetMouseMode(kMouseHand);
  const int before = m_editor.Frame().left;
  Press(600, 400);
  Drag(550, 400);
  EXPECT_EQ(m_editor.Frame().left, ClampPageAxis(before - 50, 3600, 1200));
  Drag(-5000, 400);
  EXPECT_EQ(m_editor.Frame().left, 1200 - 3600);
  Up(-5000, 400);
  EXPECT_EQ(Mode(), kMouseNone);
  // Zoom commands on the leather cover are refused with their message.
  ac::SessionSetUp::BookParams(m_editor).m_dwCoverType = kCoverLeather;
  m_page->m_PageType = PAGETYPE_FRONT_COVER;
  m_mouse.ZoomOut();
  EXPECT_EQ(m_editor.GetZoom(), 1.0f);
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
}

}  // namespace

// The fill-the-half button (at 5, 59 in the frame) on a photo whose file is too small to
// fill the half: the photo is centred at its own size and the user is told why it stays
// small, instead of nothing seeming to happen.
TEST_F(MouseEditTest, FillButtonSaysWhyASmallPhotoStaysSmall) {
  struct Case {
    int x, naturalWidth, naturalHeight;
    bool told;
  } cases[] = {{100, 300, 200, true}, {1000, 3000, 2000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.naturalWidth);
    m_prompter.Clear();
    CImageObj* photo = AddPhoto({c.x, 100, c.x + 300, 300});
    photo->m_nImageWidth = c.naturalWidth;
    photo->m_nImageHeight = c.naturalHeight;
    Press(c.x + 150, 200);  // select it
    Up(c.x + 150, 200);
    ASSERT_EQ(m_editor.EditLayout(), photo);
    Press(c.x + 5 + 8, 100 + 59 + 8);
    Up(c.x + 5 + 8, 100 + 59 + 8);
    ASSERT_EQ(m_prompter.Messages().size(), c.told ? 1u : 0u);
    if (c.told) EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(146));
  }
}
