// Zoom and scrolling without a display: the zoom steps and their limits, the
// page placement per axis, the marquee zoom, the hand tool, scrolling from
// the navigator and its picture geometry, and the dock palette's clamp.
#include "editor/EditorState.h"
#include "editor/MouseHost.h"
#include "editor/Zoom.h"

#include <gtest/gtest.h>

namespace {

using namespace ac;

class Host : public NoWindowEditorHost {
public:
  QSize ClientSize() const override { return {1200, 841}; }
};

TEST(Zoom, PageAxisIsCentredOrShowsNoGap) {
  struct Case {
    int pos, page, client, want;
  } cases[] = {
      {0, 400, 1000, 300},     // fits: centred
      {-50, 400, 1000, 300},   // fits: centred wherever it was
      {100, 2000, 1000, 0},    // wider: no gap on the left
      {-1500, 2000, 1000, -1000},  // wider: no gap on the right
      {-400, 2000, 1000, -400},    // wider: stays where it is
  };
  for (const Case& c : cases) EXPECT_EQ(ClampPageAxis(c.pos, c.page, c.client), c.want) << c.pos << " " << c.page;
}

// From a fit zoom of 0.35, four steps in give 0.55, 0.75, 0.95 and then
// exactly 1.0; the zoom-in button is then disabled.
TEST(Zoom, StepsInFromTheFitZoom) {
  Host host;
  EditorState editor(&host);
  editor.SetFitZoom(0.35f);
  editor.SetZoom(0.35f);
  editor.SetFrame(RECT{0, 0, 3000, 1200});
  const float want[] = {0.55f, 0.75f, 0.95f, 1.0f};
  ZoomUi ui;
  for (float w : want) {
    ui = ChangeZoom(editor, host.ClientSize(), editor.GetZoom() + kZoomStep);
    EXPECT_NEAR(editor.GetZoom(), w, 1e-5f);
    EXPECT_TRUE(ui.navigatorShown);
    EXPECT_TRUE(ui.zoomOutEnabled);
    // The page is wider than the view: no gap at either side.
    const int w2 = int(3000 * editor.GetZoom());
    EXPECT_LE(editor.Frame().left, 0);
    EXPECT_GE(editor.Frame().left + w2, 1200);
    EXPECT_EQ(editor.Frame().Width(), 3000) << "the frame keeps the page's size at zoom 1";
  }
  EXPECT_EQ(editor.GetZoom(), 1.0f);
  EXPECT_FALSE(ui.zoomInEnabled);
  EXPECT_TRUE(ui.modeReset);
  // Out again to the fit zoom and below it: the fit zoom stays.
  editor.SetMouseMode(9);
  for (int i = 0; i < 6; ++i) ui = ChangeZoom(editor, host.ClientSize(), editor.GetZoom() - kZoomStep);
  EXPECT_EQ(editor.GetZoom(), 0.35f);
  EXPECT_FALSE(ui.navigatorShown);
  EXPECT_FALSE(ui.zoomOutEnabled);
  EXPECT_EQ(editor.MouseMode(), 0);
  // A page narrower than the view is centred.
  EXPECT_EQ(editor.Frame().left, (1200 - int(3000 * 0.35f)) / 2);
}

// A zoom step at either limit ends the zoom tools' mode; a gesture on an
// object under way keeps its mode, so that its release records it.
TEST(Zoom, AtTheLimitsAGestureGoesOn) {
  Host host;
  struct Case {
    int mode;
    float zoom, to;  // to: past 1, or below the fit zoom of 0.35
    int want;
  } cases[] = {
      {kMouseZoomIn, 0.95f, 1.15f, kMouseNone},          {kMouseZoomOut, 0.55f, 0.2f, kMouseNone},
      {kMouseMove, 0.95f, 1.15f, kMouseMove},            {kMouseMove, 0.55f, 0.2f, kMouseMove},
      {kMouseTextMove, 0.35f, 0.15f, kMouseTextMove},    {kMouseResize, 0.95f, 1.15f, kMouseResize},
      {kMousePan, 0.35f, 0.15f, kMousePan},              {kMouseTextRotate, 0.95f, 1.15f, kMouseTextRotate},
  };
  for (const Case& c : cases) {
    EditorState editor(&host);
    editor.SetFitZoom(0.35f);
    editor.SetZoom(c.zoom);
    editor.SetFrame(RECT{0, 0, 3000, 1200});
    editor.SetMouseMode(c.mode);
    const ZoomUi ui = ChangeZoom(editor, host.ClientSize(), c.to);
    EXPECT_EQ(ui.modeReset, c.want == kMouseNone) << "mode " << c.mode << " at " << c.zoom;
    EXPECT_EQ(editor.MouseMode(), c.want) << "mode " << c.mode << " at " << c.zoom;
  }
}

TEST(Zoom, CentreOfTheViewStaysPut) {
  // The page point under the centre (600, 400) of the view less its bottom
  // band is the page's middle at zoom 0.5 and stays under it at zoom 1.
  const RECT frame{-300, 100, 3300, 1300};
  const ZoomPlacement placed = PlaceZoom(QSize(1200, 841), frame, 0.5f, 1.0f, 0.3f);
  EXPECT_EQ(placed.zoom, 1.0f);
  EXPECT_EQ(placed.topLeft.x, 600 - 1800);
  EXPECT_EQ(placed.topLeft.y, 400 - 600);
  // Above 1 and below the fit zoom it is clamped.
  EXPECT_EQ(PlaceZoom(QSize(1200, 841), frame, 0.5f, 1.7f, 0.3f).zoom, 1.0f);
  EXPECT_EQ(PlaceZoom(QSize(1200, 841), frame, 0.5f, 0.1f, 0.3f).zoom, 0.3f);
}

TEST(Zoom, MarqueeFillsTheView) {
  EXPECT_FLOAT_EQ(ZoomToRectZoom(0.3f, QSize(300, 100), QSize(1200, 800)), 0.3f * 4.0f);
  EXPECT_FLOAT_EQ(ZoomToRectZoom(0.3f, QSize(100, 400), QSize(1200, 800)), 0.3f * 2.0f);
  EXPECT_FLOAT_EQ(ZoomToRectZoom(0.3f, QSize(0, 400), QSize(1200, 800)), 0.3f);
  const POINT c = CenterOnPoint(RECT{10, 20, 3610, 1220}, QSize(1200, 800), POINT{100, 100});
  EXPECT_EQ(c.x, 10 + 600 - 100);
  EXPECT_EQ(c.y, 20 + 400 - 100);
}

TEST(Zoom, HandToolStopsAtTheEdges) {
  const RECT frame{-100, -50, 3500, 1150};
  const QSize client(1200, 800);
  // A page that fits the view is not dragged.
  EXPECT_EQ(HandToolMove(frame, 0.3f, client, 100, 100).x, (1200 - 1080) / 2);
  // A larger page follows the mouse and stops at the view's edges.
  EXPECT_EQ(HandToolMove(frame, 1.0f, client, -30, 0).x, -130);
  EXPECT_EQ(HandToolMove(frame, 1.0f, client, 500, 0).x, 0);
  EXPECT_EQ(HandToolMove(frame, 1.0f, client, -5000, 0).x, 1200 - 3600);
  EXPECT_EQ(HandToolMove(frame, 1.0f, client, 0, -5000).y, 800 - 1200);
}

TEST(Zoom, NavigatorScrollsByTheDrag) {
  const RECT frame{-100, -50, 3500, 1150};
  const QSize client(1200, 800);
  // The thumbnail is 40 pixels high for a 1200-pixel page: one navigator
  // pixel is 30 page pixels.
  auto moved = ScrollByNavigator(frame, 1.0f, client, -2, 0, 20, 60);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->x, -160);
  EXPECT_EQ(moved->y, -50);
  EXPECT_FALSE(ScrollByNavigator(frame, 1.0f, client, 0, 0, 20, 60).has_value());
  EXPECT_FALSE(ScrollByNavigator(frame, 1.0f, client, 1, 1, 20, 20).has_value()) << "no thumbnail height";
  // Clamped: the page never leaves a gap.
  EXPECT_EQ(ScrollByNavigator(frame, 1.0f, client, 100, 100, 20, 60)->x, 0);
  // A page that fits does not scroll.
  EXPECT_FALSE(ScrollByNavigator(RECT{60, 100, 3660, 1300}, 0.3f, client, 5, 5, 20, 60).has_value());
}

