// The start's roads through the real program, offscreen: started as main()
// starts it (the start-up chain, then the main window with its own start
// timer) against the stand-in service, with work made in the test: saved
// work named on the command line, work left in the work folder by an
// abnormal end, either of them damaged, and the service failing while the
// start fetches the parameters of a new book. What the customer is told is
// checked against the string table: once, in words, no error number, no
// function name, and the program goes on.
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "keepsake/StartDlg.h"
#include "keepsake/shell/SingleInstance.h"
#include "keepsake/shell/StartupChain.h"
#include "editor/Autosave.h"
#include "editor/WorkName.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/TitleView.h"
#include "model/page/TextObj.h"
#include "model/text/RichEditCtrlEx.h"
#include "panels/BookDlg.h"
#include "panels/MainControlCore.h"
#include "photos/window/AddImageDlg.h"
#include "panels/MainControlView.h"
#include "platform/Constants.h"
#include "platform/Log.h"
#include "services/catalog/GuideTables.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/files/FolderSize.h"
#include "services/files/TarMemoryMapped.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/keepsake/DesktopEnd.h"
#include "tests/keepsake/ProgramRun.h"
#include "tests/keepsake/ProgramRunFixture.h"
#include "tests/support/SessionSetUp.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/Translations.h"
#include "ui/dialogs/WidgetPrompter.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/BalloonMsg.h"
#include "ui/skin/ProgressDlg.h"
#include "ui/skin/SkinCommon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>
#include <QTest>

#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using ac::AutosaveXmlPath;
using ac::LoadStringResource;
using ac::SavedXmlPath;

using ac::standin::Failure;
using ac::test::DialogAnswers;
using ac::test::WaitFor;

// A book of the first type (4x6 landscape) with its parameters, as a save writes them.
const QByteArray kParameters =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameter><UniqueID>U-1</UniqueID><NewSessionID>S-1</NewSessionID>"
    "<PageMax>60</PageMax><PageMin>4</PageMin><BookType>0</BookType><CoverName>skin1</CoverName><ColorID>0</ColorID>"
    "<MainCode>C</MainCode><CoverType>0</CoverType><PageCnt>0</PageCnt><LogPeriod>5</LogPeriod></Parameter>\n";
const QByteArray kAlbum =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TemplateData><BookType>0</BookType>"
    "<Page PageType=\"1\"><BgImage LeftImage=\"1\" Color=\"16777215\"/><BgImage LeftImage=\"0\" Color=\"16777215\"/></Page>"
    "<Page PageType=\"0\"><BgImage LeftImage=\"1\" Color=\"255\"/><BgImage LeftImage=\"0\" Color=\"65280\"/></Page>"
    "<Page PageType=\"0\"><BgImage LeftImage=\"1\" Color=\"1\"/><BgImage LeftImage=\"0\" Color=\"2\"/></Page>"
    "</TemplateData>\n";
// Cut off in the middle of a page, as a disk that failed under a write leaves a file.
const QByteArray kDamagedAlbum = kAlbum.left(kAlbum.indexOf("<Page PageType=\"0\">") + 20);
const QByteArray kDamagedParameters = kParameters.left(90);

// The head of a numbered text, up to its first placeholder or line end.
QString Head(unsigned text) {
  const QString t = LoadStringResource(text);
  qsizetype end = t.size();
  for (const QString& stop : {QStringLiteral("%"), QStringLiteral("\n")})
    if (const qsizetype at = t.indexOf(stop); at >= 0) end = std::min(end, at);
  return t.left(end);
}

// What a customer must never read in a message: error numbers, function names, file names of the program.
void ExpectCustomerWords(const QString& text) {
  for (const char* word : {"Error", "LoadXML", "LoadLocalWorkData", "UpdateDefaultParam", "GetDefaultParam",
                           "LoadTempData", ".xml"})
    EXPECT_FALSE(text.contains(QLatin1String(word))) << word << " in 「" << text.toStdString() << "」";
}

