/*
 * Exercises the file layer on real files in temporary folders: copying, moving and deleting,
 * existence and size checks, backups, reserved names, free disk space and the use of photos on
 * pages. The page list, the progress receiver and the free-space query are replaced by fakes where
 * a case needs exact numbers. Several tests also count prompts, because these functions hand
 * results and message texts back to the caller and must not open a box themselves. A rule seen in
 * several tests is that an empty file counts as missing.
 */
#include "platform/Prompter.h"
#include "services/files/FileOps.h"
#include "services/files/FolderSize.h"
#include "tests/support/AlbumFakes.h"
#include "tests/support/CustomersFolder.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using ac::test::ReadFile;
using ac::test::TempFolder;
using ac::test::WriteFile;

namespace {

// True for empty files and folders, unlike IsExistFile, which says no to an empty file.
bool exists(const QString& p) { return QFileInfo::exists(p); }

}  // namespace

// The steps build on each other: the tree copied here is then renamed, moved and finally deleted,
// so their order matters and a failed step ends the test.
TEST(FolderOperation, Kinds) {
  TempFolder t;
  ASSERT_TRUE(WriteFile(t.File("src/a.txt"), "aaa"));
  ASSERT_TRUE(WriteFile(t.File("src/sub/b.txt"), "bb"));
  ASSERT_TRUE(WriteFile(t.File("old.txt"), "old"));
  ASSERT_TRUE(WriteFile(t.File("empty.txt"), ""));

  // copy a file over an existing one, into a folder that does not exist yet
  ASSERT_TRUE(FolderOperation(t.File("src/a.txt"), t.File("old.txt"), ac::FO_COPY_KIND, true));
  EXPECT_EQ(ReadFile(t.File("old.txt")), "aaa");
  ASSERT_TRUE(FolderOperation(t.File("src/a.txt"), t.File("new/deep/a.txt"), ac::FO_COPY_KIND, false));
  EXPECT_EQ(ReadFile(t.File("new/deep/a.txt")), "aaa");
  // copy, rename and move of a folder tree
  ASSERT_TRUE(FolderOperation(t.File("src"), t.File("copy"), ac::FO_COPY_KIND, true));
  EXPECT_EQ(ReadFile(t.File("copy/sub/b.txt")), "bb");
  ASSERT_TRUE(FolderOperation(t.File("copy"), t.File("renamed"), ac::FO_RENAME_KIND, true));
  EXPECT_FALSE(exists(t.File("copy")));
  ASSERT_TRUE(FolderOperation(t.File("renamed"), t.File("moved/here"), ac::FO_MOVE_KIND, true));
  EXPECT_EQ(ReadFile(t.File("moved/here/a.txt")), "aaa");
  EXPECT_FALSE(exists(t.File("renamed")));
  // delete: a folder goes; a missing path and an empty file succeed untouched
  ASSERT_TRUE(FolderOperation(t.File("moved"), QString(), ac::FO_DELETE_KIND, true));
  EXPECT_FALSE(exists(t.File("moved")));
  EXPECT_TRUE(FolderOperation(t.File("none"), QString(), ac::FO_DELETE_KIND, false));
  EXPECT_TRUE(FolderOperation(t.File("empty.txt"), QString(), ac::FO_DELETE_KIND, false));
  EXPECT_TRUE(exists(t.File("empty.txt")));
  // Looks for leftover temporary files in the top folder only, as entryList does not go into
  // sub-folders.
  EXPECT_EQ(QDir(t.Path()).entryList({"*.tmp"}, QDir::Files).size(), 0);
}

// A delete of a folder of ours (a work folder, its backup, the order's
// folder) removes a symbolic link in its place or inside it as a link: the
// customer's folder it names keeps every file.
TEST(FolderOperation, ADeleteRemovesLinksAsLinks) {
  TempFolder t;
  const QString customers = t.File("customers");
  ASSERT_NO_FATAL_FAILURE(ac::test::MakeCustomersFolder(customers));
  struct Case {
    const char* name;
    const char* link;  // below the folder deleted; empty: the folder itself
  };
  for (const Case& c : {Case{"a link in the folder's place", ""}, Case{"a link inside", "/images"},
                        Case{"a link deeper inside", "/RTFTexts/sub/linked"}}) {
    SCOPED_TRACE(c.name);
    const QString work = t.File("Temp");
    // Writing a file creates the work folder. When the link is to stand in the folder's own place,
    // nothing may exist there yet, so this is skipped.
    if (*c.link) ASSERT_TRUE(WriteFile(work + "/Parameter.xml", "ours"));
    // QFile::link makes no parent folders. For the deeper case this creates RTFTexts/sub; for the
    // empty one it names the temporary folder, which is already there.
    QDir().mkpath(QFileInfo(work + c.link).absolutePath());
    ASSERT_TRUE(QFile::link(customers, work + c.link));
    EXPECT_TRUE(FolderOperation(work, QString(), ac::FO_DELETE_KIND, true));
    // Checked apart from existence, since QFileInfo::exists follows links and would also be false
    // for a link left behind with a missing target. The path must be free again for the next case.
    EXPECT_FALSE(QFileInfo(work).isSymLink());
    EXPECT_FALSE(exists(work));
    ac::test::ExpectCustomersFolderWhole(customers);
  }
}

