#pragma once
// The window tests that run the whole program against the stand-in as a new
// customer starts it: the stand-in named in the environment as a started
// program reads it, without the web engine (it does not run under the
// sanitizers: the program's own road without it -- pages in the browser, the
// book chooser's lists), no settings and no work of an earlier run. The
// program is started as main() does and closed as the user does; its dialogs
// are answered as they show. The journeys and the start's own roads stand on
// it.
#include "editor/EditorState.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/shell/SingleInstance.h"
#include "keepsake/shell/StartupChain.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/keepsake/ProgramRun.h"
#include "tests/support/SessionSetUp.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace ac::test {

class ProgramRunTest : public StandInWindowTest {
protected:
  // The stand-in started (each transfer within transferLimitMs), the prompter
  // and the dialog answers in place, no settings file and no work folder.
  void StartAsANewCustomer(int transferLimitMs) {
    ASSERT_NO_FATAL_FAILURE(StartService(transferLimitMs, true));
    qputenv("ALBUMCRAFT_NO_WEBENGINE", "1");
    ac::SetPrompter(&m_prompter);
    m_answers = std::make_unique<DialogAnswers>();
    QFile::remove(GetINIPath());
    ClearWork();
  }
  void TearDown() override {
    m_answers.reset();
    StopProgram(false);
    StandInWindowTest::TearDown();
  }

  // Starts the program as main() does, with these options on its command
  // line; its start timer runs from here on. The pages it opens in the
  // browser are noted in m_pagesOpened.
  bool StartProgram(const QStringList& options = {}) {
    const ac::StartupResult start = StartProgramAsMainDoes(
        options, [this](const QString& url) { m_pagesOpened << url; }, m_instance, m_state, m_frame);
    EXPECT_TRUE(start.run()) << "the start-up ended: " << ac::StartupEndName(start.end) << "\n"
                             << m_prompter.Transcript();
    return start.run();
  }
  // Closes the window as the user does (crash: drops it without closing, as a killed program would).
  void StopProgram(bool crash) { StopProgramAsUserDoes(crash, m_instance, m_state, m_frame); }
  CKeepsakeView* Outer() const { return m_frame->KeepsakeView(); }
  CKeepsakeEditView* View() const { return Outer()->EditView(); }
  ac::EditorState& Editor() const { return EditorOf(View()->Session()); }
  // A book stands in the editor and no modal window is in the way.
  bool BookBuilt() const {
    return m_frame && Outer()->BookOpen() && !Editor().Pages().empty() && !QApplication::activeModalWidget();
  }

  JourneyPrompter m_prompter;
  std::unique_ptr<DialogAnswers> m_answers;
  std::unique_ptr<ac::CSingleInstance> m_instance;
  std::unique_ptr<ac::StartupState> m_state;
  std::unique_ptr<CMainFrame> m_frame;
  QStringList m_pagesOpened;
};

}  // namespace ac::test
