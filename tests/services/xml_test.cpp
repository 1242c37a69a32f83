// The XML wrapper: loading, typed readers and writers, saving, reports, and
// the default parameters file.
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "tests/support/RecordedNotices.h"
#include "services/core/StringTable.h"
#include "services/xml/ClipArtFileList.h"
#include "services/xml/DefaultParam.h"
#include "services/xml/ParamFile.h"
#include "services/xml/XML.h"
#include "services/xml/XmlValues.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <climits>
#include <cfloat>
#include <ctime>
#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every TEST_F gets its own instance, so each starts with an empty notice record and a fresh
// temporary folder. Tests that check several failures in one body have to call notices.Clear()
// between them, because the record otherwise adds up.
class XmlTest : public ::testing::Test {
protected:
  // The fetcher is global to the process, and a test may install a lambda that captures its own
  // locals. Resetting it here keeps a later test from calling into a dead stack frame, and
  // TearDown runs even when an ASSERT has left the test body early.
  void TearDown() override { ac::SetXmlUrlFetcher({}); }
  // A loaded wrapper on a temporary file holding text.
  std::unique_ptr<CXML> Load(const QByteArray& text, const QString& name = QStringLiteral("t.xml")) {
    // The default name is the same for every call, so a second Load in one test overwrites the
    // first file. Pass another name if both files have to stay on disk.
    const QString path = tmp.File(name);
    EXPECT_TRUE(ac::test::WriteFile(path, text));
    // The 1 asks the wrapper to read an existing file. With 0 it starts an empty document for that
    // path instead and does not mind that the file is absent. A failed load still returns an
    // object, so callers check m_bLoadStatus.
    return std::make_unique<CXML>(path, 1);
  }
  RecordedNotices notices;  // the document's messages, reported for the editor to tell
  ac::test::TempFolder tmp;
};

// The first element named name in the document.
CXML::Node First(CXML& xml, const char* name) { return xml.SelectRoot(name, "test"); }

}  // namespace

TEST(XmlConvert, NumbersReadLikeTheStoredFilesNeed) {
  struct IntCase { const char* text; int32_t value; };
  // Parsing skips leading blanks, takes an optional sign and stops at the first character that
  // does not fit, so "  -17x" is -17 and "12.9" is 12. Text without leading digits gives 0, and
  // values outside the range are held at INT_MAX or INT_MIN instead of wrapping.
  for (const IntCase& c : {IntCase{"42", 42}, {"  -17x", -17}, {"+8", 8}, {"", 0}, {"abc", 0}, {"12.9", 12},
                           {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"\t7", 7}})
    EXPECT_EQ(ac::XmlToInt(c.text), c.value) << c.text;

  struct UIntCase { const char* text; uint32_t value; };
  // A negative number wraps modulo 2^32, so "-5" becomes 4294967296 - 5 = 4294967291, while a
  // positive number that is too large is held at 4294967295. The two directions differ on purpose
  // in these cases, so one common clamp would break the first.
  for (const UIntCase& c : {UIntCase{"4294967295", 4294967295u}, {"4294967296", 4294967295u}, {"-1", 4294967295u},
                            {"-5", 4294967291u}, {" 16711680", 16711680u}, {"", 0u}, {"x1", 0u}})
    EXPECT_EQ(ac::XmlToUInt(c.text), c.value) << c.text;

  struct FloatCase { const char* text; float value; };
  // The longest valid prefix counts: "7e" has no exponent digits and reads as 7, and "1,5" ends at
  // the comma whatever the locale. "nan" and "inf" give 0, and overflow is held at FLT_MAX with
  // its sign, so no reader hands on a value that is not finite.
  for (const FloatCase& c : {FloatCase{"1.5", 1.5f}, {"-12.5", -12.5f}, {".25", 0.25f}, {"3.", 3.0f}, {"1e3", 1000.0f},
                             {"2.5E-1x", 0.25f}, {"7e", 7.0f}, {"1,5", 1.0f}, {"", 0.0f}, {"nan", 0.0f},
                             {"inf", 0.0f}, {"1e999", FLT_MAX}, {"-1e999", -FLT_MAX}, {"1e-999", 0.0f}})
    EXPECT_EQ(ac::XmlToFloat(c.text), c.value) << c.text;

  // The comparison is exact, so the writer must produce enough digits for a float to come back bit
  // for bit, including the largest value and the smallest normal one. The check on 2.5 below also
  // demands that no needless digits are written.
  for (float f : {0.0f, 1.5f, -12.5f, 0.1f, 1e-7f, 123456.78f, FLT_MAX, -FLT_MIN})
    EXPECT_EQ(ac::XmlToFloat(ac::XmlFromFloat(f).constData()), f) << ac::XmlFromFloat(f).constData();
  EXPECT_EQ(ac::XmlFromFloat(2.5f), "2.5");

  struct RoundCase { double value; int32_t rounded; };
  // Halves go away from zero in both directions: 2.5 gives 3 and -2.5 gives -3. Values too large
  // for an int32_t are clamped before they are converted, since converting such a double directly
  // is undefined in C++.
  for (const RoundCase& c : {RoundCase{2.5, 3}, {-2.5, -3}, {-9.5, -10}, {-0.4, 0}, {1e300, INT_MAX}, {-1e300, INT_MIN}})
    EXPECT_EQ(ac::XmlRound(c.value), c.rounded) << c.value;
  // Coordinates have a tighter bound than plain integers, 2^30 = 1073741824 on either side of
  // zero.
  EXPECT_EQ(ac::XmlRoundCoord(1e20), 1 << 30);
  EXPECT_EQ(ac::XmlRoundCoord(-1e20), -(1 << 30));
}

