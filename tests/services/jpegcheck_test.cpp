// The order-file check: verdicts and report lines for good, damaged and
// foreign files, made with libjpeg-turbo inside the test.
#include "services/image/JpegCheck.h"
#include "services/image/JpegCodec.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/TestSupport.h"

#include "platform/Prompter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <functional>

using namespace ac::test;


namespace {

QByteArray baseline() { return MakeJpeg({}); }

QByteArray pngBytes() {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  PatternImage(16, 16).save(&buf, "PNG");
  return bytes;
}

// Bytes inserted just before the end marker.
QByteArray withBytesBeforeEnd(QByteArray jpeg) {
  jpeg.insert(jpeg.size() - 2, QByteArray(32, '\x01'));
  return jpeg;
}

// Cut in the middle of the image data.
QByteArray truncated() {
  const QByteArray jpeg = baseline();
  const int sos = int(jpeg.indexOf(QByteArray("\xFF\xDA", 2)));
  return jpeg.left(sos + (jpeg.size() - sos) / 2);
}

// The first DQT marker turned into a marker code the decoder does not know.
QByteArray withBadMarker(QByteArray jpeg) {
  const int at = int(jpeg.indexOf(QByteArray("\xFF\xDB", 2)));
  jpeg[at + 1] = '\x02';
  return jpeg;
}

// Cut a third of the way into the image data.
QByteArray cutInData(const QByteArray& jpeg) {
  const int sos = int(jpeg.indexOf(QByteArray("\xFF\xDA", 2)));
  return jpeg.left(sos + (jpeg.size() - sos) / 3);
}

// Zeroes in the scan's spectral and approximation fields, as some baseline
// writers leave them.
QByteArray withZeroScanParameters(QByteArray jpeg) {
  const int sos = int(jpeg.indexOf(QByteArray("\xFF\xDA", 2)));
  const int components = static_cast<unsigned char>(jpeg[sos + 4]);
  const int at = sos + 5 + 2 * components;
  jpeg[at] = jpeg[at + 1] = jpeg[at + 2] = 0;
  return jpeg;
}

// Data the decoder never reaches, as a damaged entropy segment that ended its
// scan early leaves it: bytes without markers just before the end marker.
QByteArray withStrayData(QByteArray jpeg, int count) {
  QByteArray junk(count, '\0');
  for (int i = 0; i < count; ++i) junk[i] = char((i * 131 + 7) % 255);
  jpeg.insert(jpeg.size() - 2, junk);
  return jpeg;
}

// Stray bytes before the (first) Huffman table marker.
QByteArray withBytesBeforeDht() {
  QByteArray jpeg = baseline();
  jpeg.insert(jpeg.indexOf(QByteArray("\xFF\xC4", 2)), QByteArray(8, '\x01'));
  return jpeg;
}

QByteArray withExifBlock() {
  return WithExif(baseline(), {{"Exif.Photo.DateTimeOriginal", "2012:05:06 07:08:09"}});
}

struct Case {
  const char* name;
  std::function<QByteArray()> bytes;
  int result;
  // The report after "<file> ": %1 stands for the file size, <n> for a count
  // (how many stray bytes the decoder's read-ahead leaves to the marker reader).
  QString report;
};

}  // namespace

