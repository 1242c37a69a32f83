/*
 * The default locale turns Japanese first, so it stays so even when no application is given or the
 * translation cannot be loaded.
 */
#include "ui/dialogs/Translations.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ac {

bool InstallJapaneseTranslations(QCoreApplication* app) {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  if (!app) return false;
  auto* translator = new QTranslator(app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    AC_LOG("Qt's Japanese translation not found in %s", folder);
    // Freed at once, as its parent would otherwise keep the useless object until exit.
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace ac
