// Saving a retouched photo while the program is killed: the photo is
// always one whole version, and nothing of the saves is left in the
// customer's folder. The saving process is a fork of the test.
#include "retoucher/RetouchPhoto.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ac::retouch::RemoveReplacementLeftovers;
using ac::retouch::ReplaceFileContents;

// A process that saves a photo over and over is killed at random moments:
// the photo is always one whole version, and nothing of the saves stays in
// the customer's folder once the dialog has opened a photo there again.
TEST(RetouchSave, AKilledSaveLeavesNothingInThePhotoFolder) {
  ASSERT_EQ(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("IMG_0002.JPG"));
  constexpr int kBytes = 2 << 20;
  auto version = [](int n) { return QByteArray(kBytes, char('a' + n % 26)); };
  ASSERT_TRUE(ac::test::WriteFile(path, version(0)));
  std::mt19937 random{static_cast<unsigned>(::getpid())};
  for (int kill = 0; kill < 20; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int n = 1;; ++n)
        if (!ReplaceFileContents(path, version(n))) ::_exit(3);
    }
    ::usleep(std::uniform_int_distribution<unsigned>(1000, 60000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save failed";
    const QByteArray now = ac::test::ReadFile(path);
    ASSERT_EQ(now.size(), kBytes);
    EXPECT_EQ(now.count(now.at(0)), kBytes) << "a photo of two versions";
    RemoveReplacementLeftovers(dir.path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("IMG_0002.JPG")});
  }
  // a leftover of a live process (this one) is never removed
  const QString mine = dir.filePath(QStringLiteral(".~acretouch%1.7").arg(::getpid()));
  ASSERT_TRUE(ac::test::WriteFile(mine, "x"));
  EXPECT_EQ(RemoveReplacementLeftovers(dir.path()), 0);
  EXPECT_TRUE(QFileInfo::exists(mine));
}

}  // namespace
