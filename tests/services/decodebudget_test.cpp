// Every decode of a photo holds its memory in the one decode budget all
// threads share, shown by the budget's own accounting: the order's check of a
// JPEG, a picture file of any format, a picture in memory and the work copy
// of a placed photo wait while the budget is taken and are refused when they
// need more than all of it; a file beyond the photo file limit is refused by
// the work copy as by the photo list.
#include "platform/Prompter.h"
#include "tests/support/RecordedNotices.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/StringTable.h"
#include "services/image/DecodeLimits.h"
#include "services/image/ImageFile.h"
#include "services/image/JpegCheck.h"
#include "services/image/JpegCodec.h"
#include "services/image/JpegHandOver.h"
#include "services/image/Picture.h"
#include "services/image/PictureDecode.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace ac::test;
using ac::CPicture;

namespace {

struct BudgetGuard {
  ~BudgetGuard() { ac::SetDecodeBudgetForTesting(0); }
};

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

// Runs decode on a thread while `held` bytes of a budget of `budget` bytes
// are taken: true when it waited for them, finished once they were given
// back, and left nothing held.
bool WaitsForBudget(qint64 budget, qint64 held, const std::function<void()>& decode) {
  ac::SetDecodeBudgetForTesting(budget);
  std::atomic<bool> done{false};
  bool waited = false;
  std::thread worker;
  {
    const ac::DecodeReservation hold(held);
    if (!hold.ok()) return false;
    worker = std::thread([&] {
      decode();
      done = true;
    });
    for (int i = 0; i < 60000 && ac::DecodeWaiters() == 0 && !done; ++i) QThread::msleep(1);
    waited = ac::DecodeWaiters() == 1 && !done;
  }
  worker.join();
  return waited && ac::DecodeBytesHeld() == 0;
}

// A 64 x 48 GIF of four colours (Qt writes none).
QByteArray smallGif() {
  static const char bytes[] =
    "\x47\x49\x46\x38\x39\x61\x40\x00\x30\x00\xF0\x00\x00\xFF\xFF\x00\x00\x00\x80\x21\xF9\x04\x00\x00"
    "\x00\x00\x00\x2C\x00\x00\x00\x00\x40\x00\x30\x00\x00\x02\x74\x84\x8F\xA9\x8B\xE1\x0F\xA3\x9C\x90"
    "\xD9\x9B\xA8\xDE\x11\x7B\xCB\x85\xDA\x47\x66\xE2\x59\x95\x2A\xCA\x06\xEA\xDA\x9E\x6F\x19\xCB\xF3"
    "\x57\x8B\x37\x9E\x73\xBB\xD7\xF3\xFD\x2E\xC1\xCD\x90\x58\xA4\x1C\x41\xC9\xC9\x92\xD1\x74\x3E\x15"
    "\x51\xC9\x94\x5A\x4D\x5D\x0F\x59\xED\x16\xD0\x7D\x7C\xB9\x61\xD7\x18\x5C\x3E\xA3\xC3\xEA\xB2\x79"
    "\xEC\x6E\xBB\xE7\xF4\xBA\xFD\x8E\xCF\xEB\xF7\xFC\xBE\xFF\x0F\x18\x28\x38\x48\x58\x68\x78\x88\x98"
    "\xA8\xB8\xC8\xD8\xE8\xF8\x08\x19\x19\x58\x00\x00\x3B";
  return QByteArray(bytes, qsizetype(sizeof bytes - 1));
}

// Limits of a small cover, so that the photos below are downsized.
class SmallCover : public IPhotoCopyLimits {
public:
  SmallCover() {
    m_tables.m_Cover[0].m_fSpace = 8.5f;  // mm: 8.5 x 1200 / 102 = 100 px of spine
    SetAppGuideTables(&m_tables);
  }
  ~SmallCover() override { SetAppGuideTables(nullptr); }
  QSize CoverSizePixels() const override { return QSize(120, 80); }
  int BookType() const override { return 0; }
  uint32_t PageMax() const override { return 0; }
  int CoverType() const override { return 1; }

private:
  CGuideTables m_tables;
};

}  // namespace

