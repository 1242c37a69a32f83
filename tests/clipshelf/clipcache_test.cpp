// The clip-art cache: names from the catalogue below the cache folder, item
// addresses, and downloads against the stand-in service with the cache
// checked after each.
#include "clipshelf/core/ClipCache.h"
#include "clipshelf/core/ClipFiller.h"
#include "services/net/HttpTransfer.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using ac::test::TempFolder;

// Gives the encoded picture as a std::string because that is the type the canned bodies are built
// from. The bytes hold zeros, so they must be passed with their length and not as a C string.
std::string Png(QColor colour, QSize size = {8, 8}) { return ac::test::PngBytes(colour, size).toStdString(); }

// Every entry below folder (relative, sorted), folders marked with '/'.
QStringList Entries(const QString& folder) {
  // Each level is sorted by name and a folder comes directly before its own entries, so a lone
  // "T/" in the result means an empty folder. Hidden entries are included, so a leftover dot file
  // would also break the exact comparisons. A folder that doesn't exist gives an empty list.
  QStringList out;
  QDir dir(folder);
  for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
    if (info.isDir()) {
      out << info.fileName() + u'/';
      // The recursive call returns paths relative to the child, so each level puts its own folder
      // name in front: "a.png" inside T becomes "T/a.png".
      for (const QString& child : Entries(info.filePath())) out << info.fileName() + u'/' + child;
    } else {
      out << info.fileName();
    }
  }
  return out;
}

// Every test gets its own service and its own cache folder, so canned answers, logged requests and
// files can't carry over from one test to the next.
class ClipDownloads : public ::testing::Test {
protected:
  void SetUp() override {
    // The assertions are fatal on purpose: when SetUp fails this way, googletest skips the test
    // body, so no download runs against a service that didn't start.
    ASSERT_TRUE(ac::http::InitTransfers());
    ASSERT_TRUE(m_service.Start());
  }
  // The limit is set through a free function and outlives the fixture. Without this reset the 1000
  // ms of the last failure case would also apply to the tests that run afterwards.
  void TearDown() override { ac::http::SetTimeLimitForTesting(0); }
  QString Url(const std::string& path) const { return QString::fromStdString(m_service.BaseUrl() + path); }

  ac::standin::StandInService m_service;
  TempFolder m_cache;
};

TEST(ClipCache, NamesFromTheCatalogueStayBelowTheCache) {
  struct Case {
    QString title, file;
    const char* expected;  // nullptr: refused
  };
  // The two accepted rows come first. The row with the embedded NUL needs QStringLiteral, which
  // keeps the full length; a plain literal would end at the NUL and test "a" instead. In the last
  // row U+202E reverses the display of what follows, so "evil", the mark and "gnp.exe" look like
  // "evilexe.png" although the real extension is exe.
  const Case cases[] = {
      {"花", "flower01.png", "花/flower01.png"},
      {"My Folder", "a b.emf", "My Folder/a b.emf"},
      {"..", "a.png", nullptr},
      {".", "a.png", nullptr},
      {"", "a.png", nullptr},
      {"A", "", nullptr},
      {"A", "..", nullptr},
      {"A", "../../evil.png", nullptr},
      {"A", "..\\evil.png", nullptr},
      {"A", "sub/a.png", nullptr},
      {"A\\B", "a.png", nullptr},
      {"/etc", "a.png", nullptr},
      {"A", "/tmp/a.png", nullptr},
      {"C:", "a.png", nullptr},
      {"A", QStringLiteral("a\u0000.png"), nullptr},
      {"A", QStringLiteral("a\n.png"), nullptr},
      {"A", QStringLiteral("evil\u202Egnp.exe"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.title + u'|' + c.file).toStdString());
    const std::optional<QString> name = ac::ClipItemName(c.title, c.file);
    if (c.expected) {
      // Fatal, because the next line dereferences the optional.
      ASSERT_TRUE(name);
      EXPECT_EQ(QString::fromUtf8(c.expected), *name);
    } else {
      EXPECT_FALSE(name);
    }
  }
}

