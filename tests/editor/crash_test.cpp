// A process that edits, autosaves and saves a large work folder over and over
// is killed (SIGKILL) at random moments. After every kill the archive saved
// before opens intact, and the work folder gives back every edit the
// process had finished. The child is a fork of the test; it goes on from
// what the work folder recovers.
#include "editor/Autosave.h"
#include "editor/OpenWork.h"
#include "editor/SaveWork.h"
#include "model/page/ImageObj.h"
#include "platform/AtomicFile.h"
#include "platform/Prompter.h"
#include "services/files/TarMemoryMapped.h"
#include "services/files/WorkAside.h"
#include "services/xml/AlbumFile.h"
#include "services/xml/XML.h"
#include "tests/editor/KillLoop.h"
#include "tests/editor/WorkFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <random>
#include <set>
#include <unistd.h>

namespace {

using ac::test::ReadFile;
using ac::test::TempFolder;
using ac::test::WriteFile;

constexpr int kPhotos = 16;
constexpr int kPhotoBytes = 1 << 20;

// The photo names an album file holds (leaf names), empty when unreadable.
std::optional<QStringList> AlbumNames(const QString& path) {
  CXML xml(path, 1);
  ST_XML_TEMPLATEDATA d;
  if (!xml.m_bLoadStatus || !GetTemplateData(xml, &d, 0)) return std::nullopt;
  QStringList names;
  for (const auto& page : d.Pages)
    for (const auto& image : page.ImageList) names << image->FileName.mid(image->FileName.lastIndexOf(u'\\') + 1);
  return names;
}

// A book of one cover and one spread whose photos are the names given.
void BuildEditor(ac::EditorState& editor, const QString& work, const QStringList& names) {
  for (int kind : {1, 0}) {
    auto page = editor.NewPage();
    page->m_PageType = kind;
    editor.PutPage(editor.Pages().size(), std::move(page));
  }
  for (const QString& name : names) {
    auto obj = std::make_unique<CImageObj>();
    obj->m_dwImageType = IMAGETYPE_PHOTO;
    obj->m_strPath = work + QStringLiteral("/images/") + name;
    obj->m_rtLayout = obj->m_rtImage = RECT{0, 0, 50, 50};
    editor.Pages()[1]->AddObject(std::move(obj));
  }
  editor.SetEditCartItem(editor.Pages()[1].get());
}

ac::SaveWorkHooks OwnArchive(const QString& dest) {
  ac::SaveWorkHooks hooks;
  hooks.chooseFile = [dest](const QString&, const QString&, const ac::WorkLocation&) {
    return std::optional<ac::SaveChoice>(ac::SaveChoice{dest, QStringLiteral("Work")});
  };
  return hooks;
}

// The child: recovers the album from the work folder, then edits (one new
// photo each time), autosaves, marks the edit as done and saves, until
// killed. False when a step fails.
bool RunChild(const QString& work, const QString& dest, const QString& mark) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  const ac::test::ScopedLargeDisk disk;
  const auto xml = ac::ChooseRecoveryXml(work);
  const auto names = xml ? AlbumNames(*xml) : std::nullopt;
  if (!names) return false;
  ST_DEFAULT_PARAM param;
  ac::EditorState editor;
  ac::HandInBook(editor, param, {});
  BuildEditor(editor, work, *names);
  int next = int(names->filter(QStringLiteral("edit")).size());
  ac::Autosave autosave(editor, work);
  editor.SetEditListener(&autosave);
  ac::WorkLocation location{dest, QStringLiteral("Work")};
  const ac::SaveWorkHooks hooks = OwnArchive(dest);
  if (!ac::test::Mark(mark, "ready")) return false;
  for (int round = 0; round < 400; ++round) {
    const QString name = QStringLiteral("edit%1.jpg").arg(next);
    if (!WriteFile(work + QStringLiteral("/images/") + name, QByteArray(8192, char('a' + next % 26)))) return false;
    auto obj = std::make_unique<CImageObj>();
    obj->m_dwImageType = IMAGETYPE_PHOTO;
    obj->m_strPath = work + QStringLiteral("/images/") + name;
    ac::CommandRequest action;
    action.id = ac::CommandId::DeleteImage;
    action.pPage = editor.EditCartItem();
    action.pObj = editor.EditCartItem()->AddObject(std::move(obj));
    action.bGroupFirst = true;
    editor.AddAction(std::move(action));
    if (autosave.Flush() != 1) return false;
    ++next;
    if (!ac::test::Mark(mark, QByteArray::number(next))) return false;
    if (ac::SaveUserData(editor, work, location, hooks) != 1) return false;
    prompter.Clear();
  }
  return true;
}

