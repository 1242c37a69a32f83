// Saving the work and the autosave: the save dialog's name rule, the backup
// cycle around the archive, refusals (empty photo, 4 GiB), failures that must
// keep the previous archive, the autosave copy and the objects' paths, and
// the album XML written after edits.
#include "tests/editor/WorkFixture.h"

#include "platform/AtomicFile.h"
#include "services/core/Settings.h"
#include "services/files/FileOps.h"
#include "services/core/StringTable.h"
#include "services/xml/AlbumFile.h"

#include <QDir>
#include <QRegularExpression>


namespace {

using ac::SaveNameVerdict;
using ac::test::ArchiveContent;
using ac::test::ReadFile;
using ac::test::WriteFile;

// Checks saving from the typed name to the finished archive, and the autosave from an edit to the
// files in the work folder. The name rule is tested alone, with a made-up list of existing files.
// The other tests work on real files: they queue the dialog's answers before the save, since the
// prompter hands them out in turn, and replace single steps such as the packer through
// SaveWorkHooks. Results are read from the disk, the modified flag, the remembered location and
// the texts shown. In the autosave tests an edit only marks a write as pending, and nothing
// reaches the disk until the flush.
TEST(SaveName, TheDialogsOwnTest) {
  // The location keeps the bare name without extension, so both Trip and Trip.wqk typed in this
  // folder stand for the own file.
  const ac::WorkLocation own{QStringLiteral("/home/u/Albums"), QStringLiteral("Trip")};
  // The lower-case trip.wqk is listed so that a name differing only in letter case meets an
  // existing file and is refused, not passed on as new. The entry /x belongs to the root folder
  // case: joining folder and name must not give //x, which would not be found.
  const QStringList existing{QStringLiteral("/home/u/Albums/Trip.wqk"), QStringLiteral("/home/u/Albums/Other.wqk"),
                             QStringLiteral("/home/u/Albums/trip.wqk"), QStringLiteral("/home/u/Else/Trip.wqk"),
                             QStringLiteral("/x")};
  auto exists = [&](const QString& p) { return existing.contains(p); };
  struct Case {
    const char* name;
    ac::WorkLocation remembered;
    const char* folder;
    const char* typed;
    SaveNameVerdict verdict;
  };
  const Case cases[] = {
      {"own file, typed with extension", own, "/home/u/Albums", "Trip.wqk", SaveNameVerdict::OwnFile},
      {"own file, bare name", own, "/home/u/Albums", "Trip", SaveNameVerdict::OwnFile},
      {"other letter case is not the own file", own, "/home/u/Albums", "trip.wqk", SaveNameVerdict::Refuse},
      {"own name in another folder", own, "/home/u/Else", "Trip.wqk", SaveNameVerdict::Refuse},
      {"another existing work", own, "/home/u/Albums", "Other.wqk", SaveNameVerdict::Refuse},
      {"bare name while name.wqk exists: left to the dialog", own, "/home/u/Albums", "Other", SaveNameVerdict::PassOn},
      {"new name", own, "/home/u/Albums", "New.wqk", SaveNameVerdict::PassOn},
      {"empty name", own, "/home/u/Albums", "", SaveNameVerdict::PassOn},
      {"nothing remembered", {}, "/home/u/Albums", "Trip.wqk", SaveNameVerdict::Refuse},
      {"a folder at the root", {}, "/", "x", SaveNameVerdict::Refuse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ac::JudgeSaveName(c.remembered, QString::fromUtf8(c.folder), QString::fromUtf8(c.typed), exists),
              c.verdict);
  }
  // The dialogs' filters read in Japanese; the description's own list is
  // replaced by the patterns the files are matched by.
  EXPECT_EQ(ac::QtFileFilter(LoadFormatString(353)), QStringLiteral("フォトブック (*.wqk)"));
  EXPECT_EQ(ac::QtFileFilter(LoadFormatString(154)), QStringLiteral("フォトブック (*.lumoalbum *.wqk)"));
  // The semicolons between the patterns become spaces, as Qt's filters want them, and the closing
  // bars are dropped.
  EXPECT_EQ(ac::QtFileFilter(QStringLiteral("Data Files(*.a,*.b)|*.a;*.b||")), QStringLiteral("Data Files (*.a *.b)"));
  EXPECT_EQ(ac::QtFileFilter(QStringLiteral("All|*.*||")), QStringLiteral("All (*.*)"));
}

class SaveWork : public ac::test::WorkFixture {
protected:
  QString Archive(const QString& name = QStringLiteral("Book")) const { return m_dest.File(name + ".wqk"); }
  // The location goes in by reference and a successful save fills it, so the next call in the same
  // test already knows the own name. Without hooks the real steps run.
  int Save(ac::SaveWorkHooks hooks = {}) { return ac::SaveUserData(m_editor, m_work, m_location, hooks); }
  void QueueFile(const QString& path) { m_prompter.QueueFiles({path}); }
  // An archive saved before, with its own content.
  QByteArray MakePreviousArchive() {
    QueueFile(Archive());
    EXPECT_EQ(Save(), 1);
    // Also forgets the dialog requests, so that request 0 in the calling test belongs to its own
    // save.
    m_prompter.Clear();
    // The save has cleared the flag. Setting it again gives the next save changed work, and lets
    // the failure test see that the flag survives.
    m_editor.SetModifyFlag(1);
    return ReadFile(Archive());
  }
  ac::WorkLocation m_location;
};

TEST_F(SaveWork, FirstSaveWritesAVerifiedArchiveAndClearsWhatItReplaced) {
  ac::SaveTempData(m_editor, m_work, QString());  // an autosave copy
  // Without a copy here, the checks further down that it is gone would pass with nothing to clear.
  ASSERT_TRUE(QFileInfo::exists(ac::AutosaveXmlPath(m_work)));
  // Same base name, other extension: saving Book.wqk is expected to remove this file.
  ASSERT_TRUE(WriteFile(m_dest.File("Book.lumoalbum"), "old"));
  m_editor.SetModifyFlag(1);
  QueueFile(Archive());
  EXPECT_EQ(Save(), 1);
  const auto content = ArchiveContent(Archive());
  EXPECT_EQ(content.count("images/a.jpg"), 1u);
  EXPECT_EQ(content.count("Parameter.xml"), 1u);
  ASSERT_EQ(content.count("albumcraft.xml"), 1u);
  // The archive carries the album XML of the save, not the autosave's copy of it.
  EXPECT_EQ(content.count("albumcraft_temp.xml"), 0u);
  EXPECT_FALSE(QFileInfo::exists(ac::AutosaveXmlPath(m_work)));
  EXPECT_FALSE(QFileInfo::exists(m_dest.File("Book.lumoalbum")));
  EXPECT_FALSE(QFileInfo::exists(m_dest.File("Book.bak")));
  EXPECT_EQ(m_editor.ModifyFlag(), 0);
  // The folder and the bare name are written back after success. They decide what counts as the
  // own file next time, and the folder is also kept in the settings.
  EXPECT_EQ(m_location.folder, m_dest.Path());
  EXPECT_EQ(m_location.name, QStringLiteral("Book"));
  EXPECT_EQ(GetINIString("Save", "SavePath"), m_dest.Path());
  // the report names the saved file where it is, and no desktop icon (none is made)
  EXPECT_TRUE(LastMessage().contains(QDir::toNativeSeparators(Archive()))) << LastMessage().toStdString();
  EXPECT_FALSE(LastMessage().contains(QStringLiteral("デスクトップ")));
  // the dialog proposed the default name
  ASSERT_FALSE(m_prompter.FileRequests().empty());
  EXPECT_EQ(m_prompter.FileRequests()[0].fileName, LoadFormatString(243) + ".wqk");
  EXPECT_FALSE(m_prompter.FileRequests()[0].confirmOverwrite);  // the name rule decides
}

TEST_F(SaveWork, SavingAgainUnderTheOwnNameGoesThroughTheBackup) {
  const QByteArray before = MakePreviousArchive();
  AddPhoto(1, QStringLiteral("b.jpg"), QByteArray(5000, 'b'));
  QueueFile(Archive());  // the own file: accepted without a question
  EXPECT_EQ(Save(), 1);
  // Once a location is remembered, its name is proposed in place of the default one.
  EXPECT_EQ(m_prompter.FileRequests()[0].fileName, QStringLiteral("Book.wqk"));
  EXPECT_NE(ReadFile(Archive()), before);
  EXPECT_EQ(ArchiveContent(Archive()).count("images/b.jpg"), 1u);
  EXPECT_FALSE(QFileInfo::exists(m_dest.File("Book.bak")));
  // Text 240 is the refusal of an existing work's name; the own file must not bring it up.
  EXPECT_FALSE(Shown(LoadFormatString(240)));
}

// A save flushes to disk once: the archive and the folder that holds its
// name. The files it writes into the work folder on the way are carried by
// that archive and are not flushed one by one.
TEST_F(SaveWork, ASaveFlushesOnlyTheArchiveAndItsFolder) {
  const QByteArray before = MakePreviousArchive();
  AddPhoto(1, QStringLiteral("b.jpg"), QByteArray(5000, 'b'));
  QueueFile(Archive());
  // The counter runs on through the process, so only differences between two readings mean
  // anything.
  const uint64_t syncs = ac::DiskSyncCount();
  EXPECT_EQ(Save(), 1);
  EXPECT_EQ(ac::DiskSyncCount() - syncs, 2u);
  // Rules out that the count is low because nothing was written.
  EXPECT_NE(ReadFile(Archive()), before);
  // outside a save, a replaced file is flushed with its folder as before
  const uint64_t single = ac::DiskSyncCount();
  // A save that left its reduced flushing switched on would show here as fewer than two.
  ASSERT_TRUE(ac::WriteFileAtomically(m_dest.File("note.txt"), "x"));
  EXPECT_EQ(ac::DiskSyncCount() - single, 2u);
}

// Every failure keeps the previous archive, the autosave copy, the objects'
// paths and the modified flag.
TEST_F(SaveWork, FailuresKeepThePreviousArchiveAndTheWork) {
  const QByteArray before = MakePreviousArchive();
  struct Case {
    const char* name;
    // Runs right before the save. It either replaces a step through the hooks or damages the files
    // the save will meet.
    std::function<void(ac::SaveWorkHooks&)> spoil;
    QString message;
  };
  const QString outside = m_dest.File("outside/c.jpg");
  const Case cases[] = {
      {"packer fails after putting a broken file in the archive's place",
       [](ac::SaveWorkHooks& h) {
         // This packer leaves a broken file under the archive's own name, so reporting the failure
         // is not enough: the save has to bring the previous archive back.
         h.pack = [](const QString&, const QString& archive, ac::IProgress*, uint64_t, const ac::IPageList*, QString*) {
           QFile::remove(archive);
           WriteFile(archive, "half an archive");
           return false;
         };
       },
       LoadFormatString(236)},
      {"the album XML cannot be written",
       [this](ac::SaveWorkHooks&) {
         // The earlier save left a file at this path. It has to go first, because the blocker
         // needs a folder of that name, and a file cannot be renamed over a folder.
         QFile::remove(ac::SavedXmlPath(m_work));
         WriteFile(ac::SavedXmlPath(m_work) + "/blocker", "x");  // a folder in its place
       },
       LoadFormatString(236)},
      {"zero-byte photo",
       [this](ac::SaveWorkHooks&) { AddPhoto(1, QStringLiteral("empty.jpg"), QByteArray()); },
       LoadFormatString(361)},
      {"empty file met by the packer",
       [](ac::SaveWorkHooks& h) {
         // The packer names an empty file through its last parameter. The save adds that name on a
         // line of its own below text 361.
         h.pack = [](const QString&, const QString&, ac::IProgress*, uint64_t, const ac::IPageList*, QString* empty) {
           *empty = QStringLiteral("late.jpg");
           return false;
         };
       },
       LoadFormatString(361) + "\nlate.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before the case adds its photo, so the copy differs from what the failing save would
    // write, and any overwriting shows in the comparison below.
    ac::SaveTempData(m_editor, m_work, QString());
    const QByteArray autosave = ReadFile(ac::AutosaveXmlPath(m_work));
    ASSERT_FALSE(autosave.isEmpty());
    // The photo's path lies outside the work folder. A successful save would point it to the
    // images folder; after a failure it must still be the old one.
    CImageObj* moved = AddPhoto(1, QStringLiteral("c.jpg"), QByteArray(700, 'c'), outside);
    ac::SaveWorkHooks hooks;
    c.spoil(hooks);
    QueueFile(Archive());
    m_editor.SetModifyFlag(1);
    // 0 means failed, as opposed to 1 for saved and 2 for cancelled or refused.
    EXPECT_EQ(Save(hooks), 0);
    EXPECT_TRUE(Shown(c.message)) << LastMessage().toStdString();
    EXPECT_EQ(ReadFile(Archive()), before);
    EXPECT_FALSE(QFileInfo::exists(m_dest.File("Book.bak")));
    EXPECT_EQ(ReadFile(ac::AutosaveXmlPath(m_work)), autosave);
    EXPECT_EQ(moved->m_strPath, outside);
    EXPECT_EQ(m_editor.ModifyFlag(), 1);
    // clean up the case's objects
    for (auto& page : m_editor.Pages()) {
      // The objects are collected first, because removing them inside the loop would change the
      // list being walked.
      std::vector<CObjControl*> drop;
      for (auto& o : page->m_ImageObjList)
        if (!o->m_strPath.endsWith("a.jpg")) drop.push_back(o.get());
      for (auto* o : drop) page->RemoveObject(o);
    }
    QFile::remove(m_work + "/images/empty.jpg");
    // The blocking folder must go, or the next case would fail on the album XML and not on its own
    // fault.
    if (QFileInfo(ac::SavedXmlPath(m_work)).isDir()) QDir(ac::SavedXmlPath(m_work)).removeRecursively();
    m_prompter.Clear();
  }
}

TEST_F(SaveWork, PathsOutsideTheWorkFolderAreMovedInOnlyWhenTheArchiveIsSafe) {
  const QString outside = m_dest.File("elsewhere/d.jpg");
  CImageObj* obj = AddPhoto(1, QStringLiteral("d.jpg"), QByteArray(900, 'd'), outside);
  QueueFile(Archive());
  ASSERT_EQ(Save(), 1);
  // After success the object points to the copy in the work folder, and the next check reads the
  // photo from there.
  EXPECT_EQ(obj->m_strPath, m_work + "/images/d.jpg");
  EXPECT_EQ(ReadFile(obj->m_strPath), QByteArray(900, 'd'));
  EXPECT_EQ(ArchiveContent(Archive()).count("images/d.jpg"), 1u);
}

TEST_F(SaveWork, WorkOfFourGiBIsRefused) {
  const QString big = m_work + "/images/big.jpg";
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The limit itself is refused: 1 << 32 is 4294967296 bytes, exactly 4 GiB. The shift needs a
    // 64-bit type, since an int cannot hold the result.
    ASSERT_TRUE(f.resize(qint64(1) << 32));  // sparse: costs no disk
  }
  auto obj = std::make_unique<CImageObj>();
  obj->m_strPath = big;
  m_editor.Pages()[1]->AddObject(std::move(obj));
  QueueFile(Archive());
  // 2 and not 0: the work is turned away before an archive is begun, which the missing file below
  // confirms.
  EXPECT_EQ(Save(), 2);
  // Only the first ten characters are compared, because the size in the text can count more than
  // this one file.
  EXPECT_TRUE(Shown(LoadFormatString(554, FormatByteSize(uint64_t(1) << 32)).left(10)));
  EXPECT_FALSE(QFileInfo::exists(Archive()));
  QFile::remove(big);
}

TEST_F(SaveWork, DialogAnswers) {
  // The 600 equal bytes stand for another work. The loop tells by content and size whether a case
  // has replaced it.
  ASSERT_TRUE(WriteFile(m_dest.File("Other.wqk"), QByteArray(600, 'o')));
  struct Case {
    const char* name;
    QStringList files;       // the dialog's answers in turn
    std::vector<int> boxes;  // answers to questions
    int result;
    const char* archive;     // expected archive name ("" none)
    int refusals;            // text 240 shown
  };
  // A name typed with its extension is refused with text 240 and the dialog comes again, while a
  // bare name leads to a yes or no question. When no queued file is left, the dialog counts as
  // cancelled, so a row ending in cancel simply lists no further file.
  const Case cases[] = {
      {"cancel", {}, {}, 2, "", 0},
      {"existing other work typed with extension, then cancel", {"Other.wqk"}, {}, 2, "", 1},
      {"refused, then a new name", {"Other.wqk", "New.wqk"}, {}, 1, "New.wqk", 1},
      {"bare name of an existing work, not replaced, then cancel", {"Other"}, {ac::IDNO}, 2, "", 0},
      {"bare name of an existing work, replaced", {"Other"}, {ac::IDYES}, 1, "Other.wqk", 0},
      {"a name with another extension loses it", {"Trip.album"}, {}, 1, "Trip.wqk", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_prompter.Clear();
    for (const QString& f : c.files) m_prompter.QueueFiles({m_dest.File(f)});
    for (int a : c.boxes) m_prompter.QueueAnswer(a);
    // Forgets what the previous case saved, so each row starts as a first save and no existing
    // file counts as the own one.
    m_location = {};
    const QByteArray other = ReadFile(m_dest.File("Other.wqk"));
    EXPECT_EQ(Save(), c.result);
    int refusals = 0;
    // Each comparison adds 0 or 1, so this counts how often the refusal was shown.
    for (const auto& m : m_prompter.Messages()) refusals += m.text == LoadFormatString(240);
    EXPECT_EQ(refusals, c.refusals);
    // Tests the first character: an empty name means that no archive is expected, and then the
    // other work must be unchanged.
    if (*c.archive) {
      EXPECT_FALSE(ArchiveContent(m_dest.File(c.archive)).empty());
    } else {
      EXPECT_EQ(ReadFile(m_dest.File("Other.wqk")), other);
    }
    QFile::remove(m_dest.File("New.wqk"));
    QFile::remove(m_dest.File("Trip.wqk"));
    if (QFileInfo(m_dest.File("Other.wqk")).size() != 600) WriteFile(m_dest.File("Other.wqk"), QByteArray(600, 'o'));
  }
}

TEST_F(SaveWork, AnEmptyNameBecomesTheTimeOfDay) {
  ac::SaveWorkHooks hooks;
  // A fixed clock makes the name predictable: 31 January 2024, 09:15:42 gives 20240131_0915, with
  // the seconds left out.
  hooks.now = [] { return QDateTime(QDate(2024, 1, 31), QTime(9, 15, 42)); };
  // The path ends in a slash, so the part after the folder, the file name, is empty.
  m_prompter.QueueFiles({m_dest.Path() + "/"});
  EXPECT_EQ(Save(hooks), 1);
  EXPECT_TRUE(QFileInfo::exists(m_dest.File("20240131_0915.wqk")));
  EXPECT_TRUE(Shown(LoadFormatString(391, m_dest.Path(), QStringLiteral("20240131_0915"))));
  EXPECT_EQ(m_location.name, QStringLiteral("20240131_0915"));
}

TEST_F(SaveWork, SaveCommand) {
  struct Case {
    const char* name;
    bool param;
    uint32_t runType;
    bool cancel;
    int result;
    bool failureText;
  };
  // Result 0 stands for a command that did nothing and 2 for a cancelled dialog. Neither may bring
  // up text 232.
  const Case cases[] = {
      {"no parameters: nothing", false, 1, false, 0, false},
      {"-pcid start: nothing", true, 8, false, 0, false},
      {"cancelled: silent", true, 1, true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_prompter.Clear();
    // without parameters: an editor with no book
    ac::EditorState bookless;
    ac::EditorState& editor = c.param ? m_editor : bookless;
    editor.SetRunType(c.runType);
    EXPECT_EQ(ac::OnMenuSave(editor, m_work, m_location), c.result);
    EXPECT_EQ(Shown(LoadFormatString(232)), c.failureText);
  }
  m_editor.SetRunType(1);
  m_prompter.Clear();
  ac::SaveWorkHooks failing;
  // The packer fails without naming an empty file, so the save shows its general text 236.
  failing.pack = [](const QString&, const QString&, ac::IProgress*, uint64_t, const ac::IPageList*, QString*) {
    return false;
  };
  QueueFile(Archive());
  EXPECT_EQ(ac::OnMenuSave(m_editor, m_work, m_location, failing), 0);
  // told once, by the save: no second message after it
  EXPECT_EQ(LastMessage(), LoadFormatString(236));
  EXPECT_FALSE(Shown(LoadFormatString(232)));
}

// ---- autosave --------------------------------------------------------------------

class AutosaveTest : public ac::test::WorkFixture {};

TEST_F(AutosaveTest, RecordedEditsAreWrittenOnceTheStepIsDone) {
  ac::Autosave autosave(m_editor, m_work);
  int scheduled = 0;
  // The scheduler only counts. Nothing flushes by itself, so the test decides when the write
  // happens.
  autosave.SetScheduler([&] { ++scheduled; });
  m_editor.SetEditListener(&autosave);
  CCartItem* page = nullptr;
  for (const auto& p : m_editor.Pages())
    if (!page && !p->m_ImageObjList.empty()) page = p.get();
  ASSERT_TRUE(page);
  // The three actions form one step, since only the first opens a group.
  for (int i = 0; i < 3; ++i) {
    ac::CommandRequest a;
    a.id = ac::CommandId::Resize;
    a.pPage = page;
    a.pObj = page->m_ImageObjList.front().get();
    a.bGroupFirst = i == 0;
    ASSERT_EQ(m_editor.AddAction(std::move(a)), 1);
  }
  // The first edit asks for a write; the other two find one pending and do not ask again.
  EXPECT_EQ(scheduled, 1);
  EXPECT_TRUE(autosave.Pending());
  EXPECT_FALSE(QFileInfo::exists(ac::AutosaveXmlPath(m_work)));
  EXPECT_EQ(autosave.Flush(), 1);
  EXPECT_FALSE(autosave.Pending());
  // The album file stores the photo's name with a leading backslash.
  EXPECT_EQ(AlbumPhotoNames(ac::AutosaveXmlPath(m_work)), QStringList{"\\a.jpg"});
  EXPECT_TRUE(IsExistFile(ac::ParameterXmlPath(m_work)));
  CXML xml(ac::AutosaveXmlPath(m_work), 1);
  ST_XML_TEMPLATEDATA d;
  ASSERT_EQ(GetTemplateData(xml, &d, 0), 1);
  EXPECT_EQ(d.EditZoom, 1.0f);
  EXPECT_EQ(autosave.Flush(), 1);  // nothing pending: nothing written
  // Flush also returns 1 when there is nothing to do, so only this counter shows that the second
  // call wrote nothing.
  EXPECT_EQ(autosave.Writes(), 1);
  // an edit that only marks the album changed (a page added) is written too
  m_editor.SetModifyFlag(1);
  // Setting the flag reaches the listener without a recorded action, and as the earlier write is
  // done, a new one is scheduled.
  EXPECT_EQ(scheduled, 2);
  m_editor.SetModifyFlag(0);
  // Clearing the flag is what a save does at its end, and it must not cause another autosave.
  EXPECT_EQ(scheduled, 2);
}

TEST_F(AutosaveTest, TextPanelFontAndTypedTextGoIntoTheFile) {
  bool committed = false;
  ac::AlbumWriteHooks hooks;
  // Stands for taking over the text still being typed. The test only needs to see that the write
  // calls it.
  hooks.commitText = [&] { committed = true; };
  // Returning true makes the write use the values filled in here, which are then read back from
  // the file.
  hooks.panelFont = [](QString* face, uint32_t* size, COLORREF* colour) {
    *face = QStringLiteral("Panel Face");
    *size = 21;
    *colour = 0x123456;
    return true;
  };
  ASSERT_EQ(ac::SaveTempData(m_editor, m_work, QString(), nullptr, hooks), 1);
  EXPECT_TRUE(committed);
  CXML xml(ac::AutosaveXmlPath(m_work), 1);
  ST_XML_TEMPLATEDATA d;
  ASSERT_EQ(GetTemplateData(xml, &d, 0), 1);
  EXPECT_EQ(d.FaceName, QStringLiteral("Panel Face"));
  EXPECT_EQ(d.FontSize, 21u);
  EXPECT_EQ(d.FontColor, 0x123456u);
}

TEST_F(AutosaveTest, CoverOrderStartWritesOnlyTheParameters) {
  // The same run type for which the save command above does nothing. The autosave still writes the
  // parameters and reports success, but makes no album file.
  m_editor.SetRunType(8);
  ac::Autosave autosave(m_editor, m_work);
  autosave.OnEdited();
  EXPECT_EQ(autosave.Flush(), 1);
  EXPECT_FALSE(QFileInfo::exists(ac::AutosaveXmlPath(m_work)));
  EXPECT_TRUE(QFileInfo::exists(ac::ParameterXmlPath(m_work)));
  EXPECT_TRUE(m_prompter.Messages().empty());
}

TEST_F(AutosaveTest, AFailedWriteIsReportedOnceUntilAWriteSucceeds) {
  ac::Autosave autosave(m_editor, m_work);
  // a folder in the file's place: the rename over it fails
  const QString path = ac::AutosaveXmlPath(m_work);
  ASSERT_TRUE(WriteFile(path + "/blocker", "x"));
  for (int i = 0; i < 2; ++i) {
    // Each round needs a new edit, because a flush with nothing pending returns 1 without trying
    // to write.
    autosave.OnEdited();
    EXPECT_EQ(autosave.Flush(), 0);
  }
  int reports = 0;
  for (const auto& m : m_prompter.Messages()) reports += m.text == LoadFormatString(236);
  EXPECT_EQ(reports, 1);
  // The autosave must not clear away what blocks its path in order to get its file written.
  EXPECT_TRUE(QFileInfo(path).isDir());
  ASSERT_TRUE(QDir(path).removeRecursively());
  // The successful write that follows ends the silence, so the next failure is reported again.
  autosave.OnEdited();
  EXPECT_EQ(autosave.Flush(), 1);
  EXPECT_EQ(AlbumPhotoNames(path), QStringList{"\\a.jpg"});
  // a later failure is shown again
  m_prompter.Clear();
  // The file just written has to go before a folder of the same name can be made.
  QFile::remove(path);
  ASSERT_TRUE(WriteFile(path + "/blocker", "x"));
  autosave.OnEdited();
  EXPECT_EQ(autosave.Flush(), 0);
  EXPECT_EQ(LastMessage(), LoadFormatString(236));
}

// The work folder's disk runs full: the autosave says so, names the work
// folder and says that the book is kept, once until a write succeeds again;
// right after a change of book it always says so, and that the work folder
// still holds the book as it was. The pair written before stays whole.
TEST_F(AutosaveTest, AFullDiskIsToldWithTheWorkFolderAndTheBookKept) {
  ac::test::SmallDisk disk(m_work, 1 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  ac::Autosave autosave(m_editor, m_work);
  autosave.OnEdited();
  // This pair is written while there is still room. Its bytes are the measure for every later
  // step.
  ASSERT_EQ(autosave.Flush(), 1);
  const QByteArray album = ReadFile(ac::AutosaveXmlPath(m_work)), params = ReadFile(ac::ParameterXmlPath(m_work));
  ASSERT_FALSE(album.isEmpty());
  ASSERT_TRUE(disk.FillLeaving(0));
  // The photo is empty so that adding it needs no room for data, yet the album XML now differs
  // from the one on disk.
  AddPhoto(1, QStringLiteral("b.jpg"), QByteArray());  // an edit the disk has no room for
  const QString folder = QDir::toNativeSeparators(m_work);
  struct Step {
    const char* what;
    bool bookChange;
    int shown;  // the text shown, 0: none
  };
  // The order of the steps matters: the second is silent because the first has already reported,
  // and the third speaks up although no write has succeeded in between.
  for (const Step& st : {Step{"an edit", false, 64205}, Step{"the next edit", false, 0},
                         Step{"a change of book", true, 64206}}) {
    SCOPED_TRACE(st.what);
    m_prompter.Clear();
    autosave.OnEdited();
    EXPECT_EQ(st.bookChange ? autosave.FlushBookChange() : autosave.Flush(), 0);
    if (st.shown == 0) {
      EXPECT_TRUE(m_prompter.Messages().empty());
    } else {
      ASSERT_EQ(m_prompter.Messages().size(), 1u) << "one message, not the XML writer's too";
      const QString text = LastMessage();
      EXPECT_EQ(text, LoadFormatString(st.shown, folder)) << text.toStdString();
      EXPECT_TRUE(text.contains(folder));
      EXPECT_TRUE(text.contains(QStringLiteral("空きがない")));
      EXPECT_TRUE(text.contains(QStringLiteral("編集中のブックはそのまま残っています")));
    }
    // Album and parameters are both compared, as a failed write must not replace one of the two
    // and leave the other old.
    EXPECT_EQ(ReadFile(ac::AutosaveXmlPath(m_work)), album);
    EXPECT_EQ(ReadFile(ac::ParameterXmlPath(m_work)), params);
    // Looks for leftovers of an unfinished write: names that start with .~ac, end in .next or
    // contain commit. Hidden files have to be listed too, because a leading dot hides them.
    EXPECT_EQ(QDir(m_work).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\.~ac|\\.next$|commit")),
              QStringList());
  }
  disk.MakeRoom();
  autosave.OnEdited();
  EXPECT_EQ(autosave.Flush(), 1);
  // The file differs now because the edit made on the full disk has finally been written.
  EXPECT_NE(ReadFile(ac::AutosaveXmlPath(m_work)), album);
}

}  // namespace
