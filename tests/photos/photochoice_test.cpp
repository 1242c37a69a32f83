/*
 * Takes chosen photos through the two steps that end in records for the editor. BuildChoiceRecords
 * sorts the strip, asks about used photos, checks the limit and gives back CIMAGE_INFO records, or
 * nothing when the choice is stopped; CompleteChoiceRecords then fills the destinations and drops
 * the records whose file did not arrive. The fixture's prompter feeds both: answers have to be
 * queued before the call that asks, and the texts shown are read back after it. The sources are
 * real files in a temporary folder, so copies can be compared byte by byte.
 */
#include "photos/PhotoChoice.h"

#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/support/RecordedNotices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace ac;
using namespace ac::test;

namespace {

// SetPrompter gets a pointer to this fixture's own member, so TearDown has to take it back before
// the members are destroyed.
class PhotoChoice : public ::testing::Test {
protected:
  void SetUp() override { SetPrompter(&prompter); }
  void TearDown() override { SetPrompter(nullptr); }

  // The colour makes two files of the same name differ in content, which the copy test relies on.
  // A use count above 0 makes the photo one that the used-photo question asks about.
  CPhotoItem local(const QString& folder, const QString& name, const QColor& colour, int useCount = 0) {
    QDir().mkpath(dir.File(folder));
    const QString path = dir.File(folder + "/" + name);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG"));
    CPhotoItem item;
    item.Init(path, name, CPhotoItem::kLocal);
    item.m_szTitle = name;
    item.m_nUseCount = useCount;
    return item;
  }
  // The limit stays at its default here; a test that needs one sets it on the returned request.
  ChoiceRequest request(std::vector<CPhotoItem> strip) {
    ChoiceRequest r;
    r.strip = std::move(strip);
    r.sortMode = 0;
    r.imagesFolder = dir.File("work/images");
    r.materialBaseUrl = "http://127.0.0.1:1/material";
    return r;
  }
  QStringList shown() const {
    QStringList out;
    for (const auto& m : prompter.Messages()) out << m.text;
    return out;
  }

  TempFolder dir;
  ScriptedPrompter prompter;
  PromptedNotices notices;  // what services/ reports, shown as the program shows it
};

// Lists the source names, because the destination names may be changed to keep two copies apart.
QStringList sources(const std::vector<CIMAGE_INFO>& records) {
  QStringList out;
  for (const auto& r : records) out << QFileInfo(r.m_strSrcPath).fileName();
  return out;
}

}  // namespace

TEST_F(PhotoChoice, SameNamedPhotosOfTwoFoldersKeepTheirOwnCopies) {
  auto records = BuildChoiceRecords(request({local("a", "IMG_0001.png", Qt::red), local("b", "IMG_0001.png", Qt::blue)}));
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  QStringList failed;
  const auto placed = CompleteChoiceRecords(*records, nullptr, &failed);
  EXPECT_TRUE(failed.isEmpty());
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_NE(placed[0].m_strDstPath, placed[1].m_strDstPath);
  for (const CIMAGE_INFO& r : placed) {
    EXPECT_EQ(QFileInfo(r.m_strDstPath).path(), dir.File("work/images"));
    // Red and blue give different PNG bytes, so a copy that was swapped or overwritten by the
    // other photo shows up here.
    EXPECT_EQ(ReadFile(r.m_strDstPath), ReadFile(r.m_strSrcPath)) << r.m_strSrcPath.toStdString();
  }
}

TEST_F(PhotoChoice, AFailedCopyIsReportedAndNeverReachesTheEditor) {
  CPhotoItem gone = local("a", "gone.png", Qt::red);
  // The file goes after its item was made. Building the records still succeeds, and the loss is
  // noticed at the copy.
  QFile::remove(gone.m_szFilePath);
  auto records = BuildChoiceRecords(request({gone, local("a", "kept.png", Qt::green)}));
  ASSERT_TRUE(records);
  QStringList failed;
  const auto placed = CompleteChoiceRecords(*records, nullptr, &failed);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(QFileInfo(placed[0].m_strSrcPath).fileName(), "kept.png");
  EXPECT_EQ(failed, QStringList{"gone.png"});
  // The text is string 126 with the full source path in brackets on a second line.
  EXPECT_EQ(shown(), QStringList{LoadFormatString(126) + QStringLiteral("\n(%1)").arg(gone.m_szFilePath)});
  // Only the good copy lies in the images folder: no empty reservation.
  EXPECT_EQ(QDir(dir.File("work/images")).entryList(QDir::Files).size(), 1);
}

