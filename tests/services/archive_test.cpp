/*
 * Packs folders into archives with TarMemoryMapped, takes them out again, and compares the bytes
 * and trees on disk with what the format demands. Written archives are checked against headers
 * built by ArchiveHeader, while reading is mostly fed archives put together by hand, so a fault
 * shared by writer and reader cannot hide. A write needs the exact archive size beforehand, so
 * ArchiveSize runs before CreateTarFile with the same folder and page list. Extraction goes to a
 * folder beside the archive, named after it, or with mode 0 to the work folder GetDataPath(2).
 * That work folder is shared state, so the tests that inspect it empty it before and after.
 */
#include "platform/AtomicFile.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/files/FolderSize.h"
#include "services/files/TarMemoryMapped.h"
#include "tests/support/AlbumFakes.h"
#include "tests/support/ArchiveEntries.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstring>
#include <gtest/gtest.h>

using ac::test::ArchiveHeader;
using ac::test::ReadFile;
using ac::test::TempFolder;
using ac::test::WriteFile;

namespace {

// Returns the number of bytes the archive of the folder will take, which CreateTarFile wants in
// advance. EXPECT is used because gtest's ASSERT macros need a void function; on failure the test
// is marked as failed but still goes on with whatever size holds.
uint64_t ArchiveSize(const QString& folder, const ac::IPageList* pages = nullptr) {
  uint64_t size = 0;
  EXPECT_TRUE(GetDirectorySize(folder, size, true, pages));
  return size;
}

// The page list goes both to the writer and to the size computation. If only one of them had it,
// the filtered pictures would be counted but not written, or the reverse, and the write would fail
// on a wrong size.
bool Write(const QString& folder, const QString& archive, ac::IProgress* progress = nullptr, bool retry = false,
           const ac::IPageList* pages = nullptr) {
  TarMemoryMapped tar;
  tar.SetPageList(pages);
  return tar.CreateTarFile(folder, archive, progress, ArchiveSize(folder, pages), retry);
}

// No temporary file of the atomic writer is left in the folder.
bool NoTemporaryFiles(const QString& folder) {
  // Hidden is needed because the first pattern starts with a dot. Only the folder's own level is
  // searched, not its subfolders.
  return QDir(folder).entryList({".~ac*", "*.tmp"}, QDir::AllEntries | QDir::Hidden).isEmpty();
}

// Every file below a folder as "relative/path" -> content.
std::map<QString, QByteArray> Tree(const QString& folder) {
  // The sorted map makes two trees comparable whatever order the iterator delivers. A folder
  // appears as the content "<dir>", so empty folders count too. A missing folder gives an empty
  // map, the same as an empty one. Linked folders are listed but not entered, as the iterator is
  // not told to follow links.
  std::map<QString, QByteArray> out;
  QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString p = it.next();
    const QString rel = QDir(folder).relativeFilePath(p);
    out[rel] = QFileInfo(p).isDir() ? QByteArray("<dir>") : ReadFile(p);
  }
  return out;
}

}  // namespace

TEST(Archive, WritesTheStoredLayoutByteForByte) {
  TempFolder t;
  ASSERT_TRUE(WriteFile(t.File("Temp/a.jpg"), "0123456789"));
  ASSERT_TRUE(Write(t.File("Temp"), t.File("a.wqk")));
  // Sizes in the header are octal digits: "12" is 1*8 + 2 = 10 bytes. Two headers of 512 bytes and
  // 10 bytes of data give 1034, so the data is not padded and no zero blocks close the archive.
  const QByteArray expect = ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\a.jpg", "12", '1') + "0123456789";
  EXPECT_EQ(ReadFile(t.File("a.wqk")).size(), 1034);
  EXPECT_EQ(ReadFile(t.File("a.wqk")), expect);
  EXPECT_TRUE(NoTemporaryFiles(t.Path()));
}

