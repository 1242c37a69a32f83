#include "ui/skin/ScrollThumb.h"
#include "ui/skin/SkinListCtrl.h"
#include "ui/skin/SkinScrollbar.h"

#include "tests/support/GuiTest.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace ac::skin;

TEST(ScrollThumbArithmetic, ThumbPositionTable) {
  struct Case {
    int length, limit, position, thumb;
  };
  const Case cases[] = {
      {200, 1000, 0, 14},           // at the start
      {200, 1000, 500, 14 + 86},    // track 172: half way is 86 pixels in
      {200, 1000, 1000, 200 - 53},  // at the end the thumb stops before the end arrow
      {200, 100, 10, 14 + 17},      // int(1.72 * 10) = 17
      {200, 0, 0, 14},              // no range: no movement, no division
      {200, 0, 50, 14},
      {200, -5, 3, 14},
      {28, 1000, 500, 14},  // no track
      {20, 1000, 500, 14},  // shorter than its arrows
      {60, 1000, 900, 14},  // room for the arrows but not the thumb
      {200, 10, 50, 200 - 53},  // a position past the limit stays at the end
      {200, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 200 - 53},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ThumbPosition(c.length, c.limit, c.position), c.thumb)
        << c.length << " " << c.limit << " " << c.position;
}

TEST(ScrollThumbArithmetic, ScaleIsZeroWithoutTrackOrRange) {
  EXPECT_DOUBLE_EQ(ThumbScale(200, 1000), 0.172);
  EXPECT_EQ(ThumbScale(200, 0), 0.0);
  EXPECT_EQ(ThumbScale(28, 1000), 0.0);
  EXPECT_EQ(ThumbScale(0, 0), 0.0);
}