// The entry names of an archive below its folder ("images/a.jpg"), and the
// data of its album XML.
std::set<QString> ArchiveEntries(const QString& archive, QByteArray* albumXml) {
  std::set<QString> names;
  QFile f(archive);
  if (!f.open(QIODevice::ReadOnly)) return names;
  for (qint64 at = 0; at + 512 <= f.size();) {
    f.seek(at);
    const QByteArray h = f.read(512);
    QString path;
    for (int i = 0; i < 100; ++i) {
      const qsizetype unit = i < 50 ? 2 * i : 157 + 2 * (i - 50);
      const char16_t c = char16_t(uchar(h[unit]) | (uchar(h[unit + 1]) << 8));
      if (!c) break;
      path += QChar(c);
    }
    const qint64 size = QByteArray(h.constData() + 124).toLongLong(nullptr, 8);
    at += 512;
    if (h[156] == '5') continue;
    const QString name = path.mid(path.indexOf(u'\\') + 1).replace(u'\\', u'/');
    names.insert(name);
    if (name == QLatin1String("albumcraft.xml")) {
      f.seek(at);
      *albumXml = f.read(size);
    }
    at += size;
  }
  return names;
}

// Every entry of a folder, hidden ones too.
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The temporaries of the writers' pattern in a folder and below it.
QStringList OursBelow(const QString& folder) {
  QStringList found;
  const QRegularExpression ours(QStringLiteral("^\\.~ac\\d+\\."));
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    if (ours.match(it.fileName()).hasMatch()) found << it.filePath();
  }
  return found;
}

// The runs of this test (the forked children) note where they keep
// temporaries, as the program's runs do.
class LeftoverNotes {
public:
  explicit LeftoverNotes(const QString& folder) { ac::SetLeftoverNotesFolder(folder); }
  ~LeftoverNotes() { ac::SetLeftoverNotesFolder(QString()); }
};

// The highest count of finished edits the children marked.
int FinishedEdits(const QString& mark) { return ac::test::LargestMark(mark, 0); }

TEST(Crash, KilledSavesKeepTheArchiveAndTheAutosaveKeepsEveryEdit) {
  TempFolder root;
  const LeftoverNotes notes(root.File("Running"));
  const QString work = root.File("Temp");
  const QString dest = root.File("out");
  const QString mark = root.File("mark.txt");
  QDir().mkpath(dest);
  std::mt19937 random(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
  const unsigned seed = random();
  SCOPED_TRACE("seed " + std::to_string(seed));
  random.seed(seed);

  // the first saved work: photos of 1 MiB each
  QStringList photos;
  for (int i = 0; i < kPhotos; ++i) {
    QByteArray bytes(kPhotoBytes, '\0');
    QRandomGenerator(random()).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    photos << QStringLiteral("photo%1.jpg").arg(i);
    ASSERT_TRUE(WriteFile(work + "/images/" + photos.back(), bytes));
  }
  {
    ac::ScriptedPrompter prompter;
    ac::SetPrompter(&prompter);
    ST_DEFAULT_PARAM param;
    ac::EditorState editor;
    ac::HandInBook(editor, param, {});
    BuildEditor(editor, work, photos);
    ac::WorkLocation location;
    ASSERT_EQ(ac::SaveUserData(editor, work, location, OwnArchive(dest)), 1);
    ac::SetPrompter(nullptr);
  }
  const QString archive = dest + "/Work.wqk";
  ASSERT_TRUE(QFileInfo::exists(archive));

  ASSERT_TRUE(ac::test::SingleThreaded());
  constexpr int kKills = 15;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    // a copy of this process works on; nothing else runs in it, so it may fork
    ac::test::KilledChild child;
    ASSERT_NO_FATAL_FAILURE(child.Start(mark, [&] { return RunChild(work, dest, mark); }));
    QThread::usleep(std::uniform_int_distribution<unsigned>(0, ac::test::kKillWindowUs)(random));
    // On a busy machine every kill may fall before the first edit ends; the
    // last child then works until one has, so the recovery of finished edits
    // is checked at least once.
    if (kill == kKills - 1)
      ASSERT_NO_FATAL_FAILURE(child.WaitUntil([&] { return FinishedEdits(mark) > 0; }, "the child finished no edit"));
    ASSERT_NO_FATAL_FAILURE(child.Kill());

    // the next start removes what the killed save left: the archive half
    // written and the backup of the earlier one beside it, the temporaries
    // of the work folder
    ac::RemoveLeftoversOfEndedRuns();
    EXPECT_EQ(Entries(dest), QStringList{QStringLiteral("Work.wqk")});
    EXPECT_EQ(OursBelow(work), QStringList());

    // the archive reads back whole and holds every photo its album names
    TarMemoryMapped check;
    ASSERT_TRUE(check.UnTar(archive, nullptr, true, 0));
    QByteArray albumXml;
    const auto entries = ArchiveEntries(archive, &albumXml);
    ASSERT_EQ(entries.count("albumcraft.xml"), 1u);
    ASSERT_TRUE(WriteFile(root.File("saved.xml"), albumXml));
    const auto saved = AlbumNames(root.File("saved.xml"));
    ASSERT_TRUE(saved);
    for (const QString& name : *saved) EXPECT_EQ(entries.count("images/" + name), 1u) << name.toStdString();

    // the work folder gives back every finished edit
    const auto recovered = ac::ChooseRecoveryXml(work);
    ASSERT_TRUE(recovered);
    const auto names = AlbumNames(*recovered);
    ASSERT_TRUE(names);
    const int finished = FinishedEdits(mark);
    for (int e = 0; e < finished; ++e) {
      const QString name = QStringLiteral("edit%1.jpg").arg(e);
      EXPECT_TRUE(names->contains(name)) << name.toStdString();
      EXPECT_EQ(QFileInfo(work + "/images/" + name).size(), 8192) << name.toStdString();
    }
    for (const QString& photo : photos) EXPECT_TRUE(names->contains(photo));

  }
  EXPECT_GT(FinishedEdits(mark), 0);
}

