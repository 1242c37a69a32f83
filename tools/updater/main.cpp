// albumcraftUpdate: the updater the program hands over to when the print
// service announces a version other than its own. The program copies it to
// "Update" beside itself and starts the copy with the two fields of the
// service's version file:
//
//   Update --update <version>
//
// The program is installed as a Debian package, so the new version is had
// from the service's page where books are made: the updater opens that page
// (string 110, on the configured service) in the user's browser ($BROWSER,
// else xdg-open) and ends. Exit codes: 0 the page was opened, 1 it could not
// be, 2 the arguments are not an update request.
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/net/ServiceAddress.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.size() != 2 || args[0] != QLatin1String("--update") || args[1].isEmpty()) {
    std::fprintf(stderr, "usage: Update --update <version>\n");
    return 2;
  }
  // The service the program talks to: the environment, else the settings file.
  ac::SetServiceBase(GetINIString(QStringLiteral("Service"), QStringLiteral("BaseURL")));
  const QUrl page(ac::RebaseServiceUrl(ac::LoadStringResource(110)));
  if (!page.isValid() || (page.scheme() != QLatin1String("http") && page.scheme() != QLatin1String("https"))) {
    std::fprintf(stderr, "update %s: no service page to open\n", qPrintable(args[1]));
    return 1;
  }
  const QString browser = qEnvironmentVariable("BROWSER", QStringLiteral("xdg-open"));
  std::fprintf(stderr, "update %s: opening %s\n", qPrintable(args[1]), qPrintable(page.toString()));
  return QProcess::startDetached(browser, {page.toString()}) ? 0 : 1;
}
