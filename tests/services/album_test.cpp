// The album data file: reader, writer and their round trip.
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/xml/AlbumData.h"
#include "services/xml/AlbumFile.h"
#include "services/xml/DefaultParam.h"
#include "services/xml/ParamFile.h"
#include "services/xml/XML.h"
#include "tests/support/RecordedNotices.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>


namespace {

// Checks how album XML becomes page records and how page records become album XML again. Most
// tests write a small document or take a fixture, load it through CXML, pass it to GetTemplateData
// and compare the records that come out; the writer's tests go the other way through
// SaveTemplateData and parse or reread the saved file. A read has three outcomes here: -1 for text
// that does not load, 0 for content the reader refuses, 1 for success, and a refused album still
// leaves page records to inspect. Notices reach a scripted prompter, so a test can also tell
// whether a failure was reported or stayed silent.
constexpr int kMax = 1 << 30;

// Shared ground of the album tests: a prompter that records messages, a temporary folder, and
// helpers that go through real files on disk. googletest builds a new object for each test, so
// neither messages nor files carry over from one test to the next.
class AlbumTest : public ::testing::Test {
protected:
  // The program keeps a pointer to this fixture's own prompter, so TearDown has to clear it before
  // the fixture, and the prompter with it, is destroyed.
  void SetUp() override { ac::SetPrompter(&prompter); }
  void TearDown() override { ac::SetPrompter(nullptr); }

  // Reads an album document given as text; the result of the reader, or -1
  // when the text did not load.
  int Read(const QByteArray& text, ST_XML_TEMPLATEDATA* d, int templateMode = 0) {
    // The same file name is used for every call, so a second Read in one test replaces the first
    // document. The records filled by the earlier call remain usable, since the CXML that produced
    // them is already gone when Read returns.
    const QString path = tmp.File("in.xml");
    // EXPECT and not ASSERT: a fatal googletest assertion returns without a value and does not
    // compile in a function that returns int.
    EXPECT_TRUE(ac::test::WriteFile(path, text));
    // The second argument is 1 where an existing file is to be loaded; the tests pass 0 where a
    // document starts out empty.
    CXML xml(path, 1);
    // -1 lies outside the reader's own results 0 and 1, so a table of cases can tell text that is
    // not well formed from well-formed text that the reader turns down.
    if (!xml.m_bLoadStatus) return -1;
    return GetTemplateData(xml, d, templateMode);
  }
  // Wraps the body in a single page of type 0. No EditZoom is given, so the coordinates in the
  // expected records are those written in the body, undivided.
  int ReadPage(const QByteArray& pageBody, ST_XML_TEMPLATEDATA* d, int templateMode = 0) {
    return Read("<TemplateData><Page PageType=\"0\">" + pageBody + "</Page></TemplateData>", d, templateMode);
  }
  // Writes the pages with the writer; 1 when saved.
  int Write(std::vector<ST_XML_PAGEDATA>* pages, const QString& path, const ST_XML_TEMPLATEDATA* values = nullptr) {
    // Stands in for the album values when the caller passes none. As a named object it makes both
    // branches of the conditional below lvalues of one type, so the chosen album is referred to
    // and not copied.
    const ST_XML_TEMPLATEDATA defaults;
    ST_XML_SAVEDATA save = SaveDataOf(values ? *values : defaults, pages);
    CXML xml(path, 0);
    return SaveTemplateData(xml, &save);
  }

  // Tests of silent paths expect Messages() to be empty, and tests of reported failures expect
  // exactly one entry, so code that reports twice is noticed as well.
  ac::ScriptedPrompter prompter;
  PromptedNotices notices;  // what services/ reports, shown as the program shows it
  ac::test::TempFolder tmp;
};

// The attribute names of an element, in order, and of its children.
QStringList AttributeNames(pugi::xml_node e) {
  QStringList names;
  for (pugi::xml_attribute a : e.attributes()) names << a.name();
  return names;
}
QStringList ChildNames(pugi::xml_node e) {
  // children() visits nodes of every type and a text node has an empty name, so comparing this
  // list with a list of element names also shows that no stray text stands between the elements.
  QStringList names;
  for (pugi::xml_node c : e.children()) names << c.name();
  return names;
}

// A picture record with valid 100 by 100 rectangles, which a test then changes where it needs to.
// The path goes into FileName exactly as given, so that the writer's shortening of it can be seen
// in the saved file. The caller owns the record and moves it into a page's list.
std::unique_ptr<ST_XML_IMAGEDATA> Image(uint32_t type, const QString& path) {
  auto r = std::make_unique<ST_XML_IMAGEDATA>();
  r->ImageType = type;
  r->FileName = path;
  r->LayoutRect = {0, 0, 100, 100};
  r->ImageRect = {0, 0, 100, 100};
  return r;
}

// The nine attributes that pictures and frames of every type tested here share, in the order they
// are written. They stand just before LayoutRect; the lists they are joined to are compared in
// order, so moving one of them fails the test.
const QStringList kMaskAndLine = {"MaskIndex", "MaskType", "MaskRect", "MaskRotateType", "lineStyle",
                                  "linePos", "lineColor", "lineDepth", "linePadding"};

}  // namespace