class StartRoads : public ac::test::ProgramRunTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartAsANewCustomer(20000));
    QDir(GetDataPath(2) + QStringLiteral("_Damaged")).removeRecursively();
    QDir(GetDataPath(2) + QStringLiteral("_Damaged.old")).removeRecursively();
    qApp->installEventFilter(&m_notes);
  }
  void TearDown() override {
    // the program closes while the watch still closes a picker that shows on the way
    StopProgram(false);
    qApp->removeEventFilter(&m_notes);
    ProgramRunTest::TearDown();
  }

  // Before a case: the program of the last one dropped as a killed program
  // would be, no work left, nothing said yet and no dialog answered.
  void StartAfresh() {
    StopProgram(true);
    ClearWork();
    m_prompter.Clear();
    m_notes.notes.clear();
    m_answers = std::make_unique<DialogAnswers>();
  }
  // The start dialog shows (the program went on) and is closed; *shown is set then.
  void CloseStartDialogWhenShown(bool* shown) {
    m_answers->WhenShown<CStartDlg>("the start dialog", [shown](CStartDlg* dlg) {
      *shown = true;
      dlg->reject();
    });
  }
  // A folder "Temp" (as the work folder is archived) with these files, packed into file.
  void PackWork(const QString& file, const QByteArray& params, const QByteArray& album) {
    const QString folder = m_dir.File(QStringLiteral("pack/Temp"));
    QDir(folder).removeRecursively();
    ASSERT_TRUE(ac::test::WriteFile(folder + QStringLiteral("/Parameter.xml"), params));
    ASSERT_TRUE(ac::test::WriteFile(folder + QStringLiteral("/albumcraft.xml"), album));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/images")));
    uint64_t size = 0;
    ASSERT_TRUE(GetDirectorySize(folder, size, true, nullptr));
    TarMemoryMapped tar;
    ASSERT_TRUE(tar.CreateTarFile(folder, file, nullptr, size, false));
  }
  // Work left in the work folder by a program that ended abnormally: the
  // parameters, the copy of the last save and the newer autosave copy.
  static void LeaveWork(const QByteArray& params, const QByteArray& autosave) {
    const QString work = GetDataPath(2);
    ASSERT_TRUE(ac::test::WriteFile(work + QStringLiteral("/Parameter.xml"), params));
    ASSERT_TRUE(ac::test::WriteFile(SavedXmlPath(work), kAlbum));
    QFile saved(SavedXmlPath(work));
    ASSERT_TRUE(saved.open(QIODevice::ReadWrite));
    saved.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    saved.close();
    ASSERT_TRUE(ac::test::WriteFile(AutosaveXmlPath(work), autosave));
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/images")));
  }
  // Texts shown, and that each is in the customer's words.
  std::vector<QString> Shown() const {
    std::vector<QString> texts;
    for (const auto& m : m_prompter.Messages()) {
      ExpectCustomerWords(m.text);
      texts.push_back(m.text);
    }
    return texts;
  }

  // Records the wait notes (progress windows) shown, by their words; the
  // photo picker that an opened book offers is closed as a user would.
  class NoteWatch : public QObject {
  public:
    QStringList notes;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::Show) return false;
      if (auto* dlg = qobject_cast<CProgressDlg*>(watched)) {
        QString words;
        for (const QLabel* l : dlg->findChildren<QLabel*>()) words += l->text() + u'\n';
        notes << words;
      } else if (auto* picker = qobject_cast<CAddImageDlg*>(watched)) {
        QTimer::singleShot(0, picker, [picker] { picker->reject(); });
      }
      return false;
    }
  };

  NoteWatch m_notes;
};

// Saved work named on the command line (-fname) that cannot be opened is
// told once in the customer's words, the file is left as it was, and the
// program goes on to the start dialog.
TEST_F(StartRoads, SavedWorkThatDoesNotOpenIsToldAndTheStartGoesOn) {
  struct Case {
    const char* name;
    QByteArray params, album;
    unsigned text;
  };
  const Case cases[] = {
      {"its album is damaged", kParameters, kDamagedAlbum, 64220},
      {"its parameters are damaged", kDamagedParameters, kAlbum, 64223},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    const QString file = m_dir.File(QStringLiteral("Summer.wqk"));
    ASSERT_NO_FATAL_FAILURE(PackWork(file, c.params, c.album));
    const QByteArray before = ac::test::ReadFile(file);
    bool startDialog = false;
    CloseStartDialogWhenShown(&startDialog);
    ASSERT_TRUE(StartProgram({QStringLiteral("-fname"), file}));
    ASSERT_TRUE(WaitFor([&] { return startDialog; }, 60000)) << m_prompter.Transcript();
    const std::vector<QString> shown = Shown();
    ASSERT_EQ(shown.size(), 1u) << m_prompter.Transcript();
    EXPECT_EQ(shown[0], LoadFormatString(c.text, QStringLiteral("Summer"))) << "names the work";
    EXPECT_TRUE(m_frame->isVisible()) << "the program goes on";
    EXPECT_FALSE(Outer()->BookOpen());
    EXPECT_EQ(ac::test::ReadFile(file), before) << "the work file is unchanged";
    EXPECT_TRUE(Outer()->Work().name.isEmpty()) << "no work is open: the next save proposes none";
    EXPECT_FALSE(QFileInfo::exists(SavedXmlPath(GetDataPath(2)))) << "the copy unpacked from it went";
  }
}

