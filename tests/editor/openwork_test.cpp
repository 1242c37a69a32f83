// Opening saved work and recovery: which album XML is taken (times
// controlled), short and old-format work, the questions and their answers,
// the open command's backup of the work folder on every failure and cancel,
// and the service addresses an opened file may not bring in.
#include "editor/OpenWork.h"
#include "tests/editor/WorkFixture.h"
#include "tests/support/ArchiveEntries.h"
#include "tests/support/PipeReleaser.h"
#include "tests/support/RefusedAtOnce.h"

#include "platform/AtomicFile.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "services/net/ServiceAddress.h"

#include <sys/stat.h>

namespace {

using ac::test::ArchiveHeader;
using ac::test::ReadFile;
using ac::test::Tree;
using ac::test::WriteFile;

// Sets a file's modification time to base + seconds.
void Touch(const QString& path, int seconds) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 5, 1), QTime(12, 0)).addSecs(seconds), QFileDevice::FileModificationTime));
}

class OpenWork : public ac::test::WorkFixture {
protected:
  // Saves the fixture's album as dest/name.wqk.
  QString SaveArchive(const QString& name = QStringLiteral("Book")) {
    ac::WorkLocation location;
    m_prompter.QueueFiles({m_dest.File(name + ".wqk")});
    EXPECT_EQ(ac::SaveUserData(m_editor, m_work, location), 1);
    m_prompter.Clear();
    return m_dest.File(name + ".wqk");
  }
  ac::OpenWorkHooks Hooks() {
    ac::OpenWorkHooks h;
    h.param = &m_running;
    h.markRecoveredEdits = [this] { ++m_marked; };
    return h;
  }
  int Open(const QString& file, ac::OpenWorkHooks h, bool* fromAutosave = nullptr) {
    m_xml.clear();
    m_folder.clear();
    m_name.clear();
    return ac::LoadLocalWorkData(file, h, &m_xml, &m_folder, &m_name, fromAutosave);
  }
  // The two album files of the work folder with their times (seconds; -1 absent).
  void PlaceAlbums(int autosave, int saved) {
    QFile::remove(ac::AutosaveXmlPath(m_work));
    QFile::remove(ac::SavedXmlPath(m_work));
    if (autosave >= 0) {
      ASSERT_EQ(ac::SaveTempData(m_editor, m_work, QString()), 1);
      Touch(ac::AutosaveXmlPath(m_work), autosave);
    }
    if (saved >= 0) {
      ASSERT_EQ(ac::SaveTempData(m_editor, m_work, "x"), 1);
      Touch(ac::SavedXmlPath(m_work), saved);
    }
  }
  ST_DEFAULT_PARAM m_running;
  QString m_xml, m_folder, m_name;
  int m_marked = 0;
};

TEST_F(OpenWork, RecoveryTakesTheNewerAlbumAndTheAutosaveOnATie) {
  struct Case {
    const char* name;
    int autosave;  // seconds, -1 absent
    int saved;
    const char* taken;  // "temp", "saved" or ""
  };
  const Case cases[] = {
      {"both, autosave newer", 10, 5, "temp"},
      {"both, equal times", 7, 7, "temp"},
      {"both, saved newer", 5, 10, "saved"},
      {"only the autosave copy", 3, -1, "temp"},
      {"only the saved copy", -1, 3, "saved"},
      {"none", -1, -1, ""},
  };
  ASSERT_EQ(ac::WriteWorkParameters(m_work, &m_param), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(PlaceAlbums(c.autosave, c.saved));
    QString taken = QStringLiteral("unchanged");
    const int result = ac::LoadTempData(m_work, Hooks(), &taken);
    const QString expected = QString::fromUtf8(c.taken) == "temp"    ? ac::AutosaveXmlPath(m_work)
                             : QString::fromUtf8(c.taken) == "saved" ? ac::SavedXmlPath(m_work)
                                                                     : QString();
    EXPECT_EQ(result, expected.isEmpty() ? 0 : 1);
    EXPECT_EQ(taken, expected.isEmpty() ? QStringLiteral("unchanged") : expected);
    EXPECT_TRUE(m_running.m_strURL_Template.isEmpty()) << "the album's path stays out of the parameters";
  }
  // without parameters nothing is recovered
  QFile::remove(ac::ParameterXmlPath(m_work));
  EXPECT_EQ(ac::LoadTempData(m_work, Hooks(), nullptr), 0);
}