// Entries come sorted by name with folders and files mixed, and a folder's content follows it
// directly: b.xml, empty, images with its two files, x.RTF. The type digit follows the extension
// regardless of case: '1' for pictures, '2' for rtf, '0' for xml, '5' for folders.
TEST(Archive, EntryOrderTypesAndSizes) {
  TempFolder t;
  const QByteArray big(70000, 'z');
  ASSERT_TRUE(WriteFile(t.File("Temp/x.RTF"), "r"));
  ASSERT_TRUE(WriteFile(t.File("Temp/b.xml"), "<b/>"));
  ASSERT_TRUE(WriteFile(t.File("Temp/images/c.jpeg"), big));
  ASSERT_TRUE(WriteFile(t.File("Temp/images/d.PNG"), "png"));
  ASSERT_TRUE(QDir().mkpath(t.File("Temp/empty")));
  ASSERT_TRUE(Write(t.File("Temp"), t.File("a.wqk")));
  // The octal 210560 is 2*32768 + 1*4096 + 5*64 + 6*8 = 70000, the size of the large picture. The
  // empty folder still gets a header of its own.
  const QByteArray expect = ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\b.xml", "4", '0') + "<b/>" +
                            ArchiveHeader("Temp\\empty", "0", '5') + ArchiveHeader("Temp\\images", "0", '5') +
                            ArchiveHeader("Temp\\images\\c.jpeg", "210560", '1') + big + ArchiveHeader("Temp\\images\\d.PNG", "3", '1') +
                            "png" + ArchiveHeader("Temp\\x.RTF", "1", '2') + "r";
  EXPECT_EQ(ReadFile(t.File("a.wqk")), expect);
}

TEST(Archive, LongPathsSplitAndOverlongPathsAreRefused) {
  TempFolder t;
  // A non-ASCII character makes a count of bytes instead of UTF-16 units show up: this name has 55
  // units but 157 bytes in UTF-8.
  const QString name60 = QString(51, u'長') + ".jpg";  // "Temp\" + 55 units = 60
  ASSERT_TRUE(WriteFile(t.File("Temp/" + name60), "x"));
  ASSERT_TRUE(Write(t.File("Temp"), t.File("a.wqk")));
  const QByteArray bytes = ReadFile(t.File("a.wqk"));
  const QString path60 = "Temp\\" + name60;
  ASSERT_EQ(path60.size(), 60);
  EXPECT_EQ(bytes.mid(512, 512), ArchiveHeader(path60, "1", '1'));
  // The path is stored in two runs of 50 units of two bytes each, the second starting at offset
  // 157 of the header. Units 51 to 60 fill its first 20 bytes, and the remaining 40 units are the
  // 80 bytes checked here.
  EXPECT_EQ(bytes.mid(512 + 157 + 20, 80), QByteArray(80, '\0'));  // units 61..100 are zero

  // exactly 100 units fit (no terminating zero) and come back whole
  TempFolder u;
  const QString name100 = QString(91, u'a') + ".jpg";  // "Temp\" + 95 = 100
  ASSERT_TRUE(WriteFile(u.File("Temp/" + name100), "y"));
  ASSERT_TRUE(Write(u.File("Temp"), u.File("b.wqk")));
  EXPECT_EQ(ReadFile(u.File("b.wqk")).mid(512, 512), ArchiveHeader("Temp\\" + name100, "1", '1'));
  TarMemoryMapped reader;
  ASSERT_TRUE(reader.UnTar(u.File("b.wqk"), nullptr, false, TarMemoryMapped::BesideArchive));
  EXPECT_EQ(ReadFile(u.File("b/" + name100)), "y");

  // 101 units would be cut and land elsewhere: the write fails and leaves nothing
  ASSERT_TRUE(WriteFile(u.File("Temp/" + name100 + "1"), "z"));
  ASSERT_TRUE(WriteFile(u.File("b.wqk"), "previous"));
  EXPECT_FALSE(Write(u.File("Temp"), u.File("b.wqk")));
  EXPECT_EQ(ReadFile(u.File("b.wqk")), "previous");
  EXPECT_TRUE(NoTemporaryFiles(u.Path()));
}

