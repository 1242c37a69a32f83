// albumcraft: the photobook editor.
#include "platform/Fonts.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/StringTable.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("albumcraft"));
  QApplication::setOrganizationName(QStringLiteral("Corvela"));
  QApplication::setApplicationDisplayName(LoadFormatString(57344));
  ac::InstallFontSubstitutions();

  QMainWindow main;
  ac::WidgetPrompter prompter(&main);
  ac::SetPrompter(&prompter);
  main.setWindowTitle(LoadFormatString(57344));
  main.resize(1280, 800);
  main.showMaximized();
  const int rc = app.exec();
  ac::SetPrompter(nullptr);
  return rc;
}
