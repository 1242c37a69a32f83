// Snapping of dragged objects: the grid through the page centre, the edges
// of other objects, the fold line, quarter-turned objects, resizes, the
// step and reach by zoom, the refused step of 0, the settings keys, the guide
// lines and the grid dots.
#include "editor/Snap.h"
#include "services/core/Settings.h"

#include <gtest/gtest.h>

namespace {

using namespace ac;

class Snap : public ::testing::Test {
protected:
  CImageObj* AddPhoto(RECT rc, float angle = 0.0f) {
    auto photo = std::make_unique<CImageObj>();
    photo->m_nObjKind = OBJKIND_IMAGE;
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    photo->m_rtLayout = rc;
    photo->m_rtImage = rc;
    photo->m_fAngle = angle;
    return static_cast<CImageObj*>(m_page.AddObject(std::move(photo)));
  }
  SnapContext& Ctx() { return m_page.m_SnapContext; }
  // A move of obj snapped with mode at zoom 1 (grid lines through the page centre).
  RECT SnapMoved(CObjControl* obj, std::uint32_t mode, int step = 10, float zoom = 1.0f) {
    SnapSetDragObject(Ctx(), obj);
    SnapSetStep(Ctx(), step, zoom);
    SnapFindGuides(Ctx(), true, mode);
    SnapObject(Ctx(), obj, true, mode, 1800, 600);
    return obj->m_rtLayout;
  }

  CPageEditorData m_owner;
  CCartItem m_page{&m_owner};
};

TEST_F(Snap, StepAndReachFollowTheZoom) {
  struct Case {
    int step;
    float zoom;
    int pageStep, reach;
  } cases[] = {
      {10, 1.0f, 10, 10}, {20, 0.5f, 40, 20}, {10, 0.3f, 33, 33},
      // A step of 0 or less from the settings or the snap tool is refused.
      {0, 1.0f, 1, 10}, {-4, 0.5f, 2, 20}, {1, 1.0f, 1, 10},
  };
  for (const Case& c : cases) {
    SnapSetStep(Ctx(), c.step, c.zoom);
    EXPECT_EQ(Ctx().m_nSnapStep, c.pageStep) << c.step << " at " << c.zoom;
    EXPECT_EQ(Ctx().m_nSnapReach, c.reach) << c.step << " at " << c.zoom;
  }
  EXPECT_EQ(ClampSnapStep(0), 1);
  EXPECT_EQ(ClampSnapStep(-7), 1);
  EXPECT_EQ(ClampSnapStep(25), 25);
  EXPECT_EQ(ClampSnapStep(99999), kSnapStepMax);  // a huge step from the file stays drawable
}

// Grid step 10 at zoom 1: the left and top edges go to the grid line at or
// before them, the lines running through the page centre.
TEST_F(Snap, GridMovesEdgesOntoLinesThroughTheCentre) {
  struct Case {
    RECT from;
    int step;
    RECT to;
  } cases[] = {
      {{123, 57, 223, 107}, 10, {120, 50, 220, 100}},
      {{129, 51, 229, 101}, 10, {120, 50, 220, 100}},
      // Step 20 (reach 10): the nearer line, either side.
      {{115, 45, 215, 95}, 20, {120, 40, 220, 90}},
      {{-21, 0, 79, 50}, 20, {-20, 0, 80, 50}},
      // Beyond the page's left edge: the nearer line, not the next one.
      {{-11, 0, 89, 50}, 20, {-20, 0, 80, 50}},
  };
  for (const Case& c : cases) {
    CImageObj* photo = AddPhoto(c.from);
    EXPECT_EQ(SnapMoved(photo, kSnapGrid, c.step), c.to) << c.from.left << "," << c.from.top;
    EXPECT_EQ(photo->m_rtImage, c.to) << "the picture moves with the frame";
    m_page.RemoveObject(photo);
  }
}

TEST_F(Snap, OnlyQuarterTurnsSnap) {
  // 45 degrees never snaps and never serves as a target.
  CImageObj* slanted = AddPhoto({123, 57, 223, 107}, 45.0f);
  EXPECT_EQ(SnapMoved(slanted, kSnapGrid | kSnapObjects), RECT({123, 57, 223, 107}));
  EXPECT_FALSE(SnapRectOf(*slanted).has_value());
  // 90 degrees snaps with its turned bounding box and keeps its size.
  CImageObj* turned = AddPhoto({103, 100, 303, 200}, 90.0f);
  ASSERT_TRUE(SnapRectOf(*turned).has_value());
  EXPECT_EQ(*SnapRectOf(*turned), RECT({153, 50, 253, 250}));
  EXPECT_EQ(SnapMoved(turned, kSnapGrid), RECT({100, 100, 300, 200}));
  // 180 degrees snaps as it stands.
  EXPECT_EQ(*SnapRectOf(*AddPhoto({1, 2, 3, 4}, -180.0f)), RECT({1, 2, 3, 4}));
}

TEST_F(Snap, GuideLineOnlyPullsToTheFold) {
  m_page.SetSnapGuides(3600, 1200, 0);
  CImageObj* photo = AddPhoto({1595, 300, 1795, 500});
  EXPECT_EQ(SnapMoved(photo, kSnapGuideLines), RECT({1600, 300, 1800, 500}));
  // The guide line is shown while the drag runs.
  SnapFindGuides(Ctx(), true, kSnapGuideLines);
  const auto lines = SnapGuideLines(Ctx(), 1080, 360, 0.3f);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], QLine(540, 0, 540, 360));
  // Object snapping alone ignores the fold.
  m_page.RemoveObject(photo);
  CImageObj* other = AddPhoto({1595, 700, 1795, 800});
  EXPECT_EQ(SnapMoved(other, kSnapObjects).right, 1795);
  // Too far from the fold: nothing.
  CImageObj* far = AddPhoto({1500, 900, 1700, 1000});
  EXPECT_EQ(SnapMoved(far, kSnapGuideLines), RECT({1500, 900, 1700, 1000}));
}

