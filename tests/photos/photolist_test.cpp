/*
 * Follows a folder on its way to a sorted list of CPhotoItem: names are classified by ending,
 * entries that are not readable as regular photo files are left out, shooting dates come from
 * EXIF, and the sort mode sets the order. ListLocalPhotos does this in the calling thread and can
 * be stopped through a flag. CFolderLister runs a listing in the background and reports it with
 * its Listed signal, which needs the event loop, so its test processes events by hand.
 */
#include "photos/PhotoList.h"

#include "photos/FolderLister.h"

#include "tests/photos/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

using namespace ac;
using namespace ac::test;

namespace {

// The map hands the tags over in alphabetical order, which puts Exif.Image.DateTime first. The
// precedence the tests expect is therefore the reader's and not the order of writing.
QByteArray datedJpeg(const std::map<std::string, std::string>& dates) {
  return WithExifData(PlainJpeg(32, 24), [&](Exiv2::ExifData& exif) {
    for (const auto& [key, value] : dates) exif[key] = value;
  });
}

QStringList names(const std::vector<CPhotoItem>& items) {
  QStringList out;
  for (const CPhotoItem& i : items) out << i.m_szFileName;
  return out;
}

// These EXIF dates carry no time zone and are read as local time, so the expected seconds are
// worked out in the zone of the machine that runs the test.
int64_t localSeconds(int y, int mo, int d, int h, int mi, int s) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toSecsSinceEpoch();
}

}  // namespace

TEST(PhotoItem, InitClearsAndCopyFromCarriesEveryMember) {
  CPhotoItem item;
  // Values other than the defaults, so that the checks after Init prove a reset.
  item.m_nState = 2;
  item.m_nImageIndex = 7;
  item.m_szThumbURL = "x";
  // Longer than the item keeps: 600 characters are cut to 515 for the path and 300 to 255 for the
  // name.
  item.Init(QString(600, u'p'), QString(300, u'n'), 0x040);
  EXPECT_EQ(item.m_szFilePath.size(), 515);
  EXPECT_EQ(item.m_szFileName.size(), 255);
  EXPECT_EQ(item.m_nState, 0);
  EXPECT_EQ(item.m_nImageIndex, -2);
  EXPECT_EQ(item.m_nWrapMode, 4);
  EXPECT_TRUE(item.m_szThumbURL.isEmpty());
  // Init sets the date to the present moment; the 5 seconds allow for a slow run.
  EXPECT_NEAR(double(item.m_tDate), double(QDateTime::currentSecsSinceEpoch()), 5.0);

  item.m_nState = 2;
  item.m_nImageIndex = 3;
  item.m_rcThumb = QRect(1, 2, 3, 4);
  CPhotoItem copy;
  copy.CopyFrom(&item);
  EXPECT_EQ(copy.m_nState, 2);
  EXPECT_EQ(copy.m_nImageIndex, 3);
  EXPECT_EQ(copy.m_rcThumb, QRect(1, 2, 3, 4));
  // A null source leaves the item as it was.
  copy.CopyFrom(nullptr);
  EXPECT_EQ(copy.m_nImageIndex, 3);
}

TEST(PhotoList, ClassifiesByEnding) {
  // The last ending decides, whatever its case: f.jpg.txt is not a photo, and neither is a bare
  // "jpg" without a dot.
  const struct {
    const char* name;
    PhotoKind kind;
  } cases[] = {
      {"a.jpg", PhotoKind::Jpeg},      {"B.JPEG", PhotoKind::Jpeg},  {"c.Png", PhotoKind::Plain},
      {"d.bmp", PhotoKind::Plain},     {"e.gif", PhotoKind::Unsupported}, {"jpg", PhotoKind::Unsupported},
      {"f.jpg.txt", PhotoKind::Unsupported},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyPhotoName(c.name), c.kind) << c.name;
}

TEST(PhotoList, ListsPhotosInNaturalOrderAndLeavesOutCmykAndOthers) {
  TempFolder dir;
  // Img3.png holds JPEG bytes and is still listed, so the ending, not the content, lets it in.
  for (const char* n : {"img10.jpg", "img2.JPG", "img1.jpeg", "Img3.png"}) ASSERT_TRUE(WriteFile(dir.File(n), PlainJpeg(16, 16)));
  JpegShape cmyk;
  cmyk.space = JCS_CMYK;
  ASSERT_TRUE(WriteFile(dir.File("img4.jpg"), MakeJpeg(cmyk)));
  ASSERT_TRUE(WriteFile(dir.File("notes.txt"), "x"));
  ASSERT_TRUE(WriteFile(dir.File("broken.jpg"), "not a jpeg"));
  // A folder with a photo's name, which the listing has to leave out.
  QDir().mkpath(dir.File("sub.jpg"));

  const auto asc = ListLocalPhotos(dir.Path(), kSortNameAscending);
  // Digits compare as numbers and letters without regard to case, so Img3 falls between img2 and
  // img10. Plain character order would put img10 before img2.
  EXPECT_EQ(names(asc), QStringList({"broken.jpg", "img1.jpeg", "img2.JPG", "Img3.png", "img10.jpg"}));
  for (const CPhotoItem& i : asc) {
    EXPECT_EQ(i.m_dwFlags, CPhotoItem::kLocal);
    EXPECT_EQ(i.m_szTitle, i.m_szFileName);
    EXPECT_EQ(i.m_szFilePath, dir.File(i.m_szFileName));
  }
  // The broken file stays with no format; the thumbnail builder marks it.
  EXPECT_TRUE(asc[0].m_guidFormat.isNull());
  EXPECT_EQ(names(ListLocalPhotos(dir.Path(), kSortNameDescending)),
            QStringList({"img10.jpg", "Img3.png", "img2.JPG", "img1.jpeg", "broken.jpg"}));
}