TEST_F(PhotoChoice, ADownloadWithoutItsFileIsDropped) {
  CIMAGE_INFO fetched;
  fetched.m_dwFlags = CPhotoItem::kSharedAlbumPhoto;
  fetched.m_strURL = "http://127.0.0.1:1/a/p.jpg";
  fetched.m_strDstPath = dir.File("work/images/123.jpg");
  ASSERT_TRUE(WriteFile(fetched.m_strDstPath, ""));  // the reserved name, never filled
  // Both records have the same flags and address and differ in the destination file: one is empty,
  // the other has bytes. That alone decides which one is kept.
  CIMAGE_INFO done = fetched;
  done.m_strDstPath = dir.File("work/images/124.jpg");
  ASSERT_TRUE(WriteFile(done.m_strDstPath, "jpeg bytes"));
  QStringList failed;
  const auto placed = CompleteChoiceRecords({fetched, done}, nullptr, &failed);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].m_strDstPath, done.m_strDstPath);
  // The downloaded flag is added to the flags the record came with; it does not replace them.
  EXPECT_EQ(placed[0].m_dwFlags, CPhotoItem::kSharedAlbumPhoto | CIMAGE_INFO::kDownloaded);
  EXPECT_EQ(failed.size(), 1);
  // The empty file that held the name is deleted with its record, so it cannot be taken for a
  // photo later.
  EXPECT_FALSE(QFileInfo::exists(fetched.m_strDstPath));
}

TEST_F(PhotoChoice, OrderLimitsAndTheUsedPhotoQuestion) {
  // The use counts are 1, 0 and 2, so p10 and p1 are asked about and p2 is not. The strip is
  // deliberately out of order: natural order gives p1, p2, p10.
  const auto strip = std::vector<CPhotoItem>{local("a", "p10.png", Qt::red, 1), local("a", "p2.png", Qt::red),
                                             local("a", "p1.png", Qt::red, 2)};
  const struct {
    const char* what;
    std::vector<int> answers;
    // -1 sets no limit. Otherwise the limit is inclusive: three photos pass a limit of 3 and are
    // stopped by a limit of 2.
    int limit;
    std::optional<QStringList> expected;
    int lastText;  // 0: no text but the question
  } cases[] = {
      {"yes keeps the used ones, in sort order", {IDYES}, -1, QStringList{"p1.png", "p2.png", "p10.png"}, 0},
      {"no leaves them out", {IDNO}, -1, QStringList{"p2.png"}, 0},
      {"cancel stops", {IDCANCEL}, -1, std::nullopt, 0},
      {"over the limit", {IDYES}, 2, std::nullopt, 360},
      {"at the limit", {IDYES}, 3, QStringList{"p1.png", "p2.png", "p10.png"}, 0},
  };
  for (const auto& c : cases) {
    prompter.Clear();
    for (int a : c.answers) prompter.QueueAnswer(a);
    ChoiceRequest r = request(strip);
    r.limit = c.limit;
    const auto records = BuildChoiceRecords(r);
    ASSERT_EQ(records.has_value(), c.expected.has_value()) << c.what;
    if (records) EXPECT_EQ(sources(*records), *c.expected) << c.what;
    const QStringList texts = shown();
    ASSERT_FALSE(texts.isEmpty()) << c.what;
    // The question names the 2 used photos in sort order, p1 before p10, although the strip has
    // p10 first. It is the first text in the over-limit case too, so it comes before the limit
    // check.
    EXPECT_EQ(texts[0], LoadFormatString(191, 2, QString("p1.png\np10.png"))) << c.what;
    if (c.lastText) EXPECT_EQ(texts.back(), LoadFormatString(c.lastText, c.limit)) << c.what;
    else EXPECT_EQ(texts.size(), 1) << c.what;
  }

  prompter.Clear();
  // An empty strip ends with its own text, and no question is asked.
  EXPECT_FALSE(BuildChoiceRecords(request({})));
  EXPECT_EQ(shown(), QStringList{LoadFormatString(188)});
  prompter.Clear();
  prompter.QueueAnswer(IDNO);
  // strip[0] is p10, used once. Answering no leaves nothing to place, so text 182 follows the
  // question.
  EXPECT_FALSE(BuildChoiceRecords(request({strip[0]})));
  EXPECT_EQ(shown().back(), LoadFormatString(182));
}

