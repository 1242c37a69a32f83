// Every balloon tip stays whole on the screen: the placement rule by table,
// and tips shown for controls at each edge of the screen.
#include "ui/skin/BalloonMsg.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace ac::skin;

TEST(BalloonOnScreen, PlacementTable) {
  const QRect screen(0, 0, 1366, 768);
  const QSize tip(300, 70);
  struct Case {
    QPoint wanted;
    QPoint placed;
  };
  const Case cases[] = {
      {{100, 100}, {100, 100}},    // room enough: the tip's own place
      {{1200, 100}, {1066, 100}},  // past the right edge: moved back left
      {{1200, 740}, {1066, 698}},  // past the right and the bottom edge
      {{-40, -10}, {0, 0}},        // before the left and top edge
      {{1066, 698}, {1066, 698}},  // touching both edges exactly
  };
  for (const Case& c : cases) EXPECT_EQ(KeepTipOnScreen(c.wanted, tip, screen), c.placed) << c.wanted.x();
  // A screen that does not start at 0 (a second monitor on the right).
  EXPECT_EQ(KeepTipOnScreen({3500, 10}, tip, QRect(1920, 0, 1600, 1000)), QPoint(3220, 10));
  // A tip wider than the screen keeps its left edge on it.
  EXPECT_EQ(KeepTipOnScreen({50, 10}, QSize(2000, 70), screen), QPoint(0, 10));
}

namespace {

const QString kPageTip =
    QStringLiteral("右クリックでページのコピーができます。\nクリックしたまま動かすとページの入替ができます。\n□再表示なし");

}  // namespace

// The page list's tip (the widest of them) for a control near each edge of the screen.
TEST(BalloonOnScreen, TipsForControlsAtTheScreenEdgesStayOnIt) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  struct Case {
    const char* where;
    QPoint corner;  // the window's top-left corner
  };
  const Case cases[] = {
      {"right edge", {area.right() - 150, area.top() + 100}},
      {"bottom-right corner", {area.right() - 150, area.bottom() - 60}},
      {"bottom edge", {area.left() + 20, area.bottom() - 60}},
      {"middle", {area.left() + 20, area.top() + 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(QRect(c.corner, QSize(150, 60)));
    auto* list = new QLineEdit(&window);
    list->setGeometry(5, 5, 140, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* tip = ShowBalloonMsg(kPageTip, QStringLiteral("IDC_LIST_THUMB"), list, &window, true);
    ASSERT_NE(tip, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(tip->frameGeometry())) << "tip " << tip->frameGeometry().x() << "," << tip->frameGeometry().y()
                                                     << " " << tip->width() << "x" << tip->height();
    CloseBalloonMsg();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