TEST(Archive, RoundTripOfJapaneseTreeIntoTheWorkFolder) {
  TempFolder t;
  const QString src = t.File("Temp");
  ASSERT_TRUE(WriteFile(src + "/albumcraft.xml", "<album 名前=\"旅行\"/>"));
  ASSERT_TRUE(WriteFile(src + "/images/夏の写真 1.jpg", QByteArray(200000, '\x5a')));
  ASSERT_TRUE(WriteFile(src + "/images/サブ/冬.png", "png-bytes"));
  ASSERT_TRUE(WriteFile(src + "/RTFTexts/テキスト.rtf", "{\\rtf1}"));
  ASSERT_TRUE(QDir().mkpath(src + "/ThumbImages/空"));
  ASSERT_TRUE(Write(src, t.File("アルバム.wqk")));

  const QString work = GetDataPath(2);
  ASSERT_FALSE(work.isEmpty());
  // Extraction keeps files it does not know, so leftovers of an earlier run would show up in the
  // comparison of the trees.
  QDir(work).removeRecursively();
  ac::test::RecordingProgress progress;
  TarMemoryMapped reader;
  // Without BesideArchive the target is the work folder, not a folder next to the archive.
  ASSERT_TRUE(reader.UnTar(t.File("アルバム.wqk"), &progress, false, 0));
  EXPECT_EQ(Tree(work), Tree(src));  // the archived folder's own name is dropped
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.back(), std::make_pair(int(ac::IProgress::SetPosition), 100));
  QDir(work).removeRecursively();
}

// The last argument of ArchiveHeader is the version byte. The number 0, a NUL byte, means classic
// tar with data padded to 512, while '1' and the default mean unpadded data. The character '0' is
// something else again and is refused, as the next test shows.
TEST(Archive, ReadsOtherVersionsAndTrailingFolders) {
  TempFolder t;
  const QByteArray padded = QByteArray("0123456789") + QByteArray(502, '\0');
  struct Case {
    const char* name;
    QByteArray archive;
    std::map<QString, QByteArray> tree;
  };
  const Case cases[] = {
      {"classic tar data is padded to 512",
       ArchiveHeader("Temp", "0", '5', 0) + ArchiveHeader("Temp\\a.jpg", "00000000012 ", '1', 0) + padded +
           ArchiveHeader("Temp\\b.txt", "1", '0', 0) + QByteArray("b") + QByteArray(511, '\0'),
       {{"a.jpg", "0123456789"}, {"b.txt", "b"}}},
      {"version 1 is unpadded", ArchiveHeader("Temp", "0", '5', '1') + ArchiveHeader("Temp\\a.jpg", "12", '1', '1') + "0123456789",
       {{"a.jpg", "0123456789"}}},
      {"a trailing empty folder is made",
       ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\a.jpg", "12", '1') + "0123456789" + ArchiveHeader("Temp\\空", "0", '5'),
       {{"a.jpg", "0123456789"}, {"空", "<dir>"}}},
      {"a zero tail ends the archive",
       ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\a.jpg", "12", '1') + "0123456789" + QByteArray(1024, '\0'),
       {{"a.jpg", "0123456789"}}},
      {"an empty archive", QByteArray(), {}},
      {"forward slashes", ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp/d/a.jpg", "1", '1') + "x", {{"d", "<dir>"}, {"d/a.jpg", "x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString archive = t.File("case.wqk");
    // The cases share one target name, and extraction merges into an existing folder, so the files
    // of the case before must go first.
    QDir(t.File("case")).removeRecursively();
    ASSERT_TRUE(WriteFile(archive, c.archive));
    TarMemoryMapped reader;
    // The call with true as third argument must come to the same verdict as the real extraction
    // after it. It is given mode 0, and what it leaves in the work folder is not looked at.
    EXPECT_TRUE(reader.UnTar(archive, nullptr, true, 0));
    ASSERT_TRUE(reader.UnTar(archive, nullptr, false, TarMemoryMapped::BesideArchive));
    EXPECT_EQ(Tree(t.File("case")), c.tree);
  }
}

TEST(Archive, HostileArchivesFailCleanly) {
  TempFolder t;
  ac::test::ScopedPrompts prompts;
  // Each case but the garbage one starts with this valid part. Since ok.jpg must not appear
  // either, a bad entry has to stop the extraction before earlier entries reach the target.
  const QByteArray good = ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\ok.jpg", "2", '1') + "ok";
  struct Case {
    const char* name;
    QByteArray archive;
  };
  const Case cases[] = {
      {"parent folders", good + ArchiveHeader("Temp\\..\\..\\evil.txt", "1", '0') + "e"},
      {"parent folder with slashes", good + ArchiveHeader("Temp/../evil.txt", "1", '0') + "e"},
      {"absolute path", good + ArchiveHeader("Temp\\/tmp/evil.txt", "1", '0') + "e"},
      {"drive letter", good + ArchiveHeader("Temp\\C:\\evil.txt", "1", '0') + "e"},
      {"empty component", good + ArchiveHeader("Temp\\a\\\\evil.txt", "1", '0') + "e"},
      {"dot folder", good + ArchiveHeader("Temp\\.", "0", '5')},
      {"control character", good + ArchiveHeader(QString("Temp\\e\u0001.txt"), "1", '0') + "e"},
      {"size past the end", good + ArchiveHeader("Temp\\big.jpg", "777", '1') + "short"},
      {"size far past the end", good + ArchiveHeader("Temp\\big.jpg", "37777777777", '1') + "short"},
      {"padding past the end", good + ArchiveHeader("Temp\\p.jpg", "2", '1', 0) + "pp"},
      {"version 0", good + ArchiveHeader("Temp\\v.jpg", "1", '1', '0') + "v"},
      {"version 3", good + ArchiveHeader("Temp\\v.jpg", "1", '1', '3') + "v"},
      {"type 3", good + ArchiveHeader("Temp\\t.jpg", "1", '3') + "t"},
      {"type NUL", good + ArchiveHeader("Temp\\t.jpg", "1", '\0') + "t"},
      {"cut header", good + ArchiveHeader("Temp\\c.jpg", "1", '1').left(300)},
      {"garbage", QByteArray(2048, '\x7f')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder box;  // the archive's folder: nothing may appear in it but the archive
    // The extra level inner keeps stray files in view. From the target inner/case, the path
    // ..\..\evil.txt leads to box/evil.txt, which the tree of box would show.
    const QString archive = box.File("inner/case.wqk");
    ASSERT_TRUE(WriteFile(archive, c.archive));
    // Adding 0u turns both elements into unsigned, so the braced list has one type.
    for (unsigned mode : {0u + TarMemoryMapped::BesideArchive, 0u + TarMemoryMapped::BesideArchive + TarMemoryMapped::PicturesOnly}) {
      TarMemoryMapped reader;
      EXPECT_FALSE(reader.UnTar(archive, nullptr, true, mode));
      EXPECT_FALSE(reader.UnTar(archive, nullptr, false, mode));
      EXPECT_EQ(Tree(box.Path()), (std::map<QString, QByteArray>{{"inner", "<dir>"}, {"inner/case.wqk", c.archive}}));
    }
  }
  // The absolute path case would land outside box, where the tree comparison cannot see it.
  EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + "/evil.txt"));
  TarMemoryMapped reader;
  EXPECT_FALSE(reader.UnTar(t.File("missing.wqk"), nullptr, false, TarMemoryMapped::BesideArchive));
}