TEST(ClipCache, ItemAddresses) {
  // The last segment of the list's address is replaced by folder and file, so ClipArtList.xml
  // gives way to flower/a.png.
  EXPECT_EQ(u"http://h/x/flower/a.png", ac::ClipDownloadUrl("http://h/x/ClipArtList.xml", "flower", "a.png"));
  // '?' and '/' inside a file name are escaped, so the name stays one path segment: it can neither
  // start a query nor climb with "..", as its slashes arrive as %2F.
  EXPECT_EQ(u"http://h/x/my%20folder/a%3Fb%2F..%2Fc.png",
            ac::ClipDownloadUrl("http://h/x/ClipArtList.xml", "my folder", "a?b/../c.png"));
  // Characters outside ASCII are escaped as their UTF-8 bytes, here E8 8A B1.
  EXPECT_EQ(u"http://h/x/%E8%8A%B1/a.png", ac::ClipDownloadUrl("http://h/x/list.xml", "花", "a.png"));
  // A list address without a host gives nothing to build on, and the result is an empty string.
  EXPECT_TRUE(ac::ClipDownloadUrl("list.xml", "f", "a.png").isEmpty());
}

TEST(ClipCache, PictureExtensions) {
  // Case doesn't matter, and just the last extension of the last path segment counts: "x.y.emf"
  // passes.
  for (const char* yes : {"a.png", "a.PNG", "a.Emf", "x.y.emf", "T/a.png"}) EXPECT_TRUE(ac::IsClipPictureFile(yes)) << yes;
  // "a.png.part" must fail so that an unfinished download isn't taken for a picture. In "a.emf/b"
  // the extension belongs to the folder, not to the file.
  for (const char* no : {"a.jpg", "a", "a.png.part", "png", "a.emf/b", "a.pngx"})
    EXPECT_FALSE(ac::IsClipPictureFile(no)) << no;
}

TEST_F(ClipDownloads, CompleteAnswerIsStoredUnderItsName) {
  const std::string body = Png(Qt::red);
  m_service.SetCanned("/clip/flower/a.png", {200, body, "image/png"});
  QString reason;
  // The address says "flower" and the cache name "花": the two are independent arguments, and the
  // file is stored under the second.
  ASSERT_TRUE(ac::ClipDownload(Url("/clip/flower/a.png"), m_cache.Path(), "花/a.png", nullptr, &reason))
      << reason.toStdString();
  // The exact list proves two things at once: the missing folder was created, and no .part file
  // stayed beside the item.
  EXPECT_EQ(QStringList({"花/", "花/a.png"}), Entries(m_cache.Path()));
  EXPECT_EQ(QByteArray::fromStdString(body), ac::test::ReadFile(m_cache.File("花/a.png")));
  ASSERT_EQ(1u, m_service.Requests().size());
  EXPECT_EQ("albumcraft", m_service.Requests()[0].Header("User-Agent"));
}

TEST_F(ClipDownloads, FailuresLeaveNothingInTheCache) {
  struct Case {
    const char* name;
    ac::standin::Failure failure;
    int timeLimitMs;
  };
  // The body is a real PNG, whose signature and header chunk alone take 33 bytes, so a drop after
  // 20 falls inside it. The last two rows shorten the time limit to keep the test quick: the
  // service waits 4000 ms where 1000 are allowed.
  const Case cases[] = {
      {"404", {.status = 404}, 0},
      {"500", {.status = 500}, 0},
      {"dropped mid-body", {.dropAfterBytes = 20}, 0},
      {"dropped after the headers", {.drop = true}, 0},
      {"empty body", {.empty = true}, 0},
      {"slower than the time-out", {.trickleBytesPerSec = 2}, 1500},
      {"no answer within the time-out", {.delayMs = 4000}, 1000},
  };
  m_service.SetCanned("/clip/f/a.png", {200, Png(Qt::blue, {64, 64}), "image/png"});
  // All cases share one cache folder and one item name, so a file left by one case would also fail
  // those after it. The folder T may remain from an earlier case, which is why both an empty cache
  // and a lone "T/" are accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ac::http::SetTimeLimitForTesting(c.timeLimitMs);
    m_service.Script("/clip/f/a.png", c.failure, 1);
    QString reason;
    EXPECT_FALSE(ac::ClipDownload(Url("/clip/f/a.png"), m_cache.Path(), "T/a.png", nullptr, &reason));
    EXPECT_FALSE(reason.isEmpty());
    // At most the (empty) folder; never the item, never its .part file.
    EXPECT_TRUE(Entries(m_cache.Path()).isEmpty() || Entries(m_cache.Path()) == QStringList({"T/"}))
        << Entries(m_cache.Path()).join(u' ').toStdString();
    // Keeps a script that a case didn't use up from affecting the next one.
    m_service.ClearScripts();
  }
}