TEST_F(AlbumTest, FullAlbumReadsEveryValue) {
  CXML xml(ac::test::FixturePath("album/full.xml"), 1);
  ASSERT_EQ(xml.m_bLoadStatus, 1);
  ST_XML_TEMPLATEDATA d;
  ASSERT_EQ(GetTemplateData(xml, &d, 0), 1);
  EXPECT_EQ(d.BookType, 3u);
  EXPECT_EQ(d.CoverID, "CV-2041");
  EXPECT_EQ(d.ThemeURL, QStringLiteral("http://albumcraft.corvela.example/photobook/theme/桜.xml"));
  EXPECT_EQ(d.EditZoom, 1.0f);
  EXPECT_EQ(d.FaceName, QStringLiteral("ＭＳ Ｐゴシック"));
  EXPECT_EQ(d.FontSize, 14u);
  EXPECT_EQ(d.FontColor, 255u);
  // A fatal check, as are the list sizes further down: the lines after it index into the list, and
  // going on with fewer entries would read past its end.
  ASSERT_EQ(d.PageCount(), 3);

  const ST_XML_PAGEDATA& cover = d.Pages[0];
  EXPECT_EQ(cover.PageType, 1);
  ASSERT_EQ(cover.ImageList.size(), 3u);
  // The expected record starts from the record's own defaults and gets the values of the fixture,
  // then is compared in one step with its equality operator. A new field that takes part in that
  // comparison needs its expected value here if the fixture sets it.
  ST_XML_IMAGEDATA photo;
  photo.ImageType = 1;
  photo.ClipType = 2;
  photo.FilePath = QStringLiteral("C:\\Users\\花子\\Pictures\\旅行 2012.jpg");
  photo.FileName = QStringLiteral("\\旅行 2012.jpg");
  photo.Angle = -12.5f;
  photo.ImageRect = {-120, -80, 2480, 1720};
  photo.CropRect = {10, 20, 2610, 1820};
  photo.RotateType = 1;
  photo.Effect = 2;
  photo.Contrast = 110;
  photo.Transparancy = 90;
  photo.Brightness = 95;
  photo.Saturation = 120;
  photo.ColorTemp = -30;
  photo.Straight = 40;
  photo.MaskIndex = 3;
  photo.MaskType = "PNG";
  photo.MaskRect = {0, 0, 400, 300};
  photo.MaskRotateType = 4;
  photo.lineStyle = 1;
  photo.linePos = 2;
  photo.lineColor = 16711680;
  photo.lineDepth = 12.5f;
  photo.linePadding = 4.0f;
  photo.LayoutRect = {-47, -47, 2453, 1753};
  photo.ShowAlarm = 1;
  photo.Error = QStringLiteral("顔が赤い");
  photo.nAlarm = 1;
  photo.nTotal = 3;
  EXPECT_EQ(*cover.ImageList[0], photo);

  const ST_XML_IMAGEDATA& server = *cover.ImageList[1];
  EXPECT_EQ(server.FileURL, "http://albumcraft.corvela.example/images/fg/flower.jpg");
  EXPECT_EQ(server.FileName, "\\flower.jpg");
  EXPECT_EQ(server.RotateType, 1u);
  EXPECT_EQ(server.MaskRotateType, 7u);  // the older RotateType turns the mask with the picture
  // From here on the picture shows the values used when the correction and line attributes are not
  // given: contrast 100, line colour 0x8186F4, line depth 0. The case "picture defaults" in
  // ReaderRules checks the same values with an inline document.
  EXPECT_EQ(server.Contrast, 100u);
  EXPECT_EQ(server.lineColor, 0x8186F4u);
  EXPECT_EQ(server.lineDepth, 0.0f);
  EXPECT_EQ(server.ShowAlarm, 0u);

  // An empty frame: apart from its layout rectangle and the two line values of zero, it must equal
  // a newly made record, so nothing of the pictures read before it may leak into it.
  ST_XML_IMAGEDATA frame;
  frame.LayoutRect = {4200, 100, 5000, 900};
  frame.lineDepth = 0.0f;
  frame.linePadding = 0.0f;
  EXPECT_EQ(*cover.ImageList[2], frame);

  ASSERT_EQ(cover.ClipArtList.size(), 2u);
  EXPECT_EQ(cover.ClipArtList[0]->FileName, QStringLiteral("ハート.png"));
  EXPECT_EQ(cover.ClipArtList[0]->ClipType, 1u);
  EXPECT_EQ(cover.ClipArtList[0]->RotateType, 2u);
  EXPECT_EQ(cover.ClipArtList[0]->Angle, 15.0f);
  EXPECT_EQ(cover.ClipArtList[0]->ImageRect, (RECT{500, 500, 800, 800}));
  // A clip art with an empty name is still a record and keeps its place in the list; it is not
  // skipped the way an empty text is.
  EXPECT_EQ(cover.ClipArtList[1]->ImageType, 5u);
  EXPECT_EQ(cover.ClipArtList[1]->FileName, "");

  ASSERT_EQ(cover.QRCodeList.size(), 1u);
  EXPECT_EQ(cover.QRCodeList[0]->ImageType, 0x100u);
  EXPECT_EQ(cover.QRCodeList[0]->URL, QStringLiteral("https://example.com/アルバム?id=1&p=2"));
  EXPECT_EQ(cover.QRCodeList[0]->LayoutRect, (RECT{5000, 2000, 5400, 2400}));

  ASSERT_TRUE(cover.Title);
  EXPECT_EQ(cover.Title->Shadow, 1);
  // Only the end of the RTF is compared, which is enough to show that the Japanese letters and the
  // closing group arrive whole.
  EXPECT_TRUE(cover.Title->Text.endsWith(QStringLiteral("私たちの旅\\par}")));

  ASSERT_EQ(cover.TextList.size(), 1u);  // the empty text is skipped
  const ST_XML_TEXTDATA& text = *cover.TextList[0];
  EXPECT_EQ(text.Left, -30);
  EXPECT_EQ(text.Top, 200);
  EXPECT_EQ(text.Width, 1200u);
  EXPECT_EQ(text.Height, 300u);
  EXPECT_EQ(text.Angle, 5.0f);
  EXPECT_EQ(text.Shadow, 1);
  EXPECT_EQ(text.Extend, 1);
  EXPECT_TRUE(text.Text.contains(QStringLiteral("夏休み　2012")));

  EXPECT_EQ(cover.LeftBg.Color, 16777215u);
  EXPECT_EQ(cover.LeftBg.Image.FileName, QStringLiteral("\\bg_左.jpg"));
  EXPECT_EQ(cover.LeftBg.WrapMode, 0u);
  EXPECT_EQ(cover.RightBg.Color, 12632256u);
  EXPECT_EQ(cover.RightBg.Image.FileName, "");
  // 4 is also what a background gets when it has no WrapMode, as the case "one background half"
  // shows.
  EXPECT_EQ(cover.RightBg.WrapMode, 4u);

  EXPECT_EQ(d.Pages[1].PageType, 2);
  EXPECT_FALSE(d.Pages[1].Title);
  EXPECT_EQ(d.Pages[1].LeftBg.Color, 0u);
  EXPECT_EQ(d.Pages[1].RightBg.Image.FileName, "\\inside.png");

  const ST_XML_PAGEDATA& spread = d.Pages[2];
  EXPECT_EQ(spread.PageType, 0);
  ASSERT_EQ(spread.TextList.size(), 1u);
  // The text arrives with its markup characters restored: < and & are plain letters of the RTF
  // here, not XML.
  EXPECT_EQ(spread.TextList[0]->Text, "{\\rtf1 plain <text> & more\\par}");
  EXPECT_EQ(spread.TextList[0]->Top, -15);
  EXPECT_EQ(spread.LeftBg.Color, 65280u);  // halves are found by LeftImage, not by order
  EXPECT_EQ(spread.RightBg.Color, 8421504u);

  // Stands at the end because it empties the page list: cover, server, text and spread refer into
  // d.Pages and must not be used after it.
  ReleaseTemplateData(&d);
  EXPECT_EQ(d.PageCount(), 0);
}

