/*
 * Points HOME and the XDG variables at a temporary folder and compares the paths the lookups
 * return with ones built by hand. The environment and the current log belong to the whole process,
 * so each test that changes them puts them back before it ends.
 */
#include "platform/Log.h"
#include "services/core/DataPath.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
  // The old value is recorded before the change; the other way round, the destructor would restore
  // the test's own value.
  void Set(const char* name, const QString& value) {
    remember(name);
    setenv(name, value.toLocal8Bit().constData(), 1);
  }
  void Unset(const char* name) {
    remember(name);
    unsetenv(name);
  }
  ~ScopedEnv() {
    // Newest first, so that a name changed twice ends at its original: with HOME at a, then set to
    // b and c, the saved values are a and b, and undoing gives b, then a.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->had) setenv(it->name, it->value.constData(), 1);
      else unsetenv(it->name);
    }
  }

private:
  // The flag tells a variable that was unset from one that was empty. The name is kept as a bare
  // pointer, so it must outlive the object, as string literals do.
  struct Saved { const char* name; bool had; QByteArray value; };
  void remember(const char* name) {
    const char* v = getenv(name);
    // The value is copied because a later setenv may invalidate the pointer getenv returned.
    m_saved.push_back({name, v != nullptr, v ? QByteArray(v) : QByteArray()});
  }
  std::vector<Saved> m_saved;
};

}  // namespace

TEST(DataPath, FolderIndexesResolveUnderXdg) {
  ac::test::TempFolder tmp;
  ScopedEnv env;
  env.Set("HOME", tmp.Path());
  // With both variables unset, the data folder falls back to .local/share and the documents folder
  // to Documents, both under HOME.
  env.Unset("XDG_DATA_HOME");
  env.Unset("XDG_CONFIG_HOME");
  const QString work = tmp.Path() + "/.local/share/Corvela/albumcraft";
  const QString docs = tmp.Path() + "/Documents/Corvela/albumcraft";
  struct Case { int index; bool source; QString expect; };
  // The source flag matters only for the picture folders, 6 to 9, where images becomes images_src.
  // Indexes 15 and -1 give the work folder itself.
  const Case cases[] = {
      {0, false, work},
      {1, false, docs},
      {1, true, docs},
      {2, false, work + "/Temp"},
      {2, true, work + "/Temp"},
      {3, false, work + "/Temp_Backup"},
      {4, false, work + "/ClipArts"},
      {5, false, work + "/fonts"},
      {6, false, work + "/images"},
      {6, true, work + "/images_src"},
      {7, false, work + "/images/fgimage"},
      {7, true, work + "/images_src/fgimage"},
      {8, true, work + "/images_src/bgimage"},
      {9, false, work + "/images/cover"},
      {9, true, work + "/images_src/cover"},
      {10, true, work + "/Theme"},
      {11, false, work + "/Log"},
      {12, false, work + "/Xml"},
      {13, false, work + "/Book"},
      {14, false, work + "/Book/files"},
      {15, false, work},
      {-1, true, work},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetDataPath(c.index, c.source), c.expect) << "index " << c.index << " source " << c.source;
  // the lookup creates nothing
  EXPECT_FALSE(QFileInfo::exists(tmp.Path() + "/.local"));
  EXPECT_FALSE(QFileInfo::exists(tmp.Path() + "/Documents"));
}

TEST(DataPath, FollowsXdgSettings) {
  ac::test::TempFolder tmp;
  ScopedEnv env;
  env.Set("HOME", tmp.Path());
  env.Set("XDG_DATA_HOME", tmp.File("data"));
  env.Set("XDG_CONFIG_HOME", tmp.File("config"));
  // The documents folder comes from this file in the config folder, with $HOME expanded and a name
  // outside ASCII kept intact.
  ASSERT_TRUE(ac::test::WriteFile(tmp.File("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/書類\"\n"));
  EXPECT_EQ(GetDataPath(12), tmp.File("data") + "/Corvela/albumcraft/Xml");
  EXPECT_EQ(GetDataPath(1), tmp.Path() + "/書類/Corvela/albumcraft");
}

// Without a home folder the lookup gives an empty path and says so in the log,
// never a folder at the file-system root.
TEST(DataPath, MissingHomeIsAnEmptyPathAndALogLine) {
  ac::test::TempFolder tmp;
  CLog log;
  ASSERT_TRUE(log.Init(tmp.File("albumcraft.log")));
  SetLog(&log);
  for (const char* home : {"", "/", "relative/home"}) {
    // Declared inside the loop, so each round starts from the real environment again.
    ScopedEnv env;
    env.Set("HOME", QString::fromLatin1(home));
    env.Unset("XDG_DATA_HOME");
    env.Unset("XDG_CONFIG_HOME");
    for (int index : {0, 1, 2, 7}) {
      EXPECT_EQ(GetDataPath(index, true), QString()) << "HOME=\"" << home << "\" index " << index;
      EXPECT_TRUE(log.LastLine().contains("unavailable")) << log.LastLine().toStdString();
    }
  }
  // The log is a local object, so the global pointer must be cleared before it goes out of scope.
  SetLog(nullptr);
}

TEST(DataPath, ProgramPath) {
  const QString exe = GetProgramPath(false);
  EXPECT_EQ(exe, QCoreApplication::applicationFilePath());
  EXPECT_EQ(GetProgramPath(true), QFileInfo(exe).absolutePath());
  EXPECT_FALSE(GetProgramPath(true).endsWith(u'/'));
}

TEST(DataPath, ProgramDataFolder) {
  ac::test::TempFolder tmp;
  ScopedEnv env;
  // The trailing slash is there on purpose: the expected result has none.
  env.Set("ALBUMCRAFT_PROGRAM_DATA", tmp.File("portable/"));
  EXPECT_EQ(GetProgramDataFolder(), tmp.File("portable"));
}