// Only entries below images are taken, and that folder's name is dropped from their paths, so
// images\sub\c.jpg becomes sub/c.jpg. The folders imagesX and imag check that the whole component
// is compared, not just a prefix.
TEST(Archive, PicturesOnlyBesideTheArchive) {
  TempFolder t;
  const QByteArray archive = ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\x.xml", "1", '0') + "x" +
                             ArchiveHeader("Temp\\images", "0", '5') + ArchiveHeader("Temp\\images\\b.png", "2", '1') + "bb" +
                             ArchiveHeader("Temp\\images\\sub\\c.jpg", "1", '1') + "c" + ArchiveHeader("Temp\\imagesX\\d.png", "1", '1') +
                             "d" + ArchiveHeader("Temp\\imag\\e.png", "1", '1') + "e";
  ASSERT_TRUE(WriteFile(t.File("album.wqk"), archive));
  TarMemoryMapped reader;
  ASSERT_TRUE(reader.UnTar(t.File("album.wqk"), nullptr, false, TarMemoryMapped::PicturesOnly | TarMemoryMapped::BesideArchive));
  EXPECT_EQ(Tree(t.File("album")),
            (std::map<QString, QByteArray>{{"b.png", "bb"}, {"sub", "<dir>"}, {"sub/c.jpg", "c"}}));
}