TEST_F(ClipDownloads, SlowButSteadyAnswerArrives) {
  const std::string body = Png(Qt::green);
  m_service.SetCanned("/clip/f/slow.png", {200, body, "image/png"});
  // The answer starts 700 ms late but is complete, and this test sets no limit of its own.
  m_service.Script("/clip/f/slow.png", {.delayMs = 700}, 1);
  ASSERT_TRUE(ac::ClipDownload(Url("/clip/f/slow.png"), m_cache.Path(), "T/slow.png"));
  EXPECT_EQ(QByteArray::fromStdString(body), ac::test::ReadFile(m_cache.File("T/slow.png")));
  EXPECT_EQ(QStringList({"T/", "T/slow.png"}), Entries(m_cache.Path()));
}

TEST_F(ClipDownloads, AFailedDownloadKeepsTheFileThatWasThere) {
  // The old content shows whether a download touches the final name too early: the service breaks
  // off after 10 of 4096 bytes, and "old" must still be readable afterwards.
  ASSERT_TRUE(ac::test::WriteFile(m_cache.File("T/a.png"), "old"));
  m_service.Script("/clip/f/a.png", {.dropAfterBytes = 10}, 1);
  m_service.SetCanned("/clip/f/a.png", {200, std::string(4096, 'x'), "image/png"});
  EXPECT_FALSE(ac::ClipDownload(Url("/clip/f/a.png"), m_cache.Path(), "T/a.png"));
  EXPECT_EQ("old", ac::test::ReadFile(m_cache.File("T/a.png")));
  EXPECT_EQ(QStringList({"T/", "T/a.png"}), Entries(m_cache.Path()));
}

TEST_F(ClipDownloads, AStopFlagEndsTheTransferWithoutAFile) {
  m_service.SetCanned("/clip/f/a.png", {200, std::string(100000, 'x'), "image/png"});
  // At 100 bytes per second the 100000 bytes would need about 1000 seconds, so a return within the
  // 5 seconds checked below can't come from a finished transfer.
  m_service.Script("/clip/f/a.png", {.trickleBytesPerSec = 100});
  // Atomic because the stopper thread sets it while the download on this thread is reading it.
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
  QElapsedTimer timer;
  timer.start();
  // Deliberately not a fatal assertion: leaving the test here would destroy a thread that is still
  // joinable, which ends the whole process.
  EXPECT_FALSE(ac::ClipDownload(Url("/clip/f/a.png"), m_cache.Path(), "T/a.png", &stop));
  stopper.join();
  EXPECT_LT(timer.elapsed(), 5000);
  EXPECT_EQ(QStringList({"T/"}), Entries(m_cache.Path()));
}

TEST_F(ClipDownloads, FilesThatCannotBeMadeAreFailures) {
  m_service.SetCanned("/clip/f/a.png", {200, Png(Qt::red), "image/png"});
  // A link planted where the folder goes is not followed.
  TempFolder elsewhere;
  // The folder L of the cache leads to a second temporary folder. Checking that folder, and not
  // just the result, shows that nothing was written through the link.
  ASSERT_EQ(0, ::symlink(QFile::encodeName(elsewhere.Path()).constData(), QFile::encodeName(m_cache.File("L")).constData()));
  EXPECT_FALSE(ac::ClipDownload(Url("/clip/f/a.png"), m_cache.Path(), "L/a.png"));
  EXPECT_TRUE(Entries(elsewhere.Path()).isEmpty());
  // A read-only folder (skipped as root, who may write anywhere).
  if (::geteuid() != 0) {
    ASSERT_TRUE(QDir().mkpath(m_cache.File("RO")));
    // Without write permission the folder can be entered and listed, but no file can be created in
    // it.
    ASSERT_EQ(0, ::chmod(QFile::encodeName(m_cache.File("RO")).constData(), 0555));
    EXPECT_FALSE(ac::ClipDownload(Url("/clip/f/a.png"), m_cache.Path(), "RO/a.png"));
    ::chmod(QFile::encodeName(m_cache.File("RO")).constData(), 0755);
  }
  // A refused name reaches neither the service nor the disk.
  m_service.ClearRequests();
  EXPECT_FALSE(ac::ClipDownload(Url("/clip/f/a.png"), m_cache.Path(), "../a.png"));
  EXPECT_TRUE(m_service.Requests().empty());
}

