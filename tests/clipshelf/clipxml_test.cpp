// The clip-art picker's catalogue reader: folders and items, the records a
// broken or hostile catalogue leaves, and loading over HTTP.
#include "clipshelf/core/ClipXML.h"
#include "platform/CodePage.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

namespace {

using ac::test::TempFolder;

// Checks the catalogue reader from XML text to folder records. ReadCatalogue writes the text to a
// temporary file, has CClipXML load it by path and copies the outcome into a Read, so the tests
// compare plain values after reader and file are gone. The remaining tests use CClipXML directly,
// for a missing path, for HTTP and for bytes in memory. Two outcomes are kept apart: loaded tells
// whether the document could be parsed, result whether its folders could be read, so a well-formed
// catalogue with an incomplete folder gives 1 and 0.
struct Read {
  int loaded = 0;
  int result = 0;
  // Starts at -1, so a count that was never set cannot pass for the 0 of an empty catalogue.
  int count = -1;
  std::vector<CXMLFolder> folders;
  QString error;
};

Read ReadCatalogue(const QByteArray& xml) {
  TempFolder dir;
  const QString path = dir.File("ClipArtList.xml");
  // EXPECT, because the ASSERT macros return without a value and cannot be used in a function that
  // returns one.
  EXPECT_TRUE(ac::test::WriteFile(path, xml));
  Read r;
  CClipXML reader(path, 1);
  r.loaded = reader.GetLoadStatus();
  r.error = reader.ErrorText();
  // Called after a failed load as well, since the tests on broken documents check that it then
  // returns 0.
  r.result = reader.GetClipArtData(r.count, r.folders);
  return r;
}

// File and Item elements both make an item, blanks around the file name are dropped, and an item
// without a TypeID gets 0. A folder without items keeps its record, and one nested in another
// element is found in document order, so three folders come out.
TEST(ClipXml, ReadsFoldersAndItemsInOrder) {
  const Read r = ReadCatalogue(R"(<?xml version="1.0" encoding="UTF-8"?>
<ClipArts>
  <Folder Name="flower" Title="花">
    <File TypeID="12">flower01.png</File>
    <Item TypeID="007">  flower02.emf  </Item>
    <!-- a comment is no item -->
    <File>nameless.png</File>
  </Folder>
  <Folder Name="empty" Title="空"/>
  <Group><Folder Name="deep" Title="Deep"><File TypeID="-1">x.png</File></Folder></Group>
</ClipArts>)");
  ASSERT_EQ(1, r.loaded);
  ASSERT_EQ(1, r.result);
  ASSERT_EQ(3, r.count);
  ASSERT_EQ(3u, r.folders.size());
  EXPECT_EQ(u"flower", r.folders[0].m_strName);
  EXPECT_EQ(u"花", r.folders[0].m_strTitle);
  ASSERT_EQ(3u, r.folders[0].m_listFiles.size());
  EXPECT_EQ(u"flower01.png", r.folders[0].m_listFiles[0].m_strFileName);
  EXPECT_EQ(12, r.folders[0].m_listFiles[0].m_nTypeID);
  EXPECT_EQ(u"flower02.emf", r.folders[0].m_listFiles[1].m_strFileName);
  EXPECT_EQ(7, r.folders[0].m_listFiles[1].m_nTypeID);
  EXPECT_EQ(0, r.folders[0].m_listFiles[2].m_nTypeID);
  EXPECT_TRUE(r.folders[1].m_listFiles.empty());
  EXPECT_EQ(u"Deep", r.folders[2].m_strTitle);
  EXPECT_EQ(-1, r.folders[2].m_listFiles[0].m_nTypeID);
}

TEST(ClipXml, FoldersWithoutTheRootElementAreRead) {
  const Read r = ReadCatalogue(R"(<List><Folder Name="a" Title="A"><File TypeID="1">a.png</File></Folder></List>)");
  EXPECT_EQ(1, r.result);
  ASSERT_EQ(1, r.count);
  EXPECT_EQ(u"a.png", r.folders[0].m_listFiles[0].m_strFileName);
}

// The broken folder stands between two good ones, which shows where reading stops. All three
// records are counted, the first is filled, and the third stays empty although its own element is
// complete.
TEST(ClipXml, AFolderWithoutNameOrTitleEndsTheReading) {
  for (const char* broken : {R"(<Folder Name="b"/>)", R"(<Folder Title="B"/>)"}) {
    const Read r = ReadCatalogue(QByteArray("<ClipArts><Folder Name=\"a\" Title=\"A\"><File>a.png</File></Folder>") +
                                 broken + "<Folder Name=\"c\" Title=\"C\"><File>c.png</File></Folder></ClipArts>");
    SCOPED_TRACE(broken);
    EXPECT_EQ(1, r.loaded);
    EXPECT_EQ(0, r.result);
    ASSERT_EQ(3, r.count);
    ASSERT_EQ(3u, r.folders.size());
    EXPECT_EQ(u"A", r.folders[0].m_strTitle);
    EXPECT_EQ(1u, r.folders[0].m_listFiles.size());
    // The folders from the broken one on stay empty records.
    EXPECT_TRUE(r.folders[2].m_strTitle.isEmpty());
    EXPECT_TRUE(r.folders[2].m_listFiles.empty());
  }
}

TEST(ClipXml, BrokenOrMissingDocumentsFailWithTheirReason) {
  struct Case {
    const char* name;
    QByteArray xml;
  };
  // None of these is a well-formed document: an element left open, bytes that are no XML, nothing
  // at all, and a second root element.
  const Case cases[] = {
      {"unclosed", "<ClipArts><Folder Name=\"a\" Title=\"A\">"},
      {"garbage", "\x89PNG\r\n\x1a\n not xml"},
      {"empty", ""},
      {"two roots", "<a/><b/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = ReadCatalogue(c.xml);
    EXPECT_EQ(0, r.loaded);
    EXPECT_TRUE(r.error.startsWith(u"[Failed to load]\n")) << r.error.toStdString();
    EXPECT_EQ(0, r.result);
  }
  CClipXML missing(QStringLiteral("/nonexistent/ClipArtList.xml"), 1);
  EXPECT_EQ(0, missing.GetLoadStatus());
  EXPECT_TRUE(missing.ErrorText().contains(u"/nonexistent/ClipArtList.xml"));
}

TEST(ClipXml, HostileCatalogueFetchesNothingAndKeepsNamesAsText) {
  TempFolder dir;
  // The file has to exist: if the entity were expanded, SECRET would then show up in the item's
  // file name, while a missing target would let the check below pass for nothing.
  ASSERT_TRUE(ac::test::WriteFile(dir.File("secret.txt"), "SECRET"));
  const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE ClipArts [<!ENTITY e SYSTEM \"file://" +
                         dir.File("secret.txt").toUtf8() +
                         "\">]>\n<ClipArts><Folder Name=\"../up\" Title=\"..\\..\\x\">"
                         "<File TypeID=\"99999999999\">&e;/etc/passwd</File></Folder></ClipArts>";
  const Read r = ReadCatalogue(xml);
  ASSERT_EQ(1, r.result);
  ASSERT_EQ(1, r.count);
  // Names are taken as they stand; the cache refuses them later.
  EXPECT_EQ(u"../up", r.folders[0].m_strName);
  EXPECT_EQ(u"..\\..\\x", r.folders[0].m_strTitle);
  EXPECT_FALSE(r.folders[0].m_listFiles[0].m_strFileName.contains(u"SECRET"));
  EXPECT_EQ(-1, r.folders[0].m_listFiles[0].m_nTypeID);  // overflow reads as 4294967295
}

TEST(ClipXml, ShiftJisCatalogue) {
  // The title's bytes are in the encoding that the XML declaration names, so it comes back right
  // only if the reader decodes by that declaration.
  const QByteArray xml = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><ClipArts><Folder Name=\"f\" Title=\"" +
                         ac::ToCodePage(QStringLiteral("動物")) + "\"><File>a.png</File></Folder></ClipArts>";
  const Read r = ReadCatalogue(xml);
  ASSERT_EQ(1, r.result);
  EXPECT_EQ(u"動物", r.folders[0].m_strTitle);
}

TEST(ClipXml, TypeIdTexts) {
  struct Case {
    const char* text;
    int id;
  };
  // Reading skips leading blanks, takes a sign and stops at the first character that is no digit.
  // Values go through 32 unsigned bits, so 4294967295 becomes -1 and 2147483648 the smallest int.
  // 4294967296 is held at the largest value and also gives -1; it does not wrap round to 0.
  const Case cases[] = {{"007", 7}, {" 42", 42}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"+5", 5}, {"-2", -2},
                        {"4294967295", -1}, {"4294967296", -1}, {"2147483648", int(0x80000000u)}};
  for (const Case& c : cases) EXPECT_EQ(c.id, ac::ClipTypeId(c.text)) << c.text;
  EXPECT_EQ(0, ac::ClipTypeId(nullptr));
}

TEST(ClipXml, LoadsFromTheService) {
  ac::standin::StandInService service;
  ASSERT_TRUE(service.Start());
  service.SetCanned("/clip/ClipArtList.xml",
                    {200, R"(<ClipArts><Folder Name="n" Title="T"><File TypeID="3">a.png</File></Folder></ClipArts>)",
                     "text/xml"});
  CClipXML ok(QString::fromStdString(service.BaseUrl() + "/clip/ClipArtList.xml"), 1);
  int count = 0;
  std::vector<CXMLFolder> folders;
  ASSERT_EQ(1, ok.GetLoadStatus());
  ASSERT_EQ(1, ok.GetClipArtData(count, folders));
  EXPECT_EQ(3, folders[0].m_listFiles[0].m_nTypeID);

  // Nothing was set for this path, so the service answers 404, and the error text has to carry
  // that status.
  CClipXML missing(QString::fromStdString(service.BaseUrl() + "/clip/Missing.xml"), 1);
  EXPECT_EQ(0, missing.GetLoadStatus());
  EXPECT_TRUE(missing.ErrorText().contains(u"404"));
  EXPECT_EQ(0, missing.GetClipArtData(count, folders));
}

}  // namespace

namespace {

TEST(ClipXml, ReadsFromMemoryToo) {
  CClipXML xml(QString(), 0);
  ASSERT_EQ(1, xml.LoadFromBytes(R"(<ClipArts><Folder Name="n" Title="T"><File TypeID="4">a.png</File></Folder></ClipArts>)"));
  int count = 0;
  std::vector<CXMLFolder> folders;
  ASSERT_EQ(1, xml.GetClipArtData(count, folders));
  EXPECT_EQ(4, folders[0].m_listFiles[0].m_nTypeID);
  // A failed load on the same reader replaces the earlier good one: the status and GetClipArtData
  // both fall to 0, and the folder read before is not offered again.
  EXPECT_EQ(0, xml.LoadFromBytes("<ClipArts>"));
  EXPECT_EQ(0, xml.GetLoadStatus());
  EXPECT_EQ(0, xml.GetClipArtData(count, folders));
}

}  // namespace