TEST(PhotoList, ShootingDateFromTheFirstValidTag) {
  const char* kOriginal = "Exif.Photo.DateTimeOriginal";
  const char* kDigitized = "Exif.Photo.DateTimeDigitized";
  const char* kFile = "Exif.Image.DateTime";
  // The accepted range shows at its edges: 2 January 1970 and the last second of the year 3000
  // pass, while 1969, 3001, 08:00 on 1 January 1970 and month 13 do not. With no valid tag left,
  // the item keeps the time of the listing.
  const struct {
    std::map<std::string, std::string> tags;
    int64_t expected;  // 0: the listing time
  } cases[] = {
      {{{kOriginal, "2012:05:06 07:08:09"}, {kDigitized, "2013:01:01 00:00:00"}, {kFile, "2014:01:01 00:00:00"}},
       localSeconds(2012, 5, 6, 7, 8, 9)},
      {{{kDigitized, "2013:02:03 04:05:06"}, {kFile, "2014:01:01 00:00:00"}}, localSeconds(2013, 2, 3, 4, 5, 6)},
      {{{kFile, "2014:03:04 05:06:07"}}, localSeconds(2014, 3, 4, 5, 6, 7)},
      // An invalid first tag falls through to the next one.
      {{{kOriginal, "1969:12:31 23:59:59"}, {kDigitized, "2015:01:02 03:04:05"}}, localSeconds(2015, 1, 2, 3, 4, 5)},
      {{{kOriginal, "3001:01:01 00:00:00"}, {kFile, "2016:01:02 03:04:05"}}, localSeconds(2016, 1, 2, 3, 4, 5)},
      {{{kOriginal, "3000:12:31 23:59:59"}}, localSeconds(3000, 12, 31, 23, 59, 59)},
      {{{kOriginal, "1970:01:01 08:00:00"}}, 0},
      {{{kOriginal, "1970:01:02 00:00:00"}}, localSeconds(1970, 1, 2, 0, 0, 0)},
      {{{kOriginal, "2012:13:01 00:00:00"}}, 0},
      {{}, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    TempFolder dir;
    ASSERT_TRUE(WriteFile(dir.File("p.jpg"), datedJpeg(c.tags)));
    // Taken before the listing, so an item without a valid date cannot be older than this.
    const int64_t before = QDateTime::currentSecsSinceEpoch();
    const auto items = ListLocalPhotos(dir.Path(), kSortDateAscending);
    ASSERT_EQ(items.size(), 1u);
    if (c.expected) EXPECT_EQ(items[0].m_tDate, c.expected) << "case " << n;
    else EXPECT_GE(items[0].m_tDate, before) << "case " << n;
    ++n;
  }
}

// A large EXIF block (a long comment here) reaches past the kilobytes a
// record reads first: the record is read from the longer head, date and all.
TEST(PhotoList, ShootingDateOfALargeExifBlock) {
  TempFolder dir;
  const QByteArray jpeg = WithExifData(PlainJpeg(32, 24), [](Exiv2::ExifData& exif) {
    exif["Exif.Photo.UserComment"] = "charset=Ascii " + std::string(40000, 'x');
    exif["Exif.Photo.DateTimeOriginal"] = "2012:05:06 07:08:09";
  });
  // Makes sure the comment really ended up in the file; with a small block the test would pass
  // without reaching the longer read.
  ASSERT_GT(jpeg.size(), 40000);
  ASSERT_TRUE(WriteFile(dir.File("big.jpg"), jpeg));
  const auto items = ListLocalPhotos(dir.Path(), kSortDateAscending);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].m_tDate, localSeconds(2012, 5, 6, 7, 8, 9));
}

