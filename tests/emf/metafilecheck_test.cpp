// The check of a metafile before it is printed: whole files pass (vector
// records, bitmaps of every kind, the real stamps), and a file cut short, a
// record past the file, a missing end record or a bitmap cut short inside a
// whole record are told apart from whole ones without drawing anything.
#include "model/emf/MetafileCheck.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/JpegFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace {

using ac::PictureState;
using ac::test::EmfBuilder;
using ac::test::Fields;

QByteArray Half(const QByteArray& whole) { return whole.left(whole.size() / 2); }

// A picture of noise, so that every row of its file takes bytes of its own
// and half the file holds about half the rows.
QImage Noise(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  uint32_t n = 2463534242u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      n ^= n << 13, n ^= n >> 17, n ^= n << 5;
      image.setPixel(x, y, n | 0xFF000000u);
    }
  return image;
}

// A metafile of one red square and a bitmap record of the given header and bits.
QByteArray WithBitmap(const QByteArray& info, const QByteArray& bits, int w, int h) {
  return EmfBuilder(200, 200).solidBrush(1, 200, 0, 0).rect(10, 10, 90, 90).stretchBits(0, 0, 200, 200, w, h, info, bits).done();
}
QByteArray WithPictureFile(uint32_t compression, const QByteArray& file, int w, int h) {
  return EmfBuilder(200, 200).stretchPictureFile(0, 0, 200, 200, w, h, compression, file).done();
}

// An 8-bit run-length bitmap of w x h: every row one run of its index, each
// row ended; the end-of-bitmap mark when ended.
QByteArray Rle8(int w, int h, bool ended) {
  QByteArray bits;
  for (int y = 0; y < h; ++y) bits += char(w) + QByteArray(1, char(y % 2)) + QByteArray("\0\0", 2);
  if (ended) bits += QByteArray("\0\1", 2);
  return bits;
}
QByteArray Rle8Info(int w, int h, int bytes) {
  Fields f;
  f.u(40).i(w).i(h).h(1).h(8).u(1).u(uint32_t(bytes)).i(0).i(0).u(2).u(0);  // BI_RLE8, two colours
  f.u(0x000000).u(0xFFFFFF);
  return f.data();
}

