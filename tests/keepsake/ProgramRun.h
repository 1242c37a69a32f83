#pragma once
// The program started as main() does (its start-up chain, then the main
// window) and closed as the user does, for the window tests that run the
// whole start: the journeys and the start's own roads.
#include "keepsake/MainFrame.h"
#include "keepsake/shell/SingleInstance.h"
#include "keepsake/shell/StartupChain.h"
#include "platform/Constants.h"
#include "services/catalog/GuideTables.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "ui/dialogs/Translations.h"
#include "ui/skin/BalloonMsg.h"
#include "ui/skin/SkinCommon.h"

#include <QApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ac::test {

// Runs the start-up chain with these options after what main() installs
// before it, and shows the main window when the chain lets the program run.
// openPage hears the pages the start opens in the browser.
inline ac::StartupResult StartProgramAsMainDoes(const QStringList& options,
                                                const std::function<void(const QString&)>& openPage,
                                                std::unique_ptr<ac::CSingleInstance>& instance,
                                                std::unique_ptr<ac::StartupState>& state,
                                                std::unique_ptr<CMainFrame>& frame) {
  // Qt's own Japanese words, once for the process
  static const bool japanese = ac::InstallJapaneseTranslations(qApp);
  EXPECT_TRUE(japanese) << "Qt's Japanese translations";
  ac::skin::SetSkinTextSource(&ac::LoadStringResource);
  ac::skin::SetBalloonSettingsFile(GetINIPath());
  instance = std::make_unique<ac::CSingleInstance>(QString::fromUtf16(ac::names::kInstanceName));
  ac::StartupHooks hooks;
  hooks.acquireInstance = [&instance] { return instance->Acquire(); };
  hooks.openPage = openPage;
  state = std::make_unique<ac::StartupState>();
  const ac::StartupResult start =
      ac::RunStartupChain(QStringList{QStringLiteral("albumcraft")} + options, hooks, state.get());
  if (!start.run()) return start;
  SetAppGuideTables(&state->guide);
  frame = std::make_unique<CMainFrame>(state.get());
  frame->resize(1280, 800);
  frame->show();
  QApplication::processEvents();
  return start;
}

// Closes the window as the user does (crash: drops it without closing, as a
// killed program would) and lets go of what the start set up.
inline void StopProgramAsUserDoes(bool crash, std::unique_ptr<ac::CSingleInstance>& instance,
                                  std::unique_ptr<ac::StartupState>& state, std::unique_ptr<CMainFrame>& frame) {
  if (frame && !crash) {
    frame->close();
    QApplication::processEvents();
  }
  frame.reset();
  QApplication::processEvents();
  SetAppGuideTables(nullptr);
  state.reset();
  instance.reset();
  ac::skin::CloseBalloonMsg();
}

}  // namespace ac::test
