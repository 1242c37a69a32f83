#include "keepsake/shell/StartupChain.h"

#include "keepsake/shell/GuideInfo.h"
#include "keepsake/shell/UntarPhotos.h"
#include "keepsake/shell/WorkFolder.h"
#include "platform/AtomicFile.h"
#include "platform/Constants.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/System.h"
#include "services/core/DataPath.h"
#include "services/core/OsHelpers.h"
#include "services/core/StringTable.h"
#include "services/files/StagedFiles.h"
#include "services/files/TarMemoryMapped.h"
#include "services/files/WorkAside.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <unistd.h>

namespace ac {

int StartupExitCode(StartupEnd end) {
  switch (end) {
    case StartupEnd::Run:
    case StartupEnd::SecondInstance:
    case StartupEnd::NoticeStop:
    case StartupEnd::UpdateHandedOver:
    case StartupEnd::Extracted:
      return 0;
    default:
      return 1;
  }
}

const char* StartupEndName(StartupEnd end) {
  switch (end) {
    case StartupEnd::Run: return "Run";
    case StartupEnd::SecondInstance: return "SecondInstance";
    case StartupEnd::NoTransfers: return "NoTransfers";
    case StartupEnd::NoProgramData: return "NoProgramData";
    case StartupEnd::NoDocuments: return "NoDocuments";
    case StartupEnd::NoticeStop: return "NoticeStop";
    case StartupEnd::NoOwnVersion: return "NoOwnVersion";
    case StartupEnd::VersionUnknown: return "VersionUnknown";
    case StartupEnd::UpdateHandedOver: return "UpdateHandedOver";
    case StartupEnd::UpdateFailed: return "UpdateFailed";
    case StartupEnd::Parameters: return "Parameters";
    case StartupEnd::GuideTable: return "GuideTable";
    case StartupEnd::Extracted: return "Extracted";
    case StartupEnd::ExtractFailed: return "ExtractFailed";
    case StartupEnd::ResourceUpdate: return "ResourceUpdate";
    case StartupEnd::WorkFolder: return "WorkFolder";
  }
  return "?";
}

namespace {

// A folder of the program's own files cannot be made or written: which one.
constexpr int kFolderUnusableText = 64200;

StartupResult End(StartupEnd end) {
  if (end != StartupEnd::Run) AC_LOG("Init Failed (%s)", StartupEndName(end));
  return StartupResult{end, StartupExitCode(end)};
}

// The notice step; true when the notice asks the program to stop.
bool NoticeSaysStop(const StartupHooks& hooks, StartupState* state) {
  if (!InternetConnected()) return false;
  const NoticeResult notice = CheckNotice(hooks.showNotice);
  state->m_bLoginPass = notice.loginPass;
  return notice.result && notice.stop;
}

// A per-user folder the program keeps its files in: there (made when
// missing) and writable.
bool UsableFolder(const QString& folder) {
  return !folder.isEmpty() && QDir().mkpath(folder) &&
         ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// Tells the user which folder the program cannot keep its files in, and ends the start.
StartupResult FolderUnusable(const QString& folder, StartupEnd end) {
  const QString shown = folder.isEmpty() ? QStringLiteral("$HOME") : QDir::toNativeSeparators(folder);
  AC_LOG("folder not usable : %s", shown);
  ShowMessage(LoadFormatString(kFolderUnusableText, shown), MB_OK | MB_ICONERROR | MB_TOPMOST);
  return End(end);
}

void OpenLog(StartupState* state) {
  // Beside the settings file: the log folder of an order (data folder 11)
  // is emptied by every composition and would take the running log with it.
  const QString folder = GetProgramDataFolder();
  if (folder.isEmpty() || !QDir().mkpath(folder)) return;
  auto log = std::make_unique<CLog>();
  if (!log->Init(folder + QStringLiteral("/albumcraft.log"))) return;
  state->log = std::move(log);
  SetLog(state->log.get());
}

StartupResult Extract(const StartupHooks& hooks, const StartupState& state) {
  std::unique_ptr<IStartupProgress> progress = hooks.makeProgress ? hooks.makeProgress() : nullptr;
  if (progress) progress->SetText(LoadFormatString(104), LoadFormatString(379), 100);
  TarMemoryMapped tar;
  std::vector<TarMemoryMapped::DataFile> albumFiles;
  tar.CollectDataFiles(&albumFiles);
  const bool ok = tar.UnTar(state.run.m_strUnTar, progress.get(), false,
                            TarMemoryMapped::PicturesOnly | TarMemoryMapped::BesideArchive);
  if (!ok) {
    AC_LOG("UnTar Failed");
    progress.reset();
    if (!tar.FailureText().isEmpty()) ShowMessage(tar.FailureText(), MB_OK);
    ShowMessage(LoadFormatString(388));
    return End(StartupEnd::ExtractFailed);
  }
  // The photos get back their own names, and the user is told where they are.
  const QString folder = TarMemoryMapped::BesideArchiveFolder(state.run.m_strUnTar);
  const UntarNaming naming = NameExtractedPhotos(folder, albumFiles);
  AC_LOG("UnTar : %s (%d named, %d copies left out)", folder, naming.renamed, naming.duplicates);
  progress.reset();
  ShowMessage(LoadFormatString(389) + u'\n' + QDir::toNativeSeparators(folder));
  return End(StartupEnd::Extracted);
}

// Steps 5 to 11, the steps that ask the service and keep its replies: the
// end of the start when one of them ends it, else nothing.
std::optional<StartupResult> ServiceSteps(const QStringList& arguments, const StartupHooks& hooks,
                                          StartupState* state) {
  // 5. The service notice.
  if (NoticeSaysStop(hooks, state)) return End(StartupEnd::NoticeStop);
  // 7. The version check and the update hand-off.
  QString own = hooks.ownVersion;
  if (own.isEmpty()) GetFileVersion(GetProgramPath(false), own);
  const std::function<void(const QString&)> openPage =
      hooks.openPage ? hooks.openPage : [](const QString& url) { GotoURL(url); };
  const VersionCheck version = RunVersionStep(own, hooks.updater, openPage);
  switch (version.step) {
    case VersionStep::Continue: break;
    case VersionStep::NoOwnVersion: return End(StartupEnd::NoOwnVersion);
    case VersionStep::Unreadable: return End(StartupEnd::VersionUnknown);
    case VersionStep::HandedOver: return End(StartupEnd::UpdateHandedOver);
    case VersionStep::UpdaterFailed: return End(StartupEnd::UpdateFailed);
  }
  state->m_strParamURL = version.paramURL;
  // 8. The command line.
  if (!GetParameter(arguments, state->run)) {
    AC_LOG("%s", LoadFormatString(111));
    ShowMessage(LoadFormatString(111));
    return End(StartupEnd::Parameters);
  }
  // 9. The spine table.
  const bool online = InternetConnected() != 0;
  if (!GetGuideInfo(&state->guide, online)) {
    AC_LOG("%s", LoadFormatString(116, QString()));
    ShowMessage(LoadFormatString(116, QString()));
    return End(StartupEnd::GuideTable);
  }
  state->guideFromService = online;
  // 10. The extraction mode never opens the editor.
  if (!state->run.m_strUnTar.isEmpty()) return Extract(hooks, *state);
  // 11. The resource update.
  if (hooks.updateResource && !hooks.updateResource()) {
    ShowMessage(LoadFormatString(436));
    return End(StartupEnd::ResourceUpdate);
  }
  return std::nullopt;
}

// What the service steps could not write: a disk too full to keep the
// replies is noted for the end of the start (told once there, with what is
// kept); any other failed write is told as the replies' writer tells it.
void SettleServiceWrites(const WriteFailureWatch& watch, StartupState* state, bool ended) {
  if (!watch.Error()) return;
  const QString folder = QDir::toNativeSeparators(QFileInfo(watch.Path()).absolutePath());
  AC_LOG("start: not written : %s (%s)", watch.Path(), ErrorText(watch.Error()));
  if (IsDiskFullError(watch.Error()) && !ended) {
    if (state->m_strFullDiskFolder.isEmpty()) state->m_strFullDiskFolder = folder;
    return;
  }
  constexpr unsigned kReplyNotStored = 64006;
  ShowMessage(LoadFormatString(kReplyNotStored, folder), MB_OK);
}

}  // namespace

StartupResult RunStartupChain(const QStringList& arguments, const StartupHooks& hooks, StartupState* state) {
  // 1. Single instance: a second start tells the first and ends (after the notice, as the first start would see it).
  const bool first = hooks.acquireInstance ? hooks.acquireInstance() : true;
  if (!first) {
    ShowMessage(LoadFormatString(101));
    if (NoticeSaysStop(hooks, state)) return End(StartupEnd::NoticeStop);
    return End(StartupEnd::SecondInstance);
  }
  // 2. The log, beside the settings, in the program data folder: without
  // that folder nothing of the program's own is kept.
  if (!UsableFolder(GetProgramDataFolder())) return FolderUnusable(GetProgramDataFolder(), StartupEnd::NoProgramData);
  if (hooks.openLog) OpenLog(state);
  // Where this run notes the folders it keeps temporaries in.
  SetLeftoverNotesFolder(GetProgramDataFolder() + u'/' + QString::fromUtf16(names::kLeftoverNotesFolder));
  // The work that was open when an open of other work died half way comes
  // back as the work folder, before anything of this run looks at it.
  const QString work = GetDataPath(2);
  if (!work.isEmpty()) RestoreInterruptedOpen(work, GetDataPath(3));
  // What runs that were killed left (half-written archives, half-extracted
  // work, a save's backup, a set-aside work on its way out) goes now, not at
  // the next write into its folder; a second instance that runs keeps its own.
  if (const int removed = RemoveLeftoversOfEndedRuns()) AC_LOG("leftovers of ended runs removed : %d", removed);
  // Whether the work folder was there before anything of this run (the notice lands in it).
  const bool workExisted = !work.isEmpty() && QFileInfo(work).isDir();
  // 3. The transfer library.
  QString reason;
  if (!http::InitTransfers(&reason)) {
    AC_LOG("%s", reason);  // the library's words; the customer reads ours
    ShowMessage(LoadFormatString(64007));
    return End(StartupEnd::NoTransfers);
  }
  // 4. The documents folder.
  const QString documents = GetDataPath(1);
  if (!UsableFolder(documents)) return FolderUnusable(documents, StartupEnd::NoDocuments);
  // 5.-11. The service's steps, their writes watched together.
  {
    std::optional<StartupResult> ended;
    WriteFailureWatch watch;
    ended = ServiceSteps(arguments, hooks, state);
    SettleServiceWrites(watch, state, ended.has_value());
    if (ended) return *ended;
  }
  // 12. The work folder.
  if (!work.isEmpty()) {
    const bool existed = workExisted;
    if (!UsableFolder(work)) return FolderUnusable(work, StartupEnd::WorkFolder);
    state->m_bWorkFolderExisted = existed ? 1 : 0;
    state->m_bWorkDataLeft = 0;
    // a replacement of the work files that an ended run left half done
    if (existed) SettleStagedFiles(work);
    if (existed && !(state->run.m_dwRunType & kRunCoverOrder)) state->m_bWorkDataLeft = LoadLocalWorkData(work) ? 1 : 0;
  }
  state->m_nPanelLayout = 0;
  return End(StartupEnd::Run);
}

}  // namespace ac
