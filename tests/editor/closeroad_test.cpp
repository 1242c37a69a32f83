// The editor's close road: which answers close the program, and when the work
// folder (the only copy of unsaved edits) is deleted.
#include "editor/Autosave.h"
#include "editor/CloseRoad.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

TEST(CloseRoad, AnswersAndTheWorkFolder) {
  struct Case {
    const char* name;
    int modified;
    int makeBookDone;
    std::vector<int> answers;  // to 333, then 331
    int saveResult;
    int closes;
    bool workDeleted;
    int questions;
    bool desktopEnd = false;  // a logout: nothing is asked
  };
  const Case cases[] = {
      {"unmodified: no question", 0, 0, {}, 1, 1, true, 0},
      {"order made: no question", 1, 1, {}, 1, 1, true, 0},
      {"cancel", 1, 0, {ac::IDCANCEL}, 1, 0, false, 1},
      {"no: edits dropped", 1, 0, {ac::IDNO}, 1, 1, true, 1},
      {"yes: saved", 1, 0, {ac::IDYES}, 1, 1, true, 1},
      {"yes: save dialog cancelled", 1, 0, {ac::IDYES}, 2, 0, false, 1},
      {"save failed, stay", 1, 0, {ac::IDYES, ac::IDNO}, 0, 0, false, 2},
      {"save failed, close: the work is kept", 1, 0, {ac::IDYES, ac::IDYES}, 0, 1, false, 2},
      {"desktop end, unsaved: the work is kept", 1, 0, {}, 1, 1, false, 0, true},
      {"desktop end, saved: nothing is left", 0, 0, {}, 1, 1, true, 0, true},
      {"desktop end, order made: nothing is left", 1, 1, {}, 1, 1, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ac::ScriptedPrompter prompter;
    ac::SetPrompter(&prompter);
    for (int a : c.answers) prompter.QueueAnswer(a);
    QStringList deleted;
    int event = -1;
    ac::CloseHooks hooks;
    hooks.saveUserData = [&] { return c.saveResult; };
    hooks.deleteFolder = [&](const QString& f) {
      deleted << f;
      return true;
    };
    hooks.fireCloseEvent = [&](int e) { event = e; };
    ac::CloseInputs in;
    in.modified = c.modified;
    in.makeBookDone = c.makeBookDone;
    in.desktopEnd = c.desktopEnd;
    in.workFolder = "/data/Temp";
    in.imagesFolder = "/data/images";
    EXPECT_EQ(ac::RunEditorClose(in, hooks), c.closes);
    EXPECT_EQ(deleted.contains("/data/Temp"), c.workDeleted);
    EXPECT_EQ(int(prompter.Messages().size()), c.questions);
    EXPECT_EQ(event, c.closes ? 0 : -1);
    ac::SetPrompter(nullptr);
  }
}

TEST(CloseRoad, CoverOrderModeAsksNothing) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  ac::CloseInputs in;
  in.modified = 1;
  in.runType = 8 | 4;
  in.orderSent = 0;
  int event = -1;
  ac::CloseHooks hooks;
  hooks.fireCloseEvent = [&](int e) { event = e; };
  EXPECT_EQ(ac::RunEditorClose(in, hooks), 1);
  EXPECT_TRUE(prompter.Messages().empty());
  EXPECT_EQ(event, 1);
  ac::SetPrompter(nullptr);
}

// A saved work's folder is deleted at the close; a desktop's end may stop
// the program inside a long deletion (hundreds of photos). The start offers
// a folder that holds Parameter.xml and an album: Parameter.xml goes first,
// so whatever is left is never offered as work, whole or half deleted.
TEST(CloseRoad, AWorkFolderStopsBeingWorkBeforeItsPhotosGo) {
  QTemporaryDir dir;
  const QString work = dir.filePath(QStringLiteral("Temp"));
  ASSERT_TRUE(QDir().mkpath(work));
  // Written first, as a work folder's is: a folder lists its files newest
  // first on some file systems, in the order of their names' hashes on others.
  QStringList names{QStringLiteral("Parameter.xml"), QStringLiteral("albumcraft.xml"),
                    QStringLiteral("albumcraft_temp.xml")};
  for (int i = 0; i < 400; ++i) names << QStringLiteral("%1.jpg").arg(4410000 + i);
  for (const QString& name : names) {
    QFile f(work + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(work).constData(), IN_DELETE), 0);

  ASSERT_TRUE(ac::DeleteWorkFolder(work));
  EXPECT_FALSE(QDir(work).exists());
  alignas(inotify_event) char events[64 * 1024];
  const ssize_t got = read(watch, events, sizeof events);
  close(watch);
  ASSERT_GT(got, 0);
  const auto* first = reinterpret_cast<const inotify_event*>(events);
  ASSERT_GT(first->len, 0u);
  EXPECT_STREQ(first->name, "Parameter.xml");
}

}  // namespace