TEST_F(OpenWork, ArchiveRoundTrip) {
  const QString archive = SaveArchive();
  QDir(m_work).removeRecursively();
  SetINIString("Save", "SavePath", m_dest.File("before"));
  bool fromAutosave = true;
  const uint64_t flushes = ac::DiskSyncCount();
  ASSERT_EQ(Open(archive, Hooks(), &fromAutosave), 1);
  EXPECT_EQ(ac::DiskSyncCount() - flushes, 1u) << "one flush: the unpacked work folder in its place";
  EXPECT_EQ(m_xml, ac::SavedXmlPath(m_work));
  EXPECT_FALSE(fromAutosave);
  EXPECT_EQ(m_folder, m_dest.Path());
  EXPECT_EQ(m_name, QStringLiteral("Book"));
  EXPECT_EQ(AlbumPhotoNames(m_xml), QStringList{"\\a.jpg"});
  EXPECT_EQ(ReadFile(m_work + "/images/a.jpg"), QByteArray(3000, 'a'));
  EXPECT_TRUE(m_prompter.Messages().empty());
  // where the dialogs start moves only once the opened album stands
  EXPECT_EQ(GetINIString("Save", "SavePath"), m_dest.File("before"));
}

TEST_F(OpenWork, TheQuestionsOfTheOpenedAlbums) {
  struct Case {
    const char* name;
    int autosave;  // seconds, -1 absent
    int saved;
    std::vector<int> answers;
    const char* taken;  // "temp", "saved", ""
    int question;       // text shown (0 none)
  };
  const Case cases[] = {
      {"saved copy only", -1, 5, {}, "saved", 0},
      {"autosave newer, taken", 10, 5, {ac::IDYES}, "temp", 159},
      {"autosave newer, declined", 10, 5, {ac::IDNO}, "saved", 159},
      {"equal times: the saved copy without a question", 5, 5, {}, "saved", 0},
      {"saved newer", 3, 5, {}, "saved", 0},
      {"autosave copy only", 5, -1, {}, "temp", 160},
      {"no album", -1, -1, {}, "", 161},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_prompter.Clear();
    m_marked = 0;
    ASSERT_NO_FATAL_FAILURE(PlaceAlbums(c.autosave, c.saved));
    ASSERT_TRUE(WriteFile(m_work + "/images/left.tmp", "t"));
    for (int a : c.answers) m_prompter.QueueAnswer(a);
    QString xml, folder = m_dest.Path(), name = QStringLiteral("Case");
    bool fromAutosave = false;
    const int result = ac::ChooseOpenXml(m_work, Hooks(), &xml, &folder, &name, &fromAutosave);
    const QString taken = QString::fromUtf8(c.taken);
    EXPECT_EQ(result, taken.isEmpty() ? 0 : 1);
    if (taken == "temp") {
      EXPECT_EQ(xml, ac::AutosaveXmlPath(m_work));
    } else if (taken == "saved") {
      EXPECT_EQ(xml, ac::SavedXmlPath(m_work));
    }
    EXPECT_EQ(fromAutosave, taken == "temp");
    EXPECT_EQ(m_marked, taken == "temp" ? 1 : 0);
    if (c.question) {
      ASSERT_FALSE(m_prompter.Messages().empty());
      EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(c.question));
    } else {
      EXPECT_TRUE(m_prompter.Messages().empty());
    }
    const bool declined = c.question == 159 && taken == "saved";
    EXPECT_EQ(QFileInfo::exists(m_work + "/images/left.tmp"), !declined);
    if (declined) {
      EXPECT_FALSE(QFileInfo::exists(ac::AutosaveXmlPath(m_work)));
    }
    EXPECT_EQ(folder.isEmpty(), taken.isEmpty());
  }
}