TEST(MetafileCheck, WholeAndDamagedFilesAreToldApart) {
  const QByteArray png = ac::test::Encoded(Noise(400, 300), "PNG");
  const QByteArray jpeg = ac::test::MakeJpeg({.width = 400, .height = 300, .photo = true});
  std::vector<QColor> colours(40 * 30, QColor(10, 20, 200));
  const QByteArray dibInfo = ac::test::DibInfo24(40, 30), dibBits = ac::test::DibBits24(40, 30, colours.data());
  const QByteArray vector = EmfBuilder(100, 100).solidBrush(1, 200, 0, 0).rect(10, 10, 90, 90).done();
  // A record whose size reaches far past the file's end, then the end record.
  EmfBuilder pastTheEnd(100, 100);
  pastTheEnd.rawRecord(43, 4096, Fields().ints({1, 1, 5, 5}).data());
  // Bytes after the end record are not played.
  QByteArray trailing = vector;
  trailing += QByteArray(64, '\x7F');
  // A header counting more bytes than the file holds.
  QByteArray overCounted = vector;
  const uint32_t more = uint32_t(vector.size()) + 400;
  std::memcpy(overCounted.data() + 48, &more, 4);
  struct Case {
    const char* name;
    QByteArray data;
    PictureState verdict;
  } cases[] = {
      {"vector records", vector, PictureState::Whole},
      {"a PNG record", WithPictureFile(5, png, 400, 300), PictureState::Whole},
      {"a JPEG record", WithPictureFile(4, jpeg, 400, 300), PictureState::Whole},
      {"a 24-bit bitmap record", WithBitmap(dibInfo, dibBits, 40, 30), PictureState::Whole},
      {"a run-length record", WithBitmap(Rle8Info(16, 12, int(Rle8(16, 12, true).size())), Rle8(16, 12, true), 16, 12),
       PictureState::Whole},
      {"a run-length record ending at its last row",
       WithBitmap(Rle8Info(16, 12, int(Rle8(16, 12, false).size())), Rle8(16, 12, false), 16, 12),
       PictureState::Whole},
      {"bytes after the end record", trailing, PictureState::Whole},
      {"the file cut in half", Half(WithPictureFile(5, png, 400, 300)), PictureState::Cut},
      {"vector records cut short", vector.left(vector.size() - 20), PictureState::Cut},
      {"a header counting more than the file", overCounted, PictureState::Cut},
      {"a record past the file's end", pastTheEnd.done(), PictureState::Cut},
      {"no end record", EmfBuilder(100, 100).solidBrush(1, 200, 0, 0).rect(10, 10, 90, 90).unfinished(),
       PictureState::Cut},
      {"a cut PNG record", WithPictureFile(5, Half(png), 400, 300), PictureState::Cut},
      {"a cut JPEG record", WithPictureFile(4, Half(jpeg), 400, 300), PictureState::Cut},
      {"a cut 24-bit bitmap record", WithBitmap(dibInfo, Half(dibBits), 40, 30), PictureState::Cut},
      {"a cut run-length record",
       WithBitmap(Rle8Info(16, 12, int(Half(Rle8(16, 12, true)).size())), Half(Rle8(16, 12, true)), 16, 12),
       PictureState::Cut},
      {"a picture record of noise", WithPictureFile(5, QByteArray(2048, 'x'), 400, 300), PictureState::Unreadable},
      {"a 24-bit bitmap run-length encoded",
       WithBitmap(Fields().u(40).i(40).i(30).h(1).h(24).u(2).u(0).i(0).i(0).u(0).u(0).data(), dibBits, 40, 30),
       PictureState::Unreadable},
      {"a picture record with a plain PNG first half", WithPictureFile(5, Half(ac::test::FlatPng(400, 300, Qt::red, true)), 400, 300),
       PictureState::Unreadable},
      {"no header", QByteArray(256, '\0'), PictureState::Unreadable},
      {"empty", QByteArray(), PictureState::Unreadable},
  };
  for (const Case& c : cases) {
    QString reason;
    EXPECT_EQ(ac::CheckMetafileWhole(c.data, &reason), c.verdict) << c.name << ": " << reason.toStdString();
    EXPECT_EQ(reason.isEmpty(), c.verdict == PictureState::Whole) << c.name;
  }
}

// The stamps the service hands out pass whole and fail cut at any length,
// read from their files as the drawings read them.
TEST(MetafileCheck, TheServicesStampsWholeAndCut) {
  QTemporaryDir dir;
  const QDir stamps(ac::test::FixturePath(QStringLiteral("service/photobook/xml/Image")));
  const QStringList names = stamps.entryList({QStringLiteral("*.emf")}, QDir::Files);
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    const QString whole = stamps.filePath(name);
    EXPECT_EQ(ac::CheckMetafileFileWhole(whole), PictureState::Whole) << name.toStdString();
    const QByteArray bytes = ac::test::ReadFile(whole);
    for (const double part : {0.25, 0.5, 0.9}) {
      const QString cut = dir.filePath(QStringLiteral("%1-%2").arg(part).arg(name));
      ASSERT_TRUE(ac::test::WriteFile(cut, bytes.left(qsizetype(bytes.size() * part))));
      QString reason;
      EXPECT_EQ(ac::CheckMetafileFileWhole(cut, &reason), PictureState::Cut) << cut.toStdString();
      EXPECT_FALSE(reason.isEmpty());
    }
  }
  EXPECT_EQ(ac::CheckMetafileFileWhole(dir.filePath(QStringLiteral("gone.emf"))), PictureState::Unreadable);
}

}  // namespace
