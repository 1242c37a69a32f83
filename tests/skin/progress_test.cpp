/*
 * Checks the progress window from its arithmetic up to its painted pixels. Plain functions give
 * the layout, the fill width and the percentage; the window tests set a total through SetText,
 * move the position with the static Step, and read the result back from the position or from
 * grabbed pictures. The final test puts user input in the queue and proves that stepping leaves it
 * there until the event loop runs.
 */
#include "ui/skin/ProgressDlg.h"

#include "tests/support/GuiTest.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

using namespace ac::skin;

// The window is 91 pixels plus the message height: 91 + 15 = 106. The bar starts 53 pixels plus
// that height from the top, 53 + 15 = 68, and the 380-pixel width leaves 10 at both sides of 400.
TEST(ProgressArithmetic, LayoutForAMessageHeight) {
  const ProgressLayout l = LayoutProgress(15);
  EXPECT_EQ(l.title, QRect(10, 8, 380, 15));
  EXPECT_EQ(l.message, QRect(10, 38, 380, 15));
  EXPECT_EQ(l.bar, QRect(10, 68, 380, 18));
  EXPECT_EQ(l.window, QSize(400, 106));
}

// The fill is cut down and the label is rounded: 2 of 3 gives 253.33, so 253 pixels, but 66.67, so
// "67 %". Past the total the fill stops at 380 while the label goes on to 150 %. A position or
// total of 0 gives no label at all.
TEST(ProgressArithmetic, FillAndLabelTable) {
  struct Case {
    int position, total, fill;
    const char* label;
  };
  const Case cases[] = {
      {0, 10, 0, ""},          // nothing done yet: an empty bar without a percentage
      {5, 10, 190, "50 %"},
      {10, 10, 380, "100 %"},
      {1, 3, 126, "33 %"},
      {2, 3, 253, "67 %"},
      {3, 0, 0, ""},           // no total: no bar
      {-2, 10, 0, ""},
      {15, 10, 380, "150 %"},  // the bar never grows past its end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressFillWidth(380, c.position, c.total), c.fill) << c.position << "/" << c.total;
    EXPECT_EQ(ProgressLabel(c.position, c.total), QString::fromUtf8(c.label)) << c.position << "/" << c.total;
  }
}

namespace {
// The total is 10, so position 10 means a full bar. Showing is a separate step because one test
// needs the window created but still hidden.
struct ProgressBench {
  CProgressDlg dlg;
  ProgressBench() {
    EXPECT_TRUE(dlg.Create());
    dlg.SetText(QStringLiteral("読み込み中"), QStringLiteral("写真を読み込んでいます"), 10);
  }
  void Show() {
    dlg.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  }
};
}  // namespace

TEST(ProgressWindow, MessageLinesMoveTheBar) {
  ProgressBench b;
  const int one = b.dlg.height();
  b.dlg.SetText(QStringLiteral("保存"), QStringLiteral("一行目\n二行目\n三行目"), 10);
  // Taking off the fixed 91 pixels leaves the message height, which must triple from one line to
  // three.
  EXPECT_EQ(b.dlg.height() - 91, 3 * (one - 91));
  EXPECT_EQ(b.dlg.BarRect().top(), b.dlg.height() - 91 + 53);
  EXPECT_EQ(b.dlg.width(), 400);
}

// With a second argument of 0 a step adds one to the position; with 1 it sets the position to the
// third argument. On a hidden window or a null pointer both return false, and the position stays
// as it was.
TEST(ProgressWindow, StepOnAHiddenWindowChangesNothing) {
  ProgressBench b;
  EXPECT_FALSE(CProgressDlg::Step(&b.dlg, 0, 0));
  EXPECT_FALSE(CProgressDlg::Step(&b.dlg, 1, 7));
  EXPECT_EQ(b.dlg.Position(), 0);
  EXPECT_FALSE(CProgressDlg::Step(nullptr, 0, 0));
  b.Show();
  EXPECT_TRUE(CProgressDlg::Step(&b.dlg, 0, 0));
  EXPECT_TRUE(CProgressDlg::Step(&b.dlg, 0, 0));
  EXPECT_EQ(b.dlg.Position(), 2);
  EXPECT_TRUE(CProgressDlg::Step(&b.dlg, 1, 7));
  EXPECT_EQ(b.dlg.Position(), 7);
}