TEST_F(XmlTest, AttributeReaders) {
  auto xml = Load(R"(<r><e s="文字" empty="" n="-7" big="99999999999" f="0.5" u="12"/></r>)");
  ASSERT_EQ(xml->m_bLoadStatus, 1);
  const CXML::Node e = First(*xml, "e");

  // The output is preset before each call so that "cleared" and "left alone" can be told apart. An
  // attribute missing from a real element returns 0 and clears the string, whereas a null node
  // returns 0 and leaves the string untouched.
  QString s = "preset";
  EXPECT_EQ(ac::xml::GetAttributeData(e, "s", &s), 1);
  EXPECT_EQ(s, QStringLiteral("文字"));
  s = "preset";
  EXPECT_EQ(ac::xml::GetAttributeData(e, "empty", &s), 1);
  EXPECT_EQ(s, "");
  s = "preset";
  EXPECT_EQ(ac::xml::GetAttributeData(e, "none", &s), 0);
  EXPECT_EQ(s, "");
  s = "preset";
  EXPECT_EQ(ac::xml::GetAttributeData(CXML::Node(), "s", &s), 0);
  EXPECT_EQ(s, "preset");

  int32_t i = 5;
  EXPECT_EQ(ac::xml::GetAttributeInt(e, "n", &i), 1);
  EXPECT_EQ(i, -7);
  i = 5;
  EXPECT_EQ(ac::xml::GetAttributeInt(e, "empty", &i), 0);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(ac::xml::GetAttributeInt(e, "big", &i), 1);
  EXPECT_EQ(i, INT_MAX);

  // The numeric readers do not treat gaps alike. An empty text is a failure for the signed reader
  // but a success with value 0 for the unsigned one. A missing attribute leaves the unsigned
  // output as it was, while the float reader below sets its output to 0.
  uint32_t u = 9;
  EXPECT_EQ(ac::xml::GetAttributeUInt(e, "empty", &u), 1);
  EXPECT_EQ(u, 0u);
  u = 9;
  EXPECT_EQ(ac::xml::GetAttributeUInt(e, "none", &u), 0);
  EXPECT_EQ(u, 9u);

  float f = 3.0f;
  EXPECT_EQ(ac::xml::GetAttributeFloat(e, "f", &f), 1);
  EXPECT_EQ(f, 0.5f);
  EXPECT_EQ(ac::xml::GetAttributeFloat(e, "none", &f), 0);
  EXPECT_EQ(f, 0.0f);
}

// Attribute texts decode as Qt's UTF-8 decoder decodes them, whatever
// their bytes: ASCII, Japanese, runs longer than a word, and the sequences
// the quick decoding leaves to Qt's (four bytes, a byte order mark,
// malformed, surrogates, noncharacters).
TEST(XmlConvert, AttributeTextsDecodeAsQtDecodesUtf8) {
  const char* texts[] = {
      "",
      "DSC1000.JPG",
      "/home/hanako/Pictures/2026/\xE6\x97\x85\xE8\xA1\x8C/DSC1000.JPG",
      "\xE6\x97\x85",
      "caf\xC3\xA9 au lait, tr\xC3\xA8s chaud",
      "photo \xF0\x9F\x93\xB7 album",
      "\xEF\xBB\xBFwith a byte order mark",
      "lone \x80 continuation",
      "cut \xE6\x97",
      "cut at the end \xE6",
      "overlong \xC0\x80 and \xE0\x80\x80",
      "surrogate \xED\xA0\x80 half",
      "nonchar \xEF\xBF\xBE and \xEF\xB7\x90",
      "high \xF8\x88\x80\x80\x80 bytes \xFF",
  };
  for (const char* text : texts) {
    QString read = QStringLiteral("preset");
    // The reader reports success even for the empty text. QString::fromUtf8 serves as the
    // reference, so the replacement characters for malformed input need not be spelled out here,
    // and the two have to agree byte sequence by byte sequence.
    EXPECT_EQ(ac::xml::ReadAttributeData(text, &read), 1) << text;
    EXPECT_EQ(read, QString::fromUtf8(text)) << text;
  }
}

TEST_F(XmlTest, RectanglesRoundHalfAwayFromZero) {
  struct Case { const char* value; float zoom; int result; RECT rect; };
  // Each value is divided by the zoom. In the -5,-5,5,5 case at zoom 2 the left edge is -2.5 and
  // becomes -3, while the right edge is expected at 2, which equals -3 + 10 / 2. The size
  // therefore stays 5, where rounding 2.5 up by itself would make it 6. Blanks around a number and
  // a fifth number are ignored, and missing numbers count as 0.
  const Case cases[] = {
      {"100,50,300,250", 2.0f, 1, {50, 25, 150, 125}},
      {"-10,0,10,10", 1.0f, 1, {-10, 0, 10, 10}},  // negative coordinates read back exactly
      {"-47,-47,2453,1753", 1.0f, 1, {-47, -47, 2453, 1753}},
      {"-5,-5,5,5", 2.0f, 1, {-3, -3, 2, 2}},
      {"5", 1.0f, 1, {5, 0, 0, 0}},
      {" 1, 2 ,3,4,99", 1.0f, 1, {1, 2, 3, 4}},
      {"10,10,20,20", 0.0f, 1, {10, 10, 20, 20}},  // an unusable zoom counts as 1
      {"99999999999,0,-99999999999,0", 1.0f, 1, {1 << 30, 0, -(1 << 30), 0}},
      {"", 1.0f, 0, {}},
  };
  for (const Case& c : cases) {
    auto xml = Load(QByteArray("<r v=\"") + c.value + "\"/>");
    RECT r{7, 7, 7, 7};
    EXPECT_EQ(ac::xml::GetAttributeRect(First(*xml, "r"), "v", &r, c.zoom), c.result) << c.value;
    EXPECT_EQ(r, c.rect) << c.value;
  }
  // A missing attribute acts like the empty text in the table: the result is 0 and the rectangle
  // is cleared, so the preset sevens must not survive.
  auto xml = Load("<r/>");
  RECT r{7, 7, 7, 7};
  EXPECT_EQ(ac::xml::GetAttributeRect(First(*xml, "r"), "v", &r, 1.0f), 0);
  EXPECT_EQ(r, RECT{});
}