// Work left by an abnormal end whose copy cannot be opened is kept aside
// (not deleted) and never asked for again; the work saved from it is
// offered, and opens.
TEST_F(StartRoads, DamagedWorkLeftIsKeptAsideAndTheSavedWorkOffered) {
  struct Case {
    const char* name;
    QByteArray params, autosave;
    bool saved;         // the work had been saved, and its file is there
    bool takeSaved;     // the customer takes the saved work offered
  };
  const Case cases[] = {
      {"autosave damaged, saved work opened", kParameters, kDamagedAlbum, true, true},
      {"autosave damaged, saved work declined", kParameters, kDamagedAlbum, true, false},
      {"autosave damaged, never saved", kParameters, kDamagedAlbum, false, false},
      {"parameters damaged, never saved", kDamagedParameters, kAlbum, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    QDir(GetDataPath(2) + QStringLiteral("_Damaged")).removeRecursively();
    ASSERT_NO_FATAL_FAILURE(LeaveWork(c.params, c.autosave));
    const QString file = m_dir.File(QStringLiteral("Summer.wqk"));
    QFile::remove(file);
    if (c.saved) {
      ASSERT_NO_FATAL_FAILURE(PackWork(file, kParameters, kAlbum));
      ASSERT_TRUE(ac::RememberWorkLocation(GetDataPath(2), {m_dir.Path(), QStringLiteral("Summer")}));
    }
    const unsigned told = c.saved ? 64222 : 64221;
    m_prompter.AnswerWhen(Head(told), c.takeSaved ? ac::IDYES : ac::IDNO);
    bool startDialog = false;
    if (!c.takeSaved) CloseStartDialogWhenShown(&startDialog);
    ASSERT_TRUE(StartProgram());
    if (c.takeSaved) {
      ASSERT_TRUE(WaitFor([&] { return BookBuilt(); }, 60000)) << m_prompter.Transcript();
      EXPECT_EQ(Editor().Pages().size(), 3u);
      EXPECT_EQ(Outer()->Work().name, QStringLiteral("Summer")) << "saved again under its own name";
    } else {
      ASSERT_TRUE(WaitFor([&] { return startDialog; }, 60000)) << m_prompter.Transcript();
      EXPECT_FALSE(Outer()->BookOpen());
      EXPECT_TRUE(Outer()->Work().name.isEmpty());
    }
    const std::vector<QString> shown = Shown();
    ASSERT_EQ(shown.size(), 2u) << m_prompter.Transcript();
    EXPECT_EQ(shown[0], LoadStringResource(147));
    const QString kept = GetDataPath(2) + QStringLiteral("_Damaged");
    // says where it is kept, and names the saved work it offers
    EXPECT_EQ(shown[1], c.saved ? LoadFormatString(told, QDir::toNativeSeparators(kept), QStringLiteral("Summer"))
                                : LoadFormatString(told, QDir::toNativeSeparators(kept)));
    EXPECT_EQ(ac::test::ReadFile(AutosaveXmlPath(kept)), c.autosave) << "kept, not deleted";
    EXPECT_TRUE(m_frame->isVisible()) << "the program goes on";

    // The next start does not ask for it again.
    if (c.takeSaved) continue;  // (the saved work is open now: a crash would leave it to recover)
    StopProgram(true);
    m_prompter.Clear();
    m_answers = std::make_unique<DialogAnswers>();
    startDialog = false;
    CloseStartDialogWhenShown(&startDialog);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return startDialog || BookBuilt(); }, 60000)) << m_prompter.Transcript();
    for (const auto& m : m_prompter.Messages()) EXPECT_NE(m.text, LoadStringResource(147));
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/Parameter.xml")));
  }
}

// The new book's parameters failing at the start (the start dialog's 新規作成,
// the book chooser), whatever the service answered: the service is taken as
// one that does not answer, the book is made of the parameters known last and
// the customer is told once, in words, that the order brings them up to
// date; a word shows while the service is asked. Work left by an abnormal end
// opens with its own parameters when the service fails.
TEST_F(StartRoads, TheStartsParameterFetchFailingMakesTheBookAndIsToldOnce) {
  const char* const kPath = "/photobook/GetNewParameter.php";
  const QString waitWords = Head(64228);
  struct Case {
    const char* name;
    Failure failure;
    bool stops;  // the service stops while the book is chosen (no answer at all)
  };
  const Case cases[] = {
      {"service unavailable (503)", Failure{.status = 503}, false},
      {"service error (500)", Failure{.status = 500}, false},
      {"a reply that is no XML", Failure{.garbage = true}, false},
      {"a slow service that then fails", Failure{.status = 503, .delayMs = 1500}, false},
      // a home that never received the service's parameter address asks the
      // service for it first: that failure is no message of its own
      {"the service stops", Failure{}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    m_service.ClearScripts();
    if (!c.stops) m_service.Script(kPath, c.failure);
    m_answers->WhenShown<CStartDlg>("the start dialog", [](CStartDlg* dlg) {
      QTest::mouseClick(ac::test::ChildNamed(dlg, QStringLiteral("button1199")), Qt::LeftButton);
    });
    bool chosen = false;
    m_answers->WhenShown<CBookDlg>("the book chooser", [&](CBookDlg* dlg) {
      chosen = true;
      if (c.stops) {
        m_state->m_strParamURL.clear();
        m_service.Stop();
      }
      dlg->OnBnClickedOk();
    });
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return chosen && !m_prompter.Messages().empty() && BookBuilt(); }, 60000))
        << m_prompter.Transcript();
    QApplication::processEvents();
    const std::vector<QString> shown = Shown();
    ASSERT_EQ(shown.size(), 1u) << m_prompter.Transcript();
    EXPECT_EQ(shown[0], LoadStringResource(64455));
    EXPECT_TRUE(m_notes.notes.join(u'\n').contains(waitWords)) << m_notes.notes.join(u'|').toStdString();
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_TRUE(Outer()->BookOpen()) << "the book chosen is made";
    if (c.stops) {
      ASSERT_TRUE(m_service.Start(QUrl(m_base).port()));
      ac::ResetConnectivityState();
    }
  }
  m_service.ClearScripts();
  m_service.Script(kPath, Failure{.status = 503});

  // Recovery while the service fails: the work comes back, nothing but the recovery question is shown.
  StartAfresh();
  ASSERT_NO_FATAL_FAILURE(LeaveWork(kParameters, kAlbum));
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitFor([&] { return BookBuilt(); }, 60000)) << m_prompter.Transcript();
  const std::vector<QString> shown = Shown();
  ASSERT_EQ(shown.size(), 1u) << m_prompter.Transcript();
  EXPECT_EQ(shown[0], LoadStringResource(147));
  EXPECT_EQ(Editor().Pages().size(), 3u);
  EXPECT_TRUE(m_notes.notes.join(u'\n').contains(waitWords));
}