TEST_F(AlbumTest, ReadWriteReadGivesTheSameAlbum) {
  CXML xml(ac::test::FixturePath("album/full.xml"), 1);
  ST_XML_TEMPLATEDATA first;
  ASSERT_EQ(GetTemplateData(xml, &first, 0), 1);

  const QString path = tmp.File("albumcraft.xml");
  // The album itself is passed as the third argument so that book type, cover, theme and font are
  // saved too; without it Write would take them from a default album and the comparisons below
  // would fail.
  ASSERT_EQ(Write(&first.Pages, path, &first), 1);
  ST_XML_TEMPLATEDATA second;
  {
    CXML back(path, 1);
    ASSERT_EQ(back.m_bLoadStatus, 1);
    ASSERT_EQ(GetTemplateData(back, &second, 0), 1);
  }
  EXPECT_EQ(second.BookType, first.BookType);
  EXPECT_EQ(second.CoverID, first.CoverID);
  EXPECT_EQ(second.ThemeURL, first.ThemeURL);
  EXPECT_EQ(second.FaceName, first.FaceName);
  EXPECT_EQ(second.FontSize, first.FontSize);
  EXPECT_EQ(second.FontColor, first.FontColor);
  ASSERT_EQ(second.PageCount(), first.PageCount());
  // Pages are compared whole, lists and their order included. The trace adds the page index, since
  // a failed comparison of two records says nothing about where they differ.
  for (int i = 0; i < first.PageCount(); ++i) EXPECT_TRUE(second.Pages[size_t(i)] == first.Pages[size_t(i)]) << "page " << i;

  // Writing what was read back gives the same bytes: nothing creeps from save to save.
  const QString again = tmp.File("again.xml");
  // Comparing records alone would miss a value that changes in the file but reads back equal, such
  // as a number written in another form. Saving the second album and comparing bytes catches that
  // drift.
  ASSERT_EQ(Write(&second.Pages, again, &second), 1);
  EXPECT_EQ(ac::test::ReadFile(again), ac::test::ReadFile(path));
  EXPECT_TRUE(ac::test::ReadFile(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(AlbumTest, WriterElementsAndAttributesInTheirOrder) {
  // Two pages between them cover what the writer decides: which objects are left out, which
  // attributes depend on the kind of picture, and the order of everything.
  std::vector<ST_XML_PAGEDATA> pages(2);
  ST_XML_PAGEDATA& cover = pages[0];
  cover.PageType = 1;
  auto photo = Image(1, "/home/user/.local/share/Corvela/albumcraft/Temp/images/p.jpg");
  // 9 lies outside the turns 0 to 7, so the writer must store 0 instead.
  photo->RotateType = 9;
  // Taken before the move below. Moving a unique_ptr hands on ownership but leaves the record at
  // its address, so this pointer stays valid as long as the page keeps the record.
  ST_XML_IMAGEDATA* photoRecord = photo.get();
  cover.ImageList.push_back(std::move(photo));
  cover.Title = std::make_unique<ST_XML_TEXTDATA>();
  cover.Title->Text = "{\\rtf1 title}";
  // Only the left half gets a picture, so the two BgImage elements show the difference: FileName
  // and WrapMode are written with a picture and left out without one.
  cover.LeftBg.Image.FileName = "\\bg.jpg";

  ST_XML_PAGEDATA& spread = pages[1];
  spread.ImageList.push_back(Image(0, ""));                // an empty frame
  spread.ImageList.push_back(Image(3, ""));                // a frame of a service picture type
  spread.ClipArtList.push_back(Image(4, "\\stamp.png"));   // clip art with a picture
  spread.QRCodeList.push_back(std::make_unique<ST_XML_QRCODEDATA>());  // no text: not written
  spread.QRCodeList.push_back(std::make_unique<ST_XML_QRCODEDATA>());
  spread.QRCodeList.back()->URL = "https://example.com/";
  spread.TextList.push_back(std::make_unique<ST_XML_TEXTDATA>());       // written, though empty
  spread.Title = std::make_unique<ST_XML_TEXTDATA>();                  // empty title: not written

  const QString path = tmp.File("order.xml");
  ASSERT_EQ(Write(&pages, path), 1);
  // The writer changes the caller's record as well as the file, so after a save the album in
  // memory and the album on disk agree. Code that saves must therefore expect its pages to be
  // modified.
  EXPECT_EQ(photoRecord->RotateType, 0u);  // corrected where it is written

  // The file is parsed with pugixml directly and not with the album reader, which accepts
  // attributes in whatever order and fills in missing ones, and so could not show what was really
  // written.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(path.toUtf8().constData()));
  const pugi::xml_node root = doc.child("TemplateData");
  // EditZoom is not among the elements. The reader has already divided positions by it, so a saved
  // album must read back at zoom 1; writing the old zoom would shrink or enlarge the layout at
  // each save.
  EXPECT_EQ(ChildNames(root), (QStringList{"BookType", "CoverID", "ThemeURL", "DefaultFont", "Page", "Page"}));
  EXPECT_EQ(AttributeNames(root.child("DefaultFont")), (QStringList{"FaceName", "FontSize", "FontColor"}));
  const pugi::xml_node page1 = root.child("Page");
  EXPECT_EQ(AttributeNames(page1), QStringList{"PageType"});
  EXPECT_EQ(ChildNames(page1), (QStringList{"Image", "Title", "BgImage", "BgImage"}));
  const pugi::xml_node image = page1.child("Image");
  // Fifteen picture attributes, then the nine of mask and line, then LayoutRect. The turn is
  // written as ImageRotateType, not under the name RotateType, which the reader treats differently
  // because it also affects the mask.
  EXPECT_EQ(AttributeNames(image), QStringList({"ImageType", "ClipType", "FilePath", "FileName", "Angle", "ImageRect",
                                                "CropRect", "ImageRotateType", "Effect", "Contrast", "Transparancy",
                                                "Brightness", "Saturation", "ColorTemp", "Straight"}) +
                                       kMaskAndLine + QStringList{"LayoutRect"});
  // The full path in the record is cut to its last part with one backslash before it, the form in
  // which names of the work folder are stored.
  EXPECT_STREQ(image.attribute("FileName").value(), "\\p.jpg");
  EXPECT_STREQ(image.attribute("ImageRotateType").value(), "0");
  EXPECT_EQ(AttributeNames(image.child("FaceDetect")), (QStringList{"ShowAlarm", "Error", "nAlarm", "nTotal"}));
  EXPECT_EQ(AttributeNames(page1.child("Title")), QStringList{"Shadow"});
  // child() finds the first BgImage, which must be the left half with LeftImage 1; next_sibling()
  // then gives the right half.
  const pugi::xml_node left = page1.child("BgImage");
  EXPECT_EQ(AttributeNames(left), (QStringList{"LeftImage", "Color", "FileName", "WrapMode"}));
  EXPECT_STREQ(left.attribute("LeftImage").value(), "1");
  EXPECT_EQ(AttributeNames(left.next_sibling("BgImage")), (QStringList{"LeftImage", "Color"}));

  const pugi::xml_node page2 = page1.next_sibling("Page");
  EXPECT_EQ(ChildNames(page2), (QStringList{"Image", "Image", "ClipArt", "QRCode", "Text", "BgImage", "BgImage"}));
  const pugi::xml_node frame = page2.child("Image");
  // A frame without a picture has no ImageRect, CropRect or correction values. The second frame,
  // of type 3, adds ClipType and FileURL but is still written without the picture's rectangles.
  EXPECT_EQ(AttributeNames(frame), QStringList({"ImageType", "FileName", "Angle"}) + kMaskAndLine + QStringList{"LayoutRect"});
  EXPECT_EQ(AttributeNames(frame.next_sibling("Image")),
            QStringList({"ImageType", "ClipType", "FileURL", "FileName", "Angle"}) + kMaskAndLine + QStringList{"LayoutRect"});
  // Clip art with a picture has its rectangles and its turn but none of the mask and line
  // attributes, so kMaskAndLine is not joined here.
  EXPECT_EQ(AttributeNames(page2.child("ClipArt")), (QStringList{"ImageType", "ClipType", "FileName", "Angle", "ImageRect",
                                                                 "CropRect", "ImageRotateType", "LayoutRect"}));
  EXPECT_EQ(AttributeNames(page2.child("QRCode")), (QStringList{"URL", "LayoutRect"}));
  EXPECT_EQ(AttributeNames(page2.child("Text")),
            (QStringList{"Angle", "Shadow", "Extend", "Left", "Top", "Width", "Height"}));

  // The empty text vanishes on reading.
  ST_XML_TEMPLATEDATA back;
  CXML xml(path, 1);
  ASSERT_EQ(GetTemplateData(xml, &back, 0), 1);
  EXPECT_TRUE(back.Pages[1].TextList.empty());
  // Two QR codes were given and one had no URL. It was dropped when writing, not when reading: a
  // QRCode element without a URL would make the read fail.
  EXPECT_EQ(back.Pages[1].QRCodeList.size(), 1u);

  // A save without pages is refused with 0 before a file is created, and the empty message list
  // below shows that this refusal is not reported to the user.
  ST_XML_SAVEDATA none;
  CXML empty(tmp.File("none.xml"), 0);
  EXPECT_EQ(SaveTemplateData(empty, &none), 0);
  EXPECT_FALSE(QFile::exists(tmp.File("none.xml")));
  EXPECT_TRUE(prompter.Messages().empty());
}

// A table of one-page documents, each bent in one respect. New reader rules are best added as a
// row here, since the loop below supplies the page, the trace and the page count check.
TEST_F(AlbumTest, ReaderRules) {
  struct Case {
    const char* name;
    QByteArray page;
    int result;
    // May be null where the result is all that matters; the loop then skips the call.
    std::function<void(const ST_XML_PAGEDATA&)> check;
  };
  // What a missing attribute does depends on the element. An Image that lacks one it needs ends
  // the photos and the result stays 1; ClipArt, QRCode, Text and BgImage make the result 0.
  // ImageRect is needed only with a picture: a frame of type 0 and a clip art with an empty name
  // read without it. Values out of range are brought into range rather than refused, for example
  // ColorTemp 500 becomes 100.
  const Case cases[] = {
      {"frame without ImageRect", R"(<Image ImageType="0" FileName="" Angle="0" LayoutRect="1,2,3,4"/>)", 1,
       [](const ST_XML_PAGEDATA& p) { ASSERT_EQ(p.ImageList.size(), 1u); EXPECT_EQ(p.ImageList[0]->ImageRect, RECT{}); }},
      {"picture without ImageRect ends the image list only",
       R"(<Image ImageType="1" FileName="\a.jpg" Angle="0" LayoutRect="1,2,3,4"/><Image ImageType="0" FileName="" Angle="0" LayoutRect="1,2,3,4"/><ClipArt ImageType="4" FileName="" Angle="0" LayoutRect="1,1,2,2"/>)",
       1, [](const ST_XML_PAGEDATA& p) { EXPECT_TRUE(p.ImageList.empty()); EXPECT_EQ(p.ClipArtList.size(), 1u); }},
      {"image without ImageType", R"(<Image FileName="" Angle="0" LayoutRect="1,2,3,4"/>)", 1,
       [](const ST_XML_PAGEDATA& p) { EXPECT_TRUE(p.ImageList.empty()); }},
      {"image without FileName", R"(<Image ImageType="0" Angle="0" LayoutRect="1,2,3,4"/>)", 1,
       [](const ST_XML_PAGEDATA& p) { EXPECT_TRUE(p.ImageList.empty()); }},
      {"image without Angle", R"(<Image ImageType="0" FileName="" LayoutRect="1,2,3,4"/>)", 1,
       [](const ST_XML_PAGEDATA& p) { EXPECT_TRUE(p.ImageList.empty()); }},
      {"picture defaults", R"(<Image ImageType="1" FileName="\a.jpg" Angle="0" LayoutRect="1,2,3,4" ImageRect="1,2,3,4"/>)", 1,
       [](const ST_XML_PAGEDATA& p) {
         const auto& r = *p.ImageList.at(0);
         EXPECT_EQ(r.Contrast, 100u); EXPECT_EQ(r.Brightness, 100u); EXPECT_EQ(r.Saturation, 100u);
         EXPECT_EQ(r.lineColor, 0x8186F4u); EXPECT_EQ(r.lineDepth, 0.0f); EXPECT_EQ(r.CropRect, RECT{});
         EXPECT_EQ(r.FileName, "\\a.jpg");
       }},
      {"corrections are kept in range",
       R"(<Image ImageType="1" FileName="\a.jpg" Angle="0" LayoutRect="1,2,3,4" ImageRect="1,2,3,4" ColorTemp="500" Straight="-99999999999"/>)",
       1, [](const ST_XML_PAGEDATA& p) { EXPECT_EQ(p.ImageList.at(0)->ColorTemp, 100); EXPECT_EQ(p.ImageList.at(0)->Straight, -100); }},
      {"mask turned with an older RotateType",
       R"(<Image ImageType="1" FileName="\a.jpg" Angle="0" LayoutRect="0,0,1,1" ImageRect="0,0,1,1" RotateType="3" MaskRotateType="1"/><Image ImageType="1" FileName="\b.jpg" Angle="0" LayoutRect="0,0,1,1" ImageRect="0,0,1,1" RotateType="4" MaskRotateType="4" ImageRotateType="6"/><Image ImageType="1" FileName="\c.jpg" Angle="0" LayoutRect="0,0,1,1" ImageRect="0,0,1,1" ImageRotateType="6" MaskRotateType="5"/>)",
       1, [](const ST_XML_PAGEDATA& p) {
         // The first two photos carry the older RotateType, which turns the mask along: 3 with
         // mask 1 and 4 with mask 4 both give mask 0. The second also has ImageRotateType 6, and
         // the older attribute wins with 4. The third has ImageRotateType alone, so its mask keeps
         // the 5 it was given.
         ASSERT_EQ(p.ImageList.size(), 3u);
         EXPECT_EQ(p.ImageList[0]->RotateType, 3u); EXPECT_EQ(p.ImageList[0]->MaskRotateType, 0u);
         EXPECT_EQ(p.ImageList[1]->RotateType, 4u); EXPECT_EQ(p.ImageList[1]->MaskRotateType, 0u);
         EXPECT_EQ(p.ImageList[2]->RotateType, 6u); EXPECT_EQ(p.ImageList[2]->MaskRotateType, 5u);
       }},
      {"a rotate type outside 0-7 is no turn, as it is written",
       R"(<Image ImageType="1" FileName="\a.jpg" Angle="0" LayoutRect="0,0,1,1" ImageRect="0,0,1,1" ImageRotateType="255"/><Image ImageType="1" FileName="\b.jpg" Angle="0" LayoutRect="0,0,1,1" ImageRect="0,0,1,1" ImageRotateType="-1"/><Image ImageType="1" FileName="\c.jpg" Angle="0" LayoutRect="0,0,1,1" ImageRect="0,0,1,1" RotateType="8" MaskRotateType="1"/><Image ImageType="1" FileName="\d.jpg" Angle="0" LayoutRect="0,0,1,1" ImageRect="0,0,1,1" ImageRotateType="7"/><ClipArt ImageType="4" FileName="e.png" Angle="0" LayoutRect="0,0,1,1" ImageRect="0,0,1,1" RotateType="9"/>)",
       1, [](const ST_XML_PAGEDATA& p) {
         // 255, -1 and 8 all become 0, while 7, the highest turn, is kept. The third photo uses
         // the older RotateType, yet its mask stays at 1: a value that counts as no turn must not
         // turn the mask either. The rule holds for clip art too, where 9 becomes 0.
         ASSERT_EQ(p.ImageList.size(), 4u);
         EXPECT_EQ(p.ImageList[0]->RotateType, 0u); EXPECT_EQ(p.ImageList[1]->RotateType, 0u);
         EXPECT_EQ(p.ImageList[2]->RotateType, 0u); EXPECT_EQ(p.ImageList[2]->MaskRotateType, 1u);
         EXPECT_EQ(p.ImageList[3]->RotateType, 7u);
         ASSERT_EQ(p.ClipArtList.size(), 1u);
         EXPECT_EQ(p.ClipArtList[0]->RotateType, 0u);
       }},
      {"clip art names", R"(<ClipArt ImageType="4" FileName="\Stamp\a.png" Angle="0" LayoutRect="0,0,1,1" ImageRect="0,0,1,1"/><ClipArt ImageType="4" FileName="b.png" Angle="0" LayoutRect="0,0,1,1" ImageRect="0,0,1,1"/><ClipArt ImageType="4" FileName="\モノ03\quilt01.png" Angle="0" LayoutRect="0,0,1,1" ImageRect="0,0,1,1"/>)",
       1, [](const ST_XML_PAGEDATA& p) {
         // Clip art keeps just the part after the last backslash, so "\Stamp\a.png" becomes
         // "a.png". Photos differ: their leading backslash stays in the record.
         EXPECT_EQ(p.ClipArtList.at(0)->FileName, "a.png"); EXPECT_EQ(p.ClipArtList.at(1)->FileName, "b.png");
         EXPECT_EQ(p.ClipArtList.at(2)->FileName, "quilt04.png");  // the renamed old stamp
       }},
      {"clip art without LayoutRect", R"(<ClipArt ImageType="4" FileName="" Angle="0"/>)", 0, nullptr},
      {"clip art picture without ImageRect", R"(<ClipArt ImageType="4" FileName="\a.png" Angle="0" LayoutRect="0,0,1,1"/>)", 0, nullptr},
      {"QR code without URL", R"(<QRCode LayoutRect="0,0,1,1"/>)", 0, nullptr},
      {"QR code without LayoutRect", R"(<QRCode URL="x"/>)", 0, nullptr},
      {"texts without text are skipped, also the last",
       R"(<Text Left="1" Top="2" Width="3" Height="4">x</Text><Text Left="1" Top="2" Width="3" Height="4"/>)", 1,
       [](const ST_XML_PAGEDATA& p) { EXPECT_EQ(p.TextList.size(), 1u); }},
      {"older text file", R"(<Text FileName="\t1.rtf" Left="1" Top="2" Width="3" Height="4"/>)", 1,
       [](const ST_XML_PAGEDATA& p) { ASSERT_EQ(p.TextList.size(), 1u); EXPECT_EQ(p.TextList[0]->FileName, "\\t1.rtf"); }},
      {"text without Left", R"(<Text Top="2" Width="3" Height="4">x</Text>)", 0, nullptr},
      {"text with empty Top", R"(<Text Left="1" Top="" Width="3" Height="4">x</Text>)", 0, nullptr},
      {"text without Height", R"(<Text Left="1" Top="2" Width="3">x</Text>)", 0, nullptr},
      {"one background half", R"(<BgImage LeftImage="0" Color="5" FileName="\r.jpg"/>)", 1,
       [](const ST_XML_PAGEDATA& p) {
         // The half that is not in the file keeps the values of a new page, white and no picture.
         // The half that is there has no WrapMode and gets 4.
         EXPECT_EQ(p.LeftBg.Color, 0xFFFFFFu); EXPECT_EQ(p.LeftBg.Image.FileName, "");
         EXPECT_EQ(p.RightBg.Color, 5u); EXPECT_EQ(p.RightBg.WrapMode, 4u);
       }},
      {"the last of a half wins", R"(<BgImage LeftImage="1" Color="5"/><BgImage LeftImage="1" Color="6" WrapMode="2"/>)", 1,
       [](const ST_XML_PAGEDATA& p) { EXPECT_EQ(p.LeftBg.Color, 6u); EXPECT_EQ(p.LeftBg.WrapMode, 2u); }},
      {"background without Color", R"(<BgImage LeftImage="1"/>)", 0, nullptr},
      {"background without LeftImage", R"(<BgImage Color="1"/>)", 0, nullptr},
      {"huge numbers",
       R"(<Image ImageType="99999999999" FileName="" Angle="1e999" LayoutRect="-99999999999,0,99999999999,1"/><Text Left="99999999999" Top="-5" Width="-1" Height="99999999999">x</Text>)",
       1, [](const ST_XML_PAGEDATA& p) {
         // Numbers too large for their field stop at a limit and do not wrap around: ImageType at
         // the largest 32-bit value, Angle at FLT_MAX instead of infinity, and coordinates at 2^30
         // on either side of zero.
         const auto& r = *p.ImageList.at(0);
         EXPECT_EQ(r.ImageType, 4294967295u); EXPECT_EQ(r.Angle, FLT_MAX);
         EXPECT_EQ(r.LayoutRect, (RECT{-kMax, 0, kMax, 1}));
         const auto& t = *p.TextList.at(0);
         // A text's position and size share the limit of 2^30. Top -5 is in range and kept as it
         // is, while Width -1 ends at the limit just as the oversized Height does.
         EXPECT_EQ(t.Left, kMax); EXPECT_EQ(t.Top, -5); EXPECT_EQ(t.Width, uint32_t(kMax)); EXPECT_EQ(t.Height, uint32_t(kMax));
       }},
      {"of equal attributes the first counts",
       R"(<Image ImageType="0" ImageType="4" FileName="" Angle="3" Angle="4" LayoutRect="1,2,3,4" Image="9"/>)", 1,
       [](const ST_XML_PAGEDATA& p) { EXPECT_EQ(p.ImageList.at(0)->ImageType, 0u); EXPECT_EQ(p.ImageList.at(0)->Angle, 3.0f); }},
      {"unknown children and attributes", R"(<Sticker/><Image ImageType="0" FileName="" Angle="0" LayoutRect="1,2,3,4" Extra="1"><Note/></Image>)", 1,
       [](const ST_XML_PAGEDATA& p) { EXPECT_EQ(p.ImageList.size(), 1u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ST_XML_TEMPLATEDATA d;
    EXPECT_EQ(ReadPage(c.page, &d), c.result);
    // The page record exists even where the read fails, and callers may look at what it holds. The
    // check is fatal because Pages[0] follows.
    ASSERT_EQ(d.PageCount(), 1);
    // A fatal assertion inside a check leaves that lambda only, so the remaining cases still run.
    if (c.check) c.check(d.Pages[0]);
  }
}

// Photos of one page whose mask types and face results repeat, change and
// are missing each read their own.
TEST_F(AlbumTest, RepeatedShortTextsReadPerPhoto) {
  // A start tag left open on purpose: each use below appends its own MaskType, or none, and closes
  // the tag before the FaceDetect child.
  const QByteArray photo = R"(<Image ImageType="1" FileName="\a.jpg" Angle="0" LayoutRect="1,2,3,4" ImageRect="1,2,3,4")";
  // Equal values follow each other, then change, then are missing, then return. A reader that
  // reuses the last text it converted must notice each of these steps, or a photo would show its
  // neighbour's mask type or face result.
  const QByteArray page = photo + R"( MaskType="PNG"><FaceDetect Error="0"/></Image>)" +  //
                          photo + R"( MaskType="PNG"><FaceDetect Error="0"/></Image>)" +  //
                          photo + R"( MaskType=""><FaceDetect Error="1"/></Image>)" +     //
                          photo + R"(><FaceDetect/></Image>)" +                           //
                          photo + R"( MaskType="PNG"><FaceDetect Error="0"/></Image>)";
  ST_XML_TEMPLATEDATA d;
  ASSERT_EQ(ReadPage(page, &d), 1);
  ASSERT_EQ(d.Pages.size(), 1u);
  const auto& list = d.Pages[0].ImageList;
  ASSERT_EQ(list.size(), 5u);
  const QString maskTypes[] = {"PNG", "PNG", "", "", "PNG"};
  const QString errors[] = {"0", "0", "1", "", "0"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(list[i]->MaskType, maskTypes[i]) << i;
    EXPECT_EQ(list[i]->Error, errors[i]) << i;
  }
  // Checked separately because QString treats a null and an empty string as equal: the third
  // photo's empty attribute and the fourth's missing one look the same in the loop above.
  EXPECT_TRUE(list[3]->MaskType.isNull());  // missing: emptied, as a photo without the attribute always was
}

TEST_F(AlbumTest, ZoomCoverPagesAndTemplateMode) {
  ST_XML_TEMPLATEDATA d;
  // At zoom 2 the layout positions are halved: LayoutRect 100,50,300,250 becomes 50,25,150,125.
  // CropRect and MaskRect are left as written.
  ASSERT_EQ(Read(R"(<TemplateData><EditZoom>2.0</EditZoom><Page PageType="0">
      <Image ImageType="1" FileName="\a.jpg" Angle="0" LayoutRect="100,50,300,250" ImageRect="100,50,300,250" CropRect="10,10,20,20" MaskRect="4,4,8,8"/>
      <Text Left="-5" Top="10" Width="100" Height="41">x</Text></Page></TemplateData>)", &d), 1);
  EXPECT_EQ(d.EditZoom, 2.0f);
  const auto& image = *d.Pages[0].ImageList.at(0);
  EXPECT_EQ(image.LayoutRect, (RECT{50, 25, 150, 125}));
  EXPECT_EQ(image.CropRect, (RECT{10, 10, 20, 20}));  // not divided by the zoom
  EXPECT_EQ(image.MaskRect, (RECT{4, 4, 8, 8}));
  const auto& text = *d.Pages[0].TextList.at(0);
  // Halves are rounded away from zero: Left -5 gives -2.5 and then -3, and Height 41 gives 20.5
  // and then 21. Truncating would give -2 and 20.
  EXPECT_EQ(text.Left, -3);
  EXPECT_EQ(text.Top, 5);
  EXPECT_EQ(text.Width, 50u);
  EXPECT_EQ(text.Height, 21u);

  // A zoom of zero, below zero or not a number counts as 1, so the coordinates stay as written and
  // nothing is divided by zero.
  for (const char* zoom : {"0", "-2", "abc"}) {
    ST_XML_TEMPLATEDATA z;
    ASSERT_EQ(Read(QByteArray("<TemplateData><EditZoom>") + zoom +
                       R"(</EditZoom><Page><QRCode URL="x" LayoutRect="10,10,20,20"/></Page></TemplateData>)", &z), 1);
    EXPECT_EQ(z.EditZoom, 1.0f) << zoom;
    EXPECT_EQ(z.Pages[0].QRCodeList.at(0)->LayoutRect, (RECT{10, 10, 20, 20})) << zoom;
  }

  ST_XML_TEMPLATEDATA covers;
  // CoverPage="1" makes its page type 1 even though PageType says 0. The page after it is written
  // with PageType 2 and is expected as 0, while the second page of the full album keeps its 2.
  ASSERT_EQ(Read(R"(<TemplateData><Page PageType="3"/><Page CoverPage="1" PageType="0"><Title Shadow="1">t</Title></Page>
      <Page PageType="2"/></TemplateData>)", &covers), 1);
  ASSERT_EQ(covers.PageCount(), 3);
  EXPECT_EQ(covers.Pages[0].PageType, 3);
  EXPECT_EQ(covers.Pages[1].PageType, 1);
  EXPECT_EQ(covers.Pages[2].PageType, 0);
  ASSERT_TRUE(covers.Pages[1].Title);
  EXPECT_EQ(covers.Pages[1].Title->Text, "t");
  EXPECT_EQ(covers.FaceName, "MS UI Gothic");
  EXPECT_EQ(covers.FontSize, 12u);

  ST_XML_TEMPLATEDATA noTitle;
  ASSERT_EQ(Read(R"(<TemplateData><DefaultFont FontColor="9"/><Page PageType="1"/></TemplateData>)", &noTitle), 1);
  EXPECT_FALSE(noTitle.Pages[0].Title);
  // The default face name applies when the whole DefaultFont element is missing, as in the album
  // before. An element without FaceName gives an empty name, although the missing FontSize still
  // becomes 12.
  EXPECT_EQ(noTitle.FaceName, "");
  EXPECT_EQ(noTitle.FontSize, 12u);
  EXPECT_EQ(noTitle.FontColor, 9u);

  ST_XML_TEMPLATEDATA theme;
  CXML xml(ac::test::FixturePath("album/full.xml"), 1);
  // Template mode reads the same file as a layout to be filled: frames keep their place and mask,
  // but the names, the picture rectangle, the corrections and the face results are dropped, and QR
  // codes are not read.
  ASSERT_EQ(GetTemplateData(xml, &theme, 1), 1);
  const auto& photo = *theme.Pages[0].ImageList.at(0);
  EXPECT_EQ(photo.FileName, "");
  EXPECT_EQ(photo.FilePath, "");
  EXPECT_EQ(photo.ImageRect, RECT{});
  EXPECT_EQ(photo.Contrast, 100u);  // a template frame carries no picture values
  EXPECT_EQ(photo.MaskIndex, 3u);
  EXPECT_EQ(photo.ShowAlarm, 0u);
  EXPECT_TRUE(theme.Pages[0].QRCodeList.empty());
}

namespace {

// The document text with every page's children moved into one order of
// kinds (the order the writer uses), each kind keeping its own order.
QByteArray GroupedByKind(const QByteArray& text) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_buffer(text.constData(), size_t(text.size()), pugi::parse_default | pugi::parse_comments));
  for (pugi::xml_node page : doc.child("TemplateData").children("Page")) {
    // The children are collected first because moving nodes while walking the same list would lose
    // the place in it.
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node c : page.children()) children.push_back(c);
    // append_move puts a node at the end of the page, so taking the kinds in turn leaves them in
    // exactly this order. Nodes of no listed kind, such as comments, are not moved and end up in
    // front.
    for (const char* kind : {"Image", "ClipArt", "QRCode", "Title", "Text", "BgImage"})
      for (pugi::xml_node c : children)
        if (std::strcmp(c.name(), kind) == 0) page.append_move(c);
  }
  std::ostringstream out;
  doc.save(out);
  return QByteArray::fromStdString(out.str());
}

// The document text with one more child appended to every page.
QByteArray WithLastChild(const QByteArray& text, const char* child) {
  // replace() changes the array in place, so it works on a copy. A page written as a self-closing
  // element has no end tag and stays as it is.
  QByteArray out = text;
  return out.replace("</Page>", QByteArray(child) + "</Page>");
}

QStringList FileNames(const ImageDataList& list) {
  QStringList names;
  for (const auto& r : list) names << r->FileName;
  return names;
}

}  // namespace

TEST_F(AlbumTest, ObjectsOfMixedKindsKeepTheirOrderPerKind) {
  const QByteArray mixed = ac::test::ReadFile(ac::test::FixturePath("album/mixed.xml"));
  ASSERT_FALSE(mixed.isEmpty());
  ST_XML_TEMPLATEDATA d;
  ASSERT_EQ(Read(mixed, &d), 1);
  ASSERT_EQ(d.PageCount(), 3);

  // The fixture mixes the kinds within a page. Each list must hold its own kind in document order,
  // whatever stood between two of its entries.
  const ST_XML_PAGEDATA& cover = d.Pages[0];
  EXPECT_EQ(FileNames(cover.ImageList), (QStringList{"\\a.jpg", "", "\\b.jpg"}));
  EXPECT_EQ(cover.ImageList[0]->Error, "0");
  EXPECT_EQ(cover.ImageList[1]->MaskIndex, 2u);
  EXPECT_EQ(cover.ImageList[2]->Error, "1");
  EXPECT_EQ(cover.ImageList[2]->MaskType, "PNG");
  EXPECT_EQ(FileNames(cover.ClipArtList), (QStringList{QStringLiteral("星.png"), ""}));
  ASSERT_EQ(cover.QRCodeList.size(), 2u);
  EXPECT_EQ(cover.QRCodeList[0]->URL, "https://example.com/1");
  EXPECT_EQ(cover.QRCodeList[1]->URL, "https://example.com/2");
  ASSERT_EQ(cover.TextList.size(), 2u);  // the empty one is left out
  EXPECT_EQ(cover.TextList[0]->Text, "{\\rtf1 first\\par}");
  EXPECT_EQ(cover.TextList[0]->Left, 5);  // divided by the zoom
  EXPECT_EQ(cover.TextList[1]->Text, "{\\rtf1 second <b>\\par}");
  EXPECT_EQ(cover.TextList[1]->Angle, 15.0f);
  ASSERT_TRUE(cover.Title);
  EXPECT_EQ(cover.Title->Text, QStringLiteral("{\\rtf1 背表紙\\par}"));
  EXPECT_EQ(cover.LeftBg.Color, 16777215u);
  EXPECT_EQ(cover.LeftBg.Image.FileName, QStringLiteral("\\左.jpg"));
  EXPECT_EQ(cover.LeftBg.WrapMode, 1u);
  EXPECT_EQ(cover.RightBg.Color, 12632256u);
  EXPECT_EQ(cover.RightBg.Image.FileName, QStringLiteral("\\右.jpg"));

  const ST_XML_PAGEDATA& spread = d.Pages[1];
  EXPECT_EQ(FileNames(spread.ImageList), (QStringList{"\\fg.jpg", "\\c.jpg"}));
  EXPECT_EQ(spread.ClipArtList.at(0)->RotateType, 3u);
  EXPECT_EQ(spread.LeftBg.Color, 2u);  // the last of a half wins
  EXPECT_EQ(spread.LeftBg.WrapMode, 3u);
  EXPECT_EQ(spread.RightBg.Color, 3u);
  EXPECT_FALSE(spread.Title);
  EXPECT_EQ(d.Pages[2].QRCodeList.size(), 1u);

  // The same album with each page's objects grouped by kind, and the same
  // album with a last photo on every page that cannot be read (it ends the
  // photos, after all the others), read as albums and as templates, give
  // the same records.
  const QByteArray grouped = GroupedByKind(mixed);
  ASSERT_NE(grouped, mixed);
  // The added Image has no ImageType. As the last child it comes after every readable photo, so
  // ending the photos there takes nothing away and the records must equal those of the unchanged
  // album.
  const QByteArray badLastPhoto = WithLastChild(mixed, R"(<Image FileName="" Angle="0" LayoutRect="0,0,1,1"/>)");
  for (int templateMode : {0, 1}) {
    for (const QByteArray& other : {grouped, badLastPhoto}) {
      SCOPED_TRACE(templateMode);
      ST_XML_TEMPLATEDATA a, b;
      ASSERT_EQ(Read(mixed, &a, templateMode), 1);
      ASSERT_EQ(Read(other, &b, templateMode), 1);
      ASSERT_EQ(a.PageCount(), b.PageCount());
      for (size_t i = 0; i < a.Pages.size(); ++i) EXPECT_TRUE(a.Pages[i] == b.Pages[i]) << "page " << i;
      // QR codes are skipped in template mode, so the third page's single one is there in the
      // first round and gone in the second.
      EXPECT_EQ(a.Pages[2].QRCodeList.size(), templateMode == 0 ? 1u : 0u);
    }
  }
  EXPECT_TRUE(prompter.Messages().empty());
}

namespace {

// The document text with, before every page and before every child of a
// page, a comment and a processing instruction named like that node.
QByteArray WithNodesBetween(const QByteArray& text) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_buffer(text.constData(), size_t(text.size()), pugi::parse_default | pugi::parse_comments));
  // Inserts a comment and then a processing instruction directly before the node. The instruction
  // bears the node's name and text that looks like its attributes, so a reader that goes by name
  // without checking the node type would take it for an object.
  auto mark = [](pugi::xml_node parent, pugi::xml_node before) {
    parent.insert_child_before(pugi::node_comment, before).set_value(" between ");
    pugi::xml_node pi = parent.insert_child_before(pugi::node_pi, before);
    pi.set_name(before.name());
    pi.set_value("ImageType=\"1\" LayoutRect=\"0,0,1,1\"");
  };
  const pugi::xml_node root = doc.child("TemplateData");
  for (pugi::xml_node page : root.children("Page")) {
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node c : page.children()) children.push_back(c);
    // Marks elements only: a comment already in the text has no name to give to an instruction.
    for (pugi::xml_node c : children)
      if (c.type() == pugi::node_element) mark(page, c);
    mark(root, page);
  }
  std::ostringstream out;
  doc.save(out);
  return QByteArray::fromStdString(out.str());
}

// The document text with a photo or a clip art (kind) that cannot be read
// (it has no ImageType) placed before or after the first of its kind on
// every page that has one.
QByteArray WithBadObject(const QByteArray& text, const char* kind, bool before) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_buffer(text.constData(), size_t(text.size()), pugi::parse_default | pugi::parse_comments));
  for (pugi::xml_node page : doc.child("TemplateData").children("Page")) {
    // Pages without this kind are left alone, so the bad object is placed beside a readable one
    // wherever it appears.
    const pugi::xml_node first = page.child(kind);
    if (!first) continue;
    pugi::xml_node bad = before ? page.insert_child_before(kind, first) : page.insert_child_after(kind, first);
    // The attributes given here are enough for an empty frame or clip art, which leaves the
    // missing ImageType as the one reason why the object cannot be read.
    bad.append_attribute("FileName") = "";
    bad.append_attribute("Angle") = "0";
    bad.append_attribute("LayoutRect") = "0,0,1,1";
  }
  std::ostringstream out;
  doc.save(out);
  return QByteArray::fromStdString(out.str());
}

}  // namespace

