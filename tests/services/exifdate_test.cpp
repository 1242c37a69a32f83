// The light reader of the EXIF dates gives what the metadata library gives
// (CPicture's properties read through exiv2) for the three date tags, on
// files written by exiv2 and on hand-made blocks: both byte orders, other
// value types, values out of range, broken directories and segments.
#include "services/image/ExifDate.h"
#include "services/image/Picture.h"

#include "tests/support/JpegFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

using namespace ac;
using namespace ac::test;

namespace {

// The expected maps hold these tags alone and are compared whole with the light reader's map, so a
// tag it returns beyond these fails a test too.
const int kTags[] = {kExifDateTimeOriginal, kExifDateTimeDigitized, kExifDateTime};

// What the metadata library gives for the date tags.
std::map<int, QByteArray> ByLibrary(const QByteArray& jpeg) {
  const CPicture picture = CPicture::FromData(jpeg, false);
  std::map<int, QByteArray> out;
  // An absent tag and an empty value look the same here: neither gets an entry, so the light
  // reader has to leave empty values out of its map as well.
  for (int tag : kTags)
    if (!picture.Property(tag).isEmpty()) out[tag] = picture.Property(tag);
  return out;
}

std::string Show(const std::map<int, QByteArray>& m) {
  std::string s;
  // Values are shown as hex because they may hold zero bytes or binary data that would be
  // unreadable in a failure message.
  for (const auto& [tag, v] : m) s += std::to_string(tag) + "=" + v.toHex().toStdString() + " ";
  return s;
}

QByteArray Base() { return MakeJpeg(JpegShape{16, 16}); }

// ---- hand-made TIFF blocks -------------------------------------------------------------------

struct Entry {
  int tag;
  int type;
  std::uint32_t count;
  QByteArray data;                      // in the file's order; count * unit bytes unless broken on purpose
  std::optional<std::uint32_t> offset;  // forced value offset
};

struct Writer {
  bool little = true;
  QByteArray out;
  void U16(unsigned v) {
    if (little) out += char(v & 0xFF), out += char(v >> 8 & 0xFF);
    else out += char(v >> 8 & 0xFF), out += char(v & 0xFF);
  }
  void U32(std::uint32_t v) {
    // The halves swap along with the bytes inside them: 0x8769 is written as 69 87 00 00 when
    // little and as 00 00 87 69 when big.
    if (little) U16(v & 0xFFFF), U16(v >> 16);
    else U16(v >> 16), U16(v & 0xFFFF);
  }
};

// header, IFD0 (with the pointer to the EXIF IFD placed by tag), EXIF IFD, data
QByteArray Tiff(bool little, std::vector<Entry> ifd0, const std::vector<Entry>& exif,
                std::optional<std::uint32_t> exifOffset = std::nullopt) {
  // A forced offset adds the pointer even without EXIF entries, so a case can aim it at a place
  // where no EXIF directory was written.
  if (!exif.empty() || exifOffset) {
    // Keeps the tags ascending, as TIFF asks: 306 stays ahead of the pointer 0x8769 (34665), while
    // 36867 in the first directory lands behind it.
    auto at = std::find_if(ifd0.begin(), ifd0.end(), [](const Entry& e) { return e.tag > 0x8769; });
    ifd0.insert(at, Entry{0x8769, 4, 1, QByteArray(), std::nullopt});
  }
  // Has to follow the insertion above, which changes the entry count. A directory takes 2 bytes of
  // count, 12 per entry and 4 for the next offset, so one entry in each puts the EXIF IFD at 8 + 2
  // + 12 + 4 = 26 and the values at 26 + 18 = 44.
  const std::uint32_t ifd0At = 8, exifAt = ifd0At + 2 + 12 * std::uint32_t(ifd0.size()) + 4;
  const std::uint32_t dataAt = exifAt + (exif.empty() ? 0 : 2 + 12 * std::uint32_t(exif.size()) + 4);
  QByteArray data;
  Writer w{little, {}};
  w.out += little ? "II" : "MM";
  w.U16(42);
  w.U32(ifd0At);
  // Both directories put their longer values into the one `data` area written after them. The
  // calls below must keep the order IFD0, EXIF IFD, because exifAt and dataAt were worked out for
  // that layout.
  const auto dir = [&](const std::vector<Entry>& entries) {
    w.U16(unsigned(entries.size()));
    for (const Entry& e : entries) {
      w.U16(unsigned(e.tag));
      w.U16(unsigned(e.type));
      w.U32(e.count);
      if (e.tag == 0x8769 && e.data.isEmpty()) {
        w.U32(exifOffset ? *exifOffset : exifAt);
      } else if (e.offset) {
        // The entry's data is not written in this case: only the forced offset goes out.
        w.U32(*e.offset);
      } else if (e.data.size() <= 4) {
        // Up to four bytes sit in the entry itself, left aligned in both byte orders: "ab" with
        // its zero becomes 61 62 00 00.
        w.out += e.data + QByteArray(4 - e.data.size(), '\0');
      } else {
        // Offsets count from the start of the TIFF header, not of the JPEG. The size is taken
        // before the append, so it is where this value begins.
        w.U32(dataAt + std::uint32_t(data.size()));
        data += e.data;
      }
    }
    w.U32(0);
  };
  dir(ifd0);
  if (!exif.empty()) dir(exif);
  w.out += data;
  return w.out;
}

// The JPEG with an APP1 segment of the given payload right after the start marker.
QByteArray WithApp1(const QByteArray& jpeg, const QByteArray& payload, int lengthDelta = 0) {
  // The length field counts its own two bytes but not the marker. A delta falsifies the field
  // only; the payload is still written whole.
  const int length = int(payload.size()) + 2 + lengthDelta;
  QByteArray seg("\xFF\xE1", 2);
  seg += char(length >> 8 & 0xFF);
  seg += char(length & 0xFF);
  seg += payload;
  // The new segment goes ahead of any that the picture already has.
  return jpeg.left(2) + seg + jpeg.mid(2);
}
QByteArray WithExifTiff(const QByteArray& jpeg, const QByteArray& tiff, int lengthDelta = 0) {
  return WithApp1(jpeg, QByteArray("Exif\0\0", 6) + tiff, lengthDelta);
}

// With the terminator the 19 characters of a date make 20 bytes, the count most entries below
// declare.
QByteArray Ascii(const char* s, bool nul = true) { return QByteArray(s, qsizetype(std::strlen(s) + (nul ? 1 : 0))); }

const char* kDate = "2019:08:07 06:05:04";

}  // namespace