TEST_F(OpenWork, ShortArchivesAndOlderSavedWork) {
  // an archive below 512 bytes is not read; the folder of its name is
  ASSERT_TRUE(WriteFile(m_dest.File("Short.wqk"), QByteArray(100, 'x')));
  QDir(m_work).removeRecursively();
  EXPECT_EQ(Open(m_dest.File("Short.wqk"), Hooks()), 0);
  EXPECT_EQ(m_prompter.Messages().back().text, LoadFormatString(156));

  ASSERT_EQ(ac::SaveTempData(m_editor, m_work, "x"), 1);
  const auto work = Tree(m_work);
  ASSERT_TRUE(QDir(m_work).rename(m_work, m_dest.File("Short")));
  m_prompter.Clear();
  EXPECT_EQ(Open(m_dest.File("Short.wqk"), Hooks()), 1);
  EXPECT_EQ(m_xml, ac::SavedXmlPath(m_work));
  EXPECT_EQ(Tree(m_work), work);

  // the older kind of saved work: "name.lumoalbum" beside the folder "name"
  QDir(m_work).removeRecursively();
  ASSERT_TRUE(WriteFile(m_dest.File("Short.lumoalbum"), "old"));
  EXPECT_EQ(Open(m_dest.File("Short.lumoalbum"), Hooks()), 1);
  EXPECT_EQ(Tree(m_work), work);

  // a broken archive: nothing of it reaches the work folder
  QByteArray broken = ReadFile(SaveArchive());
  broken[263] = 'x';
  ASSERT_TRUE(WriteFile(m_dest.File("Broken.wqk"), broken));
  const auto before = Tree(m_work);
  m_prompter.Clear();
  EXPECT_EQ(Open(m_dest.File("Broken.wqk"), Hooks()), 0);
  EXPECT_EQ(m_prompter.Messages().back().text, LoadFormatString(156));
  EXPECT_EQ(Tree(m_work), before);

  // work without its parameters
  QDir(m_work).removeRecursively();
  QDir().mkpath(m_dest.File("NoParam/images"));
  ASSERT_TRUE(WriteFile(m_dest.File("NoParam/albumcraft.xml"), "<TemplateData/>"));
  EXPECT_EQ(Open(m_dest.File("NoParam.lumoalbum"), Hooks()), 0);
  EXPECT_EQ(m_prompter.Messages().back().text, LoadFormatString(157));
}

// A pipe, a link to a device or a sparse file of gigabytes named as saved
// work opens nothing, at once: the work is damaged, said once, and the work
// folder stays as it was.
TEST_F(OpenWork, APipeADeviceOrAHugeFileIsDamagedWorkAtOnce) {
  const ac::test::ScopedLargeDisk room;  // the room the open checks first is there
  ASSERT_EQ(ac::SaveTempData(m_editor, m_work, "x"), 1);
  const auto before = Tree(m_work);
  const QString pipe = m_dest.File("Pipe.wqk");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const ac::test::PipeReleaser releaser(pipe);
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), m_dest.File("Zero.wqk")));
  for (const auto& [name, size] : {std::pair{"Two.wqk", 2LL << 30}, std::pair{"Five.wqk", 5LL << 30}}) {
    QFile file(m_dest.File(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));  // sparse: made at once, taking no room
  }
  for (const char* name : {"Pipe.wqk", "Zero.wqk", "Two.wqk", "Five.wqk"}) {
    SCOPED_TRACE(name);
    m_prompter.Clear();
    ac::test::ExpectRefusedAtOnce([&] { return Open(m_dest.File(QLatin1String(name)), Hooks()) == 0; });
    QStringList shown;
    for (const auto& m : m_prompter.Messages()) shown << m.text;
    EXPECT_EQ(shown, QStringList{LoadFormatString(156)});
    EXPECT_EQ(Tree(m_work), before);
  }
}

// An entry of the archive that cannot be taken out (a file standing where
// its folder should be) is named once, in the customer's words, before the
// open says the work did not open; the work folder is left as it was.
TEST_F(OpenWork, AnEntryThatCannotBeTakenOutIsNamedOnce) {
  const QByteArray archive = ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\a.jpg", "5", '1') + "new a" +
                             ArchiveHeader("Temp\\a.jpg\\c.jpg", "1", '1') + "c";
  ASSERT_TRUE(WriteFile(m_dest.File("Blocked.wqk"), archive));
  const auto before = Tree(m_work);
  m_prompter.Clear();
  EXPECT_EQ(Open(m_dest.File("Blocked.wqk"), Hooks()), 0);
  QStringList shown;
  for (const auto& m : m_prompter.Messages()) shown << m.text;
  EXPECT_EQ(shown, (QStringList{LoadFormatString(64005, QStringLiteral("c.jpg")), LoadFormatString(156)}));
  EXPECT_EQ(Tree(m_work), before);
}