TEST(FolderOperation, Refusals) {
  TempFolder t;
  ASSERT_TRUE(WriteFile(t.File("a.txt"), "a"));
  ASSERT_TRUE(WriteFile(t.File("empty.txt"), ""));
  // Fills the name so that the whole path has 258 characters: with a folder path of 20, that is 20
  // + 1 + 237.
  const QString longDest = t.Path() + '/' + QString(258 - t.Path().size() - 1, u'x');
  ASSERT_EQ(longDest.size(), 258);
  struct Case { QString src, dest; int kind; };
  const Case cases[] = {
      {QString(), t.File("b.txt"), ac::FO_COPY_KIND},        // no source
      {"", QString(), ac::FO_DELETE_KIND},                   // empty source
      {t.File("a.txt"), "", ac::FO_COPY_KIND},               // no destination
      {t.File("none.txt"), t.File("b.txt"), ac::FO_MOVE_KIND},  // missing source
      {t.File("empty.txt"), t.File("b.txt"), ac::FO_COPY_KIND},  // an empty file counts as missing
      {t.File("a.txt"), longDest, ac::FO_COPY_KIND},         // path too long
      {t.File("a.txt"), t.File("b.txt"), 9},                 // unknown kind
      {t.Path(), t.File("inner/copy"), ac::FO_COPY_KIND},    // a folder into itself
      {t.Path(), t.Path(), ac::FO_MOVE_KIND},
  };
  // The cases share one folder and several name b.txt as their destination, so the check after the
  // loop shows that no refused call left a file there.
  for (const auto& c : cases) EXPECT_FALSE(FolderOperation(c.src, c.dest, c.kind, true)) << c.dest.toStdString();
  EXPECT_FALSE(exists(longDest));
  EXPECT_FALSE(exists(t.File("b.txt")));
  // One character less, 257, is accepted, which pins the limit from both sides.
  EXPECT_TRUE(FolderOperation(t.File("a.txt"), longDest.chopped(1), ac::FO_COPY_KIND, true));
}