TEST(JpegCheck, VerdictsAndReports) {
  const Case cases[] = {
      {"baseline", baseline, 1, QStringLiteral("  64 x 48   24bit JFIF  N %1 JCS_YCbCr   [OK]")},
      {"progressive", [] { return MakeJpeg({.progressive = true}); }, 1,
       QStringLiteral("  64 x 48   24bit JFIF  P %1 JCS_YCbCr   [OK]")},
      {"grey", [] { return MakeJpeg({.space = JCS_GRAYSCALE}); }, 1,
       QStringLiteral("  64 x 48    8bit JFIF  N %1 JCS_GRAYSCALE   [OK]")},
      {"exif", withExifBlock, 1, QStringLiteral("  64 x 48   24bit Exif  N %1 JCS_YCbCr   [OK]")},
      // CMYK and YCCK files are decoded as CMYK.
      {"cmyk", [] { return MakeJpeg({.space = JCS_CMYK}); }, 1,
       QStringLiteral("  64 x 48   32bit Adobe N %1 JCS_CMYK   [OK]")},
      {"ycck", [] { return MakeJpeg({.space = JCS_YCCK}); }, 1,
       QStringLiteral("  64 x 48   32bit Adobe N %1 JCS_YCCK   [OK]")},
      {"cmyk cut short", [] { return cutInData(MakeJpeg({.space = JCS_CMYK})); }, 0,
       QStringLiteral("  64 x 48   32bit Adobe N %1 JCS_CMYK    Premature end of JPEG file  [WARNING]")},
      {"ycck cut short", [] { return cutInData(MakeJpeg({.space = JCS_YCCK})); }, 0,
       QStringLiteral("  64 x 48   32bit Adobe N %1 JCS_YCCK    Premature end of JPEG file  [WARNING]")},
      // The first message is the one reported, but every message is judged.
      {"sequential scan parameters then cut short", [] { return cutInData(withZeroScanParameters(baseline())); }, 0,
       QStringLiteral("  64 x 48   24bit JFIF  N %1 JCS_YCbCr    Invalid SOS parameters for sequential JPEG  [WARNING]")},
      {"sequential scan parameters", [] { return withZeroScanParameters(baseline()); }, 1,
       QStringLiteral("  64 x 48   24bit JFIF  N %1 JCS_YCbCr    Invalid SOS parameters for sequential JPEG  [WARNING]")},
      {"undecoded data before end marker", [] { return withStrayData(baseline(), 20000); }, 0,
       QStringLiteral("  64 x 48   24bit JFIF  N %1 JCS_YCbCr    Corrupt JPEG data: <n> extraneous bytes before marker 0xd9  [WARNING]")},
      {"extraneous bytes before another marker", withBytesBeforeDht, 0,
       QStringLiteral("  64 x 48   24bit JFIF  N %1 JCS_YCbCr    Corrupt JPEG data: <n> extraneous bytes before marker 0xc4  [WARNING]")},
      {"truncated", truncated, 0,
       QStringLiteral("  64 x 48   24bit JFIF  N %1 JCS_YCbCr    Premature end of JPEG file  [WARNING]")},
      {"no end marker", [] { return baseline().chopped(2); }, 0,
       QStringLiteral("  64 x 48   24bit JFIF  N %1 JCS_YCbCr    Premature end of JPEG file  [WARNING]")},
      {"bytes before end marker", [] { return withBytesBeforeEnd(baseline()); }, 1,
       QStringLiteral("  64 x 48   24bit JFIF  N %1 JCS_YCbCr    Corrupt JPEG data: <n> extraneous bytes before marker 0xd9  [WARNING]")},
      {"bad marker", [] { return withBadMarker(baseline()); }, 0,
       QStringLiteral("  Unsupported marker type 0x02  [ERROR]")},
      {"png named jpg", pngBytes, 0, QStringLiteral("  Not a JPEG file: starts with 0x89 0x50  [ERROR]")},
  };
  TempFolder tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = tmp.File(QStringLiteral("photo.jpg"));
    const QByteArray bytes = c.bytes();
    ASSERT_TRUE(WriteFile(path, bytes));
    QString report;
    EXPECT_EQ(CheckJpeg(path, &report), c.result);
    const QString expected = QStringLiteral("photo.jpg ") + QString(c.report).replace(QStringLiteral("%1"), QStringLiteral("%1").arg(bytes.size(), 7));
    const QString pattern = QRegularExpression::escape(QString(expected).replace(QStringLiteral("<n>"), QStringLiteral("COUNT")))
                                .replace(QStringLiteral("COUNT"), QStringLiteral("\\d+"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$")).match(report).hasMatch())
        << report.toStdString() << "\n" << expected.toStdString();
    // Keeping the decoded picture changes neither the verdict nor the line.
    QString kept;
    QImage reduced;
    EXPECT_EQ(CheckJpeg(path, &kept, 1023, &reduced), c.result);
    EXPECT_EQ(kept, report);
    if (c.result == 0) {
      EXPECT_TRUE(reduced.isNull());
    }
  }
}

TEST(JpegCheck, ArgumentsAndReportLength) {
  TempFolder tmp;
  QString report;
  EXPECT_EQ(CheckJpeg(QString(), &report), 0);
  EXPECT_EQ(report, QStringLiteral("jpeginfo: file arguments is null"));
  EXPECT_EQ(CheckJpeg(tmp.File(QStringLiteral("none.jpg")), nullptr), 0);
  EXPECT_EQ(CheckJpeg(tmp.File(QStringLiteral("none.jpg")), &report), 0);
  EXPECT_EQ(report, QStringLiteral("jpeginfo: can't open 'none.jpg'"));

  const QString path = tmp.File(QStringLiteral("a.jpg"));
  ASSERT_TRUE(WriteFile(path, baseline()));
  EXPECT_EQ(CheckJpeg(path, &report, 12), 1);
  EXPECT_EQ(report, QStringLiteral("a.jpg   64 "));  // size - 1 characters
}

TEST(JpegCheck, CheckFile) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  TempFolder tmp;
  struct FileCase {
    const char* name;
    QByteArray bytes;
    bool ok;
    ac::PictureState verdict;
  };
  using W = ac::PictureState;
  const FileCase cases[] = {
      {"good.jpg", baseline(), true, W::Whole},
      {"GOOD.JPG", baseline(), true, W::Whole},
      {"cut.jpg", baseline().left(200), false, W::Cut},
      {"picture.png", pngBytes(), true, W::Whole},
      {"picture.jpg", pngBytes(), false, W::Cut},
      {"empty.jpg", QByteArray(), false, W::Unreadable},
      // A file of no picture format, whatever its name, prints nothing.
      {"notes.txt", QByteArray("text"), false, W::Unreadable},
      {"noise.png", QByteArray(4096, '\x5a'), false, W::Unreadable},
      {"cut.emf", QByteArray("\x01\0\0\0\x6c\0\0\0\0\0\0\0\0\0\0\0\x8f\x01\0\0", 20), false, W::Unreadable},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = tmp.File(QString::fromLatin1(c.name));
    ASSERT_TRUE(WriteFile(path, c.bytes));
    EXPECT_EQ(CheckFile(path), c.ok);
    EXPECT_EQ(JudgePrintedPicture(path, false, {}), c.verdict);
  }
  EXPECT_FALSE(CheckFile(QString()));
  EXPECT_FALSE(CheckFile(tmp.File(QStringLiteral("missing.jpg"))));
  // The check runs on workers the application's thread waits for: an empty
  // or missing file is its verdict, told by the editor, never a box here.
  EXPECT_TRUE(prompter.Messages().empty());
  ac::SetPrompter(nullptr);
}