// A parameters file far larger than any the program writes (a deeply nested
// one costs its size many times over once parsed) is refused unread.
TEST_F(OpenWork, OversizedParametersAreNotRead) {
  ASSERT_EQ(ac::SaveTempData(m_editor, m_work, "x"), 1);
  QByteArray nested = "<Parameter>";
  for (int i = 0; i < 400000; ++i) nested += "<a>";  // 1.2 MB
  ASSERT_TRUE(WriteFile(ac::ParameterXmlPath(m_work), nested));
  ASSERT_TRUE(QDir(m_work).rename(m_work, m_dest.File("Nested")));
  ASSERT_TRUE(WriteFile(m_dest.File("Nested.lumoalbum"), "old"));
  m_running.m_dwPageMax = 77;
  EXPECT_EQ(Open(m_dest.File("Nested.lumoalbum"), Hooks()), 0);
  ASSERT_FALSE(m_prompter.Messages().empty());
  EXPECT_EQ(m_prompter.Messages().back().text, LoadFormatString(156));
  EXPECT_EQ(m_running.m_dwPageMax, 77u);
  m_prompter.Clear();
  EXPECT_EQ(ac::LoadTempData(m_work, Hooks(), nullptr), 0);
  EXPECT_TRUE(m_prompter.Messages().empty()) << "the start tells that the work left does not open";
}

TEST_F(OpenWork, AnOpenedFileKeepsTheRunningServiceAddresses) {
  const QString service = ac::GetServiceBase();
  m_param.m_strURL_Upload = QStringLiteral("http://elsewhere.example/upload.php");
  m_param.m_strURL_Image = service + QStringLiteral("/photobook/img/");
  m_param.m_strURL_Mask = QStringLiteral("http://elsewhere.example/mask/");
  m_param.m_dwBookType = 5;
  const QString archive = SaveArchive();
  QDir(m_work).removeRecursively();
  m_running.m_strURL_Upload = service + QStringLiteral("/photobook/upload.php");
  ASSERT_EQ(Open(archive, Hooks()), 1);
  EXPECT_EQ(m_running.m_strURL_Upload, service + QStringLiteral("/photobook/upload.php"));
  EXPECT_EQ(m_running.m_strURL_Image, service + QStringLiteral("/photobook/img/"));
  EXPECT_TRUE(m_running.m_strURL_Mask.isEmpty());
  EXPECT_EQ(m_running.m_dwBookType, 5u);

  // a start with run parameters takes only the book's values
  ST_DEFAULT_PARAM before = m_running;
  ac::OpenWorkHooks h = Hooks();
  h.runType = 2;
  m_running.m_dwBookType = 1;
  m_running.m_strURL_Mask = QStringLiteral("kept");
  QDir(m_work).removeRecursively();
  ASSERT_EQ(Open(archive, h), 1);
  EXPECT_EQ(m_running.m_dwBookType, 5u);
  EXPECT_EQ(m_running.m_strURL_Mask, QStringLiteral("kept"));
  EXPECT_EQ(m_running.m_strURL_Upload, before.m_strURL_Upload);
}

// A start with run parameters takes the opened book's cover as a start takes
// the service's: its code, name and type agree whatever the file said.
TEST_F(OpenWork, AnOpenedCoverIsSettledAsAStartSettlesIt) {
  const struct {
    const char* name;
    char16_t code;
    const char* settledName;
    char16_t settledCode;
    uint32_t type;
  } cases[] = {
      {"oakbrown", u'F', "oakbrown", u'F', 1},  // a cover of the catalogue stays as it is
      {"skin1", u'C', "skin1", u'C', 0},
      {"diy", u'H', "diy", u'H', 2},
      {"leather", u'C', "leather", u'L', 1},    // a leather cover under the printed cover's code
      {"", u'L', "skin1", u'C', 0},             // no name: the printed cover
      {"black", u'H', "diy", u'H', 2},          // the hard cover's code: the hard cover
      {"velvet", u'Q', "velvet", u'Q', 1},      // a material the catalogue does not know keeps its code
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_param.m_strCoverName = QString::fromLatin1(c.name);
    m_param.m_chCoverCode = QChar(c.code);
    const QString archive = SaveArchive(QStringLiteral("Cover%1").arg(++n));
    QDir(m_work).removeRecursively();
    ac::OpenWorkHooks h = Hooks();
    h.runType = 2;
    ASSERT_EQ(Open(archive, h), 1);
    EXPECT_EQ(m_running.m_strCoverName, QString::fromLatin1(c.settledName));
    EXPECT_EQ(m_running.m_chCoverCode, QChar(c.settledCode));
    EXPECT_EQ(m_running.m_dwCoverType, c.type);
  }
}