// A plain start offline, on a home that never received the service's
// settings (an earlier run kept only the list of books) and on one whose
// documents folder still holds the settings the service sent in an earlier
// session: 新規作成 makes the book of the start's parameters, which such a
// start never reads from that copy (it is where a fetch lands, read only
// right after the fetch), so the program's own settings; it says so once,
// and a change of book made offline says the same; neither speaks of
// settings received before.
TEST_F(StartRoads, ABookMadeOfflineAtAPlainStartSaysItIsMadeOfTheProgramsOwnSettings) {
  const int port = QUrl(m_base).port();
  const auto restart = qScopeGuard([&] {
    m_service.Start(port);
    ac::ResetConnectivityState();
  });
  for (const bool received : {true, false}) {
    SCOPED_TRACE(received ? "settings received in an earlier session" : "no settings ever received");
    StartAfresh();
    const QString prices = GetDataPath(12) + QStringLiteral("/Price.xml");
    QDir().mkpath(GetDataPath(12));
    QFile::remove(prices);
    ASSERT_TRUE(QFile::copy(ac::test::FixturePath(QStringLiteral("service/photobook/basket/cover_list_editor_v2.php")),
                            prices));
    const QString kept = GetDataPath(1) + QStringLiteral("/Parameter.xml");
    QFile::remove(kept);
    if (received) ASSERT_TRUE(ac::test::WriteFile(kept, kParameters));
    m_service.Stop();
    ac::ResetConnectivityState();
    m_answers->WhenShown<CStartDlg>("the start dialog", [](CStartDlg* dlg) {
      QTest::mouseClick(ac::test::ChildNamed(dlg, QStringLiteral("button1199")), Qt::LeftButton);
    });
    bool chosen = false;
    m_answers->WhenShown<CBookDlg>("the book chooser", [&](CBookDlg* dlg) {
      chosen = true;
      dlg->OnBnClickedOk();
    });
    const bool run = StartProgram();
    const bool made = run && WaitFor([&] { return chosen && !m_prompter.Messages().empty() && BookBuilt(); }, 60000);
    ASSERT_TRUE(made) << m_prompter.Transcript();
    QApplication::processEvents();
    const std::vector<QString> shown = Shown();
    ASSERT_EQ(shown.size(), 1u) << m_prompter.Transcript();
    EXPECT_EQ(shown[0], LoadStringResource(64457));
    // (the session of the settings kept from before is not the book's)
    EXPECT_TRUE(Editor().DefaultParam()->m_strNewSessionID.isEmpty());
  }
  std::vector<QString> shown;

  // the book changed to A4 portrait, hard cover, still offline (not saved first)
  m_prompter.Clear();
  m_prompter.AnswerWhen(Head(231), ac::IDNO);
  m_answers = std::make_unique<DialogAnswers>();
  bool changed = false;
  m_answers->WhenShown<CBookDlg>("the book chooser", [&](CBookDlg* dlg) {
    changed = true;
    dlg->KindList()->setCurrentIndex(1);
    dlg->TypeList()->setCurrentIndex(dlg->TypeList()->findData(7));
    dlg->OnBnClickedOk();
  });
  QTest::mouseClick(m_frame->MainControlView()->Button(ac::IDC_BUTTON_BOOK), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return changed && Editor().DefaultParam()->m_dwBookType == 7u && BookBuilt(); }, 60000))
      << m_prompter.Transcript();
  shown.clear();
  for (const QString& text : Shown())
    if (!text.startsWith(Head(231)) && !text.startsWith(Head(518))) shown.push_back(text);
  ASSERT_EQ(shown.size(), 1u) << m_prompter.Transcript();
  EXPECT_EQ(shown[0], LoadStringResource(64458));
}