TEST(PhotoList, DateSortsKeepListOrderAmongEqualDatesAndFoldersInPlace) {
  auto item = [](const char* name, int64_t date, uint32_t flags = CPhotoItem::kLocal) {
    CPhotoItem i;
    i.Init(name, name, flags);
    i.m_tDate = date;
    return i;
  };
  // a and b share the date 10, and a comes first in both date orders: descending is not simply the
  // ascending list reversed. The entry with flags 0x300 stays at the head in all four modes,
  // although its date 0 would put it last when descending.
  const std::vector<CPhotoItem> base = {item("up", 0, 0x300), item("c", 30), item("a", 10), item("x", 20),
                                        item("b", 10)};
  const struct {
    int mode;
    QStringList expected;
  } cases[] = {
      {kSortDateAscending, {"up", "a", "b", "x", "c"}},
      {kSortDateDescending, {"up", "c", "x", "a", "b"}},
      {kSortNameAscending, {"up", "a", "b", "c", "x"}},
      {kSortNameDescending, {"up", "x", "c", "b", "a"}},
  };
  for (const auto& c : cases) {
    // Sorted from a fresh copy, because the order among equal dates depends on the order before
    // the sort.
    auto items = base;
    SortPhotoItems(items, c.mode);
    EXPECT_EQ(names(items), c.expected) << c.mode;
  }
}

// Only regular files (links resolved) are photos: a pipe named like a photo
// would block the listing forever, a link to a device would be read without end.
TEST(PhotoList, OnlyRegularFilesAreListed) {
  TempFolder dir;
  ASSERT_TRUE(WriteFile(dir.File("a.jpg"), PlainJpeg(8, 8)));
  ASSERT_TRUE(PatternImage(8, 8).save(dir.File("b.png")));
  const QStringList pipes{dir.File("pipe.jpg"), dir.File("pipe.png")};
  for (const QString& pipe : pipes) ASSERT_TRUE(MakeFifo(pipe));
  ASSERT_TRUE(QFile::link("/dev/zero", dir.File("zero.jpg")));
  // A link to a regular file counts as a photo and is listed under the link's own name.
  ASSERT_TRUE(QFile::link(dir.File("a.jpg"), dir.File("c.jpg")));
  // Opening a pipe for reading blocks until a writer opens it, so the listing runs where a hang
  // can be noticed and released.
  const auto items = RunBesidePipes([&] { return ListLocalPhotos(dir.Path(), kSortNameAscending); }, pipes);
  EXPECT_EQ(names(items), (QStringList{"a.jpg", "b.png", "c.jpg"}));
}

// Hidden photos are listed; a link to a folder and a link to nothing are not.
TEST(PhotoList, HiddenFilesListedFolderAndBrokenLinksNot) {
  TempFolder dir;
  ASSERT_TRUE(WriteFile(dir.File(".hidden.jpg"), PlainJpeg(8, 8)));
  ASSERT_TRUE(WriteFile(dir.File("a.jpg"), PlainJpeg(8, 8)));
  ASSERT_TRUE(QDir().mkpath(dir.File("sub")));
  ASSERT_TRUE(QFile::link(dir.File("sub"), dir.File("folder.jpg")));
  // gone.jpg is never created, so this link leads nowhere.
  ASSERT_TRUE(QFile::link(dir.File("gone.jpg"), dir.File("broken.jpg")));
  EXPECT_EQ(names(ListLocalPhotos(dir.Path(), kSortNameAscending)), (QStringList{".hidden.jpg", "a.jpg"}));
}

TEST(PhotoList, StopEndsTheListingEarly) {
  TempFolder dir;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(WriteFile(dir.File(QString("p%1.jpg").arg(i)), PlainJpeg(8, 8)));
  // Set before the call, so the listing has to look at the flag before it takes its first photo.
  std::atomic<bool> stop{true};
  EXPECT_TRUE(ListLocalPhotos(dir.Path(), 0, &stop).empty());
}

TEST(FolderLister, ListsOffTheGuiThreadAndDropsAStoppedListing) {
  TempFolder a, b;
  // Thirty files give the first listing some work, so that it is likely to be still running when
  // the second one starts.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(WriteFile(a.File(QString("a%1.jpg").arg(i)), PlainJpeg(8, 8)));
  ASSERT_TRUE(WriteFile(b.File("b.jpg"), PlainJpeg(8, 8)));
  CFolderLister lister;
  std::vector<QString> folders;
  std::vector<size_t> counts;
  // Connected without a receiver object, the lambda runs in the thread that emits. The check
  // inside thus shows that Listed is emitted on the application's thread, and the two vectors need
  // no lock.
  QObject::connect(&lister, &CFolderLister::Listed, [&](const QString& folder, const std::vector<CPhotoItem>& items) {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    folders.push_back(folder);
    counts.push_back(items.size());
  });
  lister.Start(a.Path(), kSortNameAscending);
  lister.Start(b.Path(), kSortNameAscending);  // the first listing is stopped and never delivered
  QElapsedTimer t;
  t.start();
  while (folders.empty() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Further rounds after the first delivery, so that a late result of the stopped listing would
  // still be caught.
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_EQ(folders, std::vector<QString>{b.Path()});
  EXPECT_EQ(counts, std::vector<size_t>{1});
  EXPECT_FALSE(lister.IsRunning());

  lister.Start(a.Path(), kSortNameAscending);
  // No events are processed between Start and Stop, so even a listing that has already finished
  // must not be delivered afterwards.
  lister.Stop();
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(folders.size(), 1u);
}