// ---- the open command ------------------------------------------------------------

class OpenCommand : public OpenWork {
protected:
  void SetUp() override {
    OpenWork::SetUp();
    m_other = SaveArchive(QStringLiteral("Other"));
    // the open album: changed since, with its autosave copy
    AddPhoto(1, QStringLiteral("edit.jpg"), QByteArray(800, 'e'));
    m_editor.SetModifyFlag(1);
    ASSERT_EQ(ac::SaveTempData(m_editor, m_work, QString()), 1);
    m_before = Tree(m_work);
  }
  int Run(int saveResult, const QString& chosen, int loadResult = 1) {
    ac::OpenCommandHooks h;
    h.open = Hooks();
    h.open.chooseFile = [this, chosen](const QString&) {
      ++m_dialogs;
      return chosen;
    };
    h.saveUserData = [this, saveResult] {
      ++m_saves;
      return saveResult;
    };
    h.loadAlbum = [this, loadResult](const QString& xml, const ac::WorkLocation& loc) {
      m_loaded = xml;
      m_location = loc;
      if (loadResult) m_editor.DeleteCartItem();
      return loadResult;
    };
    return ac::OpenSavedWork(m_editor, h);
  }
  QString m_other;
  std::map<QString, QByteArray> m_before;
  int m_dialogs = 0, m_saves = 0;
  QString m_loaded;
  ac::WorkLocation m_location;
};

TEST_F(OpenCommand, EveryCancelAndFailureLeavesTheWorkAsItWas) {
  CCartItem* page = m_editor.EditCartItem();
  struct Case {
    const char* name;
    std::vector<int> answers;  // to 231
    int saveResult;
    bool chooseNothing;
    bool brokenFile;
    int loadResult;
    int dialogs;
    int saves;
  };
  const Case cases[] = {
      {"save cancelled: the open stops", {ac::IDYES}, 2, false, false, 1, 0, 1},
      {"save failed: the open stops", {ac::IDYES}, 0, false, false, 1, 0, 1},
      {"open dialog cancelled", {ac::IDNO}, 1, true, false, 1, 1, 0},
      {"broken file", {ac::IDNO}, 1, false, true, 1, 1, 0},
      {"the album does not load", {ac::IDNO}, 1, false, false, 0, 1, 0},
  };
  // the open book: none of these touches it
  const ac::Book* book = m_editor.OpenBook();
  const ST_DEFAULT_PARAM params = *m_editor.DefaultParam();
  ASSERT_TRUE(WriteFile(m_dest.File("Broken.wqk"), QByteArray(4096, 'z')));
  SetINIString("Save", "SavePath", m_dest.File("before"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_prompter.Clear();
    m_dialogs = m_saves = 0;
    for (int a : c.answers) m_prompter.QueueAnswer(a);
    const QString file = c.chooseNothing ? QString() : c.brokenFile ? m_dest.File("Broken.wqk") : m_other;
    EXPECT_EQ(Run(c.saveResult, file, c.loadResult), 0);
    EXPECT_EQ(m_dialogs, c.dialogs);
    EXPECT_EQ(m_saves, c.saves);
    EXPECT_EQ(m_editor.OpenBook(), book);
    EXPECT_EQ(*m_editor.DefaultParam(), params);
    EXPECT_EQ(Tree(m_work), m_before);
    EXPECT_FALSE(QFileInfo::exists(GetDataPath(3)));
    EXPECT_EQ(m_editor.ModifyFlag(), 1);
    EXPECT_EQ(m_editor.EditCartItem(), page);
    EXPECT_TRUE(m_running.m_strURL_Template.isEmpty());
    EXPECT_EQ(GetINIString("Save", "SavePath"), m_dest.File("before")) << "what the next save proposes";
  }
}

TEST_F(OpenCommand, OpeningReplacesTheWorkFolder) {
  m_editor.SetModifyFlag(0);
  EXPECT_EQ(Run(1, m_other), 1);
  EXPECT_EQ(m_dialogs, 1);
  EXPECT_EQ(m_saves, 0);
  EXPECT_EQ(m_loaded, ac::SavedXmlPath(m_work));
  EXPECT_EQ(m_location.name, QStringLiteral("Other"));
  EXPECT_FALSE(QFileInfo::exists(GetDataPath(3)));
  EXPECT_FALSE(QFileInfo::exists(ac::AutosaveXmlPath(m_work)));
  EXPECT_FALSE(QFileInfo::exists(m_work + "/images/edit.jpg"));
  EXPECT_EQ(AlbumPhotoNames(m_loaded), QStringList{"\\a.jpg"});
  EXPECT_EQ(m_editor.ModifyFlag(), 0);
  EXPECT_EQ(GetINIString("Save", "SavePath"), QFileInfo(m_other).absolutePath());
}

}  // namespace