// A start on a full disk (every folder it writes: the work folder, where
// the service's notice lands too, the documents folder and the folder of
// the service's lists) with work left by an abnormal end: the recovery
// question, then the disk told once, at the end of the start: which
// folder, that the book taken back is open. The first autosave that fails
// does not say it again.
TEST_F(StartRoads, AFullDiskAtTheStartIsToldOnce) {
  StopProgram(true);
  ClearWork();
  m_prompter.Clear();
  m_answers = std::make_unique<DialogAnswers>();
  ASSERT_NO_FATAL_FAILURE(LeaveWork(kParameters, kAlbum));
  const QString work = GetDataPath(2);
  QFile::remove(GetDataPath(12) + QStringLiteral("/Price.xml"));  // no list of an earlier run
  ac::test::SmallDisk workDisk(work, 8 << 20);
  if (!workDisk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  QDir().mkpath(GetDataPath(1));
  ac::test::SmallDisk docsDisk(GetDataPath(1), 8 << 20);
  ac::test::SmallDisk listDisk(GetDataPath(12), 8 << 20);
  ASSERT_TRUE(docsDisk.Mounted() && listDisk.Mounted());
  for (ac::test::SmallDisk* disk : {&workDisk, &docsDisk, &listDisk}) ASSERT_TRUE(disk->FillLeaving(0));
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitFor([&] { return BookBuilt(); }, 60000)) << m_prompter.Transcript();
  QApplication::processEvents();
  std::vector<QString> shown = Shown();
  ASSERT_EQ(shown.size(), 2u) << m_prompter.Transcript();
  EXPECT_EQ(shown[0], LoadStringResource(147));
  EXPECT_EQ(shown[1], LoadFormatString(64433, QDir::toNativeSeparators(work))) << m_prompter.Transcript();
  EXPECT_EQ(Editor().Pages().size(), 3u) << "the book taken back is open";

  // an edit: the autosave fails on the full disk, and is not told again
  ac::Autosave& autosave = Outer()->EditView()->Session().AutosaveOf();
  autosave.OnEdited();
  EXPECT_EQ(autosave.Flush(), 0);
  QApplication::processEvents();
  EXPECT_EQ(Shown().size(), 2u) << m_prompter.Transcript();

  // ブック変更 while the price list had no room at the start: no book can be
  // chosen, told once as a full disk (not as the connection), the book kept
  m_frame->MainControlView()->OnBnClickedButtonBook(0);
  QApplication::processEvents();
  shown = Shown();
  ASSERT_EQ(shown.size(), 3u) << m_prompter.Transcript();
  EXPECT_EQ(shown[2], LoadFormatString(64436, QDir::toNativeSeparators(GetDataPath(12))));
  EXPECT_EQ(Editor().Pages().size(), 3u);
  StopProgram(true);
  for (ac::test::SmallDisk* disk : {&listDisk, &docsDisk, &workDisk}) disk->MakeRoom();
}

// The first start of a fresh home whose data folder (~/.local/share: the
// work folder, the service's lists, the spine table) is full, while the
// service does not answer: one message, that the disk is full, where, and
// that nothing of the customer's is lost; then the start dialog.
TEST_F(StartRoads, AFirstStartOfflineOnAFullDiskIsToldOnceAndGoesOn) {
  StopProgram(true);
  ClearWork();
  m_prompter.Clear();
  m_answers = std::make_unique<DialogAnswers>();
  QDir(GetDataPath(12)).removeRecursively();  // no copy of the spine table yet
  ac::test::SmallDisk disk(GetShellFolderPath(ac::ShellFolder::LocalAppData), 8 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  ASSERT_TRUE(disk.FillLeaving(0));
  const int port = QUrl(m_base).port();
  m_service.Stop();
  ac::ResetConnectivityState();
  bool startDialog = false;
  CloseStartDialogWhenShown(&startDialog);
  const bool run = StartProgram();
  const bool dialog = run && WaitFor([&] { return startDialog; }, 60000);
  ASSERT_TRUE(m_service.Start(port));
  ac::ResetConnectivityState();
  ASSERT_TRUE(run);
  ASSERT_TRUE(dialog) << m_prompter.Transcript();
  const std::vector<QString> shown = Shown();
  ASSERT_EQ(shown.size(), 1u) << m_prompter.Transcript();
  EXPECT_EQ(shown[0], LoadFormatString(64434, QDir::toNativeSeparators(GetDataPath(12))));
  EXPECT_TRUE(m_frame->isVisible()) << "the program goes on";
  StopProgram(true);
  disk.MakeRoom();
}

// The program's own message boxes: every one shown is noted by its text,
// and once `answer` is set, answered with OK as a customer would.
class MessageBoxes : public QObject {
public:
  MessageBoxes() {
    qApp->installEventFilter(this);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
      if (!answer) return;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->button(QMessageBox::Ok))
          box->button(QMessageBox::Ok)->click();
    });
    m_timer.start();
  }
  ~MessageBoxes() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* box = qobject_cast<QMessageBox*>(watched)) texts << box->text();
    return false;
  }
  QStringList texts;
  bool answer = false;

private:
  QTimer m_timer;
};