TEST_F(PhotoChoice, HostileServerNamesStayInTheirFolder) {
  const QString cache = dir.File("cache");
  // The name is what follows the last slash of the address, without the query. It is refused when
  // it is empty, a dot name, or contains a backslash, a colon or a control character.
  const struct {
    const char* url;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {"http://127.0.0.1/al/ok.jpg", "ok.jpg"},
      {"http://127.0.0.1/al/ok.jpg?x=1", "ok.jpg"},
      {"http://127.0.0.1/al/..", nullptr},
      {"http://127.0.0.1/al/.", nullptr},
      {"http://127.0.0.1/al/", nullptr},
      {"http://127.0.0.1/al/..\\..\\evil.jpg", nullptr},
      {"http://127.0.0.1/al/sub\\x.jpg", nullptr},
      {"http://127.0.0.1/al/C:evil.jpg", nullptr},
      {"http://127.0.0.1/al/a\x01.jpg", nullptr},
  };
  for (const auto& c : cases) {
    const auto item = SharedAlbumPhotoItem(cache, c.url, QString(), 5);
    ASSERT_EQ(item.has_value(), c.expected != nullptr) << c.url;
    if (!item) continue;
    EXPECT_EQ(item->m_szFilePath, cache + "/" + c.expected);
    EXPECT_EQ(item->m_szFileName, c.expected);
    EXPECT_EQ(item->m_dwFlags, CPhotoItem::kSharedAlbumPhoto);
    EXPECT_EQ(item->m_tDate, 5);
  }

  // A chosen shared photo whose name would leave the images folder is left out.
  CPhotoItem good = *SharedAlbumPhotoItem(cache, "http://127.0.0.1/al/good.jpg", {}, 1);
  // Still has the good cache path and file name; the changed address alone is enough to have the
  // record left out.
  CPhotoItem bad = good;
  bad.m_szServerURL = "http://127.0.0.1/al/..";
  const auto records = BuildChoiceRecords(request({bad, good}));
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ(QFileInfo((*records)[0].m_strDstPath).path(), dir.File("work/images"));
  EXPECT_EQ((*records)[0].m_strURL, good.m_szServerURL);
  // There is no local source to copy: the record carries the download address instead.
  EXPECT_TRUE((*records)[0].m_strSrcPath.isEmpty());

  EXPECT_EQ(SharedAlbumThumbAddress("http://127.0.0.1/al/IMG_1.jpg"), "http://127.0.0.1/al/thum/thum_IMG_1.jpg");
}

TEST_F(PhotoChoice, FreeMaterialRecords) {
  CPhotoItem m;
  // The thumbnail's path is the starting point for both results: images becomes images_src and
  // thum_flower.jpg becomes m_flower.jpg, and the same fgimage/m_flower.jpg is appended to the
  // material address.
  m.Init(dir.File("data/images/fgimage/thum_flower.jpg"), "thum_flower.jpg", CPhotoItem::kFreeMaterial);
  const auto records = BuildChoiceRecords(request({m}));
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ((*records)[0].m_strDstPath, dir.File("data/images_src/fgimage/m_flower.jpg"));
  EXPECT_EQ((*records)[0].m_strURL, "http://127.0.0.1:1/material/fgimage/m_flower.jpg");
}

TEST_F(PhotoChoice, FreeSpace) {
  EXPECT_TRUE(CheckFreeSpace(dir.Path(), 0));
  EXPECT_TRUE(shown().isEmpty());
  // 2^60 bytes, over a million terabytes, is more than the test's disk can have free. Each refusal
  // shows one text, hence the counts 1 and 2.
  EXPECT_FALSE(CheckFreeSpace(dir.Path(), qint64(1) << 60));
  EXPECT_EQ(shown().size(), 1);
  // A fresh home's work folder, not made yet: the disk it will be on.
  EXPECT_FALSE(CheckFreeSpace(dir.File("Temp/images"), qint64(1) << 60));
  EXPECT_EQ(shown().size(), 2);
}