// The tolerated messages are matched by their code: a file's name, which
// begins the report line, never makes a broken file pass.
TEST(JpegCheck, NamesNeverDecideTheVerdict) {
  TempFolder tmp;
  const QByteArray cut = truncated();
  for (const char* name : {"x before marker 0xd9.jpg", "Invalid SOS parameters for sequential JPEG.jpg",
                           "Unsupported color conversion request.jpg"}) {
    SCOPED_TRACE(name);
    const QString path = tmp.File(QString::fromLatin1(name));
    ASSERT_TRUE(WriteFile(path, cut));
    QString report;
    EXPECT_EQ(CheckJpeg(path, &report), 0) << report.toStdString();
    EXPECT_TRUE(report.startsWith(QString::fromLatin1(name) + u' '));
    EXPECT_TRUE(report.endsWith(QStringLiteral("Premature end of JPEG file  [WARNING]"))) << report.toStdString();
  }
}

namespace {

// Where the entropy-coded data of the first (or the last) scan begins.
int scanStart(const QByteArray& jpeg, bool last = false) {
  const QByteArray marker("\xFF\xDA", 2);
  const int sos = int(last ? jpeg.lastIndexOf(marker) : jpeg.indexOf(marker));
  return sos + 2 + ((static_cast<unsigned char>(jpeg[sos + 2]) << 8) | static_cast<unsigned char>(jpeg[sos + 3]));
}

// Bytes (no 0xFF among them) put into the last scan's data, at `permille`
// of its length from its start (variant i: 1 to 8 bytes, from the middle on).
QByteArray withBytesInsertedInScan(QByteArray jpeg, int i) {
  const int count = 1 + i % 8, permille = 500 + (i / 8) * 10;
  if (permille >= 1000) return {};
  QByteArray bytes(count, '\0');
  for (int k = 0; k < count; ++k) bytes[k] = char(((k + i) * 97 + i * 31) % 255);
  const int start = scanStart(jpeg, true);
  jpeg.insert(start + int(int64_t(jpeg.size() - 2 - start) * permille / 1000), bytes);
  return jpeg;
}

// Whether the check's report says the decoder, with nothing else to complain
// about, left a short run of bytes before the end marker.
bool leavesShortRun(const QByteArray& jpeg, const QString& path) {
  if (jpeg.isEmpty() || !WriteFile(path, jpeg)) return false;
  QString report;
  CheckJpeg(path, &report);
  static const QRegularExpression shortRun(QStringLiteral(" (\\d+) extraneous bytes before marker 0xd9  \\[WARNING\\]$"));
  const auto m = shortRun.match(report);
  return m.hasMatch() && m.captured(1).toInt() <= 256;
}

// The first of the damaged variants 0, 1, 2, ... that leaves a short run.
QByteArray firstLeavingShortRun(const std::function<QByteArray(int)>& variant, const QString& path) {
  for (int i = 0; i < 400; ++i) {
    const QByteArray damaged = variant(i);
    if (damaged.isEmpty()) break;
    if (leavesShortRun(damaged, path)) return damaged;
  }
  return {};
}

// A single bit flipped in the scan, from `from` on (variant i).
QByteArray withFlippedBit(const QByteArray& jpeg, int from, int i) {
  const int at = scanStart(jpeg) + from + (i / 8) * 37;
  if (at >= jpeg.size() - 2) return {};
  QByteArray damaged = jpeg;
  damaged[at] = char(damaged[at] ^ (1 << (i % 8)));
  if (jpeg[at] == '\xFF' || jpeg[at - 1] == '\xFF' || damaged[at] == '\xFF') damaged[at] = jpeg[at];  // no marker made or broken
  return damaged;
}

// Zeros (or another byte) just before the end marker, as some writers pad.
QByteArray withPadding(QByteArray jpeg, int count, char value = '\0') {
  jpeg.insert(jpeg.size() - 2, QByteArray(count, value));
  return jpeg;
}

}  // namespace