// With the service answering and the data folder full, the start's one
// message of the full disk comes in front of the window: the start dialog
// waits until it is answered (its OK is reached with the mouse). The
// start dialog's 新規作成, whose list of books has no room either, answers
// the click: once, that the list could not be kept, on which disk.
TEST_F(StartRoads, TheStartsFullDiskMessageComesFirstAndOnce) {
  StopProgram(true);
  ClearWork();
  m_prompter.Clear();
  m_answers = std::make_unique<DialogAnswers>();
  QFile::remove(GetDataPath(12) + QStringLiteral("/Price.xml"));  // no list of an earlier run
  ac::test::SmallDisk disk(GetShellFolderPath(ac::ShellFolder::LocalAppData), 8 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  ASSERT_TRUE(disk.FillLeaving(0));
  ac::WidgetPrompter prompter;
  ac::SetPrompter(&prompter);
  MessageBoxes boxes;
  const QString full = Head(64434);
  bool frontAtFirst = false, frontLater = false, okReached = false, dialogAfter = false, chosen = false;
  m_answers->When(
      "the start's message",
      [] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return w;
        return static_cast<QWidget*>(nullptr);
      },
      [&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        const auto inFront = [box] {
          return QApplication::activeModalWidget() == box && !ac::test::FindShown<CStartDlg>();
        };
        frontAtFirst = inFront();
        // time for the start dialog's timer: it does not come over the message
        QTimer::singleShot(600, box, [&, box, inFront] {
          frontLater = inFront();
          QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
          okReached = !box->isVisible();
          boxes.answer = true;  // what may come after is answered
        });
      });
  m_answers->WhenShown<CStartDlg>("the start dialog", [&](CStartDlg* dlg) {
    dialogAfter = okReached;
    chosen = true;
    QTest::mouseClick(ac::test::ChildNamed(dlg, QStringLiteral("button1199")), Qt::LeftButton);
  });
  ASSERT_TRUE(StartProgram());
  prompter.SetParent(m_frame.get());
  const QString noList = LoadFormatString(64437, QDir::toNativeSeparators(GetDataPath(12)));
  ASSERT_TRUE(WaitFor([&] { return chosen && boxes.texts.contains(noList) && !QApplication::activeModalWidget(); },
                      60000))
      << boxes.texts.join(u'\n').toStdString();
  QTest::qWait(500);
  EXPECT_TRUE(frontAtFirst) << "the message is the window in front";
  EXPECT_TRUE(frontLater) << "the start dialog did not come over it";
  EXPECT_TRUE(okReached) << "its OK is reached";
  EXPECT_TRUE(dialogAfter) << "the start dialog comes after it";
  ASSERT_FALSE(boxes.texts.isEmpty());
  EXPECT_TRUE(boxes.texts[0].startsWith(full)) << boxes.texts[0].toStdString();
  int fullDisk = 0;
  for (const QString& text : boxes.texts) {
    ExpectCustomerWords(text);
    if (text.startsWith(full)) ++fullDisk;
  }
  EXPECT_EQ(fullDisk, 1) << boxes.texts.join(u'\n').toStdString();
  // the click on 新規作成 is answered once, after the start's message
  EXPECT_EQ(boxes.texts.count(noList), 1) << boxes.texts.join(u'\n').toStdString();
  EXPECT_EQ(boxes.texts.indexOf(noList), 1) << boxes.texts.join(u'\n').toStdString();
  EXPECT_FALSE(Outer()->BookOpen());
  EXPECT_TRUE(m_frame->isVisible());
  StopProgram(true);
  ac::SetPrompter(&m_prompter);
  disk.MakeRoom();
}

}  // namespace

// A logout or shutdown sends the program SIGTERM: it ends as a close does,
// asking nothing. Saved work that stands unchanged leaves nothing behind, and
// the next start asks nothing; unsaved work (here the work taken back after
// an unexpected end) stays in the work folder, which the next start offers.
TEST_F(StartRoads, ADesktopEndKeepsUnsavedWorkAndLeavesSavedWorkUnasked) {
  struct Case {
    const char* name;
    bool saved;  // the saved work opened from its file, unchanged; else unsaved work
  };
  const Case cases[] = {{"saved work, unchanged", true}, {"unsaved work", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAfresh();
    const QString file = m_dir.File(QStringLiteral("Summer.wqk"));
    QFile::remove(file);
    QStringList options;
    if (c.saved) {
      ASSERT_NO_FATAL_FAILURE(PackWork(file, kParameters, kAlbum));
      options = {QStringLiteral("-fname"), file};
    } else {
      ASSERT_NO_FATAL_FAILURE(LeaveWork(kParameters, kAlbum));
      m_prompter.AnswerWhen(Head(147), ac::IDYES);
    }
    ASSERT_TRUE(StartProgram(options));
    ASSERT_TRUE(WaitFor([&] { return BookBuilt(); }, 60000)) << m_prompter.Transcript();
    EXPECT_EQ(Editor().ModifyFlag() != 0, !c.saved);
    m_prompter.Clear();

    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(WaitFor([&] { return !m_frame->isVisible(); }, 20000)) << "the window closes";
    EXPECT_TRUE(m_prompter.Messages().empty()) << "nothing is asked: " << m_prompter.Transcript();
    const QString work = GetDataPath(2);
    EXPECT_EQ(QFileInfo::exists(work + QStringLiteral("/Parameter.xml")), !c.saved);
    EXPECT_EQ(QFileInfo::exists(AutosaveXmlPath(work)), !c.saved) << "unsaved work stays for the next start";
    if (c.saved) EXPECT_TRUE(QFileInfo::exists(file)) << "the saved work stays";

    // The next start offers the unsaved work, and asks nothing of the saved.
    StopProgram(true);
    m_prompter.Clear();
    m_answers = std::make_unique<DialogAnswers>();
    if (!c.saved) m_prompter.AnswerWhen(Head(147), ac::IDYES);
    bool startDialog = false;
    CloseStartDialogWhenShown(&startDialog);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return startDialog || BookBuilt(); }, 60000)) << m_prompter.Transcript();
    int asked = 0;
    for (const auto& m : m_prompter.Messages()) asked += m.text == LoadStringResource(147);
    EXPECT_EQ(asked, c.saved ? 0 : 1) << m_prompter.Transcript();
    if (!c.saved) EXPECT_EQ(Editor().Pages().size(), 3u) << "the work kept opens";
  }
}

