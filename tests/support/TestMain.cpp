// Test main: every test program runs with a private HOME (so the per-user
// folders land in a temporary place), its own runtime folder and temporary
// folder (so the single-instance lock and socket, the plug-in socket and
// every temporary file are its own, never those of a running program or of
// another test), the offscreen Qt platform and a QGuiApplication (a
// QApplication for widget tests), so that fonts, images and widgets work
// headless.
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
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/albumcraft-home-XXXXXX"));
  setenv("HOME", home.path().toLocal8Bit().constData(), 1);
  for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(v);
  // The runtime folder must belong to the user alone (Qt checks its mode). A
  // test program started by a test (a second instance) shares its parent's.
  // TMPDIR moves only after the home folder was made in the old one.
  QString runtime = qEnvironmentVariable("ALBUMCRAFT_TEST_RUNTIME");
  if (runtime.isEmpty() || !QDir(runtime).exists()) {
    runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("ALBUMCRAFT_TEST_RUNTIME", runtime.toLocal8Bit().constData(), 1);
  }
  setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
  const QString tmp = home.path() + QStringLiteral("/tmp");
  QDir().mkpath(tmp);
  setenv("TMPDIR", tmp.toLocal8Bit().constData(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // No session bus of the desktop reaches the test, nor its display unless the test asked for one.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(v);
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
