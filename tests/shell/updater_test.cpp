// The update hand-off: the updater program is copied and started with the
// version file's two fields as two arguments, never through a shell; a
// missing program or a failed copy is a failure, and an old copy is never started.
#include "keepsake/shell/ServiceCheck.h"
#include "keepsake/shell/RunParams.h"
#include "services/net/ServiceAddress.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// An updater that writes each argument it got on a line of its own.
const QByteArray kRecorder = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n";

QByteArray WaitForFile(const QString& path) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 10000) {
    if (QFile::exists(path)) {
      QThread::msleep(50);
      return ac::test::ReadFile(path);
    }
    QThread::msleep(20);
  }
  return {};
}

TEST(Updater, ArgumentsAsTheyStand) {
  ac::test::TempFolder folder;
  ASSERT_TRUE(ac::test::WriteFile(folder.File("albumcraftUpdate"), kRecorder));
  QFile::setPermissions(folder.File("albumcraftUpdate"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ac::ServiceVersion v;
  ASSERT_TRUE(ac::ParseServiceVersion("9.9,--to $(touch pwned),x; rm -rf ~ `id`,/p\r\nsecond line", &v));
  EXPECT_EQ(v.paramURL, "/p");
  ac::ProgramUpdaterLauncher launcher(folder.Path());
  ASSERT_EQ(launcher.Launch(ac::UpdaterArguments(v)), ac::UpdaterStart::Started);
  EXPECT_EQ(WaitForFile(folder.File("args.txt")), "--to $(touch pwned)\nx; rm -rf ~ `id`\n");
  EXPECT_TRUE(QFile::exists(folder.File("Update")));
  EXPECT_FALSE(QFile::exists(folder.File("pwned")));
}

TEST(Updater, MissingProgramIsAFailure) {
  ac::test::TempFolder folder;
  // An old copy from an earlier update is there, the program itself is not.
  ASSERT_TRUE(ac::test::WriteFile(folder.File("Update"), kRecorder));
  QFile::setPermissions(folder.File("Update"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ac::ProgramUpdaterLauncher launcher(folder.Path());
  EXPECT_EQ(launcher.Launch({"a", "b"}), ac::UpdaterStart::Failed);
  QThread::msleep(300);
  EXPECT_FALSE(QFile::exists(folder.File("args.txt")));  // the old copy was not started
  // no folder: no relative fallback
  EXPECT_EQ(ac::ProgramUpdaterLauncher(QString()).Launch({"a"}), ac::UpdaterStart::Failed);
  EXPECT_EQ(ac::ProgramUpdaterLauncher(QStringLiteral(".")).Launch({"a"}), ac::UpdaterStart::Failed);
}

TEST(Updater, VersionLines) {
  struct Case { QByteArray body; bool ok; QString version, a1, a2, url; };
  const Case cases[] = {
      {"1.0.0.0,a,b,http://h/p", true, "1.0.0.0", "a", "b", "http://h/p"},
      {"1.0.0.0,a,b", false, "", "", "", ""},
      {"", false, "", "", "", ""},
      {" 2.0 , , ,x\n", true, "2.0", "", "", "x"},
      {"1,a,b,c,d", true, "1", "a", "b", "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.constData());
    ac::ServiceVersion v;
    EXPECT_EQ(ac::ParseServiceVersion(c.body, &v), c.ok);
    EXPECT_EQ(v.version, c.version);
    EXPECT_EQ(v.updaterArg1, c.a1);
    EXPECT_EQ(v.updaterArg2, c.a2);
    EXPECT_EQ(v.paramURL, c.url);
  }
  ac::ServiceVersion empty;
  empty.updaterArg1 = "only";
  EXPECT_EQ(ac::UpdaterArguments(empty), QStringList{"only"});
}

}  // namespace

// The version file's parameter address is taken only on the service host; a
// path becomes an address there only when it is a valid one.
TEST(Updater, ParameterAddressStaysOnTheServiceHost) {
  ac::SetServiceBase(QStringLiteral("http://127.0.0.1:9"));
  struct Case { QString field, accepted; };
  const Case cases[] = {
      {"/photobook/GetNewParameter.php", "http://127.0.0.1:9/photobook/GetNewParameter.php"},
      {"http://127.0.0.1:9/p.php", "http://127.0.0.1:9/p.php"},
      {"http://elsewhere.example/p.php", ""},
      {"//elsewhere.example/p.php", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.toStdString());
    EXPECT_EQ(ac::AcceptParamURL(c.field), c.accepted);
  }
  // A path that makes no valid address there is refused (bytes a fuzzer found).
  ac::ServiceVersion v;
  ASSERT_TRUE(ac::ParseServiceVersion(QByteArray("1.0.0.0,--update,latest,/photobook/GetNe\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "er.php\n"), &v));
  const QString accepted = ac::AcceptParamURL(v.paramURL);
  EXPECT_TRUE(accepted.isEmpty() || ac::IsServiceHostUrl(accepted)) << accepted.toStdString();
  ac::SetServiceBase(QString());
}

// End to end: the service's version file names another version; the program's
// launcher copies the installed updater to "Update" and starts it with the two
// fields, and the updater opens the service's page for making a book, where
// the new version is had, in the user's browser.
class UpdaterHandOver : public ac::test::ShellTest {};

TEST_F(UpdaterHandOver, TheInstalledUpdaterOpensTheServicePage) {
  // The stand-in on a fixture root of this test's own, announcing version 9.
  ac::test::TempFolder root;
  ASSERT_TRUE(ac::test::WriteFile(root.File("ksake/ver_chk.txt"),
                                  "9.0.0.0,--update,9.0.0.0,${SERVICE}/photobook/GetNewParameter.php\r\n"));
  m_service->Stop();
  m_service = std::make_unique<ac::standin::StandInService>(root.Path().toStdString());
  ASSERT_TRUE(m_service->Start());
  ac::SetServiceBase(Base());
  ac::ResetConnectivityState();
  const QByteArray oldService = qgetenv("ALBUMCRAFT_SERVICE"), oldBrowser = qgetenv("BROWSER");
  qputenv("ALBUMCRAFT_SERVICE", Base().toLocal8Bit());

  // The program folder with the updater installed, and a browser that notes what it is asked to open.
  ac::test::TempFolder program;
  ASSERT_TRUE(QFile::copy(QStringLiteral(ALBUMCRAFT_UPDATER), program.File("albumcraftUpdate")));
  ASSERT_TRUE(ac::test::WriteFile(program.File("browser"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/opened.txt\"\n"));
  QFile::setPermissions(program.File("browser"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("BROWSER", program.File("browser").toLocal8Bit());

  ac::ProgramUpdaterLauncher launcher(program.Path());
  std::vector<QString> pages;
  const ac::VersionCheck check =
      ac::RunVersionStep(QStringLiteral("1.0.0.0"), &launcher, [&](const QString& url) { pages.push_back(url); });
  EXPECT_EQ(check.step, ac::VersionStep::HandedOver);
  EXPECT_TRUE(pages.empty());
  EXPECT_TRUE(m_prompter.Messages().empty()) << "no text 109: the updater took over";
  EXPECT_TRUE(QFile::exists(program.File("Update")));
  EXPECT_EQ(WaitForFile(program.File("opened.txt")), (Base() + "/photobook/create_num.php\n").toUtf8());

  // Anything but an update request is refused by the updater itself.
  QProcess wrong;
  wrong.start(program.File("Update"), {"--remove", "all"});
  ASSERT_TRUE(wrong.waitForFinished(20000));
  EXPECT_EQ(wrong.exitCode(), 2);

  qputenv("ALBUMCRAFT_SERVICE", oldService);
  if (oldBrowser.isEmpty()) qunsetenv("BROWSER");
  else qputenv("BROWSER", oldBrowser);
}

namespace {

// A folder that takes no new files, as a program folder installed for all
// users is to its user: read-only by its mode, and immutable for an
// administrator, whom no mode stops. Undone when it goes.
class LockedFolder {
public:
  explicit LockedFolder(const QString& path) : m_path(path) {
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() == 0 && m_fd >= 0) {
      int flags = 0;
      if (::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags |= FS_IMMUTABLE_FL;
        m_immutable = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
      }
    }
  }
  ~LockedFolder() {
    if (m_immutable) {
      int flags = 0;
      if (::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
      }
    }
    if (m_fd >= 0) ::close(m_fd);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Whether the folder truly refuses a new file here.
  bool Refuses() const {
    const QString probe = m_path + QStringLiteral("/probe");
    const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    ::close(fd);
    QFile::remove(probe);
    return false;
  }

private:
  QString m_path;
  int m_fd = -1;
  bool m_immutable = false;
};

}  // namespace

// The program is installed where its user cannot write: the updater cannot be
// copied beside it. The user is told what to do instead (install the new
// version from the page with the rights to), not the text that has him click
// "make" again into the same end, and the page opens.
TEST_F(UpdaterHandOver, AProgramFolderThatTakesNoFilesSaysToInstallTheNewVersion) {
  ac::test::TempFolder root;
  ASSERT_TRUE(ac::test::WriteFile(root.File("ksake/ver_chk.txt"), "9.0.0.0,--update,9.0.0.0,/photobook/p.php\r\n"));
  m_service->Stop();
  m_service = std::make_unique<ac::standin::StandInService>(root.Path().toStdString());
  ASSERT_TRUE(m_service->Start());
  ac::SetServiceBase(Base());
  ac::ResetConnectivityState();

  ac::test::TempFolder program;
  ASSERT_TRUE(QFile::copy(QStringLiteral(ALBUMCRAFT_UPDATER), program.File("albumcraftUpdate")));
  const LockedFolder locked(program.Path());
  ASSERT_TRUE(locked.Refuses());

  ac::ProgramUpdaterLauncher launcher(program.Path());
  std::vector<QString> pages;
  const ac::VersionCheck check =
      ac::RunVersionStep(QStringLiteral("1.0.0.0"), &launcher, [&](const QString& url) { pages.push_back(url); });
  EXPECT_EQ(check.step, ac::VersionStep::UpdaterFailed);
  EXPECT_EQ(ac::test::ShownTexts(m_prompter, {109, 64210}), std::vector<int>{64210});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], Base() + "/photobook/create_num.php");
  EXPECT_FALSE(QFile::exists(program.File("Update")));
}