// ---- killed while opening other work ---------------------------------------------

// Photos of random bytes written into the work folder's images folder.
QStringList WritePhotos(const QString& work, const QString& stem, int count, int bytes, std::mt19937& random) {
  QStringList names;
  for (int i = 0; i < count; ++i) {
    QByteArray data(bytes, '\0');
    QRandomGenerator(random()).fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    names << QStringLiteral("%1%2.jpg").arg(stem).arg(i);
    if (!WriteFile(work + "/images/" + names.back(), data)) return {};
  }
  return names;
}

void WriteTree(const QString& folder, const std::map<QString, QByteArray>& tree) {
  for (const auto& [name, data] : tree) ASSERT_TRUE(WriteFile(folder + u'/' + name, data));
}

// The child: the open command on the work folder's album with unsaved
// edits, "no" to saving them first, the other archive chosen and its album
// read as the editor's load does. Marks "opened" when the open returned.
bool RunOpenChild(const QString& other, const QString& mark) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  const ac::test::ScopedLargeDisk disk;
  const QString work = GetDataPath(2);
  const auto xml = ac::ChooseRecoveryXml(work);
  const auto names = xml ? AlbumNames(*xml) : std::nullopt;
  if (!names) return false;
  ST_DEFAULT_PARAM param;
  ac::EditorState editor;
  ac::HandInBook(editor, param, {});
  BuildEditor(editor, work, *names);
  editor.SetModifyFlag(1);
  prompter.QueueAnswer(ac::IDNO);  // save the current work first?
  ac::OpenCommandHooks hooks;
  hooks.open.param = &param;
  hooks.open.chooseFile = [other](const QString&) { return other; };
  hooks.loadAlbum = [](const QString& path, const ac::WorkLocation&) { return AlbumNames(path) ? 1 : 0; };
  if (ac::OpenSavedWork(editor, hooks) != 1) return false;
  return ac::test::Mark(mark, "opened");
}