TEST(Zoom, NavigatorPicture) {
  const RECT view = NavigatorViewRect(130, 130);
  EXPECT_EQ(view, RECT({5, 20, 125, 125}));
  EXPECT_EQ(NavigatorCloseBox(130), RECT({115, 5, 125, 15}));
  // Scrolled to the top-left corner: the red rectangle starts at the
  // thumbnail's corner; its width over the thumbnail's is the client's over
  // the page's.
  const RECT client{0, 0, 1200, 800};
  const RECT page{0, 0, 3600, 1200};
  const NavigatorPicture pic = NavigatorGeometry(client, page, QSize(160, 53), view);
  EXPECT_EQ(pic.visible.left, pic.image.left);
  EXPECT_EQ(pic.visible.top, pic.image.top);
  const float s = float(pic.image.Height()) / 1200.0f;
  EXPECT_EQ(pic.visible.right - pic.image.left, int(1200 * s));
  // Scrolled: the rectangle follows.
  const NavigatorPicture scrolled = NavigatorGeometry(client, RECT{-1200, -400, 2400, 800}, QSize(160, 53), view);
  EXPECT_EQ(scrolled.visible.left, scrolled.image.left + int(1200 * s));
  EXPECT_EQ(scrolled.visible.top, scrolled.image.top + int(400 * s));
}

// The dock palette clings to an edge within 9 pixels, not at 10; left wins
// over right and top over bottom.
TEST(Zoom, DockClamp) {
  const RECT client{0, 0, 1000, 600};
  struct Case {
    int x, y, cx, cy;
    int wantX, wantY, side;
  } cases[] = {
      {9, 100, 174, 36, 0, 100, 1},
      {10, 100, 174, 36, 10, 100, 0},
      {-40, -5, 174, 36, 0, 0, 1 | 2},
      {900, 590, 174, 36, 1000 - 174, 600 - 36, 4 | 8},
      {1000 - 174 - 9, 300, 174, 36, 1000 - 174, 300, 4},
      {1000 - 174 - 10, 300, 174, 36, 1000 - 174 - 10, 300, 0},
      {5, 5, 1000, 600, 0, 0, 1 | 2},  // both tests hold: left and top win
      {400, 600 - 36 - 9, 174, 36, 400, 600 - 36, 8},
  };
  for (const Case& c : cases) {
    const DockPlacement d = ClampDock(client, c.x, c.y, c.cx, c.cy);
    EXPECT_EQ(d.x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(d.y, c.wantY) << c.x << "," << c.y;
    EXPECT_EQ(d.side, c.side) << c.x << "," << c.y;
  }
  EXPECT_TRUE(IsDockGrip(0));
  EXPECT_TRUE(IsDockGrip(9));
  EXPECT_FALSE(IsDockGrip(10));
}

}  // namespace
