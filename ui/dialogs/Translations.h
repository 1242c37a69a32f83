#pragma once
// Qt's own words (the file and colour dialogs, standard buttons, context
// menus of text fields) in Japanese, as the rest of the program.
class QCoreApplication;

namespace ac {

// Installs Qt's Japanese translations (qtbase_ja from Debian's
// qt6-translations-l10n) on the application and makes Japanese the default
// locale of the program's dialogs. False when the translation file is
// missing; the program then runs with Qt's English words and logs it.
bool InstallJapaneseTranslations(QCoreApplication* app);

}  // namespace ac