TEST(Crash, KilledOpensOfOtherWorkLeaveTheOpenWorkToTheNextStart) {
  TempFolder root;
  const LeftoverNotes notes(root.File("Running"));
  const QString work = GetDataPath(2);
  const QString backup = GetDataPath(3);
  const QString mark = root.File("mark.txt");
  std::mt19937 random(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
  const unsigned seed = random();
  SCOPED_TRACE("seed " + std::to_string(seed));
  random.seed(seed);
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  const ac::test::ScopedLargeDisk disk;
  auto saveAs = [&](const QStringList& photos, const QString& dest) {
    ST_DEFAULT_PARAM param;
    ac::EditorState editor;
    ac::HandInBook(editor, param, {});
    BuildEditor(editor, work, photos);
    ac::WorkLocation location;
    QDir().mkpath(dest);
    ASSERT_EQ(ac::SaveUserData(editor, work, location, OwnArchive(dest)), 1);
  };

  // the other work, saved in an archive
  QDir(work).removeRecursively();
  QDir(backup).removeRecursively();
  const QStringList otherPhotos = WritePhotos(work, "other", 8, 256 << 10, random);
  ASSERT_FALSE(otherPhotos.isEmpty());
  saveAs(otherPhotos, root.File("other"));
  const QString other = root.File("other/Work.wqk");
  ASSERT_TRUE(QFileInfo::exists(other));

  // the open work: saved once, then edited; the edit is only in its autosave copy
  QDir(work).removeRecursively();
  QStringList mine = WritePhotos(work, "mine", 8, 256 << 10, random);
  ASSERT_FALSE(mine.isEmpty());
  saveAs(mine, root.File("mine"));
  ASSERT_TRUE(WriteFile(work + "/images/edit.jpg", QByteArray(8192, 'e')));
  mine << "edit.jpg";
  {
    ST_DEFAULT_PARAM param;
    ac::EditorState editor;
    ac::HandInBook(editor, param, {});
    BuildEditor(editor, work, mine);
    editor.SetModifyFlag(1);
    ASSERT_EQ(ac::SaveTempData(editor, work, QString()), 1);
  }
  const auto pristine = ac::test::Tree(work);
  ac::SetPrompter(nullptr);

  // One open in a child, killed after `delay` (never when negative). The
  // start that follows must give back the edits, unless the open finished.
  auto openOnce = [&](std::chrono::microseconds delay) -> std::chrono::microseconds {
    QDir(work).removeRecursively();
    QDir(backup).removeRecursively();
    QFile::remove(mark);
    WriteTree(work, pristine);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) ADD_FAILURE() << "no fork";
    if (child <= 0) {
      if (child == 0) ::_exit(RunOpenChild(other, mark) ? 0 : 3);
      return {};
    }
    int status = 0;
    if (delay.count() >= 0) {
      QThread::usleep(unsigned(delay.count()));
      ::kill(child, SIGKILL);
    }
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "the child failed: " << status;
    const bool opened = ReadFile(mark).contains("opened");
    // A set-aside work folder without its mark: the open had committed (the
    // mark goes first) and was killed while deleting the old work.
    const bool committed = QFileInfo::exists(backup) && !QFileInfo::exists(ac::OpeningMarkPath(backup));

    // the next start
    ac::RestoreInterruptedOpen(work, backup);
    ac::RemoveLeftoversOfEndedRuns();
    EXPECT_FALSE(QFileInfo::exists(ac::OpeningMarkPath(work)));
    EXPECT_FALSE(QFileInfo::exists(ac::OpeningMarkPath(backup)));
    // nothing the size of a work is left beside it: neither the work set
    // aside nor a folder half extracted
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_EQ(OursBelow(QFileInfo(work).absolutePath()), QStringList());
    const auto xml = ac::ChooseRecoveryXml(work);
    const auto names = xml ? AlbumNames(*xml) : std::nullopt;
    if (!names) {
      ADD_FAILURE() << "no work to recover";
      return took;
    }
    // killed after the open committed but before it said so: the other work, whole
    const bool finished = opened || committed || (!QFileInfo::exists(backup) && *names == otherPhotos);
    const QStringList& expected = finished ? otherPhotos : mine;
    EXPECT_EQ(*names, expected) << (finished ? "the opened work" : "the edits of the open work");
    for (const QString& name : expected) EXPECT_TRUE(QFileInfo(work + "/images/" + name).isFile()) << name.toStdString();
    return took;
  };

  // fork needs a process of one thread
  ASSERT_EQ(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
  const auto whole = openOnce(std::chrono::microseconds(-1));
  ASSERT_TRUE(ReadFile(mark).contains("opened"));
  // kills spread over the whole open, one in each slice of it
  constexpr int kKills = 16;
  for (int k = 0; k < kKills; ++k) {
    const auto slice = whole.count() / kKills;
    const auto delay = std::chrono::microseconds(slice * k + std::uniform_int_distribution<long>(0, slice)(random));
    SCOPED_TRACE("kill after " + std::to_string(delay.count()) + " us of " + std::to_string(whole.count()));
    openOnce(delay);
  }
}

}  // namespace