TEST(IsExistFile, FoldersFilesAndPatterns) {
  TempFolder t;
  ASSERT_TRUE(WriteFile(t.File("a1.jpg"), ""));
  ASSERT_TRUE(WriteFile(t.File("b1.jpg"), "x"));
  ASSERT_TRUE(WriteFile(t.File("1234"), "x"));
  ASSERT_TRUE(QDir().mkpath(t.File("dir")));
  struct Case { QString path; bool expect; };
  // For a pattern the first match decides: *.jpg meets the empty a1.jpg and gives false although
  // b1.jpg has content. Matching ignores case, 1234.* also fits a name without a dot, and a folder
  // counts as a match.
  const Case cases[] = {
      {t.File("dir"), true},      {t.File("b1.jpg"), true},   {t.File("a1.jpg"), false},
      {t.File("none"), false},    {"", false},                {t.File("*.jpg"), false},  // a1.jpg comes first
      {t.File("b?.JPG"), true},   {t.File("1234.*"), true},   {t.File("*.png"), false},
      {t.File("d*"), true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsExistFile(c.path), c.expect) << c.path.toStdString();
}

// An empty or missing file has no size, and the files' layer tells nobody:
// it may run on a worker while the application's thread waits for it.
TEST(FileSize, EmptyOrMissingIsZeroAndToldToNobody) {
  TempFolder t;
  ac::test::ScopedPrompts prompts;
  ASSERT_TRUE(WriteFile(t.File("a.jpg"), "12345"));
  ASSERT_TRUE(WriteFile(t.File("e.jpg"), ""));
  EXPECT_EQ(GetFileSize64(t.File("a.jpg")), 5u);
  EXPECT_EQ(GetFileSize64(t.File("none.jpg")), 0u);
  EXPECT_EQ(GetFileSize64(t.File("e.jpg")), 0u);
  // A folder gives 0 as well, so a caller cannot tell it from an empty or missing file by the
  // size.
  EXPECT_EQ(GetFileSize64(t.Path()), 0u);
  EXPECT_EQ(prompts.Count(), 0u);
}

// X becomes X.old and the earlier X.old becomes X.old.old. The older backup has to move first, or
// its name would not be free and the two contents would mix.
TEST(BackupDirectory, PushesEarlierBackupsDown) {
  TempFolder t;
  ASSERT_TRUE(WriteFile(t.File("X/now.txt"), "now"));
  ASSERT_TRUE(WriteFile(t.File("X.old/before.txt"), "before"));
  BackupDirectory(t.File("X"));
  EXPECT_FALSE(exists(t.File("X")));
  EXPECT_EQ(ReadFile(t.File("X.old/now.txt")), "now");
  EXPECT_EQ(ReadFile(t.File("X.old.old/before.txt")), "before");
}

TEST(RenamePathFile, UniqueReservedNames) {
  TempFolder t;
  QString a = t.File("photo.jpg");
  QString b = t.File("photo.jpg");
  // The path is passed by reference and replaced by the new name. Both calls start from the same
  // path, and the file reserved by the first keeps the second from getting the same name.
  EXPECT_EQ(RenamePathFile(a), 1);
  EXPECT_EQ(RenamePathFile(b), 1);
  EXPECT_NE(a, b);
  for (const QString& p : {a, b}) {
    const QFileInfo info(p);
    EXPECT_EQ(info.path(), t.Path());
    EXPECT_EQ(info.suffix(), "jpg");
    bool digits = false;
    info.completeBaseName().toUInt(&digits);
    EXPECT_TRUE(digits) << p.toStdString();
    EXPECT_TRUE(info.exists());  // reserved as an empty file
    EXPECT_FALSE(IsExistFile(p));  // which still counts as missing
  }
}

TEST(IsUsed, Rules) {
  // The page holds a Windows path with another root and other letter case, yet
  // /w/Temp/images/img_1.jpg must count as the same photo. The second page entry is blank and must
  // match nothing.
  const ac::test::FakePages pages({{"C:\\Temp\\images\\IMG_1.JPG", "", ""}, {"", "", ""}});
  struct Case { const char* path; bool expect; };
  const Case cases[] = {
      {"/w/Temp/albumcraft.xml", true},  {"/w/Temp/Thumbs.db", false},
      {"/w/Temp/x.tmp", false},          {"/w/Temp/ThumbImages/1.jpg", true},
      {"/w/Temp/ThumbImages/t.rtf", true}, {"/w/Temp/a.rtf", false},
      {"/w/Temp/RTFTexts/a.txt", false}, {"/w/Temp/images/img_1.jpg", true},
      {"/w/Temp/images/img_2.jpg", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUsed(c.path, &pages), c.expect) << c.path;
  // Without a page list there is nothing to rule a photo out, so the one refused above counts as
  // used.
  EXPECT_TRUE(IsUsed("/w/Temp/images/img_2.jpg", nullptr));
}

TEST(DirectorySize, HeadersPagesAndEmptyFiles) {
  TempFolder t;
  ac::test::ScopedPrompts prompts;
  ASSERT_TRUE(WriteFile(t.File("Temp/sub/a.jpg"), QByteArray(10, 'a')));
  ASSERT_TRUE(WriteFile(t.File("Temp/b.jpg"), QByteArray(20, 'b')));
  ASSERT_TRUE(WriteFile(t.File("Temp/c.jpg"), QByteArray(40, 'c')));
  const ac::test::FakePages pages({{"a.jpg", "", ""}, {"b.jpg", "", ""}});
  struct Case { bool header; const ac::IPageList* pages; uint64_t expect; };
  // Each header adds 512 bytes. With the pages, c.jpg is left out: 4 headers and 10 + 20 bytes
  // give 2078. Without them it brings its 40 bytes and one more header: 5 * 512 + 70 = 2630.
  const Case cases[] = {{true, &pages, 512 * 4 + 30}, {false, &pages, 30}, {false, nullptr, 70}, {true, nullptr, 512 * 5 + 70}};
  for (const auto& c : cases) {
    uint64_t total = 0;
    EXPECT_TRUE(GetDirectorySize(t.File("Temp"), total, c.header, c.pages));
    EXPECT_EQ(total, c.expect);
  }
  // A pattern takes the matches of its own folder only: 20 + 40 from b.jpg and c.jpg, without the
  // 10 bytes in sub.
  uint64_t pattern = 0;
  EXPECT_TRUE(GetDirectorySize(t.File("Temp/*.jpg"), pattern, false, nullptr));
  EXPECT_EQ(pattern, 60u);
  // an empty used file stops the header count with the words naming it,
  // which the caller tells (no box here)
  ASSERT_TRUE(WriteFile(t.File("Temp/sub/zero.jpg"), ""));
  uint64_t total = 0;
  // Preset so that the first call, which succeeds, has to clear it.
  QString emptyFile = QStringLiteral("before");
  EXPECT_TRUE(GetDirectorySize(t.File("Temp"), total, false, nullptr, &emptyFile));
  EXPECT_TRUE(emptyFile.isEmpty());
  EXPECT_FALSE(GetDirectorySize(t.File("Temp"), total, true, nullptr, &emptyFile));
  EXPECT_TRUE(emptyFile.startsWith(QStringLiteral("下記の写真またはテキストは0 KBです")));
  EXPECT_TRUE(emptyFile.endsWith("\nzero.jpg"));
  EXPECT_EQ(prompts.Count(), 0u);
}

TEST(FormatByteSize, Units) {
  struct Case { uint64_t n; const char* text; };
  // Parts of a unit are cut off, not rounded: 1048575 bytes are 1023 KB. From 1 GB on, two
  // decimals appear once the rest reaches 1 MB, so 5 GB and 1 MB reads 5.00 GB, while 1 GB and one
  // byte less than 1 MB stays 1 GB.
  const Case cases[] = {{0, "0 バイト"},        {1023, "1023 バイト"},    {1024, "1 KB"},
                        {1048575, "1023 KB"}, {1048576, "1 MB"},        {1073741824, "1 GB"},
                        {1610612736, "1.50 GB"}, {1073741824 + 1048575, "1 GB"},
                        {5ULL * 1073741824 + 1048576, "5.00 GB"}};
  for (const auto& c : cases) EXPECT_EQ(FormatByteSize(c.n), QString::fromUtf8(c.text)) << c.n;
}

TEST(CheckFreeDiskSize, Results) {
  TempFolder t;
  ac::test::ScopedPrompts prompts;
  ASSERT_TRUE(WriteFile(t.File("src/a.jpg"), QByteArray(1000, 'a')));
  uint64_t fakeFree = 0;
  bool readable = true;
  // The query captures locals by reference, so it has to be taken out again before this test ends;
  // changing them sets the disk's state for each case.
  ac::SetDiskFreeQuery([&](const QString&, uint64_t& free) {
    free = fakeFree;
    return readable;
  });
  constexpr uint64_t MiB = 1024 * 1024;
  struct Case { uint64_t free; bool readable; bool doubling; QString dest; int expect; size_t messages; };
  // The 1000 bytes of data need 200 MiB on top: exactly that is enough, one byte less is not. With
  // doubling the data counts twice, so 1000 spare bytes fail and 2000 pass. The last two rows have
  // no root to ask about and return DISK_NO_ROOT with no text.
  const Case cases[] = {
      {200 * MiB + 1000, true, false, t.File("dest/new"), DISK_SPACE_IS_ENOUGH, 0},
      {200 * MiB + 999, true, false, t.File("dest/new"), DISK_SPACE_IS_NOT_ENOUGH, 1},
      {200 * MiB + 1000, true, true, t.File("dest"), DISK_SPACE_IS_NOT_ENOUGH, 1},
      {(100 * MiB + 1000) * 2, true, true, t.File("dest"), DISK_SPACE_IS_ENOUGH, 0},
      {0, false, false, t.File("dest"), DISK_SPACE_UNREADABLE, 0},
      {0, true, false, "\\\\server\\share", DISK_NO_ROOT, 0},
      {0, true, false, "relative/dest", DISK_NO_ROOT, 0},
  };
  for (const auto& c : cases) {
    fakeFree = c.free;
    readable = c.readable;
    // A text left over from before must be emptied when the result has no message.
    QString text = QStringLiteral("before");
    EXPECT_EQ(CheckFreeDiskSize(t.File("src"), c.dest, c.doubling, nullptr, QString(), &text), c.expect) << c.free;
    EXPECT_EQ(size_t(!text.isEmpty()), c.messages);
    if (c.messages) {
      EXPECT_TRUE(text.contains("必要容量 : ")) << text.toStdString();
    }
  }
  // a 4 GiB folder is refused whatever the free space (a sparse file keeps the test small)
  QFile big(t.File("src/big.bin"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // Together with the 1000 bytes of a.jpg this makes exactly 4 GiB, the smallest size the test
  // expects to be refused.
  ASSERT_TRUE(big.resize(qint64(4) * 1024 * 1024 * 1024 - 1000));
  big.close();
  // The largest possible amount, so only the data size can be the reason for the refusal.
  fakeFree = ~uint64_t(0);
  QString text;
  EXPECT_EQ(CheckFreeDiskSize(t.File("src"), t.File("dest"), false, nullptr, QString(), &text), DATA_SIZE_OVER);
  EXPECT_TRUE(text.contains(QStringLiteral("（現在編集データサイズ： 4 GB）"))) << text.toStdString();
  // the words are the caller's to tell: no box here
  EXPECT_EQ(prompts.Count(), 0u);
  // Puts the real query back, which the last two checks need; they ask about a folder that does
  // not exist and still expect an amount.
  ac::SetDiskFreeQuery(nullptr);
  uint64_t realFree = 0;
  EXPECT_TRUE(GetDiskFreeBytes(t.File("no/such/folder"), realFree));
  EXPECT_GT(realFree, 0u);
}

TEST(IsDuplicated, CountsPlacedPhotos) {
  ac::test::ScopedPrompts prompts;
  const ac::test::FakePages pages({{"1.jpg", "/photos/a.jpg", ""},
                                   {"2.jpg", "/photos/a.jpg", ""},
                                   {"3.jpg", "/photos/A.jpg", ""},
                                   {"4.jpg", "", "http://svc/p/9.jpg"}});
  struct Case { ac::PhotoUseItem item; int expect; };
  const Case cases[] = {
      {{1, "/photos/a.jpg", "", 0}, 2},           // exact comparison
      {{0, "", "http://svc/p/9.jpg", 0}, 1},      // service photos by their address
      {{1, "/photos/b.jpg", "", 0}, 0},
      {{1, "/photos/a.jpg", "", 5}, 5},           // already counted: left alone
  };
  // Taken by value because the call writes the count into the item and the table is const.
  for (auto c : cases) {
    // The return value says that the count is settled, not that the photo is a duplicate: it is
    // true for a count of 0 too.
    EXPECT_TRUE(IsDuplicated(&c.item, &pages));
    EXPECT_EQ(c.item.useCount, c.expect) << c.item.path.toStdString();
  }
  ac::PhotoUseItem item{1, "/photos/a.jpg", "", 0};
  EXPECT_FALSE(IsDuplicated(&item, nullptr));
  // no item is a caller's slip (the photo list always gives one): logged, never a box
  EXPECT_FALSE(IsDuplicated(nullptr, &pages));
  EXPECT_EQ(prompts.Count(), 0u);
}

TEST(CopyDirectory, CopiesTreeWithProgressPerCall) {
  TempFolder t;
  ASSERT_TRUE(WriteFile(t.File("src/a.jpg"), QByteArray(300, 'a')));
  ASSERT_TRUE(WriteFile(t.File("src/sub/b.jpg"), QByteArray(100, 'b')));
  ASSERT_TRUE(WriteFile(t.File("src/sub/empty.txt"), ""));
  // Two copies in a row, each with its own recorder, show that progress begins afresh and ends at
  // 100 every time. The trailing slash on the source must not change where the files land.
  for (const char* dest : {"d1", "d2"}) {
    ac::test::RecordingProgress progress;
    ASSERT_TRUE(CopyDirectory(t.File("src/"), t.File(dest), &progress));
    EXPECT_EQ(ReadFile(t.File(QString(dest) + "/sub/b.jpg")), QByteArray(100, 'b'));
    EXPECT_TRUE(QFileInfo::exists(t.File(QString(dest) + "/sub/empty.txt")));
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ(progress.calls.back(), std::make_pair(int(ac::IProgress::SetPosition), 100));
  }
  // a sub-folder that cannot be made fails the copy
  ASSERT_TRUE(WriteFile(t.File("d3/sub"), "a file in the way"));
  EXPECT_FALSE(CopyDirectory(t.File("src"), t.File("d3"), nullptr));
}