TEST(ScrollThumbArithmetic, DragDeltaTable) {
  struct Case {
    int thumb, length, limit, position, delta;
  };
  const int big = std::numeric_limits<int>::max();
  const Case cases[] = {
      {14 + 86, 200, 1000, 0, 500},    // half the track: half the range
      {14 + 86, 200, 1000, 500, 0},    // already there
      {14, 200, 1000, 300, -300},      // back at the start
      {-400, 200, 1000, 300, -300},    // dragged far before the start: to the start
      {5000, 200, 1000, 300, 700},     // far past the end: to the end
      {100, 200, 0, 0, 0},             // no range
      {100, 28, 1000, 10, 0},          // no track
      {big, 200, 1000, 0, 1000},       // no overflow for extreme cursor positions
      {-big, 200, 1000, 1000, -1000},
      {100, 200, big, 0, int(86 / (172.0 / big))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DragScrollDelta(c.thumb, c.length, c.limit, c.position), c.delta)
        << c.thumb << " " << c.length << " " << c.limit << " " << c.position;
}

namespace {

// A list that fetches more items when a thumb drag reaches the end.
class MoreList : public CxSkinListCtrl {
public:
  using CxSkinListCtrl::CxSkinListCtrl;
  int asked = 0;
  int answer = 1;
  int OnUserOpenAlbumScroll() override {
    ++asked;
    return answer;
  }
};

struct ListBench {
  QWidget window;
  MoreList* list;
  explicit ListBench(int items, int mode = CxSkinListCtrl::kBarVertical) {
    window.resize(300, 300);
    list = new MoreList(&window);
    list->setGeometry(10, 10, 200, 200);
    for (int i = 0; i < items; ++i) list->addItem(QStringLiteral("item %1").arg(i));
    list->SetSkinScrollBars(mode);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QScrollBar* hidden() { return list->verticalScrollBar(); }
  CSkinScrollbar* bar() { return list->VerticalBar(); }
};

}  // namespace

TEST(SkinList, BarsStandBesideTheList) {
  ListBench bench(100);
  ASSERT_NE(bench.bar(), nullptr);
  EXPECT_EQ(bench.list->HorizontalBar(), nullptr);
  EXPECT_EQ(bench.bar()->parentWidget(), &bench.window);
  EXPECT_EQ(bench.bar()->geometry(), QRect(210, 10, 13, 200));
  bench.list->setGeometry(20, 20, 150, 120);
  EXPECT_EQ(bench.bar()->geometry(), QRect(170, 20, 13, 120));
  EXPECT_FALSE(bench.list->verticalScrollBar()->isVisible());  // the view's own bar stays hidden

  bench.list->SetSkinScrollBars(CxSkinListCtrl::kBarBoth);
  ASSERT_NE(bench.list->HorizontalBar(), nullptr);
  EXPECT_EQ(bench.list->HorizontalBar()->geometry(), QRect(20, 140, 150, 13));

  // a fresh list is in mode 3 already: no bars; a list that never scrolls gets none
  QWidget w;
  CxSkinListCtrl fresh(&w);
  fresh.SetSkinScrollBars(CxSkinListCtrl::kBarBoth);
  EXPECT_EQ(fresh.VerticalBar(), nullptr);
  CxSkinListCtrl fixed(&w);
  fixed.SetNoScroll(true);
  fixed.SetSkinScrollBars(CxSkinListCtrl::kBarVertical);
  EXPECT_EQ(fixed.VerticalBar(), nullptr);
}

TEST(SkinList, ThumbFollowsTheList) {
  ListBench bench(100);
  CSkinScrollbar* bar = bench.bar();
  EXPECT_TRUE(bar->ThumbShown());
  EXPECT_EQ(bar->ThumbPosition(), kArrowLength);
  bench.hidden()->setValue(bench.hidden()->maximum());
  EXPECT_EQ(bar->ThumbPosition(), 200 - kArrowLength - kThumbLength);
  bench.list->scrollToItem(bench.list->item(0));
  EXPECT_EQ(bar->ThumbPosition(), kArrowLength);

  // all items fit, or none at all: the bar shows no thumb
  ListBench few(3);
  EXPECT_FALSE(few.bar()->ThumbShown());
  ListBench none(0);
  EXPECT_FALSE(none.bar()->ThumbShown());
  // where a thumb would stand, the empty list's bar shows the bare track
  const QRect thumbArea(0, kArrowLength, kBarThickness, kThumbLength);
  const QImage bare = ac::test::GrabWidget(none.bar()).copy(thumbArea);
  bench.hidden()->setValue(0);
  const QImage withThumb = ac::test::GrabWidget(bar).copy(thumbArea);
  EXPECT_GT(ac::test::DiffRatio(bare, withThumb, 20), 0.3);
}

TEST(SkinList, ClicksStepByLinesAndPages) {
  ListBench bench(200);
  QScrollBar* hidden = bench.hidden();
  const int line = hidden->singleStep(), page = hidden->pageStep();
  ASSERT_GT(line, 0);
  ASSERT_GT(page, line);
  CSkinScrollbar* bar = bench.bar();
  struct Case {
    QPoint at;
    int start, expected;
  };
  const Case cases[] = {
      {QPoint(6, 200 - 7), 0, line},                 // end arrow: one line down
      {QPoint(6, 7), 3 * line, 2 * line},            // start arrow: one line up
      {QPoint(6, 150), 0, page},                     // track below the thumb: one page down
      {QPoint(6, 20), hidden->maximum(), hidden->maximum() - page},  // track above: one page up
  };
  for (const Case& c : cases) {
    hidden->setValue(c.start);
    QTest::mouseClick(bar, Qt::LeftButton, {}, c.at);
    EXPECT_EQ(hidden->value(), c.expected) << c.at.y();
  }
}

// Held, an arrow repeats line steps only: it never adds page steps.
TEST(SkinList, HeldArrowRepeatsLineStepsOnly) {
  ListBench bench(400);
  QScrollBar* hidden = bench.hidden();
  const int line = hidden->singleStep(), page = hidden->pageStep();
  hidden->setValue(0);
  QTest::mousePress(bench.bar(), Qt::LeftButton, {}, QPoint(6, 200 - 7));
  // 250 ms first delay, then a step every 50 ms
  EXPECT_TRUE(QTest::qWaitFor([&] { return hidden->value() >= 2 * line; }, 3000));  // repeated
  QTest::mouseRelease(bench.bar(), Qt::LeftButton, {}, QPoint(6, 200 - 7));
  const int moved = hidden->value();
  EXPECT_EQ(moved % line, 0);
  EXPECT_LT(moved, page);  // no page step among them

  // held on the track, pages repeat
  hidden->setValue(0);
  QTest::mousePress(bench.bar(), Qt::LeftButton, {}, QPoint(6, 180));
  EXPECT_TRUE(QTest::qWaitFor([&] { return hidden->value() >= 2 * page; }, 3000));
  QTest::mouseRelease(bench.bar(), Qt::LeftButton, {}, QPoint(6, 180));
}

TEST(SkinList, DraggingTheThumbScrollsAndAsksForMoreAtTheEnd) {
  ListBench bench(200);
  CSkinScrollbar* bar = bench.bar();
  QScrollBar* hidden = bench.hidden();
  const int grab = kArrowLength + kThumbGrip;
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(6, grab));
  QTest::mouseMove(bar, QPoint(6, grab + 86));  // half the 172-pixel track
  EXPECT_NEAR(hidden->value(), hidden->maximum() / 2, hidden->maximum() / 50 + 1);
  EXPECT_EQ(bench.list->asked, 0);
  QTest::mouseMove(bar, QPoint(6, 400));  // past the end
  EXPECT_EQ(hidden->value(), hidden->maximum());
  EXPECT_EQ(bar->ThumbPosition(), 200 - kArrowLength - kThumbLength);
  QTest::mouseMove(bar, QPoint(6, 410));  // at the end: the list is asked, answers 1, the drag ends
  EXPECT_EQ(bench.list->asked, 1);
  QTest::mouseMove(bar, QPoint(6, grab));
  EXPECT_EQ(hidden->value(), hidden->maximum());
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(6, grab));
  EXPECT_EQ(hidden->value(), hidden->maximum());  // a thumb press makes no page step
}