// A short run of stray bytes before the end marker passes only as padding
// after a clean decode: damage inside the scan that makes the decoder finish
// early, with nothing else to complain about, leaves real data there.
TEST(JpegCheck, DamagedScansFailAndPaddingPasses) {
  TempFolder tmp;
  const QString probe = tmp.File(QStringLiteral("probe.jpg"));
  const QByteArray photo = MakeJpeg({.width = 400, .height = 300, .quality = 90, .photo = true});
  const QByteArray photoProgressive = MakeJpeg({.width = 320, .height = 240, .progressive = true, .quality = 90, .photo = true});
  struct File {
    const char* name;
    QByteArray bytes;
    int result;
  };
  const File files[] = {
      {"bytes inserted in the scan", firstLeavingShortRun([&](int i) { return withBytesInsertedInScan(photo, i); }, probe), 0},
      {"bytes inserted in the last scan, progressive",
       firstLeavingShortRun([&](int i) { return withBytesInsertedInScan(photoProgressive, i); }, probe), 0},
      {"bit flipped early in the scan", firstLeavingShortRun([&](int i) { return withFlippedBit(photo, 100, i); }, probe), 0},
      {"bit flipped late in the scan",
       firstLeavingShortRun([&](int i) { return withFlippedBit(photo, int(photo.size()) / 2, i); }, probe), 0},
      {"4 KiB of zeros before the end marker", withPadding(photo, 4096), 1},
      {"4 KiB of zeros before the end marker, progressive", withPadding(photoProgressive, 4096), 1},
      {"one zero before the end marker", withPadding(photo, 1), 1},
      {"a run of one value before the end marker", withPadding(baseline(), 300, '\x01'), 1},
      {"fill bytes and zeros before the end marker", withPadding(withPadding(photo, 40), 5, '\xFF'), 1},
  };
  int n = 0;
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    ASSERT_FALSE(f.bytes.isEmpty());
    const QString path = tmp.File(QStringLiteral("file%1.jpg").arg(n++));
    ASSERT_TRUE(WriteFile(path, f.bytes));
    QString report;
    EXPECT_EQ(CheckJpeg(path, &report), f.result) << report.toStdString();
    QImage reduced;
    EXPECT_EQ(CheckJpeg(path, &report, 1023, &reduced), f.result) << report.toStdString();
    EXPECT_EQ(reduced.isNull(), f.result == 0);
  }
}

