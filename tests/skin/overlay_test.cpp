/*
 * Runs a modal dark overlay above a real top-level window and checks where it puts the dialog it
 * hosts, what it draws and which result exec() returns. A test fills in the overlay's public
 * fields and passes its checks to RunOverlay as a callback. Since exec() blocks, the callback
 * fires from a timer inside that event loop and normally ends the run itself; the result code is
 * compared after the loop has returned.
 */
#include "ui/skin/TransparentDlg.h"

#include "tests/support/GuiTest.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Declare it before the overlay, so that the parent window is destroyed last. The constructor uses
// EXPECT because gtest's ASSERT macros return from the function and do not compile in a
// constructor.
struct OverlayBench {
  QWidget main;
  OverlayBench() {
    main.setGeometry(50, 40, 800, 600);
    main.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
  }
};

// Runs the overlay modally, calling `during` once the hosted dialog is placed.
template <class F>
int RunOverlay(CTransparentDlg& overlay, F during) {
  QTimer act, guard;  // local: neither fires after the run
  act.setSingleShot(true);
  guard.setSingleShot(true);
  QObject::connect(&act, &QTimer::timeout, [&] { during(); });
  // 99 is neither QDialog::Accepted (1) nor QDialog::Rejected (0), so a comparison of the result
  // fails once the guard has stepped in.
  QObject::connect(&guard, &QTimer::timeout, [&] { overlay.done(99); });  // a stuck run fails, never hangs
  act.start(CTransparentDlg::kStartDelayMs + 150);
  guard.start(5000);
  return overlay.exec();
}

void Host(CTransparentDlg& overlay, QDialog* hosted, unsigned id, int width, int height) {
  overlay.m_pChildDlg = hosted;
  overlay.m_nChildID = id;
  overlay.m_nChildWidth = width;
  overlay.m_nChildHeight = height;
}

}  // namespace

TEST(Overlay, HostsTheDialogCentredWithItsCloseMark) {
  OverlayBench bench;
  QDialog hosted;
  CTransparentDlg overlay(&bench.main);
  Host(overlay, &hosted, 879, 400, 300);
  QImage shot;
  const int result = RunOverlay(overlay, [&] {
    EXPECT_EQ(overlay.geometry(), bench.main.frameGeometry());
    EXPECT_EQ(hosted.parentWidget(), &overlay);
    // An overlay of 800 x 600 gives (200, 150) here, and the close mark then starts at (580, 130).
    // The overlay's own size is used because frameGeometry() may add a window frame.
    const QRect placed((overlay.width() - 400) / 2, (overlay.height() - 300) / 2, 400, 300);
    EXPECT_EQ(hosted.geometry(), placed);
    // 11 x 10 pixels just above the hosted dialog's top-right corner
    EXPECT_EQ(overlay.CloseMarkRect(), QRect(placed.left() + 400 - 20, placed.top() - 20, 11, 10));
    shot = ac::test::GrabWidget(&overlay);
    hosted.accept();  // the hosted dialog ends the overlay with its own result
  });
  EXPECT_EQ(result, QDialog::Accepted);
  // the layer is black at alpha 204 outside the hosted dialog
  const QRgb layer = shot.pixel(20, 20);
  EXPECT_EQ(qAlpha(layer), CTransparentDlg::kAlpha);
  EXPECT_LE(qRed(layer) + qGreen(layer) + qBlue(layer), 3);
  // the white close mark is drawn in its rectangle
  int light = 0;
  const QRect mark = overlay.CloseMarkRect();
  for (int y = mark.top(); y <= mark.bottom(); ++y)
    for (int x = mark.left(); x <= mark.right(); ++x) light += qGray(shot.pixel(x, y)) > 150;
  EXPECT_GT(light, 5);
}

TEST(Overlay, ClicksOnTheLayerCancel) {
  struct Case {
    const char* what;
    bool onCloseMark;
  };
  for (const Case c : {Case{"close mark", true}, Case{"dark layer", false}}) {
    OverlayBench bench;
    QDialog hosted;
    CTransparentDlg overlay(&bench.main);
    Host(overlay, &hosted, 692, 300, 200);
    const int result = RunOverlay(overlay, [&] {
      // In an 800 x 600 overlay the dialog starts at (250, 200) and the mark at (530, 180), so
      // (10, 10) touches neither.
      const QPoint at = c.onCloseMark ? overlay.CloseMarkRect().center() : QPoint(10, 10);
      QTest::mouseClick(&overlay, Qt::LeftButton, {}, at);
    });
    EXPECT_EQ(result, QDialog::Rejected) << c.what;
    EXPECT_FALSE(hosted.isVisible()) << c.what;
  }
}

TEST(Overlay, WithoutAHostedDialogStaysAnEmptyLayer) {
  OverlayBench bench;
  CTransparentDlg overlay(&bench.main);
  const int result = RunOverlay(overlay, [&] {
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_TRUE(overlay.CloseMarkRect().isEmpty());
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(400, 300));
  });
  EXPECT_EQ(result, QDialog::Rejected);
}

// The dialog is destroyed at the end of the inner block, after the field was set to it. The run
// must end before the callback's timer is due, which is why stillOpen has to remain false.
TEST(Overlay, AHostedDialogThatIsGoneCancelsAtOnce) {
  OverlayBench bench;
  CTransparentDlg overlay(&bench.main);
  {
    QDialog gone;
    overlay.m_pChildDlg = &gone;
  }
  overlay.m_nChildID = 795;
  overlay.m_nChildWidth = overlay.m_nChildHeight = 100;
  bool stillOpen = false;
  const int result = RunOverlay(overlay, [&] { stillOpen = true; });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(stillOpen);
}

// In an 800 x 600 overlay the corner falls at (-85, -50), from (800 - 970) / 2 and (600 - 700) /
// 2. Clamping it to 0 would move the centres apart.
TEST(Overlay, LargerDialogIsCentredAllTheSame) {
  OverlayBench bench;
  QDialog hosted;
  CTransparentDlg overlay(&bench.main);
  Host(overlay, &hosted, 879, 970, 700);
  RunOverlay(overlay, [&] {
    EXPECT_EQ(hosted.size(), QSize(970, 700));
    EXPECT_EQ(hosted.geometry().center(), overlay.rect().center());
    hosted.reject();
  });
}

// A press on the hosted dialog's own background (a press it does not take
// itself) or on one of its labels leaves the dialog open.
TEST(Overlay, ClicksInsideTheHostedDialogDoNotCancel) {
  OverlayBench bench;
  QDialog hosted;
  auto* label = new QLabel(QStringLiteral("label"), &hosted);
  label->setGeometry(10, 10, 100, 20);
  CTransparentDlg overlay(&bench.main);
  Host(overlay, &hosted, 879, 400, 300);
  bool open = false;
  const int result = RunOverlay(overlay, [&] {
    QTest::mouseClick(&hosted, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    // Read inside the callback, after processEvents() has let a close posted by the clicks take
    // effect. After exec() returns, visibility would no longer tell what the clicks did.
    open = overlay.isVisible() && hosted.isVisible();
    hosted.accept();
  });
  EXPECT_TRUE(open) << "the overlay and its dialog stay after clicks inside the dialog";
  EXPECT_EQ(result, QDialog::Accepted);
}