// A logout while the start asks 「予期せぬ終了で仮保存の編集情報があります。
// 開きますか？」 (and a second logout, a shutdown, after it): the box the end
// finds is no answer. The program, run as a child of the test with the
// program's own box for the question, ends within three seconds; the work
// stays whole, and the next start asks again and opens it.
class StartRoadsEndedByTheDesktop : public StartRoads {
protected:
  void SetUp() override {
    if (ac::test::DesktopEndRoad().isEmpty()) GTEST_SKIP() << "started by StartRoads.ADesktopEnd* only";
    ac::test::AdoptTheTestsFolders();
    StartRoads::SetUp();
  }
};

// The child: the work left, the start, the signal while the question stands.
TEST_F(StartRoadsEndedByTheDesktop, AsksAboutTheWorkLeft) {
  ASSERT_NO_FATAL_FAILURE(LeaveWork(kParameters, kAlbum));
  ac::test::RealBoxesFor<ac::test::JourneyPrompter> prompter({Head(147)});
  ac::SetPrompter(&prompter);
  ac::test::TermWhen([] { return ac::test::ShownWindow<QMessageBox>() != nullptr; }, qApp);
  ASSERT_TRUE(StartProgram());
  (void)ac::test::WaitFor([&] { return !m_frame->isVisible(); }, 60000);
  ac::test::Mark(ac::test::DesktopEndMark(), m_frame->isVisible() ? "open" : "closed");
  ::_exit(0);
}

TEST_F(StartRoads, ADesktopEndAtTheRecoveryQuestionKeepsTheWorkForTheNextStart) {
  const QString work = GetDataPath(2);
  for (const int secondAfterMs : {-1, 100}) {
    SCOPED_TRACE(secondAfterMs < 0 ? "one logout" : "a second logout after the first");
    StartAfresh();
    const ac::test::DesktopEndRun run =
        ac::test::RunToTheDesktopEnd(QStringLiteral("StartRoadsEndedByTheDesktop.*"), QStringLiteral("recovery"),
                                     m_dir.File(QStringLiteral("mark")), m_dir.Path(), secondAfterMs);
    ASSERT_TRUE(run.termed) << "the question never stood: " << run.marks.toStdString();
    EXPECT_GE(run.endMs, 0) << "the program did not end";
    EXPECT_LE(run.endMs, ac::test::kDesktopEndBoundMs);
    EXPECT_TRUE(ac::test::ReadFile(AutosaveXmlPath(work)) == kAlbum) << "the work left stays whole";
    EXPECT_TRUE(ac::test::ReadFile(work + QStringLiteral("/Parameter.xml")) == kParameters);

    m_prompter.Clear();
    m_answers = std::make_unique<DialogAnswers>();
    m_prompter.AnswerWhen(Head(147), ac::IDYES);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return BookBuilt(); }, 60000)) << m_prompter.Transcript();
    int asked = 0;
    for (const auto& m : m_prompter.Messages()) asked += m.text == LoadStringResource(147);
    EXPECT_EQ(asked, 1) << m_prompter.Transcript();
    EXPECT_EQ(Editor().Pages().size(), 3u) << "the work kept opens";
  }
}

namespace {

// The first spread holds a text 「Hello」.
const QByteArray kAlbumWithText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TemplateData><BookType>0</BookType>"
    "<Page PageType=\"1\"><BgImage LeftImage=\"1\" Color=\"16777215\"/><BgImage LeftImage=\"0\" Color=\"16777215\"/></Page>"
    "<Page PageType=\"0\"><Text Left=\"100\" Top=\"100\" Width=\"800\" Height=\"200\">"
    "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs48 Hello}</Text>"
    "<BgImage LeftImage=\"1\" Color=\"16777215\"/><BgImage LeftImage=\"0\" Color=\"16777215\"/></Page>"
    "<Page PageType=\"0\"><BgImage LeftImage=\"1\" Color=\"1\"/><BgImage LeftImage=\"0\" Color=\"2\"/></Page>"
    "</TemplateData>\n";

// The words of the first text of the book's first spread; empty when there is none.
QString FirstSpreadText(const ac::EditorState& editor) {
  for (const auto& page : editor.Pages()) {
    if (page->m_PageType != PAGETYPE_SPREAD || page->m_TextObjList.empty()) continue;
    CRichEditCtrlEx engine;
    engine.SetRTF(page->m_TextObjList.front()->m_strRTF);
    return engine.GetWindowText();
  }
  return {};
}

}  // namespace

// Words typed into the in-place editor over a text of opened work, and
// nothing else changed: every end of the program knows of them. The window's
// × and the window manager's close (its menu's 閉じる, Alt+F4: both reach the
// program as the one close request) ask 「終了する前に編集情報を保存しますか?」;
// はい saves the words into the work, いいえ drops them with the work folder.
// A desktop's end (TERM, HUP) asks nothing and keeps them in the work
// folder, which the next start offers to open.
enum class ProgramEnd { CloseButton, WindowManager, Term, Hup };
struct TypedWordsCase {
  const char* name;
  ProgramEnd end;
  int answer;  // to the close question (the desktop's end asks nothing)
};
const TypedWordsCase kTypedWordsCases[] = {
    {"CloseButtonYes", ProgramEnd::CloseButton, ac::IDYES},
    {"WindowManagerYes", ProgramEnd::WindowManager, ac::IDYES},
    {"CloseButtonNo", ProgramEnd::CloseButton, ac::IDNO},
    {"Term", ProgramEnd::Term, 0},
    {"Hup", ProgramEnd::Hup, 0},
};

