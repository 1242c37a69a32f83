// albumcraft: the photobook editor.
#include "editor/NoticeTeller.h"
#include "editor/PictureTeller.h"
#include "keepsake/MainFrame.h"
#include "keepsake/NoticeWnd.h"
#include "keepsake/ProgressWnd.h"
#include "keepsake/shell/ServiceCheck.h"
#include "keepsake/shell/SingleInstance.h"
#include "keepsake/shell/StartupChain.h"
#include "platform/Constants.h"
#include "platform/Fonts.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "platform/System.h"
#include "services/catalog/GuideTables.h"
#include "services/core/DataPath.h"
#include "services/core/OsHelpers.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/core/WorkerPool.h"
#include "services/net/Connectivity.h"
#include "services/net/ServiceAddress.h"
#include "ui/dialogs/DownLoadDlg.h"
#include "ui/dialogs/Translations.h"
#include "ui/dialogs/WidgetPrompter.h"
#include "ui/skin/BalloonMsg.h"
#include "ui/skin/SkinCommon.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[]) {
  ac::KeepFreedPictureMemory();
  // Embedded web pages (WebEngine) share the application's GL contexts.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf16(ac::names::kProduct));
  QApplication::setOrganizationName(QString::fromUtf16(ac::names::kCompany));
  QApplication::setApplicationDisplayName(LoadFormatString(57344));
  QApplication::setDesktopFileName(QString::fromUtf16(ac::names::kApplicationId));
  // Qt's own dialogs and buttons speak Japanese, as the program does.
  ac::InstallJapaneseTranslations(&app);
  ac::InstallFontSubstitutions();
  // the skinned controls read the string table and keep the tips' switches in the settings file
  ac::skin::SetSkinTextSource(&ac::LoadStringResource);
  ac::skin::SetBalloonSettingsFile(GetINIPath());

  // The print service's address: the environment (the stand-in of
  // scripts/run.sh), else the settings file, else the service's own host.
  ac::SetServiceBase(GetINIString(QStringLiteral("Service"), QStringLiteral("BaseURL")));

  ac::WidgetPrompter prompter(nullptr);
  ac::SetPrompter(&prompter);
  // Pictures the page model finds not whole are told in the editor's words.
  ac::InstallPictureTeller();
  // What the layers without windows report to the customer is told by the editor too.
  ac::InstallNoticeTeller();

  ac::CSingleInstance instance(QString::fromUtf16(ac::names::kInstanceName));
  CMainFrame* frame = nullptr;
  instance.SetActivateHandler([&frame] {
    if (frame) frame->BringForward();
  });

  // A differing version hands over to the updater installed beside the program.
  ac::ProgramUpdaterLauncher updater(GetProgramPath(true));
  ac::StartupHooks hooks;
  hooks.updater = &updater;
  hooks.acquireInstance = [&instance] { return instance.Acquire(); };
  hooks.showNotice = [](const QString& url, int w, int h) { ShowNoticeWindow(nullptr, url, w, h); };
  hooks.openPage = [](const QString& url) { GotoURL(url); };
  hooks.makeProgress = [] { return std::unique_ptr<ac::IStartupProgress>(new CProgressWnd()); };
  hooks.updateResource = [] { return UpdateResource(); };

  ac::StartupState state;
  const ac::StartupResult start = ac::RunStartupChain(QApplication::arguments(), hooks, &state);
  int rc = start.exitCode;
  if (start.run()) {
    SetAppGuideTables(&state.guide);
    CMainFrame main(&state);
    frame = &main;
    prompter.SetParent(&main);
    main.setWindowTitle(ac::ConnectionTitle(1));
    ac::SetConnectivityListener([&main](int online) { main.setWindowTitle(ac::ConnectionTitle(online)); });
    main.ShowMaximisedOnWorkArea();
    rc = app.exec();
    ac::SetConnectivityListener(nullptr);
    prompter.SetParent(nullptr);
    frame = nullptr;
    SetAppGuideTables(nullptr);
  }
  // Work left on the pool (a picture's decode a drawing gave up on) ends
  // now, not at its own time limit.
  ac::ShutDownWorkers();
  ac::SetPrompter(nullptr);
  SetLog(nullptr);
  return rc;
}
