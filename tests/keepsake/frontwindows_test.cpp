// The windows that ask the customer something stand in front of the main
// window and take the mouse, also when the program is called forward (a
// second start) while they stand: the photo picker a new book opens, and a
// box asked over it. Stacking exists only on a real display: the test runs
// itself again under Xvfb (no window manager, which keeps no dialog over its
// owner) and asks the X server which window a click at a window's centre
// reaches.
#include "panels/BookDlg.h"
#include "panels/MainControlView.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "ui/dialogs/WidgetPrompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr char kChildSwitch[] = "ALBUMCRAFT_FRONTWINDOWS_CHILD";

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// The window the X server shows at w's centre: the one a click there reaches.
std::string WindowAtCentreOf(const QWidget* w) {
  QWindow* at = QGuiApplication::topLevelAt(w->mapToGlobal(w->rect().center()));
  if (!at) return "no window";
  if (at == w->windowHandle()) return "itself";
  return at->objectName().toStdString() + " (" + at->title().toStdString() + ")";
}

// Whether w stands in front and is the active window, once the window system has answered.
void ExpectInFrontAndActive(QWidget* w, const char* what) {
  ASSERT_TRUE(WaitFor([w] { return w->windowHandle() && w->windowHandle()->isExposed(); })) << what << " never showed";
  WaitFor([w] { return QApplication::activeWindow() == w; }, 3000);
  EXPECT_EQ(WindowAtCentreOf(w), "itself") << what << " stands behind another window";
  EXPECT_EQ(QApplication::activeWindow(), w) << what << " does not take the mouse and keys";
}

TEST(FrontWindows, RunUnderXvfb) {
  if (qEnvironmentVariableIsSet(kChildSwitch)) GTEST_SKIP() << "the child run";
  const ac::test::XvfbRun run = ac::test::RunUnderXvfb(
      QStringLiteral("FrontWindowsChild.*"), {QString::fromLatin1(kChildSwitch) + QStringLiteral("=1")}, 240000);
  if (!run.found) GTEST_SKIP() << "xvfb-run is not installed";
  ASSERT_TRUE(run.started);
  const QByteArray& out = run.out;
  ASSERT_TRUE(run.ended) << out.toStdString();
  EXPECT_EQ(run.exitCode, 0) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

class FrontWindowsChild : public ac::test::MainWindowTest {};

// A new book opens the photo picker over the main window; the program is
// called forward while it stands, and again while a box asked over it
// stands. Each time the window waiting for an answer stays in front.
TEST_F(FrontWindowsChild, WindowThatAsksStaysInFrontWhenTheProgramIsCalledForward) {
  if (!qEnvironmentVariableIsSet(kChildSwitch)) GTEST_SKIP() << "runs only inside the Xvfb child";
  ASSERT_NO_FATAL_FAILURE(OpenDemoFrame());
  ASSERT_TRUE(WaitFor([this] { return m_frame->windowHandle() && m_frame->windowHandle()->isExposed(); }));
  bool pickerSeen = false;
  bool boxSeen = false;
  m_view->Dialogs().m_onPickerShown = [&](CAddImageDlg& dlg) {
    QTimer::singleShot(0, &dlg, [&] {
      pickerSeen = true;
      const auto close = qScopeGuard([&dlg] { dlg.reject(); });
      ASSERT_NO_FATAL_FAILURE(ExpectInFrontAndActive(&dlg, "the photo picker"));
      m_frame->BringForward();
      ASSERT_NO_FATAL_FAILURE(ExpectInFrontAndActive(&dlg, "the photo picker, the program called forward"));
      // A box asked while the picker stands: in front of it, also once called forward.
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        boxSeen = true;
        const auto answer = qScopeGuard([box] { box->button(QMessageBox::Ok)->click(); });
        ASSERT_NO_FATAL_FAILURE(ExpectInFrontAndActive(box, "the box over the picker"));
        m_frame->BringForward();
        ASSERT_NO_FATAL_FAILURE(ExpectInFrontAndActive(box, "the box over the picker, the program called forward"));
      });
      ac::WidgetPrompter(m_frame.get()).MessageBox(QStringLiteral("写真を確認して下さい。"), QString(), ac::MB_OK);
      EXPECT_EQ(WindowAtCentreOf(&dlg), "itself") << "the photo picker stands behind another window, the box answered";
    });
  };
  WhenChooserShows([](CBookDlg* dlg) {
    EXPECT_TRUE(dlg->Choose(14, 1));  // A5 portrait, print cover
    dlg->OnBnClickedOk();
  });
  ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1) << LogTail();
  ASSERT_TRUE(WaitFor([&] { return pickerSeen && !QApplication::activeModalWidget(); }, 60000)) << LogTail();
  EXPECT_TRUE(boxSeen) << "no box was asked over the picker";
}

}  // namespace
