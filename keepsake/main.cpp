// albumcraft: the photobook editor.
#include "platform/System.h"
#include "platform/Fonts.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/net/Connectivity.h"
#include "services/net/ServiceAddress.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "ui/dialogs/WidgetPrompter.h"

#include <QApplication>
#include <QDir>
#include <memory>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  ac::KeepFreedPictureMemory();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("albumcraft"));
  QApplication::setOrganizationName(QStringLiteral("Corvela"));
  QApplication::setApplicationDisplayName(LoadFormatString(57344));
  ac::InstallFontSubstitutions();

  // The log beside the program (or in the per-user configuration folder);
  // the program runs without one when it cannot be written.
  std::unique_ptr<CLog> log = std::make_unique<CLog>();
  const QString logFolder = GetProgramDataFolder();
  if (!logFolder.isEmpty() && QDir().mkpath(logFolder) && log->Init(logFolder + QStringLiteral("/albumcraft.log")))
    SetLog(log.get());
  // The print service's address: the environment (the stand-in of
  // scripts/run.sh), else the settings file, else the designed host.
  ac::SetServiceBase(GetINIString(QStringLiteral("Service"), QStringLiteral("BaseURL")));

  QMainWindow main;
  ac::WidgetPrompter prompter(&main);
  ac::SetPrompter(&prompter);
  main.setWindowTitle(LoadFormatString(57344));
  ac::SetConnectivityListener([&main](int online) { main.setWindowTitle(ac::ConnectionTitle(online)); });
  main.resize(1280, 800);
  main.showMaximized();
  const int rc = app.exec();
  ac::SetConnectivityListener(nullptr);
  ac::SetPrompter(nullptr);
  SetLog(nullptr);
  return rc;
}