void PrintTo(const TypedWordsCase& c, std::ostream* os) { *os << c.name; }

class WordsTypedInPlace : public StartRoads, public testing::WithParamInterface<TypedWordsCase> {};

TEST_P(WordsTypedInPlace, AreAskedAboutSavedOrKeptAtTheEnd) {
  const TypedWordsCase& c = GetParam();
  const bool desktop = c.end == ProgramEnd::Term || c.end == ProgramEnd::Hup;
  const QString file = m_dir.File(QStringLiteral("Greeting.wqk"));
  const QString saved = m_dir.File(QStringLiteral("Typed.wqk"));
  const QString work = GetDataPath(2);
  StartAfresh();
  QFile::remove(file);
  QFile::remove(saved);
  ASSERT_NO_FATAL_FAILURE(PackWork(file, kParameters, kAlbumWithText));
  ASSERT_TRUE(StartProgram({QStringLiteral("-fname"), file}));
  ASSERT_TRUE(WaitFor([&] { return BookBuilt(); }, 60000)) << m_prompter.Transcript();
  ASSERT_EQ(FirstSpreadText(Editor()), QStringLiteral("Hello"));

  // テキスト, the text clicked and clicked again: the in-place editor opens over it.
  CCartItem* spread = Editor().Pages()[1].get();
  Editor().OnUserSelectPage(spread);
  QApplication::processEvents();
  QTest::mouseClick(m_frame->MainControlView()->Button(ac::IDC_RADIO_TEXTEDIT), Qt::LeftButton);
  const RECT& r = spread->m_TextObjList.front()->m_rtText;
  const RECT& frame = Editor().Frame();
  const float z = Editor().GetZoom();
  const QPoint at(frame.left + int(float(r.left + r.right) / 2 * z), frame.top + int(float(r.top + r.bottom) / 2 * z));
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(WaitFor([&] { return View()->IsTextEditorVisible(); }, 10000)) << "the in-place editor opened";
  CRichEditCtrlExWnd* editor = View()->TextEditor().Control();
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, QStringLiteral(" World"));
  ASSERT_EQ(editor->GetRTF(SF_TEXT), QStringLiteral("Hello World"));
  ASSERT_EQ(Editor().ModifyFlag(), 0) << "the words are still being typed";
  m_prompter.Clear();
  m_prompter.AnswerWhen(Head(333), c.answer);
  m_prompter.QueueFiles({saved});

  switch (c.end) {
    case ProgramEnd::CloseButton:
      QTest::mouseClick(m_frame->TitleView()->findChild<QAbstractButton*>(QStringLiteral("caption1176")),
                        Qt::LeftButton);
      break;
    case ProgramEnd::WindowManager:
      QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(m_frame->windowHandle());
      break;
    case ProgramEnd::Term: ASSERT_EQ(::kill(::getpid(), SIGTERM), 0); break;
    case ProgramEnd::Hup: ASSERT_EQ(::kill(::getpid(), SIGHUP), 0); break;
  }
  ASSERT_TRUE(WaitFor([&] { return !m_frame->isVisible(); }, 20000)) << "the window closes\n" << m_prompter.Transcript();
  int asked = 0;
  for (const auto& m : m_prompter.Messages()) asked += m.text.contains(Head(333));
  EXPECT_EQ(asked, desktop ? 0 : 1) << m_prompter.Transcript();
  if (desktop) EXPECT_TRUE(m_prompter.Messages().empty()) << "nothing is asked: " << m_prompter.Transcript();
  const bool kept = QFileInfo::exists(work + QStringLiteral("/Parameter.xml"));
  EXPECT_EQ(kept, desktop) << "only the desktop's end keeps the work folder";
  if (c.answer == ac::IDNO) {
    EXPECT_FALSE(QFileInfo::exists(saved)) << "いいえ saves nothing";
    return;
  }
  ASSERT_TRUE(desktop ? kept : QFileInfo::exists(saved)) << "the words are kept somewhere";

  // Started again: the saved work opens with the words; the work kept at
  // the desktop's end is offered and opens with them.
  StopProgram(true);
  m_prompter.Clear();
  m_answers = std::make_unique<DialogAnswers>();
  m_prompter.AnswerWhen(Head(147), ac::IDYES);
  ASSERT_TRUE(StartProgram(desktop ? QStringList{} : QStringList{QStringLiteral("-fname"), saved}));
  ASSERT_TRUE(WaitFor([&] { return BookBuilt(); }, 60000)) << m_prompter.Transcript();
  int offered = 0;
  for (const auto& m : m_prompter.Messages()) offered += m.text == LoadStringResource(147);
  EXPECT_EQ(offered, desktop ? 1 : 0) << m_prompter.Transcript();
  EXPECT_EQ(FirstSpreadText(Editor()), QStringLiteral("Hello World"));
}

INSTANTIATE_TEST_SUITE_P(Ends, WordsTypedInPlace, testing::ValuesIn(kTypedWordsCases),
                         [](const testing::TestParamInfo<TypedWordsCase>& info) { return std::string(info.param.name); });