TEST(DecodeBudget, TheOrderCheckWaitsForItsShare) {
  BudgetGuard guard;
  TempFolder tmp;
  // 256 x 256 progressive: 192 KiB of coefficients, held whole while checked.
  const QString path = tmp.File(QStringLiteral("page.jpg"));
  ASSERT_TRUE(WriteFile(path, MakeJpeg(JpegShape{.width = 256, .height = 256, .progressive = true})));
  int result = -1;
  EXPECT_TRUE(WaitsForBudget(1 << 20, 900 << 10, [&] {
    QString report;
    result = CheckJpeg(path, &report);
  })) << "the check does not wait for the decode budget";
  EXPECT_EQ(result, 1);
}

TEST(DecodeBudget, TheOrderCheckRefusesWhatTheBudgetCannotHold) {
  BudgetGuard guard;
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  TempFolder tmp;
  ac::SetDecodeBudgetForTesting(1 << 20);
  struct Case {
    const char* name;
    QByteArray bytes;
    bool outOfBounds;  // refused unchecked: too large, told to nobody here
    int result;
  };
  // A few hundred bytes of a progressive CMYK file declaring 4000 x 4000:
  // 128 MB of coefficients, never allocated: broken, whatever the budget.
  const QByteArray progressive = MakeJpeg(JpegShape{.space = JCS_CMYK, .progressive = true});
  const QByteArray crafted = WithDeclaredSize(progressive.left(progressive.indexOf("\xFF\xDA", 0) + 40), 4000, 4000);
  const Case cases[] = {
      {"3 MiB of coefficients", MakeJpeg(JpegShape{.width = 1024, .height = 1024, .progressive = true}), true, 0},
      {"crafted progressive CMYK", crafted, false, 0},
      {"within the budget", MakeJpeg(JpegShape{.width = 256, .height = 256, .progressive = true}), false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompter.Clear();
    const QString path = tmp.File(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(WriteFile(path, c.bytes));
    QString report;
    bool outOfBounds = false;
    const int result = CheckJpeg(path, &report, 1023, nullptr, 0, &outOfBounds);
    EXPECT_EQ(outOfBounds, c.outOfBounds) << report.toStdString();
    EXPECT_EQ(result, c.result) << report.toStdString();
    EXPECT_EQ(report.contains(QStringLiteral("too large to check")), c.outOfBounds) << report.toStdString();
    EXPECT_EQ(CheckFile(path), c.result == 1);
    const ac::PictureState verdict = JudgePrintedPicture(path, false, {});
    EXPECT_EQ(verdict, c.outOfBounds ? ac::PictureState::TooLarge
                       : c.result == 1 ? ac::PictureState::Whole
                                       : ac::PictureState::Cut);
    // The check runs on workers the application's thread waits for: it shows nothing.
    EXPECT_TRUE(prompter.Messages().empty());
    EXPECT_EQ(ac::DecodeBytesHeld(), 0);
  }
  // A file cut short (still worth decoding) is checked within the whole
  // budget and fails at its first fault: the rest is never decoded.
  ac::SetDecodeBudgetForTesting(0);
  const QByteArray photo = MakeJpeg(JpegShape{.width = 400, .height = 300, .progressive = true, .photo = true});
  const QString path = tmp.File(QStringLiteral("cut.jpg"));
  ASSERT_TRUE(WriteFile(path, photo.left(photo.size() / 3)));
  QString report;
  bool outOfBounds = true;
  EXPECT_EQ(CheckJpeg(path, &report, 1023, nullptr, 0, &outOfBounds), 0);
  EXPECT_FALSE(outOfBounds) << report.toStdString();
  EXPECT_TRUE(report.endsWith(QStringLiteral("[WARNING]"))) << report.toStdString();
  EXPECT_EQ(ac::DecodeBytesHeld(), 0);
  ac::SetPrompter(nullptr);
}

// A file far too short for the picture it declares holds next to nothing
// of it: every decoder refuses it as broken instead of filling the whole
// picture's buffers with nothing; a photo merely cut short still shows.
TEST(DecodeBudget, AFileFarTooShortForItsPictureIsRefused) {
  TempFolder tmp;
  const QByteArray progressive = MakeJpeg(JpegShape{.space = JCS_CMYK, .progressive = true});
  const QByteArray crafted = WithDeclaredSize(progressive.left(progressive.indexOf("\xFF\xDA", 0) + 40), 4000, 4000);
  const QString path = tmp.File(QStringLiteral("crafted.jpg"));
  ASSERT_TRUE(WriteFile(path, crafted));
  int status = ac::kStatusOk;
  EXPECT_TRUE(ac::DecodeJpeg(crafted, QSize(16, 16), &status).isNull());
  EXPECT_EQ(status, ac::kStatusGenericError);
  const ac::DecodedPicture fromFile = ac::DecodePictureFile(path);
  EXPECT_TRUE(fromFile.image.isNull());
  EXPECT_EQ(fromFile.status, ac::kStatusGenericError);
  QString report;
  EXPECT_EQ(CheckJpeg(path, &report), 0);
  EXPECT_TRUE(report.endsWith(QStringLiteral("file too short for its picture  [ERROR]"))) << report.toStdString();
  EXPECT_EQ(ac::DecodeBytesHeld(), 0);

  const QByteArray photo = MakeJpeg(JpegShape{.width = 400, .height = 300, .progressive = true, .photo = true});
  const QImage cut = ac::DecodeJpeg(photo.left(photo.size() / 3), QSize(), &status);
  EXPECT_EQ(cut.size(), QSize(400, 300));
  EXPECT_EQ(status, ac::kStatusOk);
}

TEST(DecodeBudget, EveryFormatDecodesWithinTheBudget) {
  BudgetGuard guard;
  TempFolder tmp;
  const QImage pattern = PatternImage(200, 150);
  struct Case {
    const char* name;
    QByteArray bytes;
    QSize size;
  };
  const Case cases[] = {
      {"png", encoded(pattern, "PNG"), {200, 150}},
      {"grey png", encoded(pattern.convertToFormat(QImage::Format_Grayscale8), "PNG"), {200, 150}},
      {"bmp", encoded(pattern, "BMP"), {200, 150}},
      {"gif", smallGif(), {64, 48}},
      {"progressive jpeg", MakeJpeg(JpegShape{.width = 200, .height = 150, .progressive = true}), {200, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = tmp.File(QStringLiteral("picture"));
    ASSERT_TRUE(WriteFile(path, c.bytes));
    ac::DecodedPicture fromFile, fromData;
    EXPECT_TRUE(WaitsForBudget(1 << 20, (1 << 20) - 4096, [&] { fromFile = ac::DecodePictureFile(path); }));
    EXPECT_EQ(fromFile.status, ac::kStatusOk) << fromFile.error.toStdString();
    EXPECT_EQ(fromFile.image.size(), c.size);
    EXPECT_EQ(fromFile.image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(fromFile.fileSize, c.size);
    EXPECT_TRUE(WaitsForBudget(1 << 20, (1 << 20) - 4096, [&] { fromData = ac::DecodePictureData(c.bytes); }));
    EXPECT_EQ(fromData.image.size(), c.size);
    // A picture in memory decoded by the photo code holds its share too.
    EXPECT_TRUE(WaitsForBudget(1 << 20, (1 << 20) - 4096, [&] { EXPECT_TRUE(CPicture::FromData(c.bytes).IsOk()); }));

    // More than the whole budget: refused before any pixel is decoded.
    ac::SetDecodeBudgetForTesting(16 << 10);
    const ac::DecodedPicture refused = ac::DecodePictureFile(path);
    EXPECT_TRUE(refused.image.isNull());
    EXPECT_EQ(refused.status, ac::kStatusOutOfMemory);
    EXPECT_EQ(CPicture::FromData(c.bytes).Status(), ac::kStatusOutOfMemory);
    ac::SetDecodeBudgetForTesting(0);
    EXPECT_EQ(ac::DecodeBytesHeld(), 0);
  }
}

TEST(DecodeBudget, PicturesDecodeOnlyFromRegularFiles) {
  TempFolder tmp;
  const ac::DecodedPicture missing = ac::DecodePictureFile(tmp.File(QStringLiteral("missing.png")));
  EXPECT_EQ(missing.status, ac::kStatusFileNotFound);
  const ac::DecodedPicture folder = ac::DecodePictureFile(tmp.Path());
  EXPECT_TRUE(folder.image.isNull());
  EXPECT_NE(folder.status, ac::kStatusOk);
  ASSERT_TRUE(WriteFile(tmp.File(QStringLiteral("text.png")), QByteArray("no picture here")));
  EXPECT_EQ(ac::DecodePictureFile(tmp.File(QStringLiteral("text.png"))).status, ac::kStatusUnknownImageFormat);
  // A BMP declaring 20000 x 20000 pixels: refused by its header, nothing decoded.
  QByteArray bmp = encoded(PatternImage(8, 8), "BMP");
  for (int at : {18, 22}) {
    bmp[at] = char(20000 & 0xFF), bmp[at + 1] = char(20000 >> 8), bmp[at + 2] = 0, bmp[at + 3] = 0;
  }
  const ac::DecodedPicture huge = ac::DecodePictureData(bmp);
  EXPECT_TRUE(huge.image.isNull());
  EXPECT_NE(huge.status, ac::kStatusOk) << huge.error.toStdString();
  EXPECT_EQ(ac::DecodeBytesHeld(), 0);
}

TEST(DecodeBudget, TheWorkCopyDecodesWithinTheBudgetAndTheFileLimit) {
  BudgetGuard guard;
  RecordedNotices notices;  // the copy's refusals, reported for the editor to tell
  TempFolder tmp;
  QDir().mkpath(tmp.File(QStringLiteral("work")));
  const SmallCover limits;
  // A PNG to downsize: decoded whole (180 KiB) within the budget.
  const QString png = tmp.File(QStringLiteral("photo.png"));
  ASSERT_TRUE(WriteFile(png, encoded(PatternImage(300, 150), "PNG")));
  QString copy = tmp.File(QStringLiteral("work/photo.png"));
  bool copied = false;
  EXPECT_TRUE(WaitsForBudget(1 << 20, (1 << 20) - 4096, [&] { copied = FileCopyToResize(png, copy, &limits); }));
  EXPECT_TRUE(copied);
  EXPECT_EQ(CPicture::FromFile(copy).Size(), QSize(220, 110));  // 120 x 80 and the widest spine, covered
  EXPECT_TRUE(notices.Notices().empty());

  // More than the whole budget: refused as too large, no copy.
  ac::SetDecodeBudgetForTesting(16 << 10);
  QString refused = tmp.File(QStringLiteral("work/photo.png"));
  EXPECT_FALSE(FileCopyToResize(png, refused, &limits));
  EXPECT_FALSE(QFileInfo::exists(refused));
  ASSERT_EQ(notices.Notices().size(), 1u);
  EXPECT_EQ(notices.Notices()[0].text, LoadFormatString(555, png));
  ac::SetDecodeBudgetForTesting(0);

  // A file beyond the photo file limit is refused as the photo list refuses
  // it, never read whole nor copied into the work folder.
  notices.Clear();
  const QString huge = tmp.File(QStringLiteral("huge.jpg"));
  ASSERT_TRUE(WriteFile(huge, MakeJpeg(JpegShape{})));
  ASSERT_TRUE(QFile::resize(huge, ac::kMaxPhotoFileBytes + 1));
  QString hugeCopy = tmp.File(QStringLiteral("work/huge.jpg"));
  EXPECT_FALSE(FileCopyToResize(huge, hugeCopy, nullptr));
  EXPECT_FALSE(QFileInfo::exists(hugeCopy));
  ASSERT_EQ(notices.Notices().size(), 1u);
  EXPECT_EQ(notices.Notices()[0].text, LoadFormatString(64101, huge));
  // Within the limit the same bytes are copied unchanged, piece by piece.
  notices.Clear();
  ASSERT_TRUE(QFile::resize(huge, 3 << 20));
  QString whole = tmp.File(QStringLiteral("work/huge.jpg"));
  EXPECT_TRUE(FileCopyToResize(huge, whole, nullptr));
  EXPECT_EQ(ReadFile(whole), ReadFile(huge));
  EXPECT_TRUE(notices.Notices().empty());
}

// A crop as a work stores it (x, y, width, height) is held to the picture's
// pixels: what it keeps is never larger than the picture, and a crop that
// keeps nothing of it, or a line of it (less than a hundredth of a side),
// keeps it whole. The decode's need is reckoned on the crop so held.
TEST(PictureCrop, IsHeldToThePicture) {
  const QSize picture(1200, 800);
  const QRect whole(0, 0, 1200, 800);
  struct Case {
    const char* name;
    qint64 x, y, w, h;
    QRect kept;
  };
  const Case cases[] = {
      {"no crop", 0, 0, 0, 0, whole},
      {"no width", 10, 10, 0, 50, whole},
      {"inside", 400, 250, 400, 300, QRect(400, 250, 400, 300)},
      {"partly outside right and below", 200, 100, 1200, 1000, QRect(200, 100, 1000, 700)},
      {"partly outside left and above", -300, -100, 1000, 700, QRect(0, 0, 700, 600)},
      {"wholly outside", 5000, 5000, 300, 300, whole},
      {"wholly outside, before it", -500, 0, 400, 800, whole},
      {"1 x 2^30", 0, 0, 1, qint64(1) << 30, whole},
      {"2^30 x 2^30 from -2^30", -(qint64(1) << 30), -(qint64(1) << 30), qint64(1) << 31, qint64(1) << 31, whole},
      {"a hundredth of each side", 0, 0, 12, 8, QRect(0, 0, 12, 8)},
      {"less than a hundredth of the width", 0, 0, 11, 800, whole},
  };
  for (const Case& c : cases) EXPECT_EQ(ac::CropWithin(c.x, c.y, c.w, c.h, picture), c.kept) << c.name;
  EXPECT_EQ(ac::CropWithin(0, 0, 10, 10, QSize()), QRect()) << "an empty picture keeps nothing";

  // A crop of 1 x 2^30 read at a need of 300 x 200: the picture is decoded
  // no larger than covers the need across its whole, not 2^30 times smaller.
  const ac::JpegDecodeKey key{QStringLiteral("a.jpg"), QSize(300, 200), QSize(1, 1 << 30)};
  EXPECT_GE(key.WholeNeed(picture).height(), 200);
}


// Qt's reader tells a GIF's first frame's size, while it decodes onto the
// whole screen the file declares: the screen decides what the decode holds.
// A frame of one pixel on a screen of 7000 x 7000 is refused whole by a
// budget that cannot hold the screen, and decoded for a small need it is
// reduced as its rows come, never held at the screen's size.
TEST(DecodeBudget, AGifIsHeldAtTheSizeOfItsScreen) {
  BudgetGuard guard;
  const QByteArray gif = ac::test::ScreenGif(7000, 7000, 4096);  // long enough for its screen
  ac::SetDecodeBudgetForTesting(64 << 20);
  const ac::DecodedPicture whole = ac::DecodePictureData(gif);
  EXPECT_TRUE(whole.image.isNull());
  EXPECT_EQ(whole.status, ac::kStatusOutOfMemory) << whole.error.toStdString();
  EXPECT_EQ(whole.fileSize, QSize(7000, 7000));
  const ac::DecodedPicture small = ac::DecodePictureData(gif, QSize(70, 70));
  EXPECT_EQ(small.status, ac::kStatusOk) << small.error.toStdString();
  EXPECT_LE(small.image.width(), 140);
  EXPECT_EQ(small.fileSize, QSize(7000, 7000));
  ac::SetDecodeBudgetForTesting(0);
  EXPECT_EQ(ac::DecodeBytesHeld(), 0);
}
