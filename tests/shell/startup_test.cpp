// The start-up chain as a decision table: each row sets up the service, the
// home folder and the command line, runs the chain headless and checks how it
// ended, its exit code, the texts shown and what it left behind.
#include "keepsake/shell/GuideInfo.h"
#include "keepsake/shell/StartupChain.h"
#include "platform/AtomicFile.h"
#include "platform/Constants.h"
#include "services/core/DataPath.h"
#include "services/files/FolderSize.h"
#include "services/files/TarMemoryMapped.h"
#include "services/files/WorkAside.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/CustomersFolder.h"
#include "tests/support/PipeReleaser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ac::StartupEnd;
using ac::StartupHooks;
using ac::StartupState;
using ac::standin::Canned;
using ac::standin::Failure;

namespace {

// The string-table ids the prompter's messages are matched against at the end of each row. A row
// that expects a new text needs its id here as well.
const std::vector<int> kTexts = {101, 106, 108, 109, 111, 112, 116, 335, 388, 389, 436, 64200};

// Starts no process: Launch keeps the arguments for the loop's checks and answers as the row
// asked, so a row with updater 2 sees a launch that was tried and failed.
class FakeUpdater : public ac::IUpdaterLauncher {
public:
  explicit FakeUpdater(bool starts) : m_starts(starts) {}
  ac::UpdaterStart Launch(const QStringList& arguments) override {
    m_calls.push_back(arguments);
    return m_starts ? ac::UpdaterStart::Started : ac::UpdaterStart::Failed;
  }
  bool m_starts;
  std::vector<QStringList> m_calls;
};

class FakeProgress : public ac::IStartupProgress {
public:
  void SetText(const QString& title, const QString& message, int steps) override {
    m_title = title;
    m_message = message;
    m_steps = steps;
  }
  // SetPosition puts the bar at value; with another mode the value is ignored and the bar moves on
  // by one.
  void Step(int mode, int value) override { m_last = mode == SetPosition ? value : m_last + 1; }
  QString m_title, m_message;
  int m_steps = 0;
  int m_last = 0;
};

// What each row sees besides the state.
struct Seen {
  std::vector<QString> notices;
  std::vector<QString> pages;
  // Stays null unless the chain asks for a progress window, so a check must test it before use.
  FakeProgress* progress = nullptr;
  int resourceUpdates = 0;
};

// Adds to the shell fixture the helpers that build saved-work archives and put odd things at the
// log's path. They are called from a row's setup, after SetUp has made the row's home folder and
// before the chain runs, so that the chain finds their files.
class StartupChain : public ac::test::ShellTest {
public:
  // A saved-work archive of a folder "Temp" holding images/a.jpg.
  QString MakeArchive() {
    const QString source = Home() + QStringLiteral("/src/Temp");
    EXPECT_TRUE(ac::test::WriteFile(source + QStringLiteral("/images/a.jpg"), QByteArray(3000, 'j')));
    // The album names no photo, so the extracted picture keeps the name it has in the archive,
    // a.jpg.
    EXPECT_TRUE(ac::test::WriteFile(source + QStringLiteral("/albumcraft.xml"), "<x/>"));
    return Pack(source, QStringLiteral("work.wqk"));
  }
  // The saved work of the folder source, as saved/<name>.
  QString Pack(const QString& source, const QString& name) {
    uint64_t size = 0;
    // The total size is taken first, because CreateTarFile wants it as an argument. The archive's
    // base name matters too: work.wqk is later extracted to saved/work.
    EXPECT_TRUE(GetDirectorySize(source, size, true, nullptr));
    const QString archive = Home() + QStringLiteral("/saved/") + name;
    QDir().mkpath(Home() + QStringLiteral("/saved"));
    TarMemoryMapped tar;
    EXPECT_TRUE(tar.CreateTarFile(source, archive, nullptr, size, false));
    return archive;
  }
  // A saved work whose photos are numbered copies: two copies of one source, two sources
  // of the same name from different folders, and a picture the album does not name.
  QString MakeNumberedArchive() {
    // The same bytes mark the copies of one source: 111 and 222 both hold '1'. The untar row tells
    // from the content which copy ended up under which name.
    const QString source = Home() + QStringLiteral("/src2/Temp");
    const QString images = source + QStringLiteral("/images/");
    EXPECT_TRUE(ac::test::WriteFile(images + "111.jpg", QByteArray(3000, '1')));
    EXPECT_TRUE(ac::test::WriteFile(images + "222.jpg", QByteArray(3000, '1')));
    EXPECT_TRUE(ac::test::WriteFile(images + "333.jpg", QByteArray(3000, '3')));
    EXPECT_TRUE(ac::test::WriteFile(images + "444.jpg", QByteArray(3000, '4')));
    EXPECT_TRUE(ac::test::WriteFile(images + "555.jpg", QByteArray(3000, '5')));
    const QString work = QStringLiteral("C:\\Users\\u\\Temp\\images\\");
    // FilePath is where the photo came from and gives the extracted name. FileName is the numbered
    // copy and can tie the entry to a file in the archive only by its last part, as the Windows
    // folder in front of it does not exist there.
    auto image = [&](const QString& from, const char* copy) {
      return QStringLiteral("<Image ImageType=\"1\" FilePath=\"") + from + QStringLiteral("\" FileName=\"") + work +
             QString::fromLatin1(copy) + QStringLiteral("\"/>");
    };
    EXPECT_TRUE(ac::test::WriteFile(
        source + QStringLiteral("/albumcraft.xml"),
        (QStringLiteral("<TemplateData><Page>") +
         image(QStringLiteral("C:\\photos\\beach.jpg"), "111.jpg") +
         image(QStringLiteral("C:\\photos\\beach.jpg"), "222.jpg") +
         image(QStringLiteral("/home/u/trip/beach.jpg"), "333.jpg") + image(QStringLiteral("/home/u/trip/海.jpg"), "444.jpg") +
         image(QStringLiteral("../../escape.jpg/.."), "555.jpg") + QStringLiteral("</Page></TemplateData>"))
            .toUtf8()));
    return Pack(source, QStringLiteral("trip.wqk"));
  }
  // Something that is no regular file at the log's path, made by make
  // (given the path); a pipe is watched for a start that waits on it.
  void PutAtLog(const std::function<bool(const QString&)>& make) {
    const QString log = GetProgramDataFolder() + QStringLiteral("/albumcraft.log");
    // The folder may not exist yet in a fresh home, and it must before make can put anything at
    // the log's path.
    ASSERT_TRUE(QDir().mkpath(GetProgramDataFolder()));
    ASSERT_TRUE(make(log));
    m_logWatch = std::make_unique<ac::test::PipeWatch>(QStringList{log}, ac::test::PipeWatch::kWrites);
  }
  std::unique_ptr<ac::test::PipeWatch> m_logWatch;
  // The log's name a link, symbolic or hard, to another file of the user's
  // larger than a part of the log.
  void LinkLogToOther(bool hard) {
    PutAtLog([this, hard](const QString& path) {
      const QString other = Home() + QStringLiteral("/other.txt");
      if (!ac::test::WriteFile(other, OtherFile())) return false;
      if (!hard) return QFile::link(other, path);
      // QFile::link makes symbolic links here; a hard link needs the system call, with both names
      // in the file system's own encoding.
      return ::link(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0;
    });
  }
  // The program runs without a log, the other file as it was, nothing put aside.
  static void OtherFileKept(StartupChain& t, const StartupState& s, const Seen&) {
    EXPECT_EQ(s.log, nullptr);
    // Compares inside EXPECT_TRUE, since a failing EXPECT_EQ would print both contents of more
    // than 5 MiB.
    EXPECT_TRUE(ac::test::ReadFile(t.Home() + QStringLiteral("/other.txt")) == OtherFile()) << "the linked file as it was";
    EXPECT_FALSE(QFileInfo::exists(GetProgramDataFolder() + QStringLiteral("/albumcraft.1.log")));
  }
  static const QByteArray& OtherFile() {
    // Built once and shared by the setup that writes it and the check that compares it. Each line
    // carries the offset it starts at, so no two are alike: the first ends in 0 and is 25 bytes
    // long, and the second ends in 25.
    static const QByteArray other = [] {
      QByteArray lines;
      while (lines.size() < 5 * (1 << 20)) lines += "a line of another file " + QByteArray::number(lines.size()) + '\n';
      return lines;
    }();
    return other;
  }
};

// One run of the chain. setup changes the disk, the service or the arguments before it; the three
// settings after that feed the hooks; end, exitCode and texts are compared by the loop, and check
// looks at what is left. setup and check may be null.
struct Row {
  const char* name;
  std::function<void(StartupChain&, QStringList& args)> setup;
  bool firstInstance;
  int updater;  // 0 none, 1 starts, 2 fails to start
  bool resourcesOk;
  StartupEnd end;
  int exitCode;
  // The order counts: two rows expect 335 before 116, although kTexts lists 116 first.
  std::vector<int> texts;
  std::function<void(StartupChain&, const StartupState&, const Seen&)> check;
};

void ServeVersion(StartupChain& t, const std::string& line) {
  t.m_service->SetCanned("/ksake/ver_chk.txt", Canned{200, line});
}
// ShowDisplay 0000 shows the notice, and 9999 suppresses it together with its Run value; stop is
// understood in upper and lower case. An empty pass leaves the LoginPass element out rather than
// writing an empty one.
void ServeNotice(StartupChain& t, const std::string& display, const std::string& run, const std::string& pass = "") {
  t.m_service->SetCanned("/photobook/notice_chk.php",
                         Canned{200,
                                "<?xml version=\"1.0\"?><r><Information>" +
                                    (pass.empty() ? std::string() : "<LoginPass>" + pass + "</LoginPass>") +
                                    "</Information><Notice><ShowDisplay>" + display +
                                    "</ShowDisplay><URL>http://127.0.0.1/n.html</URL><Run>" + run +
                                    "</Run><Width>640</Width><Height>480</Height></Notice></r>",
                                "text/xml"});
}

TEST_F(StartupChain, DecisionTable) {
  const std::vector<Row> rows = {
      {"online, all current", nullptr, true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain& t, const StartupState& s, const Seen& seen) {
         EXPECT_EQ(s.run.m_dwRunType, ac::kRunStandAlone);
         EXPECT_TRUE(s.guideFromService);
         EXPECT_FLOAT_EQ(s.guide.m_Cover[0].m_fAvr, 0.3f);  // the stand-in's table, not the seed
         EXPECT_TRUE(QFile::exists(ac::LocalGuideFile()));  // kept for offline starts
         EXPECT_EQ(s.m_strParamURL, t.Base() + "/photobook/GetNewParameter.php");
         EXPECT_EQ(s.m_bWorkFolderExisted, 0);
         EXPECT_EQ(s.m_bLoginPass, 0);
         EXPECT_TRUE(seen.notices.empty());
         EXPECT_EQ(seen.resourceUpdates, 1);
         EXPECT_TRUE(QFile::exists(GetProgramDataFolder() + "/albumcraft.log"));
         EXPECT_FALSE(QFile::exists(GetDataPath(11) + "/albumcraft.log")) << "every order empties that folder";
       }},
      {"offline first start: spine table seeded",
       [](StartupChain& t, QStringList&) { t.GoOffline(); }, true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain&, const StartupState& s, const Seen&) {
         EXPECT_FALSE(s.guideFromService);
         EXPECT_FLOAT_EQ(s.guide.m_Cover[0].m_fAvr, 0.275f);
         EXPECT_EQ(s.guide.m_HardCover[5].m_lstSpine.size(), 4u);
         // Being offline is no failure of the version check: the run goes on without a parameter
         // address. A service that answers 503 for the version file ends the start instead.
         EXPECT_TRUE(s.m_strParamURL.isEmpty());
       }},
      {"offline with a broken local spine table",
       [](StartupChain& t, QStringList&) {
         // The seed is used when there is no local table, not when there is a broken one: the
         // unclosed XML ends the start.
         ASSERT_TRUE(ac::test::WriteFile(ac::LocalGuideFile(), "<GuideData><Cover>"));
         t.GoOffline();
       },
       true, 0, true, StartupEnd::GuideTable, 1, {335, 116}, nullptr},
      {"spine table fetch fails online",
       [](StartupChain& t, QStringList&) {
         // A reachable service that fails ends the start as well; the seed, which the offline row
         // gets, does not step in.
         t.m_service->Script("/photobook/xml/GuideLineHeight_v2.xml", Failure{.status = 500});
       },
       true, 0, true, StartupEnd::GuideTable, 1, {335, 116}, nullptr},
      {"notice shown, run on", [](StartupChain& t, QStringList&) { ServeNotice(t, "0000", "go", "1"); }, true, 0, true,
       StartupEnd::Run, 0, {},
       [](StartupChain&, const StartupState& s, const Seen& seen) {
         ASSERT_EQ(seen.notices.size(), 1u);
         EXPECT_EQ(seen.notices[0], "http://127.0.0.1/n.html 640x480");
         EXPECT_EQ(s.m_bLoginPass, 0);  // plain http: the login is never skipped
       }},
      {"notice says STOP", [](StartupChain& t, QStringList&) { ServeNotice(t, "0000", "STOP"); }, true, 0, true,
       StartupEnd::NoticeStop, 0, {},
       [](StartupChain&, const StartupState&, const Seen& seen) { EXPECT_EQ(seen.notices.size(), 1u); }},
      {"notice 9999 with stop is no notice", [](StartupChain& t, QStringList&) { ServeNotice(t, "9999", "stop"); },
       true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain&, const StartupState&, const Seen& seen) { EXPECT_TRUE(seen.notices.empty()); }},
      {"notice unreachable is silent",
       [](StartupChain& t, QStringList&) { t.m_service->Script("/photobook/notice_chk.php", Failure{.status = 500}); },
       true, 0, true, StartupEnd::Run, 0, {}, nullptr},
      {"version file unreachable",
       [](StartupChain& t, QStringList&) { t.m_service->Script("/ksake/ver_chk.txt", Failure{.status = 503}); }, true,
       0, true, StartupEnd::VersionUnknown, 1, {106, 108}, nullptr},
      {"version file of three fields", [](StartupChain& t, QStringList&) { ServeVersion(t, "1.0.0.0,a,b"); }, true, 0,
       true, StartupEnd::VersionUnknown, 1, {108}, nullptr},
      {"version differs, no updater: text 109 and the new-book page",
       [](StartupChain& t, QStringList&) { ServeVersion(t, "9.9.9.9,--update,latest,/photobook/p.php"); }, true, 0,
       true, StartupEnd::UpdateFailed, 1, {109},
       [](StartupChain& t, const StartupState&, const Seen& seen) {
         ASSERT_EQ(seen.pages.size(), 1u);
         EXPECT_EQ(seen.pages[0], t.Base() + "/photobook/create_num.php");
       }},
      {"version differs, updater starts",
       [](StartupChain& t, QStringList&) { ServeVersion(t, "9.9.9.9,--update,x; rm -rf ~,/p"); }, true, 1, true,
       StartupEnd::UpdateHandedOver, 0, {}, nullptr},
      {"version differs, updater fails to start",
       [](StartupChain& t, QStringList&) { ServeVersion(t, "9.9.9.9,a,b,c"); }, true, 2, true,
       StartupEnd::UpdateFailed, 1, {109}, nullptr},
      {"version equal, parameter address elsewhere is refused",
       [](StartupChain& t, QStringList&) { ServeVersion(t, "1.0.0.0,a,b,http://elsewhere.example/p.php"); }, true, 0,
       true, StartupEnd::Run, 0, {},
       [](StartupChain&, const StartupState& s, const Seen&) { EXPECT_TRUE(s.m_strParamURL.isEmpty()); }},
      {"second instance", nullptr, false, 0, true, StartupEnd::SecondInstance, 0, {101},
       [](StartupChain&, const StartupState&, const Seen&) {
         // A second instance ends before the log is opened, so it leaves the first one's file
         // alone.
         EXPECT_FALSE(QFileInfo::exists(GetProgramDataFolder() + "/albumcraft.log"));
       }},
      {"second instance still honours a stopping notice",
       [](StartupChain& t, QStringList&) { ServeNotice(t, "0000", "stop"); }, false, 0, true, StartupEnd::NoticeStop,
       0, {101}, nullptr},
      {"resource update fails", nullptr, true, 0, false, StartupEnd::ResourceUpdate, 1, {436}, nullptr},
      {"untar extracts and ends",
       [](StartupChain& t, QStringList& args) { args << "-untar" << t.MakeArchive(); }, true, 0, true,
       StartupEnd::Extracted, 0, {389},
       [](StartupChain& t, const StartupState&, const Seen& seen) {
         // The files of images/ land directly in a folder beside the archive and named after it:
         // saved/work.wqk gives saved/work/a.jpg.
         EXPECT_TRUE(QFile::exists(t.Home() + "/saved/work/a.jpg"));
         ASSERT_NE(seen.progress, nullptr);
         EXPECT_EQ(seen.progress->m_steps, 100);
         // Text 104 goes to the progress window and not to the prompter, so it is missing from the
         // row's texts.
         EXPECT_EQ(seen.progress->m_title, LoadFormatString(104));
         EXPECT_EQ(seen.resourceUpdates, 0);
       }},
      {"untar gives the photos their own names and says where they are",
       [](StartupChain& t, QStringList& args) { args << "-untar" << t.MakeNumberedArchive(); }, true, 0, true,
       StartupEnd::Extracted, 0, {389},
       [](StartupChain& t, const StartupState&, const Seen&) {
         const QString folder = t.Home() + "/saved/trip";
         QStringList names = QDir(folder).entryList(QDir::Files);
         // Sorting by code unit makes the expected list independent of the folder's order: a space
         // is below a full stop, which puts "beach (2).jpg" before "beach.jpg".
         names.sort();
         // one picture per source, under its own name; the refused name keeps the copy's
         EXPECT_EQ(names, (QStringList{"555.jpg", "beach (2).jpg", "beach.jpg", QStringLiteral("海.jpg")}));
         // 111 and 222 share a source and become one beach.jpg; 333 has the same name from another
         // folder, so it gets the (2).
         EXPECT_EQ(ac::test::ReadFile(folder + "/beach.jpg"), QByteArray(3000, '1'));
         EXPECT_EQ(ac::test::ReadFile(folder + "/beach (2).jpg"), QByteArray(3000, '3'));
         EXPECT_TRUE(t.m_prompter.Messages().back().text.contains(folder));
       }},
      {"untar of a broken archive",
       [](StartupChain& t, QStringList& args) {
         // 700 bytes are more than a tar header's 512, and filled with x they hold no valid
         // header.
         ASSERT_TRUE(ac::test::WriteFile(t.Home() + "/bad.wqk", QByteArray(700, 'x')));
         args << "-untar" << t.Home() + "/bad.wqk";
       },
       true, 0, true, StartupEnd::ExtractFailed, 1, {388}, nullptr},
      {"work left by an abnormal end",
       [](StartupChain&, QStringList&) {
         // Work counts as left when the folder holds Parameter.xml and an album file, either
         // albumcraft_temp.xml as here or albumcraft.xml; a later row shows that Parameter.xml
         // alone is not enough.
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(2) + "/Parameter.xml", "<Parameter/>"));
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(2) + "/albumcraft_temp.xml", "<x/>"));
       },
       true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain&, const StartupState& s, const Seen&) {
         EXPECT_EQ(s.m_bWorkFolderExisted, 1);
         EXPECT_EQ(s.m_bWorkDataLeft, 1);
       }},
      {"work left, cover-order mode never offers it",
       [](StartupChain&, QStringList& args) {
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(2) + "/Parameter.xml", "<Parameter/>"));
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(2) + "/albumcraft.xml", "<x/>"));
         args << "-pcid" << "P1";
       },
       true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain&, const StartupState& s, const Seen&) {
         EXPECT_EQ(s.m_bWorkFolderExisted, 1);
         // Without -pcid these same files would be offered; the run type alone keeps the flag at
         // 0, while m_bWorkFolderExisted still says that the folder was there.
         EXPECT_EQ(s.m_bWorkDataLeft, 0);
         EXPECT_EQ(s.run.m_dwRunType, ac::kRunWithParams | ac::kRunCoverOrder);
       }},
      {"an open of other work died after setting the work aside: it comes back and is offered",
       [](StartupChain&, QStringList&) {
         // GetDataPath(3) is where the user's work waits while another is opened, and
         // GetDataPath(2) is the work folder. The mark lies in the folder set aside, and that
         // tells the start to bring it back over the half-opened one.
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(3) + "/Parameter.xml", "<Parameter/>"));
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(3) + "/albumcraft_temp.xml", "<mine/>"));
         ASSERT_TRUE(ac::MarkOpening(GetDataPath(3)));
         // the other work, unpacked whole or not
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(2) + "/Parameter.xml", "<Parameter/>"));
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(2) + "/albumcraft.xml", "<other/>"));
       },
       true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain&, const StartupState& s, const Seen&) {
         EXPECT_EQ(s.m_bWorkFolderExisted, 1);
         EXPECT_EQ(s.m_bWorkDataLeft, 1);
         // The contents tell the two works apart: <mine/> is back, and the other work's
         // albumcraft.xml is gone rather than merged with it.
         EXPECT_EQ(ac::test::ReadFile(GetDataPath(2) + "/albumcraft_temp.xml"), "<mine/>");
         EXPECT_FALSE(QFile::exists(GetDataPath(2) + "/albumcraft.xml"));
         EXPECT_FALSE(QFile::exists(ac::OpeningMarkPath(GetDataPath(2))));
         EXPECT_FALSE(QFileInfo::exists(GetDataPath(3)));
       }},
      {"an open died while the work folder was away: it comes back",
       [](StartupChain&, QStringList&) {
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(3) + "/Parameter.xml", "<Parameter/>"));
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(3) + "/albumcraft.xml", "<mine/>"));
         ASSERT_TRUE(ac::MarkOpening(GetDataPath(3)));
         // Leaves the state between the two moves: the work aside with its mark, and no work
         // folder at all.
         QDir(GetDataPath(2)).removeRecursively();
       },
       true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain&, const StartupState& s, const Seen&) {
         EXPECT_EQ(s.m_bWorkFolderExisted, 1);
         EXPECT_EQ(s.m_bWorkDataLeft, 1);
         EXPECT_EQ(ac::test::ReadFile(GetDataPath(2) + "/albumcraft.xml"), "<mine/>");
       }},
      {"an open died after setting the work aside, the other work a link to the customer's folder",
       [](StartupChain& t, QStringList&) {
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(3) + "/Parameter.xml", "<Parameter/>"));
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(3) + "/albumcraft.xml", "<mine/>"));
         ASSERT_TRUE(ac::MarkOpening(GetDataPath(3)));
         ASSERT_NO_FATAL_FAILURE(ac::test::MakeCustomersFolder(t.Home() + "/Pictures"));
         // The link takes the place of the work folder, so removing the other work must remove the
         // link alone; following it would delete the customer's pictures.
         ASSERT_NO_FATAL_FAILURE(ac::test::LinkInPlace(GetDataPath(2), t.Home() + "/Pictures"));
       },
       true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain& t, const StartupState& s, const Seen&) {
         EXPECT_EQ(s.m_bWorkDataLeft, 1);
         EXPECT_FALSE(QFileInfo(GetDataPath(2)).isSymLink());
         EXPECT_EQ(ac::test::ReadFile(GetDataPath(2) + "/albumcraft.xml"), "<mine/>");
         ac::test::ExpectCustomersFolderWhole(t.Home() + "/Pictures");
       }},
      {"an open died before setting the work aside: the mark is dropped",
       [](StartupChain&, QStringList&) {
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(2) + "/Parameter.xml", "<Parameter/>"));
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(2) + "/albumcraft.xml", "<mine/>"));
         // Here the mark lies in the work folder itself, as nothing has been moved yet. There is
         // nothing to bring back: the work stays and only the mark goes.
         ASSERT_TRUE(ac::MarkOpening(GetDataPath(2)));
       },
       true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain&, const StartupState& s, const Seen&) {
         EXPECT_EQ(s.m_bWorkDataLeft, 1);
         EXPECT_EQ(ac::test::ReadFile(GetDataPath(2) + "/albumcraft.xml"), "<mine/>");
         EXPECT_FALSE(QFile::exists(ac::OpeningMarkPath(GetDataPath(2))));
       }},
      // A folder of the program's own that cannot be made (a read-only home;
      // a file stands in its place here, which stops root as well): the user
      // is told which one, and the program ends.
      {"the program data folder cannot be made",
       [](StartupChain&, QStringList&) { ASSERT_TRUE(ac::test::WriteFile(GetProgramDataFolder(), "x")); }, true, 0,
       true, StartupEnd::NoProgramData, 1, {64200},
       [](StartupChain& t, const StartupState&, const Seen&) {
         EXPECT_TRUE(t.m_prompter.Messages().back().text.contains(GetProgramDataFolder()));
       }},
      {"the documents folder cannot be made",
       [](StartupChain&, QStringList&) {
         // The file takes the place of the parent folder, so creating the documents folder below
         // it fails.
         ASSERT_TRUE(ac::test::WriteFile(QFileInfo(GetDataPath(1)).absolutePath(), "x"));
       },
       true, 0, true, StartupEnd::NoDocuments, 1, {64200},
       [](StartupChain&, const StartupState& s, const Seen&) {
         // The log is opened before the documents folder is made, so it is already there when that
         // step fails.
         EXPECT_NE(s.log, nullptr) << "the log tells support as well";
       }},
      {"the work folder cannot be made",
       [](StartupChain&, QStringList&) { ASSERT_TRUE(ac::test::WriteFile(GetDataPath(2), "x")); }, true, 0, true,
       StartupEnd::WorkFolder, 1, {64200},
       [](StartupChain& t, const StartupState&, const Seen&) {
         EXPECT_TRUE(t.m_prompter.Messages().back().text.contains(GetDataPath(2)));
       }},
      // The log's path holds what is no regular file: the start neither
      // waits on it nor ends, and the program runs without a log.
      {"the log is a pipe nobody reads",
       [](StartupChain& t, QStringList&) {
         // Opening a pipe for writing normally blocks until somebody opens it for reading, so a
         // plain open of the log would hang the start here.
         t.PutAtLog([](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; });
       },
       true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain& t, const StartupState& s, const Seen&) {
         EXPECT_FALSE(t.m_logWatch->Done()) << "the start waited for a reader of the pipe";
         EXPECT_EQ(s.log, nullptr);
       }},
      {"the log is a folder",
       [](StartupChain& t, QStringList&) { t.PutAtLog([](const QString& path) { return QDir().mkpath(path); }); },
       true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain& t, const StartupState& s, const Seen&) {
         EXPECT_FALSE(t.m_logWatch->Done());
         EXPECT_EQ(s.log, nullptr);
         EXPECT_TRUE(QFileInfo(GetProgramDataFolder() + "/albumcraft.log").isDir());
       }},
      // A link at the log's name (symbolic or hard) to another file larger
      // than a part: the start neither writes nor trims it, and the
      // program runs without a log.
      {"the log is a symbolic link to another file", [](StartupChain& t, QStringList&) { t.LinkLogToOther(false); },
       true, 0, true, StartupEnd::Run, 0, {}, &StartupChain::OtherFileKept},
      {"the log is a hard link of another file", [](StartupChain& t, QStringList&) { t.LinkLogToOther(true); },
       true, 0, true, StartupEnd::Run, 0, {}, &StartupChain::OtherFileKept},
      {"work folder with parameters only",
       [](StartupChain&, QStringList&) {
         ASSERT_TRUE(ac::test::WriteFile(GetDataPath(2) + "/Parameter.xml", "<Parameter/>"));
       },
       true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain&, const StartupState& s, const Seen&) {
         EXPECT_EQ(s.m_bWorkFolderExisted, 1);
         EXPECT_EQ(s.m_bWorkDataLeft, 0);
       }},
      {"a run that was killed saving: its half-written archive goes at the start",
       [](StartupChain& t, QStringList&) {
         const QString docs = t.Home() + QStringLiteral("/Documents");
         ASSERT_TRUE(ac::test::WriteFile(docs + "/Book.wqk", "saved"));
         ASSERT_TRUE(QDir().mkpath(GetProgramDataFolder()));  // made by the run's start
         // The write needs a process of its own that really ends. _exit runs no destructors, so
         // the AtomicFile cannot clean up after itself and its unfinished file stays on the disk,
         // just as after a kill.
         const pid_t run = ::fork();
         ASSERT_GE(run, 0);
         if (run == 0) {
           // Set in the child's memory only. The notes go below the program data folder, where the
           // chain that runs later in the parent can find them.
           ac::SetLeftoverNotesFolder(GetProgramDataFolder() + u'/' +
                                      QString::fromUtf16(ac::names::kLeftoverNotesFolder));
           ac::AtomicFile archive(docs + "/Book.wqk");
           ::_exit(archive.Open() && archive.Write(QByteArray(1 << 20, 'w')) ? 0 : 3);  // ends before its commit
         }
         int status = 0;
         // Waits until the child is gone, so the chain meets a finished crash and not a running
         // save. Status 0 says the write worked; a child that could not write exits with 3.
         ASSERT_EQ(::waitpid(run, &status, 0), run);
         ASSERT_EQ(status, 0);
         // Book.wqk and the unfinished file beside it. Hidden files are asked for as well, so the
         // count does not depend on how the temporary name begins.
         ASSERT_EQ(QDir(docs).entryList(QDir::Files | QDir::Hidden).size(), 2);
       },
       true, 0, true, StartupEnd::Run, 0, {},
       [](StartupChain& t, const StartupState&, const Seen&) {
         EXPECT_EQ(QDir(t.Home() + QStringLiteral("/Documents")).entryList(QDir::Files | QDir::Hidden),
                   QStringList{QStringLiteral("Book.wqk")});
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The framework has already called SetUp for the test and calls TearDown after it, so tearing
    // down first keeps the two paired over all the rows.
    TearDown();
    SetUp();  // a fresh home and service for each row
    QStringList args{QStringLiteral("/opt/albumcraft/albumcraft")};
    if (row.setup) row.setup(*this, args);
    Seen seen;
    FakeUpdater updater(row.updater == 1);
    StartupHooks hooks;
    hooks.acquireInstance = [&] { return row.firstInstance; };
    hooks.showNotice = [&](const QString& url, int w, int h) {
      seen.notices.push_back(QStringLiteral("%1 %2x%3").arg(url).arg(w).arg(h));
    };
    // 0 gives the chain no updater at all, 1 one that starts and 2 one that fails; in the last two
    // cases exactly one launch is expected.
    hooks.updater = row.updater ? &updater : nullptr;
    hooks.openPage = [&](const QString& url) { seen.pages.push_back(url); };
    hooks.updateResource = [&] {
      ++seen.resourceUpdates;
      return row.resourcesOk ? 1 : 0;
    };
    // Lives in the loop's body so that seen.progress still points to it in check. The chain owns
    // and destroys what makeProgress returns, so it gets a Forward that passes the calls on to
    // this object.
    std::unique_ptr<FakeProgress> keep;
    // the progress window outlives the chain only as a record
    hooks.makeProgress = [&]() -> std::unique_ptr<ac::IStartupProgress> {
      keep = std::make_unique<FakeProgress>();
      seen.progress = keep.get();
      struct Forward : ac::IStartupProgress {
        FakeProgress* p;
        explicit Forward(FakeProgress* f) : p(f) {}
        void SetText(const QString& a, const QString& b, int c) override { p->SetText(a, b, c); }
        void Step(int m, int v) override { p->Step(m, v); }
      };
      return std::make_unique<Forward>(keep.get());
    };
    // Filled through the pointer and read even when the chain ended early, as check does for the
    // log after NoDocuments.
    StartupState state;
    const ac::StartupResult result = ac::RunStartupChain(args, hooks, &state);
    // Compares names and not enum values, so a failed row prints the step it ended at; std::string
    // makes the comparison one of contents.
    EXPECT_EQ(ac::StartupEndName(result.end), std::string(ac::StartupEndName(row.end)));
    EXPECT_EQ(result.exitCode, row.exitCode);
    EXPECT_EQ(ac::test::ShownTexts(m_prompter, kTexts), row.texts);
    if (row.updater) {
      ASSERT_EQ(updater.m_calls.size(), 1u);
      EXPECT_EQ(updater.m_calls[0].size(), 2);  // two arguments as they stand, no shell
      if (row.end == StartupEnd::UpdateHandedOver) {
        // The semicolon and the spaces come through inside one argument; a split at the spaces
        // would give more than two.
        EXPECT_EQ(updater.m_calls[0][1], "x; rm -rf ~");
      }
    }
    if (row.check) row.check(*this, state, seen);
    // Takes the log out of the global pointer while state still lives, since state goes at the end
    // of the iteration and the next row starts with a fresh home.
    SetLog(nullptr);
    m_logWatch.reset();
  }
}

}  // namespace