TEST(ProgressWindow, BarShowsTheShareDone) {
  ProgressBench b;
  b.Show();
  const QRect bar = b.dlg.BarRect();
  // Both samples keep 3 pixels or more away from the bar's edges, so that its border cannot become
  // the dominant colour.
  const QRect leftPart(bar.left() + 3, bar.top() + 3, 20, bar.height() - 6);
  const QRect rightPart(bar.right() - 23, bar.top() + 3, 20, bar.height() - 6);
  CProgressDlg::Step(&b.dlg, 1, 0);
  QImage shot = ac::test::GrabWidget(&b.dlg);
  const QRgb rest = ac::test::DominantColour(shot, leftPart);
  EXPECT_EQ(ac::test::DominantColour(shot, rightPart), rest);
  const QImage empty = shot.copy(bar.adjusted(20, 2, -20, -2));

  CProgressDlg::Step(&b.dlg, 1, 10);
  EXPECT_TRUE(ac::test::GrabToPng(&b.dlg, ac::test::ShotsFolder(), QStringLiteral("progress-full")));
  shot = ac::test::GrabWidget(&b.dlg);
  const QRgb fill = ac::test::DominantColour(shot, leftPart);
  EXPECT_FALSE(ac::test::SameColour(fill, rest, 10));
  EXPECT_EQ(ac::test::DominantColour(shot, rightPart), fill);
  // "100 %" is written on the full bar; the empty bar had no label
  const QImage full = shot.copy(bar.adjusted(20, 2, -20, -2));
  // Both pictures are cut from the same rectangle and compared with their own ground colour. The
  // empty bar's count of 0 shows that the marks on the full bar are the label and not part of the
  // bar's decoration.
  int labelPixels = 0, emptyMarks = 0;
  for (int y = 0; y < full.height(); ++y)
    for (int x = 0; x < full.width(); ++x) {
      labelPixels += !ac::test::SameColour(full.pixel(x, y), fill, 60);
      emptyMarks += !ac::test::SameColour(empty.pixel(x, y), rest, 60);
    }
  EXPECT_GT(labelPixels, 20);
  EXPECT_EQ(emptyMarks, 0);

  // no total: no bar at all
  b.dlg.SetText(QStringLiteral("t"), QStringLiteral("m"), 0);
  shot = ac::test::GrabWidget(&b.dlg);
  EXPECT_FALSE(ac::test::SameColour(ac::test::DominantColour(shot, leftPart), fill, 10));
}

// A click or key the user gives while a long operation steps its progress
// window waits in the queue and arrives when the operation is done.
TEST(ProgressWindow, QueuedUserInputSurvivesTheSteps) {
  ProgressBench b;
  b.Show();
  QWidget other;
  other.resize(200, 100);
  auto* button = new QPushButton(QStringLiteral("OK"), &other);
  button->setGeometry(10, 10, 80, 30);
  button->setFocusPolicy(Qt::NoFocus);  // the key goes on to the edit
  auto* edit = new QLineEdit(&other);
  edit->setGeometry(10, 50, 150, 30);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  edit->setFocus();
  QSignalSpy clicks(button, &QPushButton::clicked);

  QWindow* window = other.windowHandle();
  // Inside the button, which covers x 10 to 89 and y 10 to 39.
  const QPointF at(50, 25);
  const QPointF global = other.mapToGlobal(at.toPoint());
  using D = QWindowSystemInterface::AsynchronousDelivery;
  // Asynchronous delivery puts the events in Qt's window system queue instead of handling them
  // here, so they are still waiting when the steps begin. QTest::mouseClick on the widget would
  // deliver them at once and prove nothing.
  QWindowSystemInterface::handleMouseEvent<D>(window, at, global, Qt::LeftButton, Qt::LeftButton,
                                              QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<D>(window, at, global, Qt::NoButton, Qt::LeftButton,
                                              QEvent::MouseButtonRelease);
  QWindowSystemInterface::handleKeyEvent<D>(window, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QWindowSystemInterface::handleKeyEvent<D>(window, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));

  for (int i = 0; i < 5; ++i) CProgressDlg::Step(&b.dlg, 0, 0);
  EXPECT_EQ(clicks.count(), 0);  // not yet delivered...
  EXPECT_EQ(b.dlg.Position(), 5);

  // ...the operation is over and the event loop runs: nothing was lost
  EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count() == 1 && edit->text() == QStringLiteral("a"); }, 2000));
  // Checked again after the wait, so that the click is known to have arrived once and not twice.
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(edit->text(), QStringLiteral("a"));
}
