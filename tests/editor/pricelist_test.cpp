// The price list: the script written for the book chooser (golden text from
// a small list with every act value, a sale and escaping), the number
// format, the size labels, the cover lookups and the item pictures against
// the stand-in.
#include "editor/PriceList.h"

#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Copies UTF-16 units into a fixed array whose size N the compiler takes from the argument. Text
// longer than N - 1 units is cut, so the terminator always fits: a 10-unit text in an 8-unit array
// keeps 7 units and the zero. Units after the terminator keep their old content.
template <size_t N>
void Put(char16_t (&buffer)[N], const QString& text) {
  const qsizetype n = std::min<qsizetype>(text.size(), qsizetype(N) - 1);
  for (qsizetype i = 0; i < n; ++i) buffer[i] = text[i].unicode();
  buffer[n] = 0;
}

// Filled by position in the braces below, so the order of the fields is part of every fixture row:
// the four prices first, sale flag, size, direction, picture, book type last. Reordering them
// would silently swap values of like type.
struct ItemSpec {
  float base, unit, baseSale, unitSale;
  int sale;
  const char* size;
  char16_t direction;
  QString img;
  int bookType;
};

// Appends one kind and returns a pointer into it for later changes. The list owns the kind through
// a unique_ptr, so the pointer survives further AddKind calls, even when the list grows, but not
// the list itself.
ST_XML_PRICE_KIND* AddKind(PriceKindList& list, char16_t code, int color, int kid, int act, const QString& name,
                            const QString& title, const QString& subtitle, const std::vector<ItemSpec>& items) {
  auto kind = std::make_unique<ST_XML_PRICE_KIND>();
  kind->cMainCode = code;
  kind->nColorID = color;
  kind->nKindID = kid;
  kind->nActive = act;
  Put(kind->szName, name);
  Put(kind->szTitle, title);
  Put(kind->szSubTitle, subtitle);
  for (const ItemSpec& s : items) {
    auto item = std::make_unique<ST_XML_PRICE>();
    item->fBase = s.base;
    item->fUnit = s.unit;
    item->fBaseSale = s.baseSale;
    item->fUnitSale = s.unitSale;
    item->nSaleFlag = s.sale;
    Put(item->szSizeText, QString::fromLatin1(s.size));
    item->cDirection = s.direction;
    // The same address goes into all three picture fields; a test that must tell them apart
    // overwrites one afterwards.
    Put(item->szImgItem, s.img);
    Put(item->szImgInfo, s.img);
    Put(item->szImgThum, s.img);
    item->dwBookType = uint32_t(s.bookType);
    kind->items.push_back(std::move(item));
  }
  list.push_back(std::move(kind));
  return list.back().get();
}

// Covers the act values 0, 1 and 2, two kinds sharing code C and colour 0, a sale item, an item
// that must be left out, and a title full of characters that need escaping. The golden script and
// the cover lookups both depend on these values, so a change here affects both tests.
PriceKindList Fixture() {
  PriceKindList list;
  const QString web = QStringLiteral("http://img.example/p/");
  AddKind(list, u'C', 0, 1, 1, "skin1", "プリント表紙", "ソフト",
          {{1000, 150, 0, 0, 0, "4x6", u'h', web + "a.jpg", 0},
           {0, 100, 0, 0, 0, "5x7", u'h', web + "skip.jpg", 2},
           {2000, 100, 1500, 50, 1, "A4", u'v', web + "b.jpg", 7}});
  AddKind(list, u'C', 0, 2, 1, "skin2", "Second", "", {{500, 10, 0, 0, 0, "8x8", u'r', web + "c.jpg", 5}});
  AddKind(list, u'L', 3, 16, 2, "leather", "Leather", "", {{100, 1, 0, 0, 0, "A4", u'h', web + "d.jpg", 6}});
  AddKind(list, u'S', 5, 4, 0, "brown", "Off", "", {{100, 1, 0, 0, 0, "A4", u'h', web + "off.jpg", 6}});
  AddKind(list, u'F', 1, 9, 1, "oak", "It's \"x\"\\", "</script>\n", {{1, 1, 0, 0, 0, "6x8", u'h', web + "e.jpg", 11}});
  return list;
}

