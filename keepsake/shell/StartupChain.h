#pragma once
// The start-up chain: everything that decides whether the program may run
// before its main window exists. Single instance, log, transfers, documents
// folder, service notice, version check and update hand-off, command line,
// spine table, extraction mode, resource update, work folder. Each step that
// fails shows its message (if any) and ends the chain with its own outcome;
// the program then exits with the outcome's exit code.
//
// Windows, browsers and the updater are reached through the hooks, so the
// whole chain runs headless in tests with a scripted prompter.
#include "keepsake/shell/RunParams.h"
#include "keepsake/shell/ServiceCheck.h"
#include "platform/Log.h"
#include "services/catalog/GuideTables.h"
#include "services/core/Progress.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>



namespace ac {

// How the chain ended.
enum class StartupEnd {
  Run,             // open the main window
  SecondInstance,  // text 101; the running program came forward
  NoTransfers,     // the transfer library did not start (its reason shown)
  NoProgramData,   // the program data folder (settings, log) cannot be made or written (text 64200)
  NoDocuments,     // the documents folder cannot be made or written (text 64200)
  NoticeStop,      // the notice asked the program to stop
  NoOwnVersion,    // the program's own version is unreadable (no message)
  VersionUnknown,  // text 108
  UpdateHandedOver,// the updater runs
  UpdateFailed,    // text 109 and the new-book page
  Parameters,      // text 111
  GuideTable,      // text 116
  Extracted,       // -untar: text 389
  ExtractFailed,   // -untar: text 388
  ResourceUpdate,  // text 436
  WorkFolder,      // the work folder cannot be made or written (text 64200)
};

// The exit code of each outcome: 0 for a run that ends as it should (the
// other instance, the updater, the notice's stop, a finished extraction),
// 1 for a failure.
int StartupExitCode(StartupEnd end);
const char* StartupEndName(StartupEnd end);

// A progress window for the extraction mode (title, message, step count shown).
class IStartupProgress : public IProgress {
public:
  virtual void SetText(const QString& title, const QString& message, int steps) = 0;
};

struct StartupHooks {
  // True when this process is the first instance (the others were told to come forward).
  std::function<bool()> acquireInstance;
  NoticeWindow showNotice;                              // the notice page; null: not shown
  IUpdaterLauncher* updater = nullptr;                  // null: no updater (text 109 road)
  std::function<void(const QString&)> openPage;         // the user's browser; null: GotoURL
  std::function<std::unique_ptr<IStartupProgress>()> makeProgress;  // null: no window
  std::function<int()> updateResource;                  // null: nothing to update (1)
  QString ownVersion;                                   // empty: GetFileVersion of the program
  bool openLog = true;                                  // the log in data folder 11
};

// What the chain leaves for the rest of the program (the application object's members).
struct StartupState {
  RunParams run;
  int m_bLoginPass = 0;
  QString m_strParamURL;
  int m_bWorkFolderExisted = 0;
  int m_bWorkDataLeft = 0;
  int m_nPanelLayout = 0;
  CGuideTables guide;
  bool guideFromService = false;  // the spine table came from the service (else the local copy)
  // The folder whose disk was too full to keep what the service steps of the
  // chain received (empty: none). Not shown by the chain: the main window's
  // start tells it once, at its end.
  QString m_strFullDiskFolder;
  std::unique_ptr<CLog> log;      // installed with SetLog while the chain's owner lives
};

struct StartupResult {
  StartupEnd end = StartupEnd::Run;
  int exitCode = 0;
  bool run() const { return end == StartupEnd::Run; }
};

StartupResult RunStartupChain(const QStringList& arguments, const StartupHooks& hooks, StartupState* state);

}  // namespace ac
