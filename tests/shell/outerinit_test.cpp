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
  int defaultParam = 0, tempData = 0, album = 0, startDialog = 0, catalogs = 0, modified = 0, photoPanel = 0, close = 0;
  std::vector<int> initData;  // the from-work flag of each call
  std::vector<QString> pages;
  std::vector<int> fired;
};

enum Work { New, WithWork, NoWork };

struct Row {
  const char* name;
  uint32_t runType;
  Work work;
  QString fname;
  std::vector<int> answers;  // recovery question
  int defaultParam, tempData, album;
  uint32_t pageCnt;
  bool backupHoldsWork;
  int result;
  std::vector<int> texts;
  std::function<void(ac::test::ShellTest&, const Calls&)> check;
};

void MakeWork(const QString& folder, bool usable) {
  ASSERT_TRUE(ac::test::WriteFile(folder + "/Parameter.xml", "<Parameter/>"));
  if (usable) ASSERT_TRUE(ac::test::WriteFile(folder + "/albumcraft_1.xml", "<x/>"));
  ASSERT_TRUE(ac::test::WriteFile(folder + "/images/p.jpg", "jpeg"));
}

class OuterInit : public ac::test::ShellTest {};

TEST_F(OuterInit, DecisionTable) {
  using ac::kRunCoverFirst;
  using ac::kRunCoverOrder;
  using ac::kRunStandAlone;
  using ac::kRunWithParams;
  const std::vector<Row> rows = {
      {"stand-alone, new work folder: start dialog", kRunStandAlone, New, "", {}, 1, 1, 1, 0, false, 1, {},
       [](ac::test::ShellTest&, const Calls& c) {
         EXPECT_EQ(c.startDialog, 1);
         EXPECT_EQ(c.catalogs, 0);  // the start dialog's choices load them
         EXPECT_TRUE(c.initData.empty());
       }},
      {"stand-alone, work left, recovered", kRunStandAlone, WithWork, "", {ac::IDYES}, 1, 1, 1, 0, false, 1, {147},
       [](ac::test::ShellTest&, const Calls& c) {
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
      {"stand-alone, recovery fails: new-book page and close", kRunStandAlone, WithWork, "", {ac::IDYES}, 1, 0, 1, 0,
       false, 0, {147},
       [](ac::test::ShellTest& t, const Calls& c) {
         EXPECT_EQ(c.pages, std::vector<QString>{t.Base() + "/photobook/create_num.php"});
         EXPECT_EQ(c.close, 1);
         EXPECT_TRUE(QFile::exists(GetDataPath(2) + "/albumcraft_1.xml"));  // the work stays
         EXPECT_TRUE(c.fired.empty());
       }},
      {"stand-alone, no usable work: set aside as the backup", kRunStandAlone, NoWork, "", {}, 1, 1, 1, 0, false, 1, {},
       [](ac::test::ShellTest&, const Calls&) {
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
      {"stand-alone with an album file that cannot be opened", kRunStandAlone, New, "/home/u/a.wqk", {}, 1, 1, 0, 0,
       false, 0, {},
       [](ac::test::ShellTest&, const Calls& c) {
         EXPECT_EQ(c.album, 1);
         EXPECT_EQ(c.close, 1);
         EXPECT_EQ(c.pages.size(), 1u);
       }},
      {"parameters cannot be fetched", kRunWithParams, New, "", {}, 0, 1, 1, 0, false, 0, {120},
       [](ac::test::ShellTest&, const Calls& c) { EXPECT_EQ(c.fired, std::vector<int>{0}); }},
      {"cover order without a page count", kRunWithParams | kRunCoverOrder, New, "", {}, 1, 1, 1, 0, false, 0, {121},
       [](ac::test::ShellTest&, const Calls& c) {
         EXPECT_EQ(c.close, 1);
         EXPECT_EQ(c.fired, std::vector<int>{0});
       }},
      {"ocid start, new folder: parameters moved in, book loaded", kRunWithParams | kRunCoverFirst, New, "", {}, 1, 1, 1,
       0, false, 1, {},
       [](ac::test::ShellTest&, const Calls& c) {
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
         EXPECT_FALSE(QFile::exists(GetDataPath(2) + "/albumcraft_1.xml"));
         EXPECT_TRUE(QFile::exists(GetDataPath(2) + "/Parameter.xml"));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    ASSERT_TRUE(QDir().mkpath(GetDataPath(1)));
    ASSERT_TRUE(ac::test::WriteFile(GetDataPath(1) + "/Parameter.xml", "<Parameter><BookType>1</BookType></Parameter>"));
    if (row.work != New) MakeWork(GetDataPath(2), row.work == WithWork);
    if (row.backupHoldsWork) MakeWork(GetDataPath(3), true);
    for (int a : row.answers) m_prompter.QueueAnswer(a);
    ST_DEFAULT_PARAM param;
    param.m_dwPageCnt = row.pageCnt;
    ac::OuterInitState state;
    state.runType = row.runType;
    state.fname = row.fname;
    state.workFolderExisted = row.work != New;
    state.workDataLeft = row.work == WithWork;
    state.param = &param;
    Calls c;
    ac::OuterInitHooks h;
    h.getDefaultParam = [&] { return ++c.defaultParam, row.defaultParam; };
    h.loadTempData = [&](const QString& w) {
      EXPECT_EQ(w, GetDataPath(2));
      return ++c.tempData, row.tempData;
    };
    h.loadAlbum = [&](const QString& f) {
      EXPECT_EQ(f, row.fname);
      return ++c.album, row.album;
    };
    h.armStartDialog = [&] { ++c.startDialog; };
    h.loadCatalogs = [&] { ++c.catalogs; };
    h.initData = [&](bool fromWork) {
      c.initData.push_back(fromWork ? 1 : 0);
      return 1;
    };
    h.setModified = [&] { ++c.modified; };
    h.showPhotoPanel = [&] { ++c.photoPanel; };
    h.openPage = [&](const QString& url) { c.pages.push_back(url); };
    h.closeFrame = [&] { ++c.close; };
    h.fireCloseEvent = [&](int id) { c.fired.push_back(id); };
    EXPECT_EQ(ac::RunOuterInit(state, h), row.result);
    EXPECT_EQ(ac::test::ShownTexts(m_prompter, {120, 121, 147, 148}), row.texts);
    EXPECT_EQ(state.dataInitialised, c.initData.empty() ? 0 : 1);
    if (row.check) row.check(*this, c);
  }
}

TEST_F(OuterInit, ClipArtCatalogue) {
  const QString url = Base() + "/photobook/xml/ClipArts.xml";
  ClipArtFolderList list;
  EXPECT_EQ(ac::InitClipArt(&list, url), 1);
  EXPECT_EQ(list.size(), 5u);  // the program's three folders and the service's two
  EXPECT_TRUE(QFile::exists(GetDataPath(12) + "/ClipArts.xml"));
  EXPECT_EQ(ac::InitClipArt(&list, "http://elsewhere.example/x.xml"), 1);  // already loaded
  EXPECT_TRUE(m_prompter.Messages().empty());

  // A catalogue that cannot be read is a failure, shown with text 162, and can be tried again.
  m_service->SetCanned("/photobook/xml/Broken.xml", Canned{200, "<ClipArts/>", "text/xml"});
  ClipArtFolderList broken;
  EXPECT_EQ(ac::InitClipArt(&broken, Base() + "/photobook/xml/Broken.xml"), 0);
  EXPECT_TRUE(broken.empty());
  EXPECT_EQ(ac::test::ShownTexts(m_prompter, {162}), std::vector<int>{162});

  m_prompter.Clear();
  ClipArtFolderList refused;
  EXPECT_EQ(ac::InitClipArt(&refused, "http://elsewhere.example/ClipArts.xml"), 0);
  EXPECT_EQ(ac::InitClipArt(&refused, QString()), 0);
  EXPECT_TRUE(m_prompter.Messages().empty());

  GoOffline();
  ClipArtFolderList offline;
  EXPECT_EQ(ac::InitClipArt(&offline, url), 1);  // from the local copy
  EXPECT_EQ(offline.size(), 5u);
  QFile::remove(GetDataPath(12) + "/ClipArts.xml");
  ClipArtFolderList none;
  EXPECT_EQ(ac::InitClipArt(&none, url), 0);
  EXPECT_TRUE(m_prompter.Messages().empty());
}

}  // namespace
