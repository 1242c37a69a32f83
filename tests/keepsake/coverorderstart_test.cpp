// The cover order's start through the real program, offscreen: started as
// the service's page starts it (-pcid with the run parameters) against the
// stand-in, by a customer who took photos from the shared albums in an
// earlier run. The shared albums' login belongs to choosing the shared
// albums: the start does not ask for it.
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "panels/PhotoSelectCore.h"
#include "panels/PhotoSelectPanel.h"
#include "photos/window/AddImageDlg.h"
#include "services/core/Settings.h"
#include "editor/BookKinds.h"
#include "services/core/StringTable.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/keepsake/ProgramRunFixture.h"
#include "ui/dialogs/LoginDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using ac::test::WaitFor;

class CoverOrderStart : public ac::test::ProgramRunTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartAsANewCustomer(20000));
    qApp->installEventFilter(&m_watch);
  }
  void TearDown() override {
    StopProgram(false);
    qApp->removeEventFilter(&m_watch);
    ProgramRunTest::TearDown();
  }

  // Notes every login dialog shown (and its words) and closes it as a
  // customer who did not ask for it would; the photo picker the new book
  // offers is closed too.
  class Watch : public QObject {
  public:
    QStringList logins;
    int pickers = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::Show) return false;
      if (auto* login = qobject_cast<CLoginDlg*>(watched)) {
        logins << login->windowTitle();
        QTimer::singleShot(0, login, [login] { login->reject(); });
      } else if (auto* picker = qobject_cast<CAddImageDlg*>(watched)) {
        ++pickers;
        QTimer::singleShot(0, picker, [picker] { picker->reject(); });
      }
      return false;
    }
  };
  Watch m_watch;
};

// Started with and without the member the service's page names: the book
// of the earlier order stands, and no login is asked for in the seconds
// after (the selection panel's timers have run); the shared albums chosen
// then ask for it.
TEST_F(CoverOrderStart, TheStartAsksForNoLogin) {
  struct Case {
    const char* name;
    QStringList member;
  };
  const Case cases[] = {
      {"a member named", {QStringLiteral("-mid"), QStringLiteral("standin-member-0001")}},
      {"no member", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StopProgram(true);
    ClearWork();
    m_prompter.Clear();
    m_watch.logins.clear();
    m_watch.pickers = 0;
    // an earlier run listed the shared albums last
    SetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("IDEvent"), 3);
    const QStringList options = QStringList{QStringLiteral("-pcid"), QStringLiteral("cover-0001"), QStringLiteral("-url"),
                                            m_base + QStringLiteral("/photobook/GetParameter.php"),
                                            QStringLiteral("-sid"), QStringLiteral("start-0001"),
                                            QStringLiteral("-uid"), QStringLiteral("standin-unique-0001")} +
                                c.member;
    ASSERT_TRUE(StartProgram(options));
    ASSERT_TRUE(WaitFor([&] { return BookBuilt(); }, 60000)) << m_prompter.Transcript();
    ASSERT_TRUE(Editor().RunType() & ac::kRunTypePcid);
    // the start's timers and the panels they arm
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
      QApplication::processEvents(QEventLoop::AllEvents, 50);
      if (!m_watch.logins.isEmpty()) break;
    }
    EXPECT_TRUE(m_watch.logins.isEmpty()) << m_watch.logins.join(u'|').toStdString();
    EXPECT_TRUE(m_prompter.Messages().empty()) << m_prompter.Transcript();
    // the shared albums chosen: now the login is asked for
    auto* select = qobject_cast<CSubViewPhotoSelect*>(m_frame->SwitchView(CMainFrame::PhotoSelect));
    ASSERT_NE(select, nullptr);
    select->OnTimer(ac::kSourceTimerShared);
    ASSERT_TRUE(WaitFor([&] { return !m_watch.logins.isEmpty(); }, 20000));
    EXPECT_EQ(m_watch.logins.size(), 1) << m_watch.logins.join(u'|').toStdString();
  }
}

}  // namespace