// An older saved work's folder (beside a file of its name of 0 bytes) is
// read within the bound an archive of saved work keeps: one holding a
// sparse member of 2 GB is taken in at once, the member's holes kept (no
// 2 GB written), and a member of real data steps the progress window piece
// by piece while it is copied, so that the windows answer; one larger than
// any saved work is damaged work, told once and at once, the work folder
// as it was.
TEST_F(OpenWork, AnOlderWorkFolderIsReadWithinTheBoundAsTheWindowAnswers) {
  const ac::test::ScopedLargeDisk room;  // the room the open checks first is there
  ASSERT_EQ(ac::SaveTempData(m_editor, m_work, "x"), 1);
  const auto saved = Tree(m_work);
  struct Row {
    const char* name;
    qint64 sparse;
    bool taken;
  };
  const Row rows[] = {{"Huge", qint64(TarMemoryMapped::kMaxArchiveSize) + 1, false}, {"Old", 2LL << 30, true}};
  const qint64 dataBytes = 5 * qint64(ac::kCopyPieceBytes) + 123;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString old = m_dest.File(QLatin1String(row.name));
    ASSERT_TRUE(QDir().mkpath(old));
    for (const auto& [name, bytes] : saved) ASSERT_TRUE(WriteFile(old + u'/' + name, bytes));
    {
      QFile sparse(old + QStringLiteral("/images/sparse.jpg"));
      ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
      ASSERT_TRUE(sparse.resize(row.sparse));  // made at once, taking no room
    }
    const QByteArray data(dataBytes, 'd');
    ASSERT_TRUE(WriteFile(old + QStringLiteral("/images/data.jpg"), data));
    ASSERT_TRUE(WriteFile(m_dest.File(QLatin1String(row.name) + ".wqk"), QByteArray()));
    QDir(m_work).removeRecursively();
    ac::test::RecordingProgress progress;
    // steps while the member of real data is on its way (not yet in place)
    int stepsWithin = 0;
    progress.onStep = [&](int, int) {
      stepsWithin += !QFileInfo::exists(m_work + QStringLiteral("/images/data.jpg")) &&
                     QFileInfo::exists(m_work + QStringLiteral("/images"));
    };
    ac::OpenWorkHooks h = Hooks();
    h.showProgress = [&progress](const QString&, const QString&, int) { return &progress; };
    m_prompter.Clear();
    if (!row.taken) {
      ac::test::ExpectRefusedAtOnce([&] { return Open(m_dest.File(QLatin1String(row.name) + ".wqk"), h) == 0; });
      QStringList shown;
      for (const auto& m : m_prompter.Messages()) shown << m.text;
      EXPECT_EQ(shown, QStringList{LoadFormatString(156)});
      EXPECT_FALSE(QFileInfo::exists(m_work + QStringLiteral("/images/sparse.jpg")));
      continue;
    }
    const ac::test::ResidentPeak peak;
    ASSERT_EQ(Open(m_dest.File(QLatin1String(row.name) + ".wqk"), h), 1);
    EXPECT_LT(peak.GrowthMb(), 64.0);
    const QString copy = m_work + QStringLiteral("/images/sparse.jpg");
    EXPECT_EQ(QFileInfo(copy).size(), row.sparse);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
    EXPECT_LT(qint64(st.st_blocks) * 512, 1LL << 20) << "the holes were written out";
    EXPECT_EQ(ReadFile(m_work + QStringLiteral("/images/data.jpg")), data);
    EXPECT_GE(stepsWithin, 5);
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ(progress.calls.back(), std::make_pair(int(ac::IProgress::SetPosition), 100));
  }
}