// A set of names finds in one pass what a lookup by each name finds: the
// first attribute of that name, whatever the order of the attributes.
TEST_F(XmlTest, AttributeSetFindsWhatLookupsByNameFind) {
  // Results come back by position in this list, not by name. The names array below therefore
  // repeats the same names in the same order, and every result array needs one slot for each of
  // the seven.
  const ac::XmlAttributeSet set{"ImageType", "ImageRect", "ImageRotateType", "linePos", "linePadding", "Angle", "A"};
  const char* names[] = {"ImageType", "ImageRect", "ImageRotateType", "linePos", "linePadding", "Angle", "A"};
  const char* elements[] = {
      R"(<e ImageType="1" ImageRect="2" ImageRotateType="3" linePos="4" linePadding="5" Angle="6" A="7"/>)",  // in order
      R"(<e A="7" Angle="6" linePadding="5" linePos="4" ImageRotateType="3" ImageRect="2" ImageType="1"/>)",  // reversed
      R"(<e ImageRect="2" Other="x" linePosX="n" linePo="n" Image="n" ImageType="1" Angle="6"/>)",  // near names, gaps
      R"(<e ImageType="1" ImageType="9"/>)",                       // the first of equal names counts
      R"(<e ImageType="1" ImageRect="2" ImageRect="8" Angle=""/>)",  // repeated after a found name, an empty text
      R"(<e/>)",
  };
  for (const char* text : elements) {
    auto xml = Load(text);
    const CXML::Node e = First(*xml, "e");
    ASSERT_TRUE(e) << text;
    // The array is left uninitialised, so the test relies on Collect writing every slot and
    // storing nullptr for names the element lacks. The pointers it stores are compared while xml,
    // which owns the document, is still alive.
    const char* found[7];
    set.Collect(e, found);
    for (size_t i = 0; i < 7; ++i) {
      // The lookup by name is the reference. It returns the first attribute of that name, which is
      // why a repeated ImageType="9" must not replace the "1" found before it.
      const pugi::xml_attribute a = e.attribute(names[i]);
      if (!a) {
        EXPECT_EQ(found[i], nullptr) << text << " " << names[i];
      } else {
        ASSERT_NE(found[i], nullptr) << text << " " << names[i];
        EXPECT_STREQ(found[i], a.value()) << text << " " << names[i];
      }
    }
  }
}

// Two elements collected at once give what one collection of each gives,
// whichever is the longer and whatever their orders.
TEST_F(XmlTest, AttributeSetCollectsTwoElementsAsOneEach) {
  const ac::XmlAttributeSet set{"ImageType", "ImageRect", "ImageRotateType", "linePos", "linePadding", "Angle", "A"};
  const char* text = R"(<r>
      <e ImageType="1" ImageRect="2" ImageRotateType="3" linePos="4" linePadding="5" Angle="6" A="7"/>
      <e A="7" Angle="6" linePadding="5" linePos="4" ImageRotateType="3" ImageRect="2" ImageType="1"/>
      <e ImageRect="2" Other="x" linePosX="n" linePo="n" Image="n" ImageType="1" Angle="6"/>
      <e ImageType="1" ImageType="9"/>
      <e ImageType="8" ImageRect="2" ImageRect="8" Angle=""/>
      <e/>
    </r>)";
  auto xml = Load(text);
  std::vector<CXML::Node> elements;
  for (CXML::Node e : First(*xml, "r").children("e")) elements.push_back(e);
  ASSERT_EQ(elements.size(), 6u);
  // All 36 ordered pairs are tried, an element with itself included. Each combination thus occurs
  // both ways round, with the longer element once as the first and once as the second argument,
  // and with the empty element on either side.
  for (size_t i = 0; i < elements.size(); ++i) {
    for (size_t j = 0; j < elements.size(); ++j) {
      const char *one[7], *two[7], *pairOne[7], *pairTwo[7];
      set.Collect(elements[i], one);
      set.Collect(elements[j], two);
      set.Collect(elements[i], pairOne, elements[j], pairTwo);
      for (size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(pairOne[k], one[k]) << i << " with " << j << ", name " << k;
        EXPECT_EQ(pairTwo[k], two[k]) << i << " with " << j << ", name " << k;
      }
    }
  }
}

TEST_F(XmlTest, CropRectAndPair) {
  auto xml = Load(R"(<r c="10,-21,30" full="1,2,3,4" empty="" p1="120,80" p2="120" p3="x,7" p4="" p5="1,2,3"/>)");
  const CXML::Node r = First(*xml, "r");
  // The preset of 1 shows what happens to a missing piece: "10,-21,30" has no fourth number, so
  // the bottom stays 1. This differs from GetAttributeRect, which sets missing numbers to 0. At
  // zoom 2 the text "1,2,3,4" gives 0.5, 1, 1.5 and 2, rounded to 1, 1, 2 and 2. An empty text
  // clears all four.
  RECT crop{1, 1, 1, 1};
  EXPECT_EQ(ac::xml::GetAttributeCropRect(r, "c", &crop, 1.0f), 1);
  EXPECT_EQ(crop, (RECT{10, -21, 30, 1}));  // a missing piece keeps its value
  EXPECT_EQ(ac::xml::GetAttributeCropRect(r, "full", &crop, 2.0f), 1);
  EXPECT_EQ(crop, (RECT{1, 1, 2, 2}));
  EXPECT_EQ(ac::xml::GetAttributeCropRect(r, "empty", &crop, 1.0f), 0);
  EXPECT_EQ(crop, RECT{});

  struct PairCase { const char* name; int result; std::pair<int32_t, int32_t> value; };
  // A pair never keeps its preset 9. A missing second number becomes 0, a piece that is no number
  // becomes 0 while the other is still read, and a third number is ignored. Only an empty or
  // missing attribute returns 0.
  for (const PairCase& c : {PairCase{"p1", 1, {120, 80}}, {"p2", 1, {120, 0}}, {"p3", 1, {0, 7}}, {"p4", 0, {0, 0}},
                            {"none", 0, {0, 0}}, {"p5", 1, {1, 2}}}) {
    std::pair<int32_t, int32_t> p{9, 9};
    EXPECT_EQ(ac::xml::GetAttributePair(r, c.name, &p), c.result) << c.name;
    EXPECT_EQ(p, c.value) << c.name;
  }
}