TEST(PriceScript, GoldenScript) {
  PriceKindList list = Fixture();
  QStringList asked;
  // The callback stands in for the download: it records each address asked for and answers with
  // the part after the last slash under ./files/, so this test needs no service.
  const QByteArray script = ac::BuildPriceScript(list, [&](const QString& url) {
    asked << url;
    return "./files/" + url.mid(url.lastIndexOf('/') + 1);
  });
  // The key is the code plus the colour in two digits, C and 0 giving C00. Both C kinds share one
  // heading and one running index: the left-out 5x7 item uses no number, so b.jpg is 1 and c.jpg
  // of the second kind is 2. Prices fit base plus 16 units: 1000 + 16 x 150 = 3,400; on sale 2000
  // + 16 x 100 = 3,600 is struck through beside 1500 + 16 x 50 = 2,300. An empty subtitle still
  // leaves the joining space, as in 'Second '.
  const QString expected = QStringLiteral(
      "var item_arrs = {};\r\n"
      "\r\nitem_arrs['C00'] = {};\r\n\r\n"
      "item_arrs['C00']['0'] = ['1', 'h', '4x6', './files/a.jpg', 'はがき(KG)/横/15X10cm', '3,400円 ～', '', "
      "'プリント表紙 ソフト'];\r\n"
      "item_arrs['C00']['1'] = ['1', 'v', 'A4', './files/b.jpg', 'A4/縦/21X30cm', "
      "'<span style=\\\"color:#999;text-decoration:line-through\\\">3,600円</span>&nbsp;&nbsp;"
      "<span style=\\\"color:red;\\\">2,300円 ～</span>', '', 'プリント表紙 ソフト'];\r\n"
      "\r\n\r\n"
      "item_arrs['C00']['2'] = ['2', 'r', '8x8', './files/c.jpg', 'SQ21/正方形/21X21cm', '660円 ～', '', 'Second '];\r\n"
      "\r\n\r\n"
      "\r\nitem_arrs['L03'] = {};\r\n\r\n"
      "\r\n\r\n"
      "\r\n\r\n"
      "\r\nitem_arrs['F01'] = {};\r\n\r\n"
      "item_arrs['F01']['0'] = ['9', 'h', '6x8', './files/e.jpg', 'A5/縦/21X15cm', '17円 ～', '', "
      "'It\\'s \\\"x\\\"\\\\ </script>\\n'];\r\n"
      "\r\n\r\n");
  ASSERT_TRUE(script.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(QString::fromUtf8(script.mid(3)), expected);
  // Pictures of offered kinds only (act 2 too), never of a skipped item.
  EXPECT_EQ(asked, QStringList({"http://img.example/p/a.jpg", "http://img.example/p/b.jpg", "http://img.example/p/c.jpg",
                                "http://img.example/p/d.jpg", "http://img.example/p/e.jpg"}));
  // With no kinds the result has no bytes at all, not even the byte order mark or the opening var
  // line.
  EXPECT_TRUE(ac::BuildPriceScript({}, {}).isEmpty());
}

TEST(PriceScript, NumbersLabelsAndEscapes) {
  // 999 and 1000 sit on either side of the first comma, and -1000 shows that the sign stays in
  // front of the grouped digits.
  const std::pair<long long, const char*> numbers[] = {
      {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {3400, "3,400"}, {1234567, "1,234,567"}, {-1000, "-1,000"}};
  for (const auto& [v, text] : numbers) EXPECT_EQ(ac::FormatPriceNumber(v), text);
  EXPECT_EQ(ac::ItemPrice(1000, 150), 3400);
  // The fraction is dropped, not rounded: 10.9 gives 10.
  EXPECT_EQ(ac::ItemPrice(10.9f, 0), 10);

  struct Label {
    const char* size;
    char16_t dir;
    int text;  // 0: empty
  };
  // Matching is case-sensitive, so "a4" gets no label although "A4" does. For 6x8 the direction
  // makes no difference; for 4x6, 5x7, B5 and A4 it picks between two texts.
  const Label labels[] = {{"4x6", u'h', 533}, {"4x6", u'v', 534}, {"5x7", u'h', 535}, {"5x7", u'v', 536},
                          {"6x6", u'h', 537}, {"8x8", u'v', 538}, {"10x10", u'h', 539}, {"B5", u'h', 540},
                          {"B5", u'v', 541},  {"A4", u'h', 542},  {"A4", u'v', 543},   {"6x8", u'h', 534},
                          {"6x8", u'v', 534}, {"a4", u'h', 0},    {"", u'h', 0}};
  for (const Label& l : labels)
    EXPECT_EQ(ac::GetSizeText(QString::fromLatin1(l.size), QChar(l.dir)), l.text ? LoadFormatString(l.text) : QString())
        << l.size;
  // U+2028 counts as a line end inside string literals in older JavaScript, so it is written as an
  // escape like the control character 0x01, with four hex digits.
  EXPECT_EQ(ac::JsStringLiteral(QStringLiteral("a'b\"c\\d\ne\r\x01\u2028")), "a\\'b\\\"c\\\\d\\ne\\r\\u0001\\u2028");
}

TEST(PriceList, CoverLookups) {
  ac::PriceList prices;
  prices.m_lstPriceKind = Fixture();
  struct Case {
    const char* name;
    char16_t code;
    QString cover;
    int act, kid;
  };
  // The first two rows show that the lookups differ for code C: IsAct accepts any name, while
  // GetCoverKid still needs the right one and gives 0 for "whatever". The "brown" row shows that a
  // kind with act 0 still yields its kid, 4.
  const Case cases[] = {
      {"printed cover of any name finds the first printed kind", u'C', "whatever", 1, 0},
      {"printed cover by its name", u'C', "skin2", 1, 2},
      {"material cover by code and name", u'L', "leather", 2, 16},
      {"not sold", u'S', "brown", 0, 4},
      {"unknown", u'Z', "none", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ST_DEFAULT_PARAM p;
    p.m_chCoverCode = QChar(c.code);
    p.m_strCoverName = c.cover;
    EXPECT_EQ(prices.IsAct(p), c.act);
    EXPECT_EQ(prices.GetCoverKid(p), c.kid);
  }
  ac::PriceList empty;
  ST_DEFAULT_PARAM p;
  p.m_chCoverCode = QChar(u'C');
  EXPECT_EQ(empty.IsAct(p), 0);
}

// GoogleTest builds a new fixture object for each test, so service, recorded prompts and folder
// start fresh. The service base, connectivity state, time limit and prompter are set through free
// functions and outlive the object, which is why TearDown has to reset them.
class PricePictures : public ::testing::Test {
protected:
  void SetUp() override {
    // Must come first, since BaseUrl is read from the running service two lines on.
    ASSERT_TRUE(m_service.Start());
    qunsetenv("ALBUMCRAFT_SERVICE");
    ac::SetServiceBase(QString::fromStdString(m_service.BaseUrl()));
    ac::ResetConnectivityState();
    ac::http::SetTimeLimitForTesting(3000);
    ac::SetPrompter(&m_prompter);
  }
  void TearDown() override {
    // m_prompter is destroyed with the fixture right after TearDown, so the pointer handed out in
    // SetUp is withdrawn here.
    ac::SetPrompter(nullptr);
    ac::http::SetTimeLimitForTesting(0);
    ac::SetServiceBase(QString());
    ac::ResetConnectivityState();
    m_service.Stop();
  }
  ac::standin::StandInService m_service;
  ac::ScriptedPrompter m_prompter;
  QTemporaryDir m_dir;
};

TEST_F(PricePictures, DownloadedOnceAndNamesStayInTheirFolder) {
  m_service.SetCanned("/img/a.jpg", {200, "JPEGDATA", "image/jpeg"});
  // Neither Book nor files exists yet; the first ItemPicturePath call has to create them.
  const QString files = m_dir.filePath("Book/files");
  const QString url = QString::fromStdString(m_service.BaseUrl()) + "/img/a.jpg";
  // The result is relative to the book folder, where price.js is written, while the copy itself
  // lands in the files folder passed in.
  EXPECT_EQ(ac::ItemPicturePath(url, files), "./files/a.jpg");
  // Reads from disk on each call; a file that cannot be opened gives an empty array, which fails
  // the comparisons below.
  auto content = [&] {
    QFile f(files + "/a.jpg");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  EXPECT_EQ(content(), "JPEGDATA");
  // The same length on the server: the copy is kept, not fetched again.
  m_service.SetCanned("/img/a.jpg", {200, "JPEGDAT2", "image/jpeg"});
  // JPEGDATA and JPEGDAT2 are both 8 bytes, so the old content must remain; NEWJPEGDATA below has
  // 11 and replaces it.
  EXPECT_EQ(ac::ItemPicturePath(url, files), "./files/a.jpg");
  EXPECT_EQ(content(), "JPEGDATA");
  // Another length: fetched again.
  m_service.SetCanned("/img/a.jpg", {200, "NEWJPEGDATA", "image/jpeg"});
  EXPECT_EQ(ac::ItemPicturePath(url, files), "./files/a.jpg");
  EXPECT_EQ(content(), "NEWJPEGDATA");
  // A picture that cannot be fetched is named by its address.
  const QString missing = QString::fromStdString(m_service.BaseUrl()) + "/img/none.jpg";
  EXPECT_EQ(ac::ItemPicturePath(missing, files), missing);
  // Names that are no plain file names, and addresses that are no web addresses, give nothing.
  for (const QString& bad : {QString::fromStdString(m_service.BaseUrl()) + "/img/..", QString("javascript:alert(1)"),
                             QString("file:///etc/passwd"), QString()})
    EXPECT_TRUE(ac::ItemPicturePath(bad, files).isEmpty()) << bad.toStdString();
  // Neither the failed download nor the refused addresses may leave a file behind.
  EXPECT_EQ(QDir(files).entryList(QDir::Files), QStringList({"a.jpg"}));
}

TEST_F(PricePictures, ScriptFileWrittenWithBom) {
  PriceKindList list;
  AddKind(list, u'C', 0, 1, 1, "skin1", "T", "", {{1000, 150, 0, 0, 0, "4x6", u'h', QString(), 0}});
  const QString book = m_dir.filePath("Book");
  EXPECT_EQ(ac::PriceList::CreatePriceScript(list, book, book + "/files"), 1);
  QFile f(book + "/price.js");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFvar item_arrs = {};\r\n"));
  // A file opened in text mode on Windows would turn each \r\n into \r\r\n; the script already
  // carries its own line ends.
  EXPECT_FALSE(bytes.contains("\r\r"));
  // An empty list returns 0 and writes no price.js, in line with BuildPriceScript giving no bytes.
  EXPECT_EQ(ac::PriceList::CreatePriceScript({}, m_dir.filePath("Other"), m_dir.filePath("Other/files")), 0);
  EXPECT_FALSE(QFile::exists(m_dir.filePath("Other/price.js")));
}

}  // namespace

namespace {

TEST_F(PricePictures, MaterialCoverNoticeAndPicture) {
  const QByteArray home = qgetenv("HOME"), dataHome = qgetenv("XDG_DATA_HOME");
  // Sends the downloaded covers into the temporary folder. XDG_DATA_HOME is cleared as well,
  // because on Linux it takes precedence over HOME for the data location.
  qputenv("HOME", m_dir.path().toLocal8Bit());
  qunsetenv("XDG_DATA_HOME");
  const QString base = QString::fromStdString(m_service.BaseUrl());
  m_service.SetCanned("/img/oak_thumb.jpg", {200, "THUMB", "image/jpeg"});
  m_service.SetCanned("/img/oak_full.jpg", {200, "FULLPICTURE", "image/jpeg"});
  ac::PriceList prices;
  // kid 16 tells its kinds apart by colour; another kid matches by name alone.
  ST_XML_PRICE_KIND* other = AddKind(prices.m_lstPriceKind, u'L', 5, 16, 1, "oak", "Oak 5", "",
                                      {{1, 1, 0, 0, 0, "A4", u'h', base + "/img/none.jpg", 6}});
  Put(other->szMessage, QStringLiteral("not this one"));
  ST_XML_PRICE_KIND* oak = AddKind(prices.m_lstPriceKind, u'L', 3, 16, 1, "oak", "Oak 3", "",
                                    {{1, 1, 0, 0, 0, "A4", u'h', base + "/img/oak_full.jpg", 6}});
  // Gives the thumbnail its own address, so the two GetLeatherCoverPath calls can be told apart by
  // the bytes they store.
  Put(oak->items[0]->szImgThum, base + "/img/oak_thumb.jpg");
  Put(oak->szMessage, QStringLiteral("Oak takes two weeks"));

  // Colour 3 selects the second oak kind, although the colour 5 kind comes first in the list and
  // has the same name. Book type 6 matches that kind's only item.
  ST_DEFAULT_PARAM p;
  p.m_dwCoverType = 1;
  p.m_strCoverName = "oak";
  p.m_nColorID = 3;
  p.m_dwBookType = 6;
  prices.LeatherCoverUseCheck(p);
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages()[0].text, "Oak takes two weeks");

  // True asks for the thumbnail and false for the full picture. They must land in different
  // folders, so neither can overwrite the other.
  const QString thumb = prices.GetLeatherCoverPath(p, true);
  const QString full = prices.GetLeatherCoverPath(p, false);
  ASSERT_FALSE(thumb.isEmpty());
  ASSERT_FALSE(full.isEmpty());
  EXPECT_TRUE(thumb.startsWith(m_dir.path()));
  EXPECT_NE(QFileInfo(thumb).path(), QFileInfo(full).path());  // images and images_src
  QFile t(thumb), f(full);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(t.readAll(), "THUMB");
  EXPECT_EQ(f.readAll(), "FULLPICTURE");

  // Printed and hard covers have no picture; nor has a book type the kind lacks.
  for (const char* name : {"skin1", "diy"}) {
    // Works on a copy, so only the cover name differs from the request that succeeded above.
    ST_DEFAULT_PARAM q = p;
    q.m_strCoverName = name;
    EXPECT_TRUE(prices.GetLeatherCoverPath(q, true).isEmpty()) << name;
  }
  p.m_dwBookType = 2;
  EXPECT_TRUE(prices.GetLeatherCoverPath(p, true).isEmpty());
  p.m_dwCoverType = 0;
  // Drops the notice recorded earlier; without this the emptiness check below would fail whatever
  // the second call did.
  m_prompter.Clear();
  prices.LeatherCoverUseCheck(p);
  EXPECT_TRUE(m_prompter.Messages().empty());
  qputenv("HOME", home);
  if (!dataHome.isEmpty()) qputenv("XDG_DATA_HOME", dataHome);
}

}  // namespace