TEST_F(Snap, EdgesOfOtherObjects) {
  AddPhoto({500, 500, 700, 700});
  struct Case {
    RECT from, to;
  } cases[] = {
      {{705, 300, 805, 400}, {700, 300, 800, 400}},  // left edge onto the right edge
      {{495, 300, 595, 400}, {500, 300, 600, 400}},  // left onto left
      {{300, 492, 395, 592}, {300, 500, 395, 600}},  // top onto top
      {{300, 300, 492, 505}, {308, 295, 500, 500}},  // right and bottom onto left and top
      {{200, 200, 260, 260}, {200, 200, 260, 260}},  // far away
  };
  for (const Case& c : cases) {
    CImageObj* photo = AddPhoto(c.from);
    EXPECT_EQ(SnapMoved(photo, kSnapObjects), c.to) << c.from.left << "," << c.from.top;
    m_page.RemoveObject(photo);
  }
}

TEST_F(Snap, ResizeStretchesRightAndBottomOnly) {
  AddPhoto({500, 500, 700, 700});
  CImageObj* photo = AddPhoto({100, 100, 496, 694});
  SnapSetDragObject(Ctx(), photo);
  SnapSetStep(Ctx(), 10, 1.0f);
  SnapFindGuides(Ctx(), false, kSnapObjects);
  EXPECT_EQ(Ctx().m_rtSnapLines, RECT({0, 0, 500, 700}));
  EXPECT_EQ(SnapObject(Ctx(), photo, false, kSnapObjects, 1800, 600), 1);
  EXPECT_EQ(photo->m_rtLayout, RECT({100, 100, 500, 700}));
  // A resize that would leave the frame no wider than the reach is not snapped.
  CImageObj* thin = AddPhoto({100, 100, 108, 200});
  SnapSetDragObject(Ctx(), thin);
  SnapFindGuides(Ctx(), false, kSnapGrid);
  EXPECT_EQ(SnapObject(Ctx(), thin, false, kSnapGrid, 0, 0), 0);
  EXPECT_EQ(thin->m_rtLayout, RECT({100, 100, 108, 200}));
}

TEST_F(Snap, EndClearsTheDragAndAnObjectOffThePageNeverSnaps) {
  CImageObj* photo = AddPhoto({123, 57, 223, 107});
  SnapSetDragObject(Ctx(), photo);
  SnapSetStep(Ctx(), 10, 1.0f);
  SnapEnd(Ctx(), kSnapGrid, true, 1800, 600);
  EXPECT_EQ(photo->m_rtLayout, RECT({120, 50, 220, 100}));
  EXPECT_EQ(SnapDragObject(Ctx()), nullptr);
  EXPECT_TRUE(SnapGuideLines(Ctx(), 100, 100, 1.0f).empty());
  CImageObj stray;
  stray.m_nObjKind = OBJKIND_IMAGE;
  SnapSetDragObject(Ctx(), &stray);
  EXPECT_EQ(SnapDragObject(Ctx()), nullptr);
  EXPECT_EQ(Ctx().m_nDragIndex, int(Ctx().m_arrObjects.size()));
}

TEST_F(Snap, SettingsKeysAndRefusedStep) {
  using namespace ac::ini;
  SnapSettings defaults = ReadSnapSettings();
  EXPECT_EQ(defaults.dwSnapMode, kSnapObjects | kSnapGuideLines);
  EXPECT_FALSE(defaults.bGrid);
  EXPECT_EQ(defaults.nSnapValue, 10);
  SetINIInt(kSnapTool, kSnapDot, 3);  // bit 0 counts
  SetINIInt(kSnapTool, kSnapObject, 2);
  SetINIInt(kSnapTool, kSnapValue, 0);
  const SnapSettings read = ReadSnapSettings();
  EXPECT_EQ(read.dwSnapMode, kSnapGrid | kSnapGuideLines);
  EXPECT_EQ(read.nSnapValue, 1) << "a step of 0 is refused";
  SnapSettings written{kSnapGrid, true, -3};
  WriteSnapSettings(written);
  EXPECT_EQ(GetINIInt(kSnapTool, kSnapValue, 99), 1);
  EXPECT_EQ(GetINIInt(kSnapTool, kGrid, 99), 1);
  EXPECT_EQ(GetINIInt(kSnapTool, kSnapGuideLine, 99), 0);
}

TEST_F(Snap, GridDotsKeepOffTheBleedBand) {
  const RECT bleed{47, 47, 47, 47};
  const auto dots = GridDots(3600, 1200, 1.0f, 100, bleed);
  ASSERT_FALSE(dots.empty());
  for (const QPoint& d : dots) {
    EXPECT_GT(d.x(), 94);
    EXPECT_LT(d.x(), 3600 - 94);
    EXPECT_GT(d.y(), 94);
    EXPECT_LT(d.y(), 1200 - 94);
    EXPECT_EQ((d.x() - 1800) % 100, 0);
    EXPECT_EQ((d.y() - 600) % 100, 0);
  }
  EXPECT_TRUE(GridDots(3600, 1200, 1.0f, 0, bleed).empty());
  // At zoom 0.5 a 10-pixel step is 20 page pixels, drawn 10 pixels apart.
  const auto half = GridDots(400, 400, 0.5f, 10, RECT{});
  EXPECT_NE(std::find(half.begin(), half.end(), QPoint(100, 100)), half.end());
  EXPECT_NE(std::find(half.begin(), half.end(), QPoint(110, 100)), half.end());
}

}  // namespace