TEST_F(XmlTest, FixedBufferNeverOverflows) {
  auto xml = Load(R"(<r two="AB" empty="" long="abcdefgh" pair="abc😀"/>)");
  const CXML::Node r = First(*xml, "r");
  // With room for a single unit the character itself is stored and no terminator follows, so "AB"
  // yields just 'A'. Code that passes a size of 1 must not treat the buffer as a terminated
  // string. An empty text stores the zero, and a missing attribute leaves the buffer alone.
  char16_t one[1] = {u'z'};
  EXPECT_EQ(ac::xml::GetAttributeData(r, "two", one, 1), 1);
  EXPECT_EQ(one[0], u'A');
  EXPECT_EQ(ac::xml::GetAttributeData(r, "empty", one, 1), 1);
  EXPECT_EQ(one[0], u'\0');
  one[0] = u'z';
  EXPECT_EQ(ac::xml::GetAttributeData(r, "none", one, 1), 0);
  EXPECT_EQ(one[0], u'z');

  char16_t buf[6];
  // The filler shows any write past the stated size. Five units hold four characters and the
  // terminator, so "abcdefgh" is cut to "abcd" and the sixth unit must still be '#'.
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(ac::xml::GetAttributeData(r, "long", buf, 5), 1);
  EXPECT_EQ(QString::fromUtf16(buf), "abcd");
  EXPECT_EQ(buf[5], u'#');
  // The emoji is a surrogate pair, so "abc" plus the pair plus the terminator would take 6 units
  // where 5 are allowed. The copy stops before the pair, since half of one is not valid UTF-16.
  EXPECT_EQ(ac::xml::GetAttributeData(r, "pair", buf, 5), 1);  // the emoji needs two units: not split
  EXPECT_EQ(QString::fromUtf16(buf), "abc");
  EXPECT_EQ(ac::xml::GetAttributeData(r, "two", buf, 0), 0);
}

TEST_F(XmlTest, DatesAreLocalTimeOrNow) {
  auto xml = Load(R"(<r a="2012-03-04 05:06:07" b="2012-03-04" c="1969-12-31" d="2012-13-01" e="20120304" f="2012"/>)");
  const CXML::Node r = First(*xml, "r");
  // The expected time is built with mktime, and tm_isdst = -1 lets the library decide whether
  // daylight saving applies. The test therefore holds in whatever time zone the machine is set to.
  auto local = [](int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900; tm.tm_mon = mo - 1; tm.tm_mday = d; tm.tm_hour = h; tm.tm_min = mi; tm.tm_sec = s;
    tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm));
  };
  int64_t t = 0;
  EXPECT_EQ(ac::xml::GetAttributeDate(r, "a", &t), 1);
  EXPECT_EQ(t, local(2012, 3, 4, 5, 6, 7));
  ac::xml::GetAttributeDate(r, "b", &t);
  EXPECT_EQ(t, local(2012, 3, 4, 0, 0, 0));
  ac::xml::GetAttributeDate(r, "e", &t);
  EXPECT_EQ(t, local(2012, 3, 4, 0, 0, 0));
  // A date before 1970, month 13, a bare year and a missing attribute all give the current time
  // and still return 1, so a caller cannot tell from the result that the text was not used.
  // Reading the clock before and after the call brackets the value without assuming both fall in
  // the same second.
  for (const char* name : {"c", "d", "f", "none"}) {
    const int64_t before = std::time(nullptr);
    EXPECT_EQ(ac::xml::GetAttributeDate(r, name, &t), 1);
    EXPECT_GE(t, before) << name;
    EXPECT_LE(t, int64_t(std::time(nullptr))) << name;
  }
}

TEST_F(XmlTest, ElementTextIsDescendantTextTrimmed) {
  auto xml = Load("<r><a>  x </a><b>one<i>two</i> three</b><c><![CDATA[ <raw> & ]]></c><d>\xe3\x80\x80全角\xe3\x80\x80</d>"
                  "<e/><n> -12 </n><f>2.5</f><m>SF</m><m>T</m></r>");
  const CXML::Node r = First(*xml, "r");
  struct Case { const char* child; QString text; };
  // The text of nested elements is joined in document order, so "one", "two" and " three" become
  // "onetwo three". Only the two ends are trimmed, CDATA included, and the ideographic space
  // U+3000 does not count as a blank. An empty element succeeds with an empty string.
  for (const Case& c : {Case{"a", "x"}, {"b", "onetwo three"}, {"c", "<raw> &"}, {"d", QStringLiteral("　全角　")}, {"e", ""}}) {
    QString s;
    EXPECT_EQ(ac::xml::GetElementText(r, c.child, &s), 1) << c.child;
    EXPECT_EQ(s, c.text) << c.child;
  }
  int32_t i = 0;
  EXPECT_EQ(ac::xml::GetElementInt(r, "n", &i), 1);
  EXPECT_EQ(i, -12);
  uint32_t u = 0;
  EXPECT_EQ(ac::xml::GetElementUInt(r, "n", &u), 1);
  // Element text follows the same rule as XmlToUInt: "-12" wraps to 4294967296 - 12 = 4294967284.
  EXPECT_EQ(u, uint32_t(-12));
  float f = 0;
  EXPECT_EQ(ac::xml::GetElementFloat(r, "f", &f), 1);
  EXPECT_EQ(f, 2.5f);
  QChar ch = u'q';
  // Of two elements with the same name the first one counts, and only its first character is
  // returned. An empty element succeeds with QChar(0), while a missing one returns 0 and keeps the
  // preset.
  EXPECT_EQ(ac::xml::GetElementChar(r, "m", &ch), 1);
  EXPECT_EQ(ch, u'S');
  EXPECT_EQ(ac::xml::GetElementChar(r, "e", &ch), 1);
  EXPECT_EQ(ch, QChar(0));
  ch = u'q';
  EXPECT_EQ(ac::xml::GetElementChar(r, "none", &ch), 0);
  EXPECT_EQ(ch, u'q');
  QString s = "kept";
  EXPECT_EQ(ac::xml::GetElementText(r, "none", &s), 0);
  EXPECT_EQ(s, "kept");
}