// Photos or clip arts that follow each other are read two at a time;
// comments and processing instructions (also ones named like a page or an
// object) are passed over. An album reads the same with every object standing
// alone among such nodes as with its objects side by side, also when one of a
// pair cannot be read.
TEST_F(AlbumTest, ObjectsSideBySideAndNodesBetweenReadAsAlone) {
  const QByteArray mixed = ac::test::ReadFile(ac::test::FixturePath("album/mixed.xml"));
  ASSERT_FALSE(mixed.isEmpty());
  // mixed seldom serves to test pairs, because other kinds may stand between two photos; grouping
  // brings the objects of a kind next to each other.
  const QByteArray grouped = GroupedByKind(mixed);  // the photos and the clip arts of a page side by side
  struct Case { const char* name; QByteArray text; int result; };
  const Case cases[] = {
      {"objects in any order", mixed, 1},
      {"objects side by side", grouped, 1},
      {"a bad photo first of a pair", WithBadObject(grouped, "Image", true), 1},
      {"a bad photo second of a pair", WithBadObject(grouped, "Image", false), 1},
      {"a bad clip art first of a pair", WithBadObject(grouped, "ClipArt", true), 0},
      {"a bad clip art second of a pair", WithBadObject(grouped, "ClipArt", false), 0},
  };
  for (const Case& c : cases) {
    for (int templateMode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.name << ", template mode " << templateMode);
      // The inserted nodes separate the neighbours, so the same objects are met one at a time.
      // Both readings must agree in the result and in what each page holds, including when the
      // read fails.
      const QByteArray alone = WithNodesBetween(c.text);
      ASSERT_NE(alone, c.text);
      ST_XML_TEMPLATEDATA a, b;
      ASSERT_EQ(Read(c.text, &a, templateMode), c.result);
      ASSERT_EQ(Read(alone, &b, templateMode), c.result);
      // Three pages are expected in the failing cases as well: a page that cannot be read does not
      // keep the later ones from being made.
      ASSERT_EQ(a.PageCount(), 3);
      ASSERT_EQ(b.PageCount(), 3);
      for (size_t i = 0; i < a.Pages.size(); ++i) EXPECT_TRUE(a.Pages[i] == b.Pages[i]) << "page " << i;
    }
  }
  // What stands of a page with a bad photo: the photos before it; with a
  // bad clip art, the clip arts before it and the photos, and the read fails.
  ST_XML_TEMPLATEDATA d;
  ASSERT_EQ(Read(WithBadObject(grouped, "Image", false), &d), 1);
  // The page has three photos and the bad one stands after the first, so one photo is left; the
  // two clip arts are not affected.
  EXPECT_EQ(FileNames(d.Pages[0].ImageList), (QStringList{"\\a.jpg"}));
  EXPECT_EQ(d.Pages[0].ClipArtList.size(), 2u);
  // Reads into the record that still holds the previous album. The empty photo list shows that a
  // read replaces the old pages and does not add to them.
  ASSERT_EQ(Read(WithBadObject(grouped, "Image", true), &d), 1);
  EXPECT_TRUE(d.Pages[0].ImageList.empty());
  EXPECT_EQ(d.Pages[1].TextList.size(), 1u);
  ST_XML_TEMPLATEDATA clips;
  ASSERT_EQ(Read(WithBadObject(grouped, "ClipArt", false), &clips), 0);
  // All three photos are there because photos are read before clip art, and the texts below are
  // missing because they come after it.
  EXPECT_EQ(clips.Pages[0].ImageList.size(), 3u);
  EXPECT_EQ(FileNames(clips.Pages[0].ClipArtList), (QStringList{QStringLiteral("星.png")}));
  EXPECT_TRUE(clips.Pages[0].TextList.empty());
  EXPECT_TRUE(prompter.Messages().empty());
}