TEST_F(ClipDownloads, ItemsComeFromTheCacheOrTheService) {
  // The item addresses are derived from the list's address, the local paths from the cache folder.
  const ac::ClipSource source{Url("/clip/ClipArtList.xml"), m_cache.Path()};
  // The first name goes into the address and the second into the cache path: new.jpg is requested
  // as /clip/server/new.jpg and stored as Cached/new.jpg.
  CXMLFolder folder{"server", "Cached", {}};
  // The content isn't a real picture, so the lookup below goes by the name and doesn't decode the
  // file.
  ASSERT_TRUE(ac::test::WriteFile(m_cache.File("Cached/upper.PNG"), "png"));
  ASSERT_TRUE(ac::test::WriteFile(m_cache.File("Cached/photo.jpg"), "jpeg"));
  m_service.SetCanned("/clip/server/new.jpg", {200, "fresh", "image/jpeg"});
  // A cached PNG in capitals is used, a cached JPEG is not, a fresh one is.
  EXPECT_EQ(m_cache.File("Cached/upper.PNG"), ac::FetchClipItem(source, folder, {"upper.PNG", 1}));
  // The refusal happens without a request: the single one logged below is for new.jpg.
  EXPECT_FALSE(ac::FetchClipItem(source, folder, {"photo.jpg", 2}));
  EXPECT_EQ(m_cache.File("Cached/new.jpg"), ac::FetchClipItem(source, folder, {"new.jpg", 3}));
  // Only the missing item was asked for, by the folder's name.
  ASSERT_EQ(1u, m_service.Requests().size());
  EXPECT_EQ("/clip/server/new.jpg", m_service.Requests()[0].path);
  // Hostile names: nothing asked, nothing written.
  m_service.ClearRequests();
  const QStringList before = Entries(m_cache.Path());
  // Here the folder's cache name is hostile, in the next call the item's file name.
  EXPECT_FALSE(ac::FetchClipItem(source, {"server", "..", {}}, {"a.png", 1}));
  EXPECT_FALSE(ac::FetchClipItem(source, folder, {"../../a.png", 1}));
  EXPECT_TRUE(m_service.Requests().empty());
  EXPECT_EQ(before, Entries(m_cache.Path()));
}

TEST_F(ClipDownloads, FillerReportsUsableItemsInOrder) {
  CXMLFolder folder{"f", "T", {}};
  // The ids run from 100 to 129 in list order, so an id tells which item was reported.
  for (int i = 0; i < 30; ++i) {
    const std::string file = "i" + std::to_string(i) + ".png";
    folder.m_listFiles.push_back({QString::fromStdString(file), 100 + i});
    // Items 1 and 4 are missing on the server, item 2 is no picture.
    if (i == 1 || i == 4) continue;
    // Item 2 downloads successfully but can't be decoded, which tests a different path from the
    // missing items 1 and 4.
    m_service.SetCanned("/clip/f/" + file, {200, i == 2 ? std::string("not a picture") : Png(Qt::red), "image/png"});
  }
  ac::ClipFolderFiller filler;
  std::vector<ac::ClipReady> items;
  QObject::connect(&filler, &ac::ClipFolderFiller::ItemReady, [&](const ac::ClipReady& item) { items.push_back(item); });
  QSignalSpy finished(&filler, &ac::ClipFolderFiller::Finished);
  // The limit counts usable items, not attempts. Items 0 and 3 give two and items 5 to 26 the
  // other 22, so the last reported id is 126 and the filler stops before item 27.
  filler.Start({Url("/clip/ClipArtList.xml"), m_cache.Path()}, folder, 24);
  EXPECT_TRUE(filler.Busy());
  ASSERT_TRUE(finished.wait(20000));
  EXPECT_FALSE(filler.Busy());
  // Fatal, since the checks below index into the vector.
  ASSERT_EQ(24u, items.size());
  const int expectedIds[] = {100, 103, 105, 106};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(expectedIds[k], items[size_t(k)].typeId);
  EXPECT_EQ(m_cache.File("T/i0.png"), items[0].path);
  EXPECT_EQ(126, items.back().typeId);
  for (const ac::ClipReady& item : items) EXPECT_TRUE(item.picture);
  // Items past the 24 usable ones were not fetched.
  EXPECT_FALSE(QFileInfo::exists(m_cache.File("T/i27.png")));
}