TEST_F(XmlTest, LoadFailuresShowTheReasonAndLeaveNoDocument) {
  struct Case { const char* name; QByteArray bytes; };
  // The binary case states its length because a QByteArray built from a plain C string would end
  // at the leading zero byte and repeat the empty-file case.
  const Case cases[] = {
      {"not xml", "this is not XML"},
      {"unclosed", "<TemplateData><Page></TemplateData>"},
      {"empty file", ""},
      {"binary", QByteArray("\x00\x01\xff<", 4)},
  };
  for (const Case& c : cases) {
    notices.Clear();
    auto xml = Load(c.bytes);
    EXPECT_EQ(xml->m_bLoadStatus, 0) << c.name;
    ASSERT_EQ(notices.Notices().size(), 1u) << c.name;
    EXPECT_FALSE(xml->SelectRoot("TemplateData", "test")) << c.name;
    EXPECT_EQ(notices.Notices()[0].style & ac::MB_TOPMOST, unsigned(ac::MB_TOPMOST));
    EXPECT_TRUE(notices.Notices()[0].text.contains(QStringLiteral("の内容を読み取れませんでした"))) << c.name;
  }

  notices.Clear();
  CXML missing(tmp.File("missing.xml"), 1);
  EXPECT_EQ(missing.m_bLoadStatus, 0);
  ASSERT_EQ(notices.Notices().size(), 1u);
  EXPECT_TRUE(notices.Notices()[0].text.startsWith(QStringLiteral("Error249")));
  EXPECT_TRUE(notices.Notices()[0].text.contains(QStringLiteral("「missing.xml」を開けませんでした")));

  notices.Clear();
  // The same absent path with 0 instead of 1 is no failure: the status is 1, there is an empty
  // document to fill, and the user is told nothing.
  CXML fresh(tmp.File("missing.xml"), 0);
  EXPECT_EQ(fresh.m_bLoadStatus, 1);
  EXPECT_NE(fresh.Document(), nullptr);
  EXPECT_TRUE(notices.Notices().empty());
}