// Sound files of every common kind pass, whatever their size, sampling,
// mode or extra blocks.
TEST(JpegCheck, GoodFilesAlwaysPass) {
  struct Good {
    const char* name;
    std::function<QByteArray()> bytes;
    bool kept = true;  // the check keeps its picture (not for CMYK and YCCK)
  };
  std::vector<Good> files = {
      {"baseline", baseline},
      {"exif", withExifBlock},
      {"exif progressive",
       [] { return WithExif(MakeJpeg({.progressive = true}), {{"Exif.Image.Orientation", "6"}}); }},
      {"padding before end marker", [] { return withBytesBeforeEnd(baseline()); }},
      {"padding before end marker of a progressive file",
       [] { return withBytesBeforeEnd(MakeJpeg({.progressive = true})); }},
      {"sequential scan parameters", [] { return withZeroScanParameters(baseline()); }},
      {"large noisy picture", [] { return MakeJpeg({.width = 400, .height = 300, .quality = 98, .noise = true}); }},
      {"large noisy progressive picture",
       [] { return MakeJpeg({.width = 300, .height = 400, .progressive = true, .quality = 98, .noise = true}); }},
  };
  const J_COLOR_SPACE spaces[] = {JCS_YCbCr, JCS_GRAYSCALE, JCS_RGB, JCS_CMYK, JCS_YCCK};
  for (const J_COLOR_SPACE space : spaces) {
    for (const bool progressive : {false, true}) {
      for (const int restartRows : {0, 1}) {
        for (const QSize size : {QSize(1, 1), QSize(17, 9), QSize(64, 48), QSize(203, 157)}) {
          files.push_back({"shape",
                           [=] {
                             return MakeJpeg({.width = size.width(), .height = size.height(), .space = space,
                                              .progressive = progressive, .quality = 75, .restartRows = restartRows});
                           },
                           space != JCS_CMYK && space != JCS_YCCK});
        }
      }
    }
  }
  TempFolder tmp;
  int n = 0;
  for (const Good& g : files) {
    const QByteArray bytes = g.bytes();
    const QString path = tmp.File(QStringLiteral("good%1.jpg").arg(n++));
    ASSERT_TRUE(WriteFile(path, bytes));
    QString report;
    EXPECT_EQ(CheckJpeg(path, &report), 1) << g.name << " #" << n << ": " << report.toStdString();
    // The picture the check keeps is the one a decode at 1/8 gives.
    QImage reduced;
    EXPECT_EQ(CheckJpeg(path, &report, 1023, &reduced), 1) << g.name << " #" << n;
    if (g.kept) {
      const QImage decoded = ac::DecodeJpeg(bytes, QSize(1, 1));
      ASSERT_FALSE(decoded.isNull());
      EXPECT_EQ(reduced.size(), decoded.size()) << g.name << " #" << n;
      EXPECT_TRUE(reduced == decoded) << g.name << " #" << n;
      // Asked for a width, the least scale of n/8 that reaches it.
      const int wanted = decoded.width() * 3;
      EXPECT_EQ(CheckJpeg(path, &report, 1023, &reduced, wanted), 1) << g.name << " #" << n;
      const QImage larger = ac::DecodeJpeg(bytes, QSize(wanted, 1));
      EXPECT_EQ(reduced.size(), larger.size()) << g.name << " #" << n;
      EXPECT_TRUE(reduced == larger) << g.name << " #" << n;
    } else {
      EXPECT_TRUE(reduced.isNull()) << g.name << " #" << n;
    }
  }
}