// A page with an object that cannot be read: which objects of the page still
// stand, whatever order the kinds come in. A photo ends the photos only (those
// before it stand); clip art, a QR code, a text or a background ends the page:
// its kind keeps the objects before it, the kinds after it in the reader's
// order (photos, clip art, QR codes, texts, left and right background) stay
// empty, the kinds before it are read whole.
TEST_F(AlbumTest, AnObjectThatCannotBeReadEndsItsKindOrThePage) {
  // Building blocks for the pages below. Each bad one lacks a single needed attribute: ImageType
  // for the photo, LayoutRect for the clip art, URL for the QR code and Left for the text.
  const QByteArray photo = R"(<Image ImageType="0" FileName="" Angle="0" LayoutRect="1,2,3,4"/>)";
  const QByteArray badPhoto = R"(<Image FileName="" Angle="0" LayoutRect="1,2,3,4"/>)";
  const QByteArray clip = R"(<ClipArt ImageType="4" FileName="" Angle="0" LayoutRect="1,1,2,2"/>)";
  const QByteArray badClip = R"(<ClipArt ImageType="4" FileName="" Angle="0"/>)";
  const QByteArray qr = R"(<QRCode URL="x" LayoutRect="0,0,1,1"/>)";
  const QByteArray badQr = R"(<QRCode LayoutRect="0,0,1,1"/>)";
  const QByteArray text = R"(<Text Left="1" Top="2" Width="3" Height="4">x</Text>)";
  const QByteArray badText = R"(<Text Top="2" Width="3" Height="4">x</Text>)";
  const QByteArray left = R"(<BgImage LeftImage="1" Color="7"/>)";
  const QByteArray right = R"(<BgImage LeftImage="0" Color="8"/>)";
  // The colour of a background that was not read, which sets it apart from the 7 and 8 given to
  // the two halves.
  constexpr uint32_t kWhite = 0xFFFFFF;
  struct Case {
    const char* name;
    QByteArray page;
    int templateMode;
    int result;
    size_t photos, clips, qrs, texts;
    uint32_t leftColor, rightColor;
  };
  // The order of reading decides, not the order in the page. With a bad clip art among qr, text,
  // photo, clip, badClip, photo, clip, left, both photos stand and one clip art; the QR code and
  // the text stay out although they come first in the file. Likewise a right half without Color
  // placed before the left half still leaves the left at 7, but a bad left half keeps even an
  // earlier right half white.
  const Case cases[] = {
      {"a bad photo between others", photo + qr + badPhoto + text + photo + clip + left + right, 0, 1, 1, 1, 1, 1, 7, 8},
      {"a bad clip art after other kinds", qr + text + photo + clip + badClip + photo + clip + left, 0, 0, 2, 1, 0, 0, kWhite, kWhite},
      {"a bad QR code", clip + text + qr + badQr + qr + left, 0, 0, 0, 1, 1, 0, kWhite, kWhite},
      {"a bad QR code of a template is not read", clip + badQr + text, 1, 1, 0, 1, 0, 1, kWhite, kWhite},
      {"a bad text after the backgrounds", left + right + text + badText + text + qr, 0, 0, 0, 0, 1, 1, kWhite, kWhite},
      {"a right half without Color before a left half",
       text + R"(<BgImage LeftImage="0"/>)" + left + photo, 0, 0, 1, 0, 0, 1, 7, kWhite},
      {"a left half without Color after a right half", right + R"(<BgImage LeftImage="1"/>)" + text, 0, 0, 0, 0, 0, 1, kWhite, kWhite},
      {"a background of no half after a left half", left + R"(<BgImage Color="9"/>)" + right, 0, 0, 0, 0, 0, 0, 7, kWhite},
      {"a background of another half is passed over", R"(<BgImage LeftImage="2"/>)" + left + right, 0, 1, 0, 0, 0, 0, 7, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ST_XML_TEMPLATEDATA d;
    EXPECT_EQ(ReadPage(c.page, &d, c.templateMode), c.result);
    ASSERT_EQ(d.PageCount(), 1);
    const ST_XML_PAGEDATA& p = d.Pages[0];
    EXPECT_EQ(p.ImageList.size(), c.photos);
    EXPECT_EQ(p.ClipArtList.size(), c.clips);
    EXPECT_EQ(p.QRCodeList.size(), c.qrs);
    EXPECT_EQ(p.TextList.size(), c.texts);
    EXPECT_EQ(p.LeftBg.Color, c.leftColor);
    EXPECT_EQ(p.RightBg.Color, c.rightColor);
  }
  // Refused content is told by the result alone; no message is shown for it.
  EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(AlbumTest, BrokenFilesFailWithoutHarm) {
  // pages is the number of page records left in the album, also when the read fails. The row with
  // a broken second page expects all three, and a Page inside a Page counts as a page of its own.
  struct Case { const char* name; QByteArray text; int result; int pages; };
  QByteArray deep;
  // 20000 levels around a valid album. Loading and searching it must not use the call stack once
  // per level, and the album must be found below the outermost element.
  for (int i = 0; i < 20000; ++i) deep += "<a>";
  deep += "<TemplateData><Page PageType=\"1\"><Title>t</Title></Page></TemplateData>";
  for (int i = 0; i < 20000; ++i) deep += "</a>";
  const Case cases[] = {
      {"not XML", "%PDF-1.4 garbage", -1, 0},
      {"truncated", R"(<TemplateData><Page PageType="1"><Image ImageType="1" Fil)", -1, 0},
      {"wrong root", "<Album><Page/></Album>", 0, 0},
      {"no pages", "<TemplateData><BookType>1</BookType></TemplateData>", 1, 0},
      {"second page broken, third kept constructed",
       R"(<TemplateData><Page/><Page><BgImage/></Page><Page/></TemplateData>)", 0, 3},
      {"deeply nested", deep, 1, 1},
      {"nested pages", "<TemplateData><Page><Page/></Page></TemplateData>", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ST_XML_TEMPLATEDATA d;
    EXPECT_EQ(Read(c.text, &d), c.result);
    EXPECT_EQ(d.PageCount(), c.pages);
  }
  // A document opened with 0 holds nothing, so the reader returns 0. It must do so with a null
  // record too, without touching it.
  CXML empty(tmp.File("none.xml"), 0);
  ST_XML_TEMPLATEDATA d;
  EXPECT_EQ(GetTemplateData(empty, &d, 0), 0);
  EXPECT_EQ(GetTemplateData(empty, nullptr, 0), 0);
}

TEST_F(AlbumTest, StoredNamesStayInsideTheWorkFolder) {
  const QString folder = "/work/album";
  struct Case { const char16_t* name; const char16_t* path; };
  // A null path means that the name is refused. Accepted names lose one leading separator of
  // either kind and are placed in the folder; climbing with "..", a drive letter, a second leading
  // separator, a control character and a name with nothing left in it are refused.
  const Case cases[] = {
      {u"\\a.jpg", u"/work/album/a.jpg"},
      {u"a.jpg", u"/work/album/a.jpg"},
      {u"\\写真 1.jpg", u"/work/album/写真 1.jpg"},
      {u"\\..\\..\\etc\\passwd", nullptr},
      {u"\\\\server\\share\\x.jpg", nullptr},
      {u"C:\\Windows\\x.jpg", nullptr},
      {u"\\sub\\..\\..\\x.jpg", nullptr},
      {u"/etc/passwd", u"/work/album/etc/passwd"},  // one leading separator is the stored form
      {u"//etc/passwd", nullptr},
      {u"\\", nullptr},
      {u"", nullptr},
      {u"\\a\u0001.jpg", nullptr},
  };
  for (const Case& c : cases) {
    const QString name = QString::fromUtf16(c.name);
    const auto path = ResolveAlbumFileName(folder, name);
    if (c.path) {
      // Fatal, because the next line dereferences the result.
      ASSERT_TRUE(path) << name.toStdString();
      EXPECT_EQ(*path, QString::fromUtf16(c.path));
    } else {
      EXPECT_FALSE(path) << name.toStdString();
    }
  }
  // Hostile names are read as they stand (they are refused only where used).
  ST_XML_TEMPLATEDATA d;
  ASSERT_EQ(ReadPage(R"(<Image ImageType="1" FileName="\..\..\etc\passwd" Angle="0" LayoutRect="0,0,1,1" ImageRect="0,0,1,1"/>)"
                     R"(<BgImage LeftImage="1" Color="0" FileName="C:\boot.ini"/>)", &d), 1);
  EXPECT_FALSE(ResolveAlbumFileName(folder, d.Pages[0].ImageList.at(0)->FileName));
  EXPECT_FALSE(ResolveAlbumFileName(folder, d.Pages[0].LeftBg.Image.FileName));
}

namespace {
// An allocator for pugixml that refuses exactly one allocation (the n-th
// after it is installed) and serves all others.
long g_allocations = 0;
// Counting starts at 1, so -1 matches no allocation and the allocator only counts.
long g_refuse = -1;
// pugixml takes plain function pointers, which cannot carry state of their own; that is why the
// counter and the limit are globals.
void* RefusingAllocate(size_t size) {
  if (++g_allocations == g_refuse) return nullptr;
  return std::malloc(size);
}
// Installs the allocator for one scope. Blocks come from malloc and go to free both inside and
// outside that scope, so memory obtained under one setting may be released under the other. The
// counter is reset before installing, which makes n relative to this object.
struct RefuseOneAllocation {
  explicit RefuseOneAllocation(long n) {
    g_allocations = 0;
    g_refuse = n;
    pugi::set_memory_management_functions(RefusingAllocate, std::free);
  }
  ~RefuseOneAllocation() { pugi::set_memory_management_functions(std::malloc, std::free); }
};
}  // namespace

TEST_F(AlbumTest, AWriterThatCannotBuildEverythingSavesNothing) {
  // A large album, so that the document needs many allocations.
  ST_XML_TEMPLATEDATA album;
  // Forty copies of the three-page album give 120 pages. The pages are moved over, since they own
  // their records through unique pointers.
  for (int copy = 0; copy < 40; ++copy) {
    CXML xml(ac::test::FixturePath("album/full.xml"), 1);
    ST_XML_TEMPLATEDATA part;
    ASSERT_EQ(GetTemplateData(xml, &part, 0), 1);
    for (auto& page : part.Pages) album.Pages.push_back(std::move(page));
  }
  const QString path = tmp.File("albumcraft.xml");
  // Existing content at the target shows whether a failed save touches the file.
  ASSERT_TRUE(ac::test::WriteFile(path, "previous album"));

  long needed = 0;
  {
    // A first save that refuses nothing counts the allocations a complete save takes. The rounds
    // below rely on the same album needing the same number again.
    RefuseOneAllocation none(-1);
    ASSERT_EQ(Write(&album.Pages, tmp.File("count.xml"), &album), 1);
    needed = g_allocations;
  }
  // With more than three allocations, the positions 1, needed / 2 and needed are three different
  // ones; with 4 they are 1, 2 and 4.
  ASSERT_GT(needed, 3);
  // One element that cannot be built anywhere (first, middle, last) fails the whole save.
  for (long n : {1L, needed / 2, needed}) {
    SCOPED_TRACE(n);
    // Clears the messages of the round before, so the check for exactly one message counts this
    // save alone.
    prompter.Clear();
    {
      // The scope ends right after the save, so the normal allocator is back before the results
      // are looked at.
      RefuseOneAllocation refuse(n);
      EXPECT_EQ(Write(&album.Pages, path, &album), 0);
    }
    EXPECT_EQ(ac::test::ReadFile(path), "previous album");
    ASSERT_EQ(prompter.Messages().size(), 1u);
    // The wording is checked only when string 119 is available; without the string table there is
    // no text to compare, while the single message is still required.
    if (!ac::LoadStringResource(119).isEmpty()) {
      EXPECT_TRUE(prompter.Messages()[0].text.startsWith("Error250"));
    }
  }

  // The parameter file must follow the same rule: the first refused allocation fails the save, the
  // old file stays and one message is shown.
  prompter.Clear();
  ST_DEFAULT_PARAM param;
  const QString paramPath = tmp.File("Parameter.xml");
  ASSERT_TRUE(ac::test::WriteFile(paramPath, "previous parameters"));
  {
    // Declared before the writer so that the document is built under the refusing allocator and is
    // destroyed before the normal one returns.
    RefuseOneAllocation refuse(1);
    CXML writer(paramPath, 0);
    EXPECT_EQ(SaveDefaultParam(writer, &param), 0);
  }
  EXPECT_EQ(ac::test::ReadFile(paramPath), "previous parameters");
  EXPECT_EQ(prompter.Messages().size(), 1u);
}