// A data file is read whole; only a regular file of at most the bound is
// loaded. Whatever else its path holds (a pipe nobody writes or one fed while
// it is read, a link to an endless device, a folder, a file past the bound)
// is refused at once, never waited on nor read without end, and told once.
TEST_F(XmlTest, OnlyARegularFileIsLoadedAndItIsReadWhole) {
  // The elements are numbered, so the loop below notices a lost, repeated or swapped piece as well
  // as a wrong total. The text comes to about 269,000 bytes, too long for a loader that stops
  // after one small read.
  QByteArray text = "<?xml version=\"1.0\"?><r>";
  for (int i = 0; i < 20000; ++i) text += "<e a=\"" + QByteArray::number(i) + "\"/>";
  text += "</r>";
  ASSERT_TRUE(ac::test::WriteFile(tmp.File("whole.xml"), text));
  CXML whole(tmp.File("whole.xml"), 1);
  ASSERT_EQ(whole.m_bLoadStatus, 1);
  size_t count = 0;
  for (CXML::Node e : whole.SelectRoot("r", "test").children("e")) {
    EXPECT_EQ(e.attribute("a").as_int(), int(count));
    ++count;
  }
  EXPECT_EQ(count, 20000u);
  EXPECT_TRUE(notices.Notices().empty());

  const auto fifo = [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
  // make puts the thing to be refused at the given path, and told is a phrase the notice has to
  // contain. The default phrase says the file could not be opened. Only the oversized file, which
  // is a regular one, is reported as unreadable content instead.
  struct Case {
    const char* name;
    std::function<bool(const QString&)> make;
    bool fed = false;  // a writer feeds the pipe the document
    const char* told = "を開けませんでした";
  };
  const Case cases[] = {
      {"a pipe nobody writes", fifo},
      {"a pipe fed the document", fifo, true},
      {"a link to /dev/zero", [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
      {"a link to /dev/urandom", [](const QString& path) { return QFile::link(QStringLiteral("/dev/urandom"), path); }},
      {"a folder", [](const QString& path) { return QDir().mkpath(path); }},
      {"a file past the bound", [](const QString& path) {
         QFile f(path);
         return f.open(QIODevice::WriteOnly) && f.resize(ac::kMaxXmlFileBytes + 1);  // sparse: no disk taken
       }, false, "の内容を読み取れませんでした"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notices.Clear();
    const QString path = tmp.File(QStringLiteral("case%1.xml").arg(++i));
    ASSERT_TRUE(c.make(path));
    std::atomic<bool> loaded{false};
    std::thread writer;
    if (c.fed)
      writer = std::thread([&] {
        // The writer waits for a reader for a while, as a program writing a pipe does.
        for (int tries = 0; tries < 50 && !loaded; ++tries) {
          // Opening a pipe for writing with O_NONBLOCK fails at once while no reader has it open,
          // so this thread never hangs. It retries 50 times at 20 ms, about one second in all, and
          // gives up sooner once the load is over.
          const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
          }
          (void)!::write(fd, text.constData(), size_t(std::min<qsizetype>(text.size(), 4096)));
          ::close(fd);
          return;
        }
      });
    // The load runs on another thread so that a blocked one can be noticed and reported. The quiet
    // mode also matters: the single notice expected further down has to come from the second load
    // alone.
    auto load = std::async(std::launch::async, [&] {
      CXML xml(path, CXML::kLoadQuiet);
      return xml.m_bLoadStatus;
    });
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // a reader waiting for a writer of the pipe: one comes, and the case fails
      const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      // Opening and closing the write end releases a reader stuck on the pipe. Without it the
      // get() below, or the destructor of the future, would wait forever and the whole test
      // program would hang instead of failing this case.
      if (fd >= 0) ::close(fd);
      ADD_FAILURE() << "the load waited";
    }
    EXPECT_EQ(load.get(), 0);
    // The flag has to be set before the join, or the writer would go on through its remaining
    // tries. The join has to come before the next ASSERT, because leaving the scope with a
    // joinable std::thread ends the program.
    loaded = true;
    if (writer.joinable()) writer.join();
    CXML told(path, 1);
    EXPECT_EQ(told.m_bLoadStatus, 0);
    EXPECT_FALSE(told.SelectRoot("r", "test"));
    ASSERT_EQ(notices.Notices().size(), 1u);
    EXPECT_TRUE(notices.Notices()[0].text.contains(QString::fromUtf8(c.told))) << notices.Notices()[0].text.toStdString();
  }
}

TEST_F(XmlTest, NoDtdOrEntityIsProcessed) {
  // One entity is defined inside the document and one names an outside file. Neither may be
  // expanded, yet the document must still load, and the predefined &amp; and the character
  // reference &#x41; must still turn into "&" and "A".
  auto xml = Load("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"boom\"><!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                  "<r a=\"&e;\">&x;&amp;&#x41;</r>");
  ASSERT_EQ(xml->m_bLoadStatus, 1);
  QString text, attr;
  ac::xml::GetAttributeData(First(*xml, "r"), "a", &attr);
  text = ac::xml::NodeText(First(*xml, "r"));
  EXPECT_FALSE(attr.contains("boom"));
  EXPECT_FALSE(text.contains("root:"));
  EXPECT_TRUE(text.endsWith("&A"));
}

TEST_F(XmlTest, EncodingsOfServiceFiles) {
  const QString expect = QStringLiteral("カバー");
  struct Case { const char* name; QByteArray bytes; };
  // The same word is stored in four ways. The Shift_JIS file names its encoding in the
  // declaration, while the second and fourth start with a byte order mark and have no declaration.
  // The UTF-16 bytes are taken straight from the QString, so they are in the machine's own byte
  // order, two bytes for each unit.
  const Case cases[] = {
      {"utf-8", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>") + expect.toUtf8() + "</r>"},
      {"utf-8 bom", QByteArray("\xef\xbb\xbf<r>") + expect.toUtf8() + "</r>"},
      {"shift_jis", QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>\x83\x4a\x83\x6f\x81\x5b</r>")},
      {"utf-16", [&] {
         const QString s = QStringLiteral("\uFEFF<r>") + expect + QStringLiteral("</r>");
         return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
       }()},
  };
  for (const Case& c : cases) {
    auto xml = Load(c.bytes);
    ASSERT_EQ(xml->m_bLoadStatus, 1) << c.name;
    EXPECT_EQ(ac::xml::NodeText(First(*xml, "r")), expect) << c.name;
  }
}

TEST_F(XmlTest, UrlsLoadThroughTheFetcher) {
  QStringList asked;
  // The fetcher stands in for the network: it records each URL it is given, fills body and returns
  // true, or fills reason and returns false. The final check of asked proves that each URL arrives
  // unchanged and is requested only once.
  ac::SetXmlUrlFetcher([&](const QString& url, QByteArray* body, QString* reason) {
    asked << url;
    if (url.endsWith("down.xml")) {
      *reason = "connection refused";
      return false;
    }
    *body = "<Parameter><UniqueID>from-service</UniqueID></Parameter>";
    return true;
  });
  CXML ok("http://127.0.0.1:8080/photobook/param.xml", 1);
  ASSERT_EQ(ok.m_bLoadStatus, 1);
  QString id;
  ac::xml::GetElementText(ok.SelectRoot("Parameter", "test"), "UniqueID", &id);
  EXPECT_EQ(id, "from-service");
  EXPECT_TRUE(notices.Notices().empty());

  // The usual road: keep a local copy of what the service sent.
  const QString copy = tmp.File("Xml/param.xml");
  // SaveXML returns 1 on success and 0 on failure, the reverse of Save, which returns 0 on
  // success. An empty path counts as a failure.
  EXPECT_EQ(ok.SaveXML(""), 0);
  EXPECT_EQ(ok.SaveXML(copy), 0);  // the folder does not exist: logged, nothing shown
  ASSERT_TRUE(ac::test::WriteFile(copy, "old"));
  EXPECT_EQ(ok.SaveXML(copy), 1);
  CXML local(copy, 1);
  EXPECT_EQ(local.m_bLoadStatus, 1);
  EXPECT_TRUE(ac::test::ReadFile(copy).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

  // The scheme is in capitals to show that a URL is recognised whatever its case and is not taken
  // for a file name.
  CXML down("HTTPS://127.0.0.1:8080/down.xml", 1);
  EXPECT_EQ(down.m_bLoadStatus, 0);
  ASSERT_EQ(notices.Notices().size(), 1u);
  // The user reads Japanese words; the transfer library's English reason stays in the log.
  EXPECT_TRUE(notices.Notices()[0].text.contains(QStringLiteral("サーバーから「down.xml」を受け取れませんでした")));
  EXPECT_FALSE(notices.Notices()[0].text.contains("connection refused"));
  EXPECT_FALSE(notices.Notices()[0].text.contains("Failed to load"));
  EXPECT_EQ(asked, (QStringList{"http://127.0.0.1:8080/photobook/param.xml", "HTTPS://127.0.0.1:8080/down.xml"}));

  // With no fetcher installed a URL cannot be loaded, and the wrapper reports status 0.
  ac::SetXmlUrlFetcher({});
  CXML none("http://127.0.0.1:8080/photobook/param.xml", 1);
  EXPECT_EQ(none.m_bLoadStatus, 0);
}

// A worker's message is reported where it is met, once; it opens no box
// (the editor's teller carries it to the application's thread).
TEST_F(XmlTest, WorkerThreadsReportTheirMessagesWithoutABox) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  int status = -1;
  std::thread worker([&] {
    CXML xml(tmp.File("missing.xml"), 1);
    status = xml.m_bLoadStatus;
  });
  worker.join();
  EXPECT_EQ(status, 0);
  // Anything the worker had queued for the application's thread would run now. Without this call a
  // box opened late would escape the check on prompter.Messages().
  QCoreApplication::processEvents();
  // The prompter lives on this stack frame, so the global pointer to it has to be cleared before
  // the test returns.
  ac::SetPrompter(nullptr);
  EXPECT_TRUE(prompter.Messages().empty());
  ASSERT_EQ(notices.Notices().size(), 1u);
  EXPECT_FALSE(notices.Notices()[0].onAppThread);
}

TEST_F(XmlTest, WritersSaveUtf8WithTheDeclaration) {
  const QString path = tmp.File("out.xml");
  ASSERT_TRUE(ac::test::WriteFile(path, "previous"));
  CXML xml(path, 0);
  // The declaration is appended before the root because children are saved in the order they were
  // added, and it has to come first in the file.
  ASSERT_TRUE(xml.AppendDeclaration());
  CXML::Node root = xml.Document()->append_child("Root");
  EXPECT_TRUE(ac::xml::AddElementText("Name", root, QStringLiteral("日本語 <&> \"q\"")));
  EXPECT_TRUE(ac::xml::AddElementText("Empty", root, QString()));
  EXPECT_TRUE(ac::xml::AddElementUInt("U", root, 4294967295u));
  EXPECT_TRUE(ac::xml::AddElementInt("I", root, -4));
  EXPECT_TRUE(ac::xml::AddElementChar("MainCode", root, u'B'));
  EXPECT_TRUE(ac::xml::AddElementChar("NoCode", root, QChar(0)));
  // An empty element name or a null parent is refused with false, so neither adds anything to the
  // document.
  EXPECT_FALSE(ac::xml::AddElementText("", root, "x"));
  EXPECT_FALSE(ac::xml::AddElementText("X", CXML::Node(), "x"));
  EXPECT_TRUE(ac::xml::SetAttributeFloat(root, "f", -0.125f));
  EXPECT_TRUE(ac::xml::SetAttributeRect(root, "r", {-1, 2, 3, 4}));
  EXPECT_EQ(xml.Save(), 0);

  const QByteArray bytes = ac::test::ReadFile(path);
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.constData();
  EXPECT_TRUE(bytes.contains("<MainCode>B</MainCode>"));
  EXPECT_TRUE(bytes.contains("<U>4294967295</U>"));
  EXPECT_TRUE(bytes.contains("<I>-4</I>"));
  EXPECT_TRUE(bytes.contains("f=\"-0.125\" r=\"-1,2,3,4\""));
  EXPECT_TRUE(bytes.contains(QStringLiteral("日本語 &lt;&amp;&gt;").toUtf8()));

  CXML back(path, 1);
  const CXML::Node r = back.SelectRoot("Root", "test");
  QString name;
  QChar code;
  ac::xml::GetElementText(r, "Name", &name);
  ac::xml::GetElementChar(r, "NoCode", &code);
  EXPECT_EQ(name, QStringLiteral("日本語 <&> \"q\""));
  EXPECT_EQ(code, QChar(0));
  EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files), QStringList{"out.xml"});  // no temporary left behind
}

TEST_F(XmlTest, AFailedSaveKeepsTheOldFile) {
  const QString folder = tmp.File("taken");
  // A folder that is not empty cannot be replaced by a file, so the save is bound to fail at its
  // target without depending on access rights, which would not stop a test run as root. The checks
  // below also demand that no temporary file is left beside it.
  ASSERT_TRUE(QDir().mkpath(folder + "/inside"));  // a folder where the file should go
  CXML xml(folder, 0);
  xml.AppendDeclaration();
  xml.Document()->append_child("Root");
  EXPECT_NE(xml.Save(), 0);
  ASSERT_EQ(notices.Notices().size(), 1u);
  EXPECT_EQ(notices.Notices()[0].text, QStringLiteral("「taken」を保存できませんでした。\n編集中の内容はそのまま残っています。"));
  EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());
  EXPECT_EQ(QDir(tmp.Path()).entryList(QDir::Files), QStringList{});
}

TEST_F(XmlTest, ClipArtFileLists) {
  auto xml = Load(R"(<List><File TypeID="2" hot="3">a.emf</File><File hot="7" new="1">b.emf</File>)"
                  R"(<File>c.emf</File><File TypeID="1" new="1">b.emf</File></List>)");
  XmlFileList files, hot, fresh;
  ASSERT_EQ(GetClipArtFileList(First(*xml, "List"), &files, &hot, &fresh), 1);
  ASSERT_EQ(files.size(), 4u);
  // The type combines TypeID with flags: 2 with a hot rank gives 0x10 + 2 = 0x12, and hot plus new
  // without a TypeID gives 0x10 + 0x20 = 0x30.
  EXPECT_EQ(files[0].dwType, 0x12u);
  EXPECT_EQ(files[1].dwType, 0x30u);
  EXPECT_EQ(files[2].dwType, 0u);
  EXPECT_EQ(files[2].nHotRank, 0);
  // The hot list is ordered by rank, not by place in the document: b.emf with 7 comes before a.emf
  // with 3. The complete list keeps document order and both entries named b.emf, while the list of
  // new files keeps just the first of them.
  ASSERT_EQ(hot.size(), 2u);
  EXPECT_EQ(hot[0].strName, "b.emf");
  EXPECT_EQ(hot[0].nHotRank, 7);
  EXPECT_EQ(hot[1].strName, "a.emf");
  ASSERT_EQ(fresh.size(), 1u);  // the second b.emf is a double
  EXPECT_EQ(fresh[0].dwType, 0x30u);
  EXPECT_EQ(GetClipArtFileList(CXML::Node(), &files, nullptr, nullptr), 0);
  EXPECT_EQ(GetClipArtFileList(First(*xml, "List"), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(AddUniqueFile(&files, nullptr), 0);
}

TEST_F(XmlTest, DefaultParametersReadWithAndWithoutTheMember) {
  CXML xml(ac::test::FixturePath("album/Parameter.xml"), 1);
  ASSERT_EQ(xml.m_bLoadStatus, 1);
  ST_DEFAULT_PARAM p;
  p.m_dwCoverType = 1;
  ASSERT_EQ(GetDefaultParam(xml, &p, 0), 1);
  EXPECT_EQ(p.m_strUniqueID, "U-77aa");
  EXPECT_EQ(p.m_strNewSessionID, "S-2012-0001");
  EXPECT_EQ(p.m_strURL_Upload, "http://albumcraft.corvela.example/photobook/upload.php");
  EXPECT_EQ(p.m_dwPageMax, 60u);
  EXPECT_EQ(p.m_dwPageMin, 20u);
  EXPECT_EQ(p.m_dwBookType, 3u);
  EXPECT_EQ(p.m_strCoverName, QStringLiteral("ハードカバー（布）"));
  EXPECT_EQ(p.m_nColorID, -4);
  EXPECT_EQ(p.m_chCoverCode, u'S');
  EXPECT_EQ(p.m_dwCoverType, 1u);  // never read
  EXPECT_EQ(p.m_dwPageCnt, 24u);
  EXPECT_EQ(p.m_strOldSessionID, "S-2011-0999");
  EXPECT_EQ(p.m_strMemberID, "M-0042");
  EXPECT_EQ(p.m_dwLogPeriod, 7u);
  EXPECT_EQ(p.m_strURL_Template, "http://albumcraft.corvela.example/templates/");

  // The last argument decides about the member ID. With 0 it is read from the file, and with 1 the
  // value already in the structure stays, here "logged-in" instead of the file's M-0042.
  ST_DEFAULT_PARAM restored;
  restored.m_strMemberID = "logged-in";
  ASSERT_EQ(GetDefaultParam(xml, &restored, 1), 1);
  EXPECT_EQ(restored.m_strMemberID, "logged-in");

  auto only = Load("<Parameter><UniqueID>x</UniqueID></Parameter>");
  // Starting from a filled structure shows what absent elements do. The fields keep their values,
  // except the colour ID, which falls back to 0 from -4.
  ST_DEFAULT_PARAM kept = p;
  ASSERT_EQ(GetDefaultParam(*only, &kept, 0), 1);
  ST_DEFAULT_PARAM expect = p;
  expect.m_strUniqueID = "x";
  expect.m_nColorID = 0;
  EXPECT_EQ(kept, expect);

  // A well-formed document without the expected root, such as a service's error page, returns 0
  // and must leave the structure exactly as it was.
  auto page = Load("<html><body>Service unavailable</body></html>");
  EXPECT_EQ(GetDefaultParam(*page, &kept, 0), 0);
  EXPECT_EQ(kept, expect);
  EXPECT_EQ(GetDefaultParam(*page, nullptr, 0), 0);
}

TEST_F(XmlTest, DefaultParameterIdentifiersAreMaskedInTheLog) {
  // The list of masked words is shared by the whole process. Clearing it first ensures that the
  // masking seen below comes from this GetDefaultParam call, and clearing it at the end keeps
  // these words out of later tests.
  CLog::ClearSecrets();
  auto xml = Load("<Parameter><UniqueID>U-unique-1</UniqueID><NewSessionID>S new/1</NewSessionID>"
                  "<OldSessionID>S-old-1</OldSessionID><MemberID>M-member-1</MemberID></Parameter>");
  ST_DEFAULT_PARAM p;
  ASSERT_EQ(GetDefaultParam(*xml, &p, 0), 1);
  // The new session ID contains a blank and a slash, so in a URL it appears as S%20new%2F1. Both
  // spellings have to be masked, since masking the plain one alone would leave the encoded one
  // readable.
  const QString line = CLog::Redact(QStringLiteral("basket?uid=U-unique-1&mid=M-member-1&sid=S%20new%2F1 old S-old-1 S new/1"));
  for (const char* id : {"U-unique-1", "M-member-1", "S-old-1", "S new/1", "S%20new%2F1"})
    EXPECT_FALSE(line.contains(QLatin1String(id))) << id << " in " << line.toStdString();
  CLog::ClearSecrets();
}

TEST_F(XmlTest, DefaultParametersRoundTrip) {
  ST_DEFAULT_PARAM p;
  p.m_strUniqueID = "u";
  p.m_strNewSessionID = "s";
  p.m_strURL_Server = "http://127.0.0.1:1/";
  p.m_dwPageMax = 100;
  p.m_dwPageMin = 2;
  p.m_dwBookType = 11;
  p.m_strURL_Mask = QStringLiteral("http://127.0.0.1:1/マスク/");
  p.m_strCoverName = QStringLiteral("ソフト & <カバー>");
  p.m_nColorID = -12;
  p.m_chCoverCode = u'B';
  p.m_dwCoverType = 2;
  // The largest unsigned value would come back wrong if the count passed through a signed integer
  // on its way out or in.
  p.m_dwPageCnt = 4294967295u;
  p.m_dwLogPeriod = 3;
  p.m_strMemberID = "never written";
  const QString path = tmp.File("Parameter.xml");
  {
    CXML xml(path, 0);
    ASSERT_EQ(SaveDefaultParam(xml, &p), 1);
    // A null structure is refused with 0. The file is read only after this call, so the checks
    // below also show that the refusal did not damage what had been saved.
    EXPECT_EQ(SaveDefaultParam(xml, nullptr), 0);
  }
  const QByteArray bytes = ac::test::ReadFile(path);
  EXPECT_TRUE(bytes.contains("<ColorID>-12</ColorID>"));
  EXPECT_TRUE(bytes.contains("<CoverType>2</CoverType>"));
  // An empty string is still written, as an empty element. Either spelling of the closing is
  // accepted, because the blank before the slash is a matter of the XML library's formatting.
  EXPECT_TRUE(bytes.contains("<URL_Upload />") || bytes.contains("<URL_Upload/>"));
  EXPECT_FALSE(bytes.contains("MemberID"));

  CXML back(path, 1);
  ST_DEFAULT_PARAM q;
  ASSERT_EQ(GetDefaultParam(back, &q, 0), 1);
  ST_DEFAULT_PARAM expect = p;
  expect.m_dwCoverType = 0;    // written, not read
  expect.m_strMemberID = "";  // read, never written
  EXPECT_EQ(q, expect);
}