// The list filters pictures only, so albumcraft.xml is kept without being in it. The page's path
// has another drive, other parent folders and other letter case than the file on disk, and must
// still match used.jpg.
TEST(Archive, PageListFiltersPictures) {
  TempFolder t;
  ASSERT_TRUE(WriteFile(t.File("Temp/albumcraft.xml"), "<a/>"));
  ASSERT_TRUE(WriteFile(t.File("Temp/images/used.jpg"), "u"));
  ASSERT_TRUE(WriteFile(t.File("Temp/images/unused.jpg"), "n"));
  ASSERT_TRUE(WriteFile(t.File("Temp/images/zero.jpg"), ""));  // unused: no empty-file stop
  const ac::test::FakePages pages({{"C:\\x\\Temp\\images\\USED.jpg", "", ""}});
  ASSERT_TRUE(Write(t.File("Temp"), t.File("a.wqk"), nullptr, false, &pages));
  TarMemoryMapped reader;
  ASSERT_TRUE(reader.UnTar(t.File("a.wqk"), nullptr, false, TarMemoryMapped::BesideArchive));
  EXPECT_EQ(Tree(t.File("a")),
            (std::map<QString, QByteArray>{{"albumcraft.xml", "<a/>"}, {"images", "<dir>"}, {"images/used.jpg", "u"}}));
}

TEST(Archive, EmptyFileStopsTheWriteAndKeepsThePreviousArchive) {
  TempFolder t;
  ASSERT_TRUE(WriteFile(t.File("Temp/a.jpg"), "a"));
  ASSERT_TRUE(WriteFile(t.File("Temp/b.jpg"), ""));
  ASSERT_TRUE(WriteFile(t.File("a.wqk"), "previous archive"));
  TarMemoryMapped tar;
  // The size is right for these files: three headers (Temp, a.jpg, b.jpg) and the one byte of
  // a.jpg make 1537. The failure can therefore come only from the empty file, not from a wrong
  // size.
  EXPECT_FALSE(tar.CreateTarFile(t.File("Temp"), t.File("a.wqk"), nullptr, 512 * 3 + 1, true));
  EXPECT_TRUE(tar.EmptyFileStop());
  EXPECT_EQ(tar.EmptyFileName(), "b.jpg");
  EXPECT_EQ(ReadFile(t.File("a.wqk")), "previous archive");
  EXPECT_TRUE(NoTemporaryFiles(t.Path()));
  // The same object is used again on a missing folder. This failure has another cause, so the flag
  // of the first call must have been cleared.
  EXPECT_FALSE(tar.CreateTarFile(t.File("none"), t.File("a.wqk"), nullptr, 512, true));
  EXPECT_FALSE(tar.EmptyFileStop());
}

TEST(Archive, RetryAfterADisturbedWrite) {
  // The first step of the write grows a file that is written later, so the
  // archive overruns its computed size; the reset before the retry restores it.
  struct Case { bool retry; bool restore; bool expect; };
  // With retry and restore the second attempt succeeds. Without restore b.jpg stays too long and
  // the retry fails as well. Without retry there is no reset to position 0, so the restore never
  // runs.
  const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    TempFolder t;
    ASSERT_TRUE(WriteFile(t.File("Temp/a.jpg"), QByteArray(100000, 'a')));
    ASSERT_TRUE(WriteFile(t.File("Temp/b.jpg"), "bbbb"));
    ASSERT_TRUE(WriteFile(t.File("a.wqk"), "previous archive"));
    const uint64_t size = ArchiveSize(t.File("Temp"));
    bool grown = false;
    ac::test::RecordingProgress progress;
    // The callback runs inside CreateTarFile, so it can change files in the middle of a write. The
    // flag grown limits the growth to the first step; otherwise the steps of the retry would spoil
    // b.jpg again after it was restored.
    progress.onStep = [&](int mode, int value) {
      if (mode == ac::IProgress::Advance && !grown) {
        grown = true;
        WriteFile(t.File("Temp/b.jpg"), "bbbb-and-more");
      } else if (mode == ac::IProgress::SetPosition && value == 0 && c.restore) {
        WriteFile(t.File("Temp/b.jpg"), "bbbb");
      }
    };
    TarMemoryMapped tar;
    EXPECT_EQ(tar.CreateTarFile(t.File("Temp"), t.File("a.wqk"), &progress, size, c.retry), c.expect);
    // The reset to 0 before the second attempt is the only SetPosition call expected, so the count
    // tells whether a retry took place, even when it failed.
    EXPECT_EQ(progress.Count(ac::IProgress::SetPosition), c.retry ? 1 : 0);
    EXPECT_TRUE(NoTemporaryFiles(t.Path()));
    if (c.expect) {
      EXPECT_EQ(uint64_t(QFileInfo(t.File("a.wqk")).size()), size);
      EXPECT_EQ(progress.Count(ac::IProgress::Advance), 1 + int(size / TarMemoryMapped::kChunkSize));
    } else {
      EXPECT_EQ(ReadFile(t.File("a.wqk")), "previous archive");
    }
  }
}