TEST_F(ClipDownloads, FillerStopsAtAnotherFolder) {
  CXMLFolder slow{"slow", "Slow", {{"a.png", 1}, {"b.png", 2}}};
  CXMLFolder quick{"quick", "Quick", {{"c.png", 3}}};
  m_service.SetCanned("/clip/slow/a.png", {200, Png(Qt::red, {200, 200}), "image/png"});
  // The trickle keeps the first folder's transfer running when the second Start arrives.
  m_service.Script("/clip/slow/a.png", {.trickleBytesPerSec = 50});
  m_service.SetCanned("/clip/quick/c.png", {200, Png(Qt::green), "image/png"});
  ac::ClipFolderFiller filler;
  std::vector<int> ids;
  QObject::connect(&filler, &ac::ClipFolderFiller::ItemReady, [&](const ac::ClipReady& item) { ids.push_back(item.typeId); });
  QSignalSpy finished(&filler, &ac::ClipFolderFiller::Finished);
  const ac::ClipSource source{Url("/clip/ClipArtList.xml"), m_cache.Path()};
  filler.Start(source, slow, 24);
  // Lets the first transfer get under way with the event loop running; otherwise the second Start
  // might find nothing to interrupt.
  QTest::qWait(300);
  QElapsedTimer timer;
  timer.start();
  // Start on a busy filler replaces the running job. It has to return promptly and not sit out the
  // slow transfer.
  filler.Start(source, quick, 24);
  EXPECT_LT(timer.elapsed(), 5000);
  ASSERT_TRUE(finished.wait(10000));
  // Nothing of the replaced folder may be reported, neither the interrupted item 1 nor item 2
  // behind it.
  EXPECT_EQ(std::vector<int>({3}), ids);
  // The replaced run doesn't announce its end; one Finished arrives, for the folder that was
  // started last.
  EXPECT_EQ(1, finished.count());
  EXPECT_EQ(QStringList({"Quick/", "Quick/c.png", "Slow/"}), Entries(m_cache.Path()));
}

}  // namespace

namespace {

TEST_F(ClipDownloads, TheSameItemIsNeverWrittenByTwoAtOnce) {
  // The 3000 zero bytes of padding make the body last at least a second at 3000 bytes per second,
  // however well the single-colour picture compresses. That leaves time to start the second
  // download during the first.
  const std::string body = Png(Qt::red, {300, 300}) + std::string(3000, '\0');
  m_service.SetCanned("/clip/f/a.png", {200, body, "image/png"});
  m_service.Script("/clip/f/a.png", {.trickleBytesPerSec = 3000}, 1);
  bool first = false;
  // The thread writes the result into first, which may be read only after the join.
  std::thread slow([&] { first = ac::ClipDownload(Url("/clip/f/a.png"), m_cache.Path(), "T/a.png"); });
  // The .part file is the sign that the first download has claimed the item. Starting the second
  // one earlier could let it win, and the roles would be swapped.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(m_cache.File("T/a.png.part")); }, 5000));
  QString reason;
  // The second caller fails at once with a reason; it neither waits for the first nor disturbs it,
  // as the complete file below shows.
  EXPECT_FALSE(ac::ClipDownload(Url("/clip/f/a.png"), m_cache.Path(), "T/a.png", nullptr, &reason));
  EXPECT_TRUE(reason.contains(u"being downloaded")) << reason.toStdString();
  slow.join();
  EXPECT_TRUE(first);
  EXPECT_EQ(QByteArray::fromStdString(body), ac::test::ReadFile(m_cache.File("T/a.png")));
  EXPECT_EQ(QStringList({"T/", "T/a.png"}), Entries(m_cache.Path()));
  // A .part file an ended download left behind is taken over.
  ASSERT_TRUE(ac::test::WriteFile(m_cache.File("T/b.png.part"), "stale stale stale"));
  // The new body is shorter than the stale 17 bytes, so leftover content would show up behind
  // "fresh" if the old file weren't emptied first.
  m_service.SetCanned("/clip/f/b.png", {200, "fresh", "image/png"});
  ASSERT_TRUE(ac::ClipDownload(Url("/clip/f/b.png"), m_cache.Path(), "T/b.png"));
  EXPECT_EQ("fresh", ac::test::ReadFile(m_cache.File("T/b.png")));
  EXPECT_FALSE(QFileInfo::exists(m_cache.File("T/b.png.part")));
}

}  // namespace
