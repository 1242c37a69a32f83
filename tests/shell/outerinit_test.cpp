// The outer view's start-up initialisation as a decision table (run type,
// work-folder state, answers, hooks' results), and the clip-art catalogue.
#include "keepsake/shell/OuterInit.h"
#include "keepsake/shell/RunParams.h"
#include "services/core/DataPath.h"
#include "tests/shell/ShellTestSupport.h"

#include <QDir>
#include <QFile>
#include <functional>

using ac::standin::Canned;

namespace {

// What the hooks were asked to do.
struct Calls {
  // Each counter is raised by its hook, so 0 means that the hook was never called. The start-up
  // code sees only the hooks, which makes these numbers the record of the road it took.
  int defaultParam = 0, tempData = 0, album = 0, startDialog = 0, catalogs = 0, modified = 0, photoPanel = 0, close = 0;
  int forgot = 0;
  std::vector<int> initData;  // the from-work flag of each call
  // Holds only files other than the row's own fname, in practice the saved work opened as a
  // replacement; the counter album counts every call.
  std::vector<QString> albums;
  std::vector<int> fired;
};

// New sets up no work folder, WithWork one holding albumcraft_1.xml, and NoWork one with leftovers
// but without that file.
enum Work { New, WithWork, NoWork };

struct Row {
  const char* name;
  uint32_t runType;
  Work work;
  QString fname;
  // Queued in order. A second answer goes to the offer to open the saved work after the work left
  // failed to load.
  std::vector<int> answers;  // recovery question
  // What the hooks of these names return, 1 for success and 0 for failure; they are no expected
  // counts.
  int defaultParam, tempData, album;
  uint32_t pageCnt;
  bool backupHoldsWork;
  int result;
  std::vector<int> texts;
  std::function<void(ac::test::ShellTest&, const Calls&)> check;
  std::vector<int> initResults = {};  // the book load's result of each call (then 1)
  bool savedWork = false;             // the work folder's saved work file is there
};

// The saved work file the rows remember for the work folder.
const QString kSavedWork = QStringLiteral("/home/u/Summer.wqk");

void MakeWork(const QString& folder, bool usable) {
  ASSERT_TRUE(ac::test::WriteFile(folder + "/Parameter.xml", "<Parameter/>"));
  if (usable) ASSERT_TRUE(ac::test::WriteFile(folder + "/albumcraft_1.xml", "<x/>"));
  ASSERT_TRUE(ac::test::WriteFile(folder + "/images/p.jpg", "jpeg"));
}

class OuterInit : public ac::test::ShellTest {};

// The work left is there as it was, nothing of it loaded, no book begun over it.
void ExpectWorkLeftUnasked(ac::test::ShellTest&, const Calls& c) {
  EXPECT_TRUE(QFile::exists(GetDataPath(2) + "/albumcraft_1.xml"));
  EXPECT_TRUE(QFile::exists(GetDataPath(2) + "/images/p.jpg"));
  // The exact content matters: the fetched file in folder 1 has a BookType element, so parameters
  // moved over the work left would show here.
  EXPECT_EQ(ac::test::ReadFile(GetDataPath(2) + "/Parameter.xml"), QByteArray("<Parameter/>"));
  EXPECT_EQ(c.tempData, 0);
  EXPECT_EQ(c.album, 0);
  EXPECT_EQ(c.startDialog, 0);
  EXPECT_TRUE(c.initData.empty());
}

// Each row runs the real decision code on real folders in a fresh home, while loading, dialogs and
// the frame are replaced by counting hooks. The row fixes the state before the start, the answers
// and the hook results. Afterwards the return value, the shown texts and the initialised flag are
// compared for all rows, and the row's own check looks at the folders and counters.
TEST_F(OuterInit, DecisionTable) {
  using ac::kRunCoverFirst;
  using ac::kRunCoverOrder;
  using ac::kRunStandAlone;
  using ac::kRunWithParams;
  // The values after the answers are, in order: results of the parameter, recovery and album
  // hooks, page count, whether the backup holds work, expected result, expected texts and the
  // check. The book load's results and the saved-work flag follow only where a row needs them.
  const std::vector<Row> rows = {
      {"stand-alone, new work folder: start dialog", kRunStandAlone, New, "", {}, 1, 1, 1, 0, false, 1, {},
       [](ac::test::ShellTest&, const Calls& c) {
         EXPECT_EQ(c.startDialog, 1);
         EXPECT_EQ(c.catalogs, 0);  // the start dialog's choices load them
         EXPECT_TRUE(c.initData.empty());
       }},
      {"stand-alone, work left, recovered", kRunStandAlone, WithWork, "", {ac::IDYES}, 1, 1, 1, 0, false, 1, {147},
       [](ac::test::ShellTest&, const Calls& c) {
         // A successful recovery goes through loadTempData first and then loads the book with the
         // from-work flag set. The book is also marked as modified.
         EXPECT_EQ(c.tempData, 1);
         EXPECT_EQ(c.modified, 1);
         EXPECT_EQ(c.catalogs, 1);
         EXPECT_EQ(c.initData, std::vector<int>{1});
         EXPECT_EQ(c.startDialog, 0);
       }},
      {"stand-alone, work left, declined: folder renewed", kRunStandAlone, WithWork, "", {ac::IDNO}, 1, 1, 1, 0, false,
       1, {147},
       [](ac::test::ShellTest&, const Calls& c) {
         EXPECT_EQ(c.tempData, 0);
         EXPECT_EQ(c.startDialog, 1);
         EXPECT_TRUE(QDir(GetDataPath(2)).isEmpty());
       }},
      // A box closed under the question (a logout while it stands) is no answer:
      // the work stays whole and is asked about again at the next start.
      {"stand-alone, work left, the question unanswered: kept whole, no start", kRunStandAlone, WithWork, "",
       {ac::IDCANCEL}, 1, 1, 1, 0, false, 0, {147}, ExpectWorkLeftUnasked},
      {"stand-alone with an album file, the question unanswered: kept whole, nothing opened", kRunStandAlone,
       WithWork, "/home/u/a.wqk", {ac::IDCANCEL}, 1, 1, 1, 0, false, 0, {147}, ExpectWorkLeftUnasked},
      {"parameter start, the question unanswered: kept whole, no start", kRunWithParams, WithWork, "",
       {ac::IDCANCEL}, 1, 1, 1, 0, false, 0, {147},
       [](ac::test::ShellTest& t, const Calls& c) {
         ExpectWorkLeftUnasked(t, c);
         EXPECT_TRUE(QFile::exists(GetDataPath(1) + "/Parameter.xml")) << "the fetched parameters stay where they are";
         // A parameter start that ends early reports close event 0 here, whereas a failed recovery
         // reports 1.
         EXPECT_EQ(c.fired, std::vector<int>{0});
       }},
      {"stand-alone, work left cannot be taken back: kept aside, start dialog", kRunStandAlone, WithWork, "",
       {ac::IDYES}, 1, 0, 1, 0, false, 1, {147, 64221},
       [](ac::test::ShellTest&, const Calls& c) {
         // The recovery hook fails, but a stand-alone start goes on: the folder is renamed to
         // _Damaged, the remembered work is forgotten, and the start dialog opens over an empty
         // work folder.
         EXPECT_EQ(c.close, 0);
         EXPECT_EQ(c.startDialog, 1);
         EXPECT_EQ(c.forgot, 1);
         EXPECT_TRUE(QFile::exists(GetDataPath(2) + "_Damaged/albumcraft_1.xml"));  // kept, not deleted
         EXPECT_TRUE(QDir(GetDataPath(2)).isEmpty());  // not offered again
         EXPECT_TRUE(c.fired.empty());
       }},
      {"stand-alone, work left does not load: kept aside, the saved work offered and opened", kRunStandAlone, WithWork,
       "", {ac::IDYES, ac::IDYES}, 1, 1, 1, 0, false, 1, {147, 64222},
       [](ac::test::ShellTest&, const Calls& c) {
         // The first load, from the work left, returns 0. The second, from the saved work file,
         // has the flag cleared and returns 1, which is why no start dialog follows.
         EXPECT_EQ(c.initData, (std::vector<int>{1, 0}));
         EXPECT_EQ(c.albums, std::vector<QString>{kSavedWork});
         EXPECT_EQ(c.startDialog, 0);
         EXPECT_EQ(c.forgot, 1);
         EXPECT_EQ(c.photoPanel, 1);
         EXPECT_TRUE(QFile::exists(GetDataPath(2) + "_Damaged/albumcraft_1.xml"));
       },
       {0, 1}, true},
      {"stand-alone, work left does not load, the saved work declined: start dialog", kRunStandAlone, WithWork, "",
       {ac::IDYES, ac::IDNO}, 1, 1, 1, 0, false, 1, {147, 64222},
       [](ac::test::ShellTest&, const Calls& c) {
         // With the offer declined no album may be opened. The damaged work is still kept aside
         // and the start ends at the dialog, as it does without a saved work.
         EXPECT_TRUE(c.albums.empty());
         EXPECT_EQ(c.startDialog, 1);
         EXPECT_EQ(c.close, 0);
         EXPECT_TRUE(QFile::exists(GetDataPath(2) + "_Damaged/albumcraft_1.xml"));
       },
       {0}, true},
      {"stand-alone, a second damaged work left: the first kept as .old", kRunStandAlone, WithWork, "", {ac::IDYES}, 1,
       1, 1, 0, false, 1, {147, 64221},
       [](ac::test::ShellTest&, const Calls&) {
         // The set-up put earlier.txt into _Damaged beforehand. That folder must move to
         // _Damaged.old before the new one takes its name, or one of the two would be lost.
         EXPECT_TRUE(QFile::exists(GetDataPath(2) + "_Damaged/albumcraft_1.xml"));
         EXPECT_TRUE(QFile::exists(GetDataPath(2) + "_Damaged.old/earlier.txt"));
       },
       {0}},
      {"stand-alone, no usable work: set aside as the backup", kRunStandAlone, NoWork, "", {}, 1, 1, 1, 0, false, 1, {},
       [](ac::test::ShellTest&, const Calls&) {
         // The leftovers move as a whole folder into the backup, and an empty work folder takes
         // its place.
         EXPECT_TRUE(QFile::exists(GetDataPath(3) + "/images/p.jpg"));
         EXPECT_TRUE(QDir(GetDataPath(2)).exists());
         EXPECT_TRUE(QDir(GetDataPath(2)).isEmpty());
       }},
      {"stand-alone, no usable work, backup holds earlier work: kept", kRunStandAlone, NoWork, "", {}, 1, 1, 1, 0, true,
       1, {},
       [](ac::test::ShellTest&, const Calls&) {
         EXPECT_TRUE(QFile::exists(GetDataPath(3) + ".old/albumcraft_1.xml"));  // the earlier work
         EXPECT_TRUE(QFile::exists(GetDataPath(3) + "/images/p.jpg"));          // this run's leftovers
       }},
      {"stand-alone with an album file that cannot be unpacked: start dialog", kRunStandAlone, New, "/home/u/a.wqk",
       {}, 1, 1, 0, 0, false, 1, {},
       [](ac::test::ShellTest&, const Calls& c) {
         // The album hook was called and failed, so the book load must not be tried. No text is
         // expected from the start-up code itself.
         EXPECT_EQ(c.album, 1);
         EXPECT_EQ(c.close, 0);
         EXPECT_EQ(c.startDialog, 1);
         EXPECT_TRUE(c.initData.empty());
       }},
      {"stand-alone with an album file whose book does not load: told, start dialog", kRunStandAlone, New,
       "/home/u/a.wqk", {}, 1, 1, 1, 0, false, 1, {64220},
       [](ac::test::ShellTest&, const Calls& c) {
         // Unlike the row above, unpacking worked and the book load failed. This is told with text
         // 64220, and the unpacked copy is removed so that the next start does not meet it as work
         // left.
         EXPECT_EQ(c.close, 0);
         EXPECT_EQ(c.startDialog, 1);
         EXPECT_EQ(c.forgot, 1);
         EXPECT_TRUE(QDir(GetDataPath(2)).isEmpty());  // the copy unpacked from the file went
       },
       {0}},
      {"parameters cannot be fetched (told by the fetch)", kRunWithParams, New, "", {}, 0, 1, 1, 0, false, 0, {},
       [](ac::test::ShellTest&, const Calls& c) { EXPECT_EQ(c.fired, std::vector<int>{0}); }},
      {"cover order without a page count", kRunWithParams | kRunCoverOrder, New, "", {}, 1, 1, 1, 0, false, 0, {121},
       [](ac::test::ShellTest&, const Calls& c) {
         // The page count of 0 stops a cover order: text 121 is shown and the frame is closed. A
         // failed fetch fires the same event 0 but shows no text here.
         EXPECT_EQ(c.close, 1);
         EXPECT_EQ(c.fired, std::vector<int>{0});
       }},
      {"ocid start, new folder: parameters moved in, book loaded", kRunWithParams | kRunCoverFirst, New, "", {}, 1, 1, 1,
       0, false, 1, {},
       [](ac::test::ShellTest&, const Calls& c) {
         // The file is moved, not copied: it must be in the work folder and gone from folder 1
         // when the start is done.
         EXPECT_TRUE(QFile::exists(GetDataPath(2) + "/Parameter.xml"));
         EXPECT_FALSE(QFile::exists(GetDataPath(1) + "/Parameter.xml"));
         EXPECT_EQ(c.catalogs, 1);
         EXPECT_EQ(c.initData, std::vector<int>{0});
         EXPECT_EQ(c.photoPanel, 1);
         EXPECT_TRUE(c.fired.empty());
       }},
      {"parameter start, recovery fails", kRunWithParams | kRunCoverFirst, WithWork, "", {ac::IDYES}, 1, 0, 1, 0, false,
       0, {147, 148},
       [](ac::test::ShellTest&, const Calls& c) { EXPECT_EQ(c.fired, std::vector<int>{1}); }},
      {"parameter start, declined: renewed and parameters moved", kRunWithParams, WithWork, "", {ac::IDNO}, 1, 1, 1, 0,
       false, 1, {147},
       [](ac::test::ShellTest&, const Calls&) {
         // Declining clears the old work before the parameters arrive, so the folder holds the new
         // Parameter.xml and nothing of the old book.
         EXPECT_FALSE(QFile::exists(GetDataPath(2) + "/albumcraft_1.xml"));
         EXPECT_TRUE(QFile::exists(GetDataPath(2) + "/Parameter.xml"));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Closes the set-up of the round before, or the framework's own in the first round, so that no
    // folder or shown text carries over from row to row.
    TearDown();
    SetUp();
    ASSERT_TRUE(QDir().mkpath(GetDataPath(1)));
    // The parameter hook below only returns a number and writes nothing, so the file a real fetch
    // would leave is placed here.
    ASSERT_TRUE(ac::test::WriteFile(GetDataPath(1) + "/Parameter.xml", "<Parameter><BookType>1</BookType></Parameter>"));
    if (row.work != New) MakeWork(GetDataPath(2), row.work == WithWork);
    if (row.backupHoldsWork) MakeWork(GetDataPath(3), true);
    // The row is recognised by its name, so renaming it would silently drop this part of its
    // set-up.
    if (std::string(row.name).find("second damaged") != std::string::npos)
      ASSERT_TRUE(ac::test::WriteFile(GetDataPath(2) + "_Damaged/earlier.txt", "kept"));
    // Queued only now, because SetUp clears the prompter.
    for (int a : row.answers) m_prompter.QueueAnswer(a);
    ST_DEFAULT_PARAM param;
    param.m_dwPageCnt = row.pageCnt;
    ac::OuterInitState state;
    state.runType = row.runType;
    state.fname = row.fname;
    // The two flags are handed over rather than found on disk, so they must agree with what
    // MakeWork has just written.
    state.workFolderExisted = row.work != New;
    state.workDataLeft = row.work == WithWork;
    // The state holds a plain pointer to this local record, which has to live until RunOuterInit
    // returns.
    state.param = &param;
    Calls c;
    ac::OuterInitHooks h;
    // The comma operator counts the call first and then returns the row's value; several hooks
    // below do the same.
    h.getDefaultParam = [&] { return ++c.defaultParam, row.defaultParam; };
    h.loadTempData = [&](const QString& w) {
      EXPECT_EQ(w, GetDataPath(2));
      return ++c.tempData, row.tempData;
    };
    h.loadAlbum = [&](const QString& f) {
      if (f != row.fname) c.albums.push_back(f);
      // what unpacking puts into the work folder
      EXPECT_TRUE(ac::test::WriteFile(GetDataPath(2) + "/albumcraft.xml", "<x/>"));
      return ++c.album, row.album;
    };
    h.savedWork = [&](const QString& w) {
      EXPECT_EQ(w, GetDataPath(2));
      return row.savedWork ? kSavedWork : QString();
    };
    h.forgetWork = [&] { ++c.forgot; };
    h.armStartDialog = [&] { ++c.startDialog; };
    h.loadCatalogs = [&] { ++c.catalogs; };
    h.initData = [&](bool fromWork) {
      // The call is recorded before the result is looked up, so the size is the number of this
      // call. With results {0}, the first call returns 0 and a second one 1.
      c.initData.push_back(fromWork ? 1 : 0);
      return c.initData.size() <= row.initResults.size() ? row.initResults[c.initData.size() - 1] : 1;
    };
    h.setModified = [&] { ++c.modified; };
    h.showPhotoPanel = [&] { ++c.photoPanel; };
    h.closeFrame = [&] { ++c.close; };
    h.fireCloseEvent = [&](int id) { c.fired.push_back(id); };
    EXPECT_EQ(ac::RunOuterInit(state, h), row.result);
    // (the two texts of work left that does not open begin alike: the row's saved work tells which)
    EXPECT_EQ(ac::test::ShownTexts(m_prompter, {120, 121, 147, 148, 64220, row.savedWork ? 64222 : 64221}), row.texts);
    // True when the last book load succeeded: calls beyond the listed results return 1, otherwise
    // the last listed result counts. With {0, 1} and two calls that is 1, with {0} and one call 0.
    // The size test comes first, so back() is not reached on an empty list. A row that lists
    // results should list no more than it expects calls.
    const bool loaded = !c.initData.empty() && (c.initData.size() > row.initResults.size() || row.initResults.back());
    EXPECT_EQ(state.dataInitialised, loaded ? 1 : 0);
    if (row.check) row.check(*this, c);
  }
}

TEST_F(OuterInit, ClipArtCatalogue) {
  const QString url = Base() + "/photobook/xml/ClipArts.xml";
  ClipArtFolderList list;
  // The first load, with the service up, also leaves the local copy on which the offline part
  // below depends.
  EXPECT_EQ(ac::InitClipArt(&list, url), 1);
  EXPECT_EQ(list.size(), 5u);  // the program's three folders and the service's two
  EXPECT_TRUE(QFile::exists(GetDataPath(12) + "/ClipArts.xml"));
  // A filled list is answered with 1 and left alone whatever the address; for an empty list an
  // address on this host is refused further down.
  EXPECT_EQ(ac::InitClipArt(&list, "http://elsewhere.example/x.xml"), 1);  // already loaded
  EXPECT_TRUE(m_prompter.Messages().empty());

  // A catalogue that cannot be read is a failure, shown with text 162, and can be tried again.
  m_service->SetCanned("/photobook/xml/Broken.xml", Canned{200, "<ClipArts/>", "text/xml"});
  // Every case takes a list of its own, since a list already loaded would return 1 without trying
  // anything.
  ClipArtFolderList broken;
  EXPECT_EQ(ac::InitClipArt(&broken, Base() + "/photobook/xml/Broken.xml"), 0);
  // Not even the program's own three folders may remain, because a list that is not empty would
  // count as loaded and block another try.
  EXPECT_TRUE(broken.empty());
  EXPECT_EQ(ac::test::ShownTexts(m_prompter, {162}), std::vector<int>{162});

  m_prompter.Clear();
  ClipArtFolderList refused;
  // An address on a foreign host and an empty one both fail without a text, unlike the unreadable
  // catalogue.
  EXPECT_EQ(ac::InitClipArt(&refused, "http://elsewhere.example/ClipArts.xml"), 0);
  EXPECT_EQ(ac::InitClipArt(&refused, QString()), 0);
  EXPECT_TRUE(m_prompter.Messages().empty());

  GoOffline();
  ClipArtFolderList offline;
  EXPECT_EQ(ac::InitClipArt(&offline, url), 1);  // from the local copy
  EXPECT_EQ(offline.size(), 5u);
  // Without the local copy there is no source left, so the same offline call now returns 0, still
  // without a text.
  QFile::remove(GetDataPath(12) + "/ClipArts.xml");
  ClipArtFolderList none;
  EXPECT_EQ(ac::InitClipArt(&none, url), 0);
  EXPECT_TRUE(m_prompter.Messages().empty());
}

}  // namespace
