// A save whose archive runs out of room part way: the user is told that the
// disk is full and what is kept, and the earlier archive stays as it was.
// The room runs out for real: the save runs in a child process whose files
// may not grow beyond a limit (RLIMIT_FSIZE), so its writes fail with EFBIG
// as they would with ENOSPC on a full disk.
#include "services/core/StringTable.h"
#include "tests/editor/WorkFixture.h"

#include <QDir>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ac::test::ReadFile;
using ac::test::WriteFile;

class SaveFull : public ac::test::WorkFixture {
protected:
  QString Archive() const { return m_dest.File("Book.wqk"); }
  // Saves in a child whose files may hold at most limit bytes; the texts
  // shown come back in a file. The child's save result, or -1.
  int SaveWithFileLimit(rlim_t limit, QStringList* shown) {
    const QString report = m_dest.File("shown.txt");
    QFile::remove(report);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG instead
      const rlimit small{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(9);
      m_prompter.QueueFiles({Archive()});
      m_editor.SetModifyFlag(1);
      const int result = ac::SaveUserData(m_editor, m_work, m_location);
      QByteArray texts;
      for (const auto& m : m_prompter.Messages()) texts += m.text.toUtf8() + '\x1e';
      ::_exit(WriteFile(report, texts) ? result : 8);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    for (const QByteArray& t : ReadFile(report).split('\x1e'))
      if (!t.isEmpty()) *shown << QString::fromUtf8(t);
    return WEXITSTATUS(status);
  }
  ac::WorkLocation m_location;
};

TEST_F(SaveFull, AnArchiveThatRunsOutOfRoomSaysTheDiskIsFullAndKeepsTheEarlierOne) {
  ASSERT_EQ(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
  // photos of 600 KB make an archive larger than the limit; the work files stay below it
  AddPhoto(1, QStringLiteral("b.jpg"), QByteArray(600000, 'b'));
  AddPhoto(1, QStringLiteral("c.jpg"), QByteArray(600000, 'c'));
  constexpr rlim_t kLimit = 512 * 1024;

  struct Case {
    const char* name;
    bool earlierSave;
    int text;
  };
  for (const Case& c : {Case{"no earlier save", false, 64204}, Case{"over an earlier save", true, 64203}}) {
    SCOPED_TRACE(c.name);
    QFile::remove(Archive());
    QByteArray before;
    m_location = {};
    if (c.earlierSave) {
      // the earlier save is small enough for the limit; saving again under its name
      ASSERT_TRUE(WriteFile(Archive(), QByteArray(1000, 'e')));
      before = ReadFile(Archive());
      m_location = ac::WorkLocation{m_dest.Path(), QStringLiteral("Book")};
    }
    QStringList shown;
    EXPECT_EQ(SaveWithFileLimit(kLimit, &shown), 0);
    ASSERT_FALSE(shown.isEmpty());
    const QString text = shown.back();
    const QString head = LoadFormatString(c.text).section(u'\n', 0, 0);
    EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
    EXPECT_NE(text, LoadFormatString(236));
    if (c.earlierSave) {
      EXPECT_TRUE(text.contains(QDir::toNativeSeparators(Archive()))) << text.toStdString();
      EXPECT_EQ(ReadFile(Archive()), before);
    } else {
      EXPECT_FALSE(QFileInfo::exists(Archive()));
    }
    // nothing half written is left beside it
    EXPECT_EQ(QDir(m_dest.Path()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^(\\.~ac|Book\\.bak)")),
              QStringList());
  }
  // without the limit the same save succeeds
  m_prompter.QueueFiles({Archive()});
  m_editor.SetModifyFlag(1);
  EXPECT_EQ(ac::SaveUserData(m_editor, m_work, m_location), 1);
}

}  // namespace
