// Test main: every test program runs with a private HOME (so the per-user
// folders land in a temporary place), the offscreen Qt platform and a
// QGuiApplication (a QApplication for widget tests), so that fonts, images
// and widgets work headless.
#include "platform/Fonts.h"

#include <gtest/gtest.h>

#if defined(ALBUMCRAFT_TEST_APP_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/albumcraft-home-XXXXXX"));
  setenv("HOME", home.path().toLocal8Bit().constData(), 1);
  for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(v);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // files "beside the program" (settings, log) go to the private folder too
  const QString programData = home.path() + QStringLiteral("/program");
  QDir().mkpath(programData);
  setenv("ALBUMCRAFT_PROGRAM_DATA", programData.toLocal8Bit().constData(), 1);
  TestApplication app(argc, argv);
  TestApplication::setApplicationName(QStringLiteral("albumcraft"));
  TestApplication::setOrganizationName(QStringLiteral("Corvela"));
  ac::InstallFontSubstitutions();
  return RUN_ALL_TESTS();
}