TEST(ExifDates, FilesWrittenByTheLibrary) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> values;
  };
  const Case cases[] = {
      {"no EXIF", {}},
      {"original only", {{"Exif.Photo.DateTimeOriginal", kDate}}},
      {"digitized only", {{"Exif.Photo.DateTimeDigitized", "2001:02:03 04:05:06"}}},
      {"modified only", {{"Exif.Image.DateTime", "2002:02:03 04:05:06"}}},
      {"all three and more",
       {{"Exif.Photo.DateTimeOriginal", kDate},
        {"Exif.Photo.DateTimeDigitized", "2001:02:03 04:05:06"},
        {"Exif.Image.DateTime", "2002:02:03 04:05:06"},
        {"Exif.Image.Make", "Camera Maker"},
        {"Exif.Image.Orientation", "6"},
        {"Exif.Photo.UserComment", "charset=Ascii a comment"}}},
      {"not a date", {{"Exif.Photo.DateTimeOriginal", "yesterday"}}},
      {"empty", {{"Exif.Photo.DateTimeOriginal", ""}}},
      {"short value", {{"Exif.Image.DateTime", "ab"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray jpeg = c.values.empty() ? Base() : WithExif(Base(), c.values);
    const auto expected = ByLibrary(jpeg);
    EXPECT_EQ(ReadExifDates(jpeg), expected) << Show(ReadExifDates(jpeg)) << " / " << Show(expected);
    // the head the folder listing reads
    EXPECT_EQ(ReadExifDates(jpeg.left(256)), ByLibrary(jpeg.left(256)));
  }
  // a real value is read at all
  EXPECT_EQ(ReadExifDates(WithExif(Base(), {{"Exif.Photo.DateTimeOriginal", kDate}}))[kExifDateTimeOriginal],
            QByteArray(kDate));
}

TEST(ExifDates, HandMadeBlocksGiveWhatTheLibraryGives) {
  const QByteArray date = Ascii(kDate);
  struct Case {
    std::string name;
    QByteArray jpeg;
  };
  std::vector<Case> cases;
  for (bool little : {true, false}) {
    const std::string order = little ? " (II)" : " (MM)";
    const auto add = [&](const std::string& name, const QByteArray& jpeg) {
      cases.push_back({name + order, jpeg});
    };
    add("all three", WithExifTiff(Base(), Tiff(little, {{306, 2, 20, Ascii("2002:02:03 04:05:06"), {}}},
                                             {{36867, 2, 20, date, {}}, {36868, 2, 20, Ascii("2001:02:03 04:05:06"), {}}})));
    add("no terminating zero", WithExifTiff(Base(), Tiff(little, {}, {{36867, 2, 19, Ascii(kDate, false), {}}})));
    // The zero takes a byte of its own, so the 20 counted bytes (7 + 1 + 12) end on the last
    // digit, without a terminator.
    add("zero inside", WithExifTiff(Base(), Tiff(little, {}, {{36867, 2, 20, QByteArray("2019:08\0:07 06:05:04", 20), {}}})));
    add("inline short text", WithExifTiff(Base(), Tiff(little, {{306, 2, 3, Ascii("ab"), {}}}, {})));
    add("undefined type", WithExifTiff(Base(), Tiff(little, {}, {{36867, 7, 20, date, {}}})));
    add("byte type", WithExifTiff(Base(), Tiff(little, {}, {{36867, 1, 20, date, {}}})));
    // The counts of the wider types are chosen to cover the same bytes: 10 shorts or 5 longs make
    // 20, and 3 rationals make 24, hence the four letters added there.
    add("short type", WithExifTiff(Base(), Tiff(little, {}, {{36867, 3, 10, date, {}}})));
    add("long type", WithExifTiff(Base(), Tiff(little, {}, {{36867, 4, 5, date, {}}})));
    add("rational type", WithExifTiff(Base(), Tiff(little, {}, {{36867, 5, 3, date + "abcd", {}}})));
    add("unknown type", WithExifTiff(Base(), Tiff(little, {}, {{36867, 99, 20, date, {}}})));
    add("zero count", WithExifTiff(Base(), Tiff(little, {}, {{36867, 2, 0, QByteArray(), {}}})));
    add("value beyond the block", WithExifTiff(Base(), Tiff(little, {}, {{36867, 2, 20, date, 5000u}})));
    // The value starts at 44 in a block of 64 bytes, so 200 bytes from there would end at 244.
    add("value running past the block", WithExifTiff(Base(), Tiff(little, {}, {{36867, 2, 200, date, {}}})));
    // 0x40000000 rationals of 8 bytes are 0x200000000 bytes, which wraps to 0 in 32 bits and would
    // slip past a bounds check done in that width.
    add("overflowing count", WithExifTiff(Base(), Tiff(little, {{306, 2, 20, date, {}}, {700, 5, 0x40000000u, QByteArray(), 8u}}, {})));
    add("date in the first IFD and the EXIF IFD",
        WithExifTiff(Base(), Tiff(little, {{36867, 2, 20, Ascii("2000:01:01 00:00:01"), {}}}, {{36867, 2, 20, date, {}}})));
    add("EXIF IFD beyond the block", WithExifTiff(Base(), Tiff(little, {{306, 2, 20, date, {}}}, {}, 9000u)));
    // Offset 8 is the first IFD itself, so the directory is reached twice.
    add("EXIF IFD pointing at the first IFD", WithExifTiff(Base(), Tiff(little, {{306, 2, 20, date, {}}}, {}, 8u)));
    // The length would be 52 + 2 + 100000 = 100054, of which the field keeps the low 16 bits,
    // 34518.
    add("segment longer than the file", WithExifTiff(Base(), Tiff(little, {{306, 2, 20, date, {}}}, {}), 100000));
    {
      QByteArray tiff = Tiff(little, {{306, 2, 20, date, {}}}, {});
      tiff[2] = 0x2B;  // not 42
      add("bad TIFF mark", WithExifTiff(Base(), tiff));
    }
    {
      // a directory of 300 entries: taken as broken
      QByteArray tiff = Tiff(little, {{306, 2, 20, date, {}}}, {});
      // 0x012C is 300, stored in the block's byte order over the entry count at offset 8.
      tiff[8] = little ? char(0x2C) : char(0x01);
      tiff[9] = little ? char(0x01) : char(0x2C);
      add("too many entries", WithExifTiff(Base(), tiff));
    }
    add("first IFD beyond the block", [&] {
      QByteArray tiff = Tiff(little, {{306, 2, 20, date, {}}}, {});
      // Either index hits the second lowest byte of the first IFD's offset, turning 8 into 0x7F08
      // in both orders.
      tiff[little ? 5 : 6] = char(0x7F);
      return WithExifTiff(Base(), tiff);
    }());
  }
  const QByteArray good = WithExifTiff(Base(), Tiff(true, {{306, 2, 20, Ascii(kDate), {}}}, {}));
  // The segment of 2000 is inserted last and so comes first in the file, ahead of the one in
  // `good`.
  cases.push_back({"two EXIF segments", WithExifTiff(good, Tiff(true, {{306, 2, 20, Ascii("2000:01:01 00:00:01"), {}}}, {}))});
  cases.push_back({"padding between segments", good.left(2) + good.mid(2, 4 + 6 + 8) + QByteArray("xyz") + good.mid(2 + 4 + 6 + 8)});
  cases.push_back({"not an EXIF segment first", WithApp1(good, QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 34))});
  // An empty payload and a delta of -2 give a length of 0, less than the two bytes the field
  // itself takes.
  cases.push_back({"length below two", WithApp1(good, QByteArray(), -2)});
  // 20 bytes are the start marker (2), segment marker and length (4), EXIF identifier (6) and TIFF
  // header (8), so the cut falls just before the first directory.
  cases.push_back({"cut inside the segment", good.left(20)});
  cases.push_back({"cut before the scan", good.left(good.indexOf("\xFF\xDA"))});
  cases.push_back({"no JPEG", QByteArray("GIF89a") + good.mid(2)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto expected = ByLibrary(c.jpeg);
    EXPECT_EQ(ReadExifDates(c.jpeg), expected) << "ours " << Show(ReadExifDates(c.jpeg)) << " / library "
                                                << Show(expected);
  }
}