TEST(SkinList, EmptyListNeverDividesByZero) {
  ListBench bench(0);
  CSkinScrollbar* bar = bench.bar();
  ASSERT_EQ(bench.hidden()->maximum(), 0);
  for (const QPoint at : {QPoint(6, 7), QPoint(6, 193), QPoint(6, 100), QPoint(6, 30)}) {
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    QTest::mouseMove(bar, at + QPoint(0, 50));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at + QPoint(0, 50));
  }
  EXPECT_EQ(bench.hidden()->value(), 0);
  EXPECT_EQ(bar->ThumbPosition(), kArrowLength);
}

TEST(SkinList, WheelStepsTheBarOfTheMode) {
  ListBench bench(200);
  const int line = bench.hidden()->singleStep();
  QWheelEvent down(QPointF(50, 50), QPointF(60, 60), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(bench.list->viewport(), &down);  // where the wheel arrives
  EXPECT_EQ(bench.hidden()->value(), line);
  EXPECT_EQ(bench.bar()->ThumbPosition(), ThumbPosition(200, bench.hidden()->maximum(), line));

  ListBench fixed(200);
  fixed.list->SetNoScroll(true);
  EXPECT_EQ(fixed.list->VerticalBar(), nullptr);
}

TEST(SkinList, ScrollFromIndexBringsTheItemIn) {
  ListBench bench(200);
  QListWidget* list = bench.list;
  QListWidgetItem* far = list->item(150);
  bench.list->SetScrollFromIndex(150, list->visualItemRect(far));
  const QRect r = list->visualItemRect(far);
  EXPECT_GE(r.top(), 0);
  EXPECT_LE(r.bottom(), list->viewport()->height());
  bench.list->SetScrollFromIndex(0, list->visualItemRect(list->item(0)));
  EXPECT_EQ(bench.hidden()->value(), 0);
  const int before = bench.hidden()->value();
  bench.list->SetScrollFromIndex(-1, QRect());
  bench.list->SetScrollFromIndex(500, QRect());
  EXPECT_EQ(bench.hidden()->value(), before);
}

TEST(SkinList, BarsDeletedBeforeTheListLeaveNothingDangling) {
  auto* window = new QWidget;
  auto* list = new CxSkinListCtrl(window);
  list->SetSkinScrollBars(CxSkinListCtrl::kBarVertical);
  ASSERT_NE(list->VerticalBar(), nullptr);
  delete list->VerticalBar();
  EXPECT_EQ(list->VerticalBar(), nullptr);
  list->resize(100, 100);  // placing the bars skips the one that is gone
  list->UpdateThumbs();
  delete window;
}