TEST(Archive, WrongComputedSizeFails) {
  TempFolder t;
  ASSERT_TRUE(WriteFile(t.File("Temp/a.jpg"), "abc"));
  const uint64_t size = ArchiveSize(t.File("Temp"));
  // The true size is 2*512 + 3 = 1027. One byte less, one byte more and a whole extra header must
  // each be refused, and no archive may be left behind.
  for (uint64_t wrong : {size - 1, size + 1, size + 512}) {
    TarMemoryMapped tar;
    EXPECT_FALSE(tar.CreateTarFile(t.File("Temp"), t.File("a.wqk"), nullptr, wrong, false)) << wrong;
    EXPECT_FALSE(QFileInfo::exists(t.File("a.wqk")));
  }
}

namespace {

// A target folder with earlier content that a failed extraction must leave alone.
void FillTarget(const QString& target) {
  ASSERT_TRUE(WriteFile(target + "/a.jpg", "old a"));
  ASSERT_TRUE(WriteFile(target + "/keep.txt", "kept"));
  ASSERT_TRUE(WriteFile(target + "/images/b.jpg", "old b"));
}

}  // namespace

TEST(Archive, FailedExtractionLeavesTheTargetAsItWas) {
  const QByteArray good = ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\a.jpg", "5", '1') + "new a" +
                          ArchiveHeader("Temp\\images", "0", '5') + ArchiveHeader("Temp\\images\\b.jpg", "5", '1') + "new b";
  const QString tooLong = QString(84, u'長') + ".jpg";  // 88 units, 256 bytes: too long for Linux
  struct Case {
    const char* name;
    QByteArray archive;
    QString named;  // what the message must name
  };
  // The faulty entry comes last in each archive, after new versions of a.jpg and images/b.jpg. The
  // reader meets good entries first and must still leave the old content in place when it fails.
  const Case cases[] = {
      {"a name too long for Linux", good + ArchiveHeader("Temp\\" + tooLong, "1", '1') + "x", tooLong},
      {"a name too long for Linux in pictures", good + ArchiveHeader("Temp\\images\\" + tooLong, "1", '1') + "x", tooLong},
      {"a file where a folder is expected", good + ArchiveHeader("Temp\\a.jpg\\c.jpg", "1", '1') + "c", QString()},
      {"a folder where a file is expected", good + ArchiveHeader("Temp\\images", "1", '1') + "f", QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (unsigned mode : {0u + TarMemoryMapped::BesideArchive, 0u + TarMemoryMapped::BesideArchive + TarMemoryMapped::PicturesOnly}) {
      // The case name takes part in the logic: only a name ending in "pictures" also runs with
      // PicturesOnly, because that case has its faulty entry below images. Renaming a case changes
      // what is tested.
      if (mode & TarMemoryMapped::PicturesOnly && !QByteArray(c.name).endsWith("pictures")) continue;
      TempFolder box;
      ac::test::ScopedPrompts prompts;
      ASSERT_TRUE(WriteFile(box.File("case.wqk"), c.archive));
      FillTarget(box.File("case"));
      const auto before = Tree(box.Path());
      TarMemoryMapped reader;
      EXPECT_FALSE(reader.UnTar(box.File("case.wqk"), nullptr, false, mode));
      EXPECT_EQ(Tree(box.Path()), before);  // nothing half-written, nothing left beside
      // the words are left for the caller to tell; no box here
      EXPECT_EQ(prompts.Count(), 0u);
      EXPECT_FALSE(reader.FailureText().isEmpty());
      if (!c.named.isEmpty()) {
        EXPECT_TRUE(reader.FailureText().contains(c.named)) << reader.FailureText().toStdString();
      }
      // The customer reads our words; the system's ("File name too long",
      // "Not a directory") and ours for the log ("Extract Failed") are logged.
      static const QRegularExpression english(QStringLiteral("[A-Za-z]{4,}"));
      const QString told = QString(reader.FailureText()).remove(QStringLiteral("images"));  // (an entry's own name)
      EXPECT_FALSE(english.match(told).hasMatch()) << told.toStdString();
    }
  }

  // the work folder of an open album likewise
  const QString work = GetDataPath(2);
  ASSERT_FALSE(work.isEmpty());
  QDir(work).removeRecursively();
  FillTarget(work);
  const auto before = Tree(work);
  TempFolder t;
  ac::test::ScopedPrompts prompts;
  ASSERT_TRUE(WriteFile(t.File("a.wqk"), cases[0].archive));
  TarMemoryMapped reader;
  EXPECT_FALSE(reader.UnTar(t.File("a.wqk"), nullptr, false, 0));
  EXPECT_EQ(Tree(work), before);
  // Tree(work) sees only what lies below the work folder, so its parent is searched for temporary
  // files as well.
  EXPECT_TRUE(NoTemporaryFiles(QFileInfo(work).path()));
  QDir(work).removeRecursively();
}

TEST(Archive, ExtractionKeepsTheOtherFilesOfTheTarget) {
  TempFolder box;
  FillTarget(box.File("case"));
  ASSERT_TRUE(WriteFile(box.File("case.wqk"), ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\a.jpg", "5", '1') + "new a" +
                                                  ArchiveHeader("Temp\\images\\c.jpg", "1", '1') + "c"));
  TarMemoryMapped reader;
  ASSERT_TRUE(reader.UnTar(box.File("case.wqk"), nullptr, false, TarMemoryMapped::BesideArchive));
  EXPECT_EQ(Tree(box.Path()), (std::map<QString, QByteArray>{{"case", "<dir>"},
                                                             {"case.wqk", ReadFile(box.File("case.wqk"))},
                                                             {"case/a.jpg", "new a"},
                                                             {"case/keep.txt", "kept"},
                                                             {"case/images", "<dir>"},
                                                             {"case/images/b.jpg", "old b"},
                                                             {"case/images/c.jpg", "c"}}));
}

TEST(Archive, NamesUpToTheFileSystemLimit) {
  TempFolder t;
  // The length is 83*3 + 4 = 253 bytes, two below the limit of 255. A temporary name made by
  // adding a longer suffix to the real name would no longer fit, for the entry as well as for the
  // archive.
  const QString name = QString(83, u'あ') + ".jpg";  // 253 bytes
  ASSERT_TRUE(WriteFile(t.File("Temp/" + name), "y"));
  const QString archive = QString(83, u'ア') + ".wqk";  // the archive's own name as long
  ASSERT_TRUE(Write(t.File("Temp"), t.File(archive)));
  TarMemoryMapped reader;
  ASSERT_TRUE(reader.UnTar(t.File(archive), nullptr, false, TarMemoryMapped::BesideArchive));
  EXPECT_EQ(Tree(t.File(QString(83, u'ア'))), (std::map<QString, QByteArray>{{name, "y"}}));
  // Hidden entries are listed too, so a temporary file or folder left beside the archive would
  // show up under whatever name it has.
  EXPECT_EQ(QDir(t.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            QStringList({"Temp", QString(83, u'ア'), archive}));
}

TEST(Archive, NeverWritesThroughLinksInTheTarget) {
  struct Case {
    const char* name;
    const char* link;  // below the target, pointing to the outside folder
    QByteArray archive;
    unsigned mode;
  };
  // The link lies at the first component below the target. A check of the last folder alone would
  // miss the "deeper link" case, where e would be created through d. In the pictures case images
  // is dropped from the path, so the link sub sits directly in the target.
  const Case cases[] = {
      {"folder entry", "images", ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\images", "0", '5') + ArchiveHeader("Temp\\images\\x.jpg", "1", '1') + "x",
       TarMemoryMapped::BesideArchive},
      {"file below a link", "images", ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\images\\x.jpg", "1", '1') + "x",
       TarMemoryMapped::BesideArchive},
      {"deeper link", "d", ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\d\\e\\x.jpg", "1", '1') + "x", TarMemoryMapped::BesideArchive},
      {"pictures only", "sub", ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\images\\sub\\x.jpg", "1", '1') + "x",
       TarMemoryMapped::BesideArchive | TarMemoryMapped::PicturesOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder box;
    TempFolder outside;
    ac::test::ScopedPrompts prompts;
    ASSERT_TRUE(WriteFile(box.File("case.wqk"), c.archive));
    ASSERT_TRUE(QDir().mkpath(box.File("case")));
    ASSERT_TRUE(QFile::link(outside.Path(), box.File("case/") + c.link));
    TarMemoryMapped reader;
    EXPECT_FALSE(reader.UnTar(box.File("case.wqk"), nullptr, false, c.mode));
    // Folders count as well as files, since merely creating a subfolder through the link would
    // already change the outside folder. Without NoDotAndDotDot the entries . and .. would keep
    // the folder from ever being empty.
    EXPECT_TRUE(QDir(outside.Path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFileInfo(box.File("case/") + c.link).isSymLink());
  }

  // a link in place of a file is replaced by the file, its target untouched
  TempFolder box;
  TempFolder outside;
  ASSERT_TRUE(WriteFile(outside.File("victim.txt"), "keep"));
  ASSERT_TRUE(QDir().mkpath(box.File("case")));
  ASSERT_TRUE(QFile::link(outside.File("victim.txt"), box.File("case/a.jpg")));
  ASSERT_TRUE(WriteFile(box.File("case.wqk"), ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\a.jpg", "3", '1') + "new"));
  TarMemoryMapped reader;
  ASSERT_TRUE(reader.UnTar(box.File("case.wqk"), nullptr, false, TarMemoryMapped::BesideArchive));
  EXPECT_EQ(ReadFile(outside.File("victim.txt")), "keep");
  EXPECT_FALSE(QFileInfo(box.File("case/a.jpg")).isSymLink());
  EXPECT_EQ(ReadFile(box.File("case/a.jpg")), "new");
}

// An entry of many megabytes steps the progress piece by piece as it is
// written out, so that the windows stay painted while it is taken out; the
// bar never goes back and ends at 100.
TEST(Archive, ALargeEntryStepsTheProgressAsItIsWritten) {
  TempFolder t;
  // The odd 123 bytes make the last piece a partial one. It adds no step of its own; the step
  // after the whole entry covers it, which keeps the count at 5 + 3 = 8.
  const qint64 size = 5 * qint64(ac::kCopyPieceBytes) + 123;
  const QByteArray big(size, 'e');
  const QByteArray octal = QByteArray::number(size, 8);
  const QByteArray archive = ArchiveHeader("Temp", "0", '5') + ArchiveHeader("Temp\\big.jpg", octal.constData(), '1') +
                             big + ArchiveHeader("Temp\\after.xml", "3", '0') + "<a>";
  ASSERT_TRUE(WriteFile(t.File("big.wqk"), archive));
  ac::test::RecordingProgress progress;
  TarMemoryMapped reader;
  ASSERT_TRUE(reader.UnTar(t.File("big.wqk"), &progress, false, TarMemoryMapped::BesideArchive));
  EXPECT_EQ(ReadFile(t.File("big/big.jpg")), big);
  // one step after each of the three entries, and five within the large one
  EXPECT_EQ(progress.Count(ac::IProgress::SetPosition), 8);
  // Equal positions are allowed, because a small entry may move the bar by less than one percent.
  // Starting at 1 leaves the loop idle when no call was recorded, and the check after it reports
  // that case.
  for (size_t i = 1; i < progress.calls.size(); ++i) EXPECT_GE(progress.calls[i].second, progress.calls[i - 1].second);
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.back(), std::make_pair(int(ac::IProgress::SetPosition), 100));
}
