// Opening and saving an album without a display: an album file into page
// units (kinds, objects, rectangles, backgrounds, the once-per-run warnings),
// saving and opening again byte for byte, failed opens that leave the open
// album as it was, missing work copies made again under their recorded
// names, hostile file names that must stay below their folders, and the
// download list of missing files fetched from the stand-in service.
#include "editor/AlbumLoad.h"
#include "editor/Backgrounds.h"
#include "editor/BookRoads.h"
#include "editor/TextObjects.h"
#include "editor/ThemeApply.h"
#include "model/graphics/BitmapResource.h"
#include "model/graphics/ImageHelpers.h"
#include "model/page/QRCodeObj.h"
#include "model/render/PageDraw.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/net/HttpClient.h"
#include "services/net/ServiceAddress.h"
#include "services/xml/AlbumFile.h"
#include "services/xml/XML.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/PrintRect.h"
#include "tests/support/ResidentPeak.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"
#include "tests/support/SessionSetUp.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using ac::test::FixturePath;
using ac::test::TempFolder;
using ac::test::WriteFile;

// Queues what the loader asks for; with a service address it fetches them.
class RecordingQueue : public ac::IDownloadQueue {
public:
  std::vector<std::pair<QString, QString>> items;
  bool fetch = false;
  std::vector<std::pair<QString, QString>>* copyTo = nullptr;
  int SetDownLoadList(const QString& url, const QString& localPath) override {
    items.emplace_back(url, localPath);
    if (copyTo) copyTo->emplace_back(url, localPath);
    return 1;
  }
  int QueuedCount() const override { return int(items.size()); }
  int DoModal() override {
    if (!fetch) return 1;
    for (const auto& [url, local] : items) {
      QDir().mkpath(QFileInfo(local).absolutePath());
      if (DownLoadImage(url, local, 5) != 1) return 2;
    }
    return 1;
  }
};

class LoadHost : public ac::IAlbumLoadHost {
public:
  bool online = false;
  bool fetch = false;
  QStringList fonts;
  std::vector<std::pair<QString, QString>> queued;
  std::unique_ptr<ac::IDownloadQueue> CreateDownloader() override {
    auto q = std::make_unique<RecordingQueue>();
    q->fetch = fetch;
    q->copyTo = &queued;
    ++created;
    return q;
  }
  bool IsOnline() const override { return online; }
  bool IsKnownFont(const QString& face) const override { return fonts.contains(face); }
  int created = 0;
};

class AlbumLoad : public ::testing::Test {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    m_param.m_dwBookType = 3;
    m_param.m_dwCoverType = 0;
    m_param.m_dwPageMin = 4;
    m_param.m_dwPageMax = 40;
    ac::HandInBook(m_editor, m_param, kSize);
    m_editor.SetGuide(&m_guide);
    const QString root = m_temp.Path();
    m_folders.work = root + "/Temp";
    m_folders.fgimage = root + "/images_src/fgimage";
    m_folders.bgimage = root + "/images_src/bgimage";
    m_folders.clipArts = root + "/ClipArts";
    m_folders.fonts = root + "/fonts";
    m_folders.xml = root + "/Xml";
    for (const QString& f : {m_folders.Images(), m_folders.RtfTexts(), m_folders.fgimage, m_folders.bgimage})
      QDir().mkpath(f);
  }
  void TearDown() override { ac::SetPrompter(nullptr); }
  QStringList Shown() {
    QStringList texts;
    for (const auto& m : m_prompter.Messages()) texts << m.text;
    m_prompter.Clear();
    return texts;
  }
  bool Below(const QString& path, const QString& folder) {
    return path.isEmpty() || QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + '/');
  }

  // The picture as a metafile photo of the work, m.emf: a 600 x 400 frame
  // stretching it as a PNG.
  void WriteMetafilePhoto(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    ASSERT_TRUE(WriteFile(m_folders.Images() + "/m.emf",
                          ac::test::EmfBuilder(600, 400).stretchPictureFile(0, 0, 600, 400, 1200, 800, 5, png).done()));
  }

  // The mask pack the program draws with, and the work's photo a.jpg, a
  // blue picture of 1200 x 800.
  void MasksAndABluePhoto() {
    ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
    QImage picture(1200, 800, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(m_folders.Images() + "/a.jpg"));
  }

  // The album file at path opened by the program's road, for a book of the
  // test's parameters (m_param as it is at the open).
  int Open(const QString& path) {
    return ac::test::OpenAlbumFile(m_editor, ac::test::BookOf(m_param, kSize), path, m_folders, m_host);
  }

  static constexpr ac::BookSize kSize{3000, 2250, 3000, 2250};
  ac::ScriptedPrompter m_prompter;
  TempFolder m_temp;
  CGuideTables m_guide;
  ac::EditorState m_editor;
  // the parameters of the book each album is opened for
  ST_DEFAULT_PARAM m_param;
  ac::AlbumFolders m_folders;
  LoadHost m_host;
};

TEST_F(AlbumLoad, FixtureAlbumBecomesPages) {
  QImage photo(40, 30, QImage::Format_RGB32);
  photo.fill(Qt::blue);
  ASSERT_TRUE(photo.save(m_folders.Images() + QString::fromUtf8("/海.jpg")));
  ASSERT_EQ(Open(FixturePath("album/full.xml")), 1);
  const auto& pages = m_editor.Pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0]->m_PageType, PAGETYPE_FRONT_COVER);
  EXPECT_EQ(pages[1]->m_PageType, PAGETYPE_INSIDE_FRONT);
  EXPECT_EQ(pages[2]->m_PageType, PAGETYPE_SPREAD);
  EXPECT_EQ(m_editor.EditCartItem(), pages[0].get());
  EXPECT_EQ(m_editor.Document().CoverID(), "CV-2041");

  const CCartItem& cover = *pages[0];
  // Photo, server photo and empty frame; the clip art without its file is dropped.
  ASSERT_EQ(cover.m_ImageObjList.size(), 3u);
  EXPECT_EQ(cover.m_ImageObjList[0]->m_rtLayout, (RECT{-47, -47, 2453, 1753}));
  EXPECT_EQ(cover.m_ImageObjList[2]->m_strPath, QString());
  for (const auto& clip : cover.m_ClipArtList) EXPECT_FALSE(clip->m_dwImageType == IMAGETYPE_CLIPART);
  EXPECT_EQ(cover.m_QRCodeList.size(), 1u);
  EXPECT_EQ(cover.m_TextObjList.size(), 1u) << "the empty text is skipped";
  EXPECT_EQ(cover.m_TextObjList[0]->m_rtText, (RECT{-30, 200, 1170, 500}));
  EXPECT_FALSE(cover.m_Title.m_strRTF.isEmpty());
  EXPECT_EQ(cover.m_Title.m_fAngle, 90.0f);
  // the file holds no title rectangle: the title takes the box the spine draws it in
  const RECT spine = ac::SpineTitleBox(3, 0, PAGETYPE_FRONT_COVER, cover.m_nSpineWidthOrg,
                                       kSize.nBookWidth + cover.m_nSpineWidthEdit, kSize.nBookHeight);
  EXPECT_GT(spine.Width(), kSize.nBookHeight / 2) << "down the spine";
  EXPECT_EQ(cover.m_Title.m_rtText, spine);
  EXPECT_EQ(cover.m_LeftBg.m_crColor, 16777215u);
  EXPECT_EQ(cover.m_RightBg.m_crColor, 12632256u);

  const CCartItem& spread = *pages[2];
  ASSERT_EQ(spread.m_ImageObjList.size(), 1u);
  EXPECT_EQ(spread.m_ImageObjList[0]->m_strPath, m_folders.Images() + QString::fromUtf8("/海.jpg"));
  EXPECT_EQ(spread.m_ImageObjList[0]->m_nImageWidth, 40u) << "its properties, without its bitmap";
  EXPECT_FALSE(spread.m_ImageObjList[0]->m_pbmAdjust);
  EXPECT_EQ(spread.m_LeftBg.m_crColor, 65280u);

  // The missing background warns once per editor (the cover's missing photos
  // are named each time the cover is shown).
  EXPECT_TRUE(Shown().contains(LoadFormatString(178)));
  m_editor.DeleteCartItem();
  ASSERT_EQ(Open(FixturePath("album/full.xml")), 1);
  EXPECT_FALSE(Shown().contains(LoadFormatString(178)));
}

TEST_F(AlbumLoad, WrongBookTypeLeavesThePagesAlone) {
  m_param.m_dwBookType = 4;
  EXPECT_EQ(Open(FixturePath("album/full.xml")), 0);
  EXPECT_TRUE(m_editor.Pages().empty());
}

TEST_F(AlbumLoad, LeatherCoverAlbumWithoutCoverGainsOne) {
  m_param.m_dwCoverType = 1;
  const QByteArray xml =
      "<TemplateData><BookType>3</BookType><Page PageType=\"0\"><BgImage LeftImage=\"1\" Color=\"0\"/></Page>"
      "<Page PageType=\"0\"/></TemplateData>";
  ASSERT_TRUE(WriteFile(m_temp.File("nocover.xml"), xml));
  ASSERT_EQ(Open(m_temp.File("nocover.xml")), 1);
  ASSERT_EQ(m_editor.Pages().size(), 3u);
  const CCartItem& cover = *m_editor.Pages()[0];
  EXPECT_EQ(cover.m_PageType, PAGETYPE_FRONT_COVER);
  ASSERT_EQ(cover.m_ImageObjList.size(), 2u);
  EXPECT_EQ(cover.m_ImageObjList[0]->m_rtLayout, (RECT{150, 225, 1350, 2025})) << "80 % of the half, centred";
}

// An album of far more page records than the book allows, and one too
// large to be an album, are refused before any record or page unit is built.
TEST_F(AlbumLoad, OversizedAlbumsAreRefusedBeforeAnythingIsBuilt) {
  QByteArray many = "<TemplateData><BookType>3</BookType><Page PageType=\"1\"/>";
  for (int i = 0; i < 20000; ++i) many += "<Page PageType=\"0\"/>";
  many += "</TemplateData>";
  ASSERT_TRUE(WriteFile(m_temp.File("many.xml"), many));
  QByteArray huge = "<TemplateData><BookType>3</BookType><Page PageType=\"1\"/><!--";
  huge += QByteArray(33 * 1024 * 1024, 'x');
  huge += "--></TemplateData>";
  ASSERT_TRUE(WriteFile(m_temp.File("huge.xml"), huge));
  for (const char* name : {"many.xml", "huge.xml"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Open(m_temp.File(name)), 0);
    EXPECT_TRUE(m_editor.Document().Record().Pages.empty());
    EXPECT_TRUE(m_editor.Pages().empty());
    EXPECT_EQ(Shown(), QStringList{LoadFormatString(156)});
  }
  // the book's own maximum still loads: 40 pages, a cover and three more records
  QByteArray most = "<TemplateData><BookType>3</BookType><Page PageType=\"1\"/>";
  for (int i = 0; i < 42; ++i) most += "<Page PageType=\"0\"/>";
  most += "</TemplateData>";
  ASSERT_TRUE(WriteFile(m_temp.File("most.xml"), most));
  EXPECT_EQ(Open(m_temp.File("most.xml")), 1);
  EXPECT_EQ(m_editor.Pages().size(), 43u);
}

// Names that try to leave their folders never reach a path outside them, nor
// the download list.
TEST_F(AlbumLoad, HostileNamesStayBelowTheirFolders) {
  const QByteArray xml = R"(<TemplateData><BookType>3</BookType><EditZoom>2</EditZoom>
    <Page PageType="1">
      <Image ImageType="1" FileName="\..\..\outside.jpg" Angle="0" ImageRect="0,0,200,100" LayoutRect="0,0,200,100"/>
      <Image ImageType="2" FileName="..\..\srv.jpg" Angle="0" ImageRect="0,0,200,100" LayoutRect="0,0,200,100"/>
      <Image ImageType="2" FileName="/etc/passwd" Angle="0" ImageRect="0,0,200,100" LayoutRect="0,0,200,100"/>
      <ClipArt ImageType="4" FileName="\..\..\clip.png" Angle="0" ImageRect="0,0,10,10" LayoutRect="0,0,10,10"/>
      <Text Left="0" Top="0" Width="10" Height="10" FileName="..\..\..\secret.rtf"/>
      <BgImage LeftImage="1" Color="0" FileName="\..\..\bg_h.jpg"/>
      <BgImage LeftImage="0" Color="0" FileName="C:\Windows\bg.jpg"/>
    </Page><Page PageType="0"/></TemplateData>)";
  ASSERT_TRUE(WriteFile(m_temp.File("hostile.xml"), xml));
  ASSERT_TRUE(WriteFile(m_temp.File("secret.rtf"), "{\\rtf1 secret\\par}"));
  m_host.online = true;
  m_param.m_strURL_Image = "http://127.0.0.1:1/images";
  m_param.m_strURL_ClipArt = "http://127.0.0.1:1/cliparts/list.xml";
  ASSERT_EQ(Open(m_temp.File("hostile.xml")), 1) << Shown().join("|").toStdString();
  const CCartItem& cover = *m_editor.Pages()[0];
  EXPECT_EQ(cover.m_ImageObjList[0]->m_rtLayout, (RECT{0, 0, 100, 50})) << "divided by the edit zoom";
  for (const auto& obj : cover.m_ImageObjList) {
    EXPECT_TRUE(Below(obj->m_strPath, m_folders.Images()) || Below(obj->m_strPath, m_folders.fgimage))
        << obj->m_strPath.toStdString();
    EXPECT_EQ(QDir::cleanPath(obj->m_strPath), obj->m_strPath);
  }
  EXPECT_TRUE(cover.m_ClipArtList.empty());
  EXPECT_TRUE(cover.m_TextObjList.empty()) << "the file outside the work folder is never read";
  EXPECT_TRUE(Shown().contains(LoadFormatString(177))) << "a damaged text";
  EXPECT_TRUE(cover.m_LeftBg.m_strPath.isEmpty());
  EXPECT_TRUE(cover.m_RightBg.m_strPath.isEmpty());
  ASSERT_EQ(m_host.created, 1);
  for (const auto& [url, local] : m_host.queued) {
    SCOPED_TRACE(local.toStdString());
    EXPECT_TRUE(Below(local, m_folders.fgimage) || Below(local, m_folders.bgimage) ||
                Below(local, m_folders.clipArts) || Below(local, m_folders.fonts));
    EXPECT_EQ(QDir::cleanPath(local), local) << "no step out of the folder";
  }
}

TEST_F(AlbumLoad, BackgroundNameFollowsTheBookOrientation) {
  struct Case {
    const char* name;
    int bookType;
    const char* expected;
  };
  const Case cases[] = {{"\\bg_v.jpg", 0, "\\bg_h.jpg"}, {"\\bg_h.jpg", 4, "\\bg_r.jpg"},
                        {"\\bg_r.jpg", 3, "\\bg_v.jpg"}, {"\\bg_r.jpg", 12, "\\bg_r.jpg"},
                        {"\\bg.png", 0, "\\bg.png"}};
  for (const Case& c : cases)
    EXPECT_EQ(ac::BackgroundNameForBook(c.name, c.bookType), QString(c.expected)) << c.name;
}

// The missing files of an album, fetched from the stand-in into their folders.
TEST_F(AlbumLoad, DownloadListAgainstTheStandIn) {
  TempFolder service;
  ASSERT_TRUE(WriteFile(service.File("images/fgimage/flower.jpg"), "JPEGDATA-flower"));
  ASSERT_TRUE(WriteFile(service.File("images/bgimage/inside.png"), "PNGDATA-inside"));
  ASSERT_TRUE(WriteFile(service.File("cliparts/Image/heart.png"), "PNGDATA-heart"));
  ASSERT_TRUE(WriteFile(service.File("fonts/Rounded.ttf"), "TTF"));
  ac::standin::StandInService standin(service.Path().toStdString());
  ASSERT_TRUE(standin.Start());
  const QString base = QString::fromStdString(standin.BaseUrl());
  ac::SetServiceBase(base);
  m_param.m_strURL_Image = base + "/images";
  m_param.m_strURL_ClipArt = base + "/cliparts/ClipArts.xml";

  ST_XML_PAGEDATA page;
  auto server = std::make_unique<ST_XML_IMAGEDATA>();
  server->ImageType = 3;
  server->FileName = "\\flower.jpg";
  page.ImageList.push_back(std::move(server));
  auto clip = std::make_unique<ST_XML_IMAGEDATA>();
  clip->ImageType = 4;
  clip->FileName = "heart.png";
  page.ClipArtList.push_back(std::move(clip));
  page.RightBg.Image.FileName = "\\inside.png";
  auto text = std::make_unique<ST_XML_TEXTDATA>();
  text->Text = "{\\rtf1{\\fonttbl{\\f0 Rounded;}}\\f0 a\\par}";
  page.TextList.push_back(std::move(text));
  m_host.fonts = QStringList{"Rounded"};

  RecordingQueue queue;
  queue.fetch = true;
  ASSERT_EQ(ac::SetPageDownLoadList(page, m_param, m_folders, true, queue, m_host), 4);
  ASSERT_EQ(queue.DoModal(), 1);
  EXPECT_EQ(ac::test::ReadFile(m_folders.fgimage + "/flower.jpg"), "JPEGDATA-flower");
  EXPECT_EQ(ac::test::ReadFile(m_folders.bgimage + "/inside.png"), "PNGDATA-inside");
  EXPECT_EQ(ac::test::ReadFile(m_folders.clipArts + "/heart.png"), "PNGDATA-heart");
  EXPECT_EQ(ac::test::ReadFile(m_folders.fonts + "/Rounded.ttf"), "TTF");

  // Present files are not asked for again; offline, clip art is not asked for.
  RecordingQueue again;
  EXPECT_EQ(ac::SetPageDownLoadList(page, m_param, m_folders, false, again, m_host), 0);
}

TEST_F(AlbumLoad, DefaultAlbumFromTheParameters) {
  m_param.m_dwCoverType = 2;
  m_param.m_dwPageMin = 6;
  // a new book of empty pages, by the road of the start's and the tool bar's new book
  ac::AlbumSource newBook;
  unsigned why = 0;
  std::unique_ptr<ac::BookAlbum> built =
      ac::BuildAlbum(m_editor, ac::test::BookOf(m_param, kSize), newBook, m_folders, m_host, &why);
  ASSERT_NE(built, nullptr);
  m_editor.StandBook(*built);
  const auto& pages = m_editor.Pages();
  ASSERT_EQ(pages.size(), 6u);  // cover, inside front, three spreads, inside back
  EXPECT_EQ(pages[0]->m_PageType, PAGETYPE_FRONT_COVER);
  EXPECT_EQ(pages[1]->m_PageType, PAGETYPE_INSIDE_FRONT);
  EXPECT_EQ(pages[5]->m_PageType, PAGETYPE_INSIDE_BACK);
  EXPECT_EQ(pages[1]->m_ImageObjList.size(), 1u);
  EXPECT_EQ(pages[2]->m_ImageObjList.size(), 2u);
  EXPECT_EQ(pages[2]->m_ImageObjList[1]->m_rtLayout, (RECT{1500, 0, 3000, 2250})) << "the full right half";
  EXPECT_EQ(m_editor.GetPageCount(), 6);
}

// Counts what the document tells those who show it.
class CountingListener : public ac::IAlbumDocumentListener {
public:
  int replaced = 0;
  int pagesChanged = 0;
  QStringList paths;
  void OnAlbumReplaced() override { ++replaced; }
  void OnPagesChanged() override { ++pagesChanged; }
  void OnPageEdited(CCartItem* /*page*/) override {}
  void OnFilePathChanged(const QString& path) override { paths << path; }
};

// A plain album: a soft cover with a spine title, two spreads, texts whose
// rich text has Windows line ends (as the text control writes them), photos,
// a server photo, a QR code and backgrounds by colour.
const QByteArray kPlainAlbum =
    "<TemplateData><BookType>3</BookType><CoverID>CV-7</CoverID>\r\n"
    "<Page PageType=\"1\">"
    "<Image ImageType=\"1\" FileName=\"\\a.jpg\" Angle=\"0\" ImageRect=\"10,10,910,610\" LayoutRect=\"10,10,910,610\"/>"
    "<QRCode URL=\"https://example.com/?a=1&amp;b=2\" LayoutRect=\"2000,100,2200,300\"/>"
    "<Title Shadow=\"0\">{\\rtf1\\ansi{\\fonttbl{\\f0 Serif;}}\r\n\\f0 Title\\par\r\n}</Title>"
    "<Text Left=\"100\" Top=\"900\" Width=\"800\" Height=\"200\">{\\rtf1\\ansi\r\n{\\fonttbl{\\f0 Serif;}}\r\n"
    "\\f0 first line\\par\r\nsecond line\\par\r\n}</Text>"
    "<BgImage LeftImage=\"1\" Color=\"255\"/><BgImage LeftImage=\"0\" Color=\"65280\"/></Page>"
    "<Page PageType=\"0\">"
    "<Image ImageType=\"3\" FileURL=\"http://example.com/fg/f.jpg\" FileName=\"\\f.jpg\" Angle=\"90\" "
    "ImageRect=\"0,0,400,300\" LayoutRect=\"0,0,400,300\"/>"
    "<Image ImageType=\"0\" FileName=\"\" Angle=\"0\" LayoutRect=\"1500,0,3000,2250\"/>"
    "<BgImage LeftImage=\"1\" Color=\"0\"/><BgImage LeftImage=\"0\" Color=\"16777215\"/></Page>"
    "<Page PageType=\"0\"><Text Left=\"0\" Top=\"0\" Width=\"300\" Height=\"100\">{\\rtf1 only\\par}</Text>"
    "<BgImage LeftImage=\"1\" Color=\"1\"/><BgImage LeftImage=\"0\" Color=\"2\"/></Page>"
    "</TemplateData>\r\n";

// A saved album opens again and saves to the same bytes; the second round
// changes nothing either.
TEST_F(AlbumLoad, SavedAlbumsOpenAndSaveAgainByteForByte) {
  QImage photo(40, 30, QImage::Format_RGB32);
  photo.fill(Qt::red);
  ASSERT_TRUE(photo.save(m_folders.Images() + "/a.jpg"));
  ASSERT_TRUE(photo.save(m_folders.Images() + QString::fromUtf8("/海.jpg")));
  ASSERT_TRUE(WriteFile(m_temp.File("plain.xml"), kPlainAlbum));
  QByteArray leather = kPlainAlbum;
  leather.replace("<Page PageType=\"1\">", "<Page PageType=\"0\">");
  ASSERT_TRUE(WriteFile(m_temp.File("leather.xml"), leather));
  // an album edited at another zoom: its texts pass through the rich-text
  // engine on opening, which writes Windows line ends
  QByteArray zoomed = kPlainAlbum;
  zoomed.replace("<CoverID>", "<EditZoom>2</EditZoom><CoverID>");
  ASSERT_TRUE(WriteFile(m_temp.File("zoomed.xml"), zoomed));
  struct Case {
    const char* name;
    QString file;
    int coverType;
    std::size_t pages;
  };
  const Case cases[] = {
      {"every object kind", FixturePath("album/full.xml"), 0, 3},
      {"plain, Windows line ends in its texts", m_temp.File("plain.xml"), 0, 3},
      {"leather cover gained on opening", m_temp.File("leather.xml"), 1, 4},
      {"texts rescaled from another zoom", m_temp.File("zoomed.xml"), 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_param.m_dwCoverType = std::uint32_t(c.coverType);
    ASSERT_EQ(Open(c.file), 1);
    ASSERT_EQ(m_editor.Pages().size(), c.pages);
    EXPECT_EQ(m_editor.Document().FilePath(), c.file);
    const QString first = m_temp.File("first.xml"), second = m_temp.File("second.xml"),
                  third = m_temp.File("third.xml");
    ASSERT_EQ(ac::SaveAlbum(m_editor, first), 1);
    ASSERT_EQ(Open(first), 1);
    ASSERT_EQ(m_editor.Pages().size(), c.pages);
    ASSERT_EQ(ac::SaveAlbum(m_editor, second), 1);
    const QByteArray saved = ac::test::ReadFile(first);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(ac::test::ReadFile(second), saved);
    ASSERT_EQ(Open(second), 1);
    ASSERT_EQ(ac::SaveAlbum(m_editor, third), 1);
    EXPECT_EQ(ac::test::ReadFile(third), saved);
  }
}

// An open that fails -- whatever the reason -- leaves the open album as it
// was: the same page units, current page, record, cover, file and what a
// save writes; those who show the album are not told of another one.
TEST_F(AlbumLoad, FailedOpensLeaveTheOpenAlbumAsItWas) {
  ASSERT_EQ(Open(FixturePath("album/full.xml")), 1);
  CountingListener listener;
  m_editor.Document().AddListener(&listener);
  const QString before = m_temp.File("before.xml");
  ASSERT_EQ(ac::SaveAlbum(m_editor, before), 1);
  std::vector<const CCartItem*> pages;
  for (const auto& p : m_editor.Pages()) pages.push_back(p.get());
  const CCartItem* current = m_editor.EditCartItem();
  const int records = m_editor.Document().Record().PageCount();

  QByteArray many = "<TemplateData><BookType>3</BookType><Page PageType=\"1\"/>";
  for (int i = 0; i < 60; ++i) many += "<Page PageType=\"0\"/>";
  many += "</TemplateData>";
  struct Case {
    const char* name;
    QByteArray bytes;  // null: no file at all
    QString shown;     // the text the user is shown, or nothing
  };
  const Case cases[] = {
      {"no file", QByteArray(), QString()},
      {"no XML", "this is no album", QString()},
      {"cut short", "<TemplateData><BookType>3</BookType><Page PageType=\"1\"><Image ", QString()},
      {"another book type", "<TemplateData><BookType>4</BookType><Page PageType=\"1\"/></TemplateData>", QString()},
      {"too many pages", many, LoadFormatString(156)},
      {"no pages", "<TemplateData><BookType>3</BookType></TemplateData>", QString()},
      {"pages without a cover",
       "<TemplateData><BookType>3</BookType><Page PageType=\"0\"><Text Left=\"0\" Top=\"0\" Width=\"9\" "
       "Height=\"9\">{\\rtf1 x\\par}</Text></Page><Page PageType=\"0\"/></TemplateData>",
       LoadFormatString(171)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = m_temp.File("broken.xml");
    QFile::remove(file);
    if (!c.bytes.isNull()) ASSERT_TRUE(WriteFile(file, c.bytes));
    Shown();
    EXPECT_EQ(Open(file), 0);
    if (!c.shown.isEmpty()) EXPECT_TRUE(Shown().contains(c.shown));
    ASSERT_EQ(m_editor.Pages().size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(m_editor.Pages()[i].get(), pages[i]);
    EXPECT_EQ(m_editor.EditCartItem(), current);
    EXPECT_EQ(m_editor.Document().Record().PageCount(), records);
    EXPECT_EQ(m_editor.Document().CoverID(), "CV-2041");
    EXPECT_EQ(m_editor.Document().FilePath(), FixturePath("album/full.xml"));
    const QString after = m_temp.File("after.xml");
    ASSERT_EQ(ac::SaveAlbum(m_editor, after), 1);
    EXPECT_EQ(ac::test::ReadFile(after), ac::test::ReadFile(before));
  }
  EXPECT_EQ(listener.replaced, 0);
  EXPECT_TRUE(listener.paths.isEmpty());

  // a good open replaces the album once and names its file
  ASSERT_EQ(Open(before), 1);
  EXPECT_EQ(listener.replaced, 1);
  EXPECT_EQ(listener.paths, QStringList{before});
  m_editor.Document().RemoveListener(&listener);
}

// A photo whose work copy has gone is copied again from its source under the
// name the album records: once, however often the album is opened.
TEST_F(AlbumLoad, AMissingWorkCopyIsMadeAgainUnderItsRecordedName) {
  QImage photo(40, 30, QImage::Format_RGB32);
  photo.fill(Qt::green);
  const QString source = m_temp.File("camera/IMG_0001.jpg");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(source).path()));
  ASSERT_TRUE(photo.save(source));
  const QByteArray xml = "<TemplateData><BookType>3</BookType><Page PageType=\"1\">"
                         "<Image ImageType=\"1\" FilePath=\"" + source.toUtf8() + "\" FileName=\"\\1700000000.jpg\" "
                         "Angle=\"0\" ImageRect=\"0,0,400,300\" LayoutRect=\"0,0,400,300\"/></Page>"
                         "<Page PageType=\"0\"/></TemplateData>";
  ASSERT_TRUE(WriteFile(m_temp.File("album.xml"), xml));
  const QString recorded = m_folders.Images() + "/1700000000.jpg";
  for (int open = 0; open < 3; ++open) {
    SCOPED_TRACE(open);
    ASSERT_EQ(Open(m_temp.File("album.xml")), 1);
    EXPECT_EQ(m_editor.Pages()[0]->m_ImageObjList[0]->m_strPath, recorded);
    EXPECT_EQ(QDir(m_folders.Images()).entryList(QDir::Files), QStringList{"1700000000.jpg"});
  }
  EXPECT_EQ(QImage(recorded).size(), QSize(40, 30));
  // without its source it stays missing, and nothing is made
  QFile::remove(recorded);
  QFile::remove(source);
  ASSERT_EQ(Open(m_temp.File("album.xml")), 1);
  EXPECT_TRUE(QDir(m_folders.Images()).entryList(QDir::Files).isEmpty());
}

// Photos whose saved picture rectangle is damaged are laid in their frames
// at the open as a fresh placement lays them: a rectangle that is empty,
// written as nan or as text (each read as nothing), whose edges lie -2^30
// and 2^30 apart across or down (beyond an int), far off the page, or that
// is not in its picture's proportions. A JPEG photo of 3 : 2 and a metafile photo of
// 3 : 2 cover their square frame in their proportions; a photo smaller on
// the page than its frame shrinks the frame to it, as its placement does;
// one whose file is gone lies over its frame. A sound rectangle, one of a
// photo zoomed in its frame too, stays as it was saved.
TEST_F(AlbumLoad, DamagedPictureRectanglesAreLaidInTheirFrames) {
  QImage picture(1200, 800, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(m_folders.Images() + "/a.jpg"));
  ASSERT_TRUE(picture.scaled(120, 80).save(m_folders.Images() + "/small.jpg"));
  ASSERT_NO_FATAL_FAILURE(WriteMetafilePhoto(picture));
  const RECT frame{500, 500, 1100, 1100};
  const RECT covering{350, 500, 1250, 1100};
  struct Case {
    const char* name;
    const char* file;
    const char* imageRect;  // as written
    RECT layout, image;     // as opened
  };
  const Case cases[] = {
      {"empty", "a.jpg", "0,0,0,0", frame, covering},
      {"nan", "a.jpg", "nan,nan,nan,nan", frame, covering},
      {"text", "m.emf", "picture", frame, covering},
      {"-2^30 to 2^30 across", "a.jpg", "-1073741824,500,1073741824,1100", frame, covering},
      {"-2^30 to 2^30 down, metafile", "m.emf", "500,-1073741824,1100,1073741824", frame, covering},
      {"far off the page", "a.jpg", "1000000,1000000,1000900,1000600", frame, covering},
      {"out of proportion", "a.jpg", "500,500,1100,1100", frame, covering},
      {"out of proportion, metafile", "m.emf", "500,500,1100,1100", frame, covering},
      {"empty, smaller than its frame", "small.jpg", "0,0,0,0", {700, 733, 900, 866}, {700, 733, 900, 866}},
      {"-2^30 to 2^30 across, file gone", "gone.jpg", "-1073741824,500,1073741824,1100", frame, frame},
      {"empty, file gone", "gone.jpg", "0,0,0,0", frame, frame},
      {"sound", "a.jpg", "350,500,1250,1100", frame, covering},
      {"sound, zoomed in its frame", "m.emf", "200,400,1400,1200", frame, {200, 400, 1400, 1200}},
      {"sound, file gone", "gone.jpg", "350,500,1250,1100", frame, covering},
  };
  QByteArray xml = "<TemplateData><BookType>3</BookType><Page PageType=\"1\"/><Page PageType=\"0\">";
  for (const Case& c : cases)
    xml += QByteArray("<Image ImageType=\"1\" FileName=\"\\") + c.file + "\" Angle=\"0\" ImageRect=\"" + c.imageRect +
           "\" LayoutRect=\"500,500,1100,1100\"/>";
  xml += "</Page></TemplateData>";
  ASSERT_TRUE(WriteFile(m_temp.File("damaged.xml"), xml));
  ASSERT_EQ(Open(m_temp.File("damaged.xml")), 1);
  ASSERT_EQ(m_editor.Pages().size(), 2u);
  const auto& photos = m_editor.Pages()[1]->m_ImageObjList;
  ASSERT_EQ(photos.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(photos[i]->m_rtLayout, cases[i].layout);
    EXPECT_EQ(photos[i]->m_rtImage, cases[i].image);
  }
}

// Page objects whose saved frame is damaged -- empty, written as nan or as
// text (each read as nothing), -2^30 to 2^30 wide (beyond an int), far off
// the page, a few page heights below it, wholly beside or above it -- are
// laid again at the open where a fresh placement of their kind puts them
// on their page: a JPEG photo, a metafile photo and a clip art where the
// picker puts new free pictures, one after another down the cascade (a
// sixth of the page across at most, in their proportions, the photo's
// picture over its frame), a text where a new text goes and a QR code
// where a new code goes, in the page's safe area, clear of the page's
// texts and of each other. Sound objects stay as they were saved: one
// partly off the page, and a text and a clip art turned a quarter whose
// upright rectangles lie above the page while their turned shapes reach
// into it.
TEST_F(AlbumLoad, FramesNoPageHoldsAreLaidWhereNewObjectsGo) {
  QImage picture(1200, 800, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(m_folders.Images() + "/a.jpg"));
  ASSERT_NO_FATAL_FAILURE(WriteMetafilePhoto(picture));
  QDir().mkpath(m_folders.clipArts);
  ASSERT_TRUE(picture.scaled(200, 100).save(m_folders.clipArts + "/c.png"));
  struct Damage {
    const char* name;
    const char* rect;                     // a picture's or a code's LayoutRect
    const char *left, *top, *w, *h;       // a text's
  };
  const Damage damages[] = {
      {"empty", "0,0,0,0", "0", "0", "0", "0"},
      {"nan", "nan,nan,nan,nan", "nan", "nan", "nan", "nan"},
      {"text", "frame", "left", "top", "width", "height"},
      {"-2^30 to 2^30 wide", "-1073741824,500,1073741824,1100", "-1073741824", "500", "2147483648", "600"},
      {"far off the page", "1000000,1000000,1000600,1000600", "1000000", "1000000", "600", "200"},
      {"a few page heights down", "500,9000,1100,9600", "100", "9639", "800", "200"},
      {"wholly beside the page", "3001,500,3601,1100", "3001", "500", "600", "200"},
      {"wholly above the page", "500,-700,1100,-1", "500", "-700", "600", "200"},
  };
  const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Serif;}}\\f0 words\\par}";
  QByteArray xml = "<TemplateData><BookType>3</BookType><Page PageType=\"1\"/><Page PageType=\"0\">";
  // the sound ones first, then each damage on each kind
  xml += "<Image ImageType=\"1\" FileName=\"\\a.jpg\" Angle=\"0\" ImageRect=\"350,500,1250,1100\" "
         "LayoutRect=\"500,500,1100,1100\"/>"
         "<Image ImageType=\"1\" FileName=\"\\a.jpg\" Angle=\"0\" ImageRect=\"-450,-300,450,300\" "
         "LayoutRect=\"-300,-300,300,300\"/>"
         "<ClipArt ImageType=\"4\" FileName=\"c.png\" Angle=\"0\" ImageRect=\"2000,1500,2400,1700\" "
         "LayoutRect=\"2000,1500,2400,1700\"/>"
         "<QRCode URL=\"https://example.com/a\" LayoutRect=\"2600,100,2800,300\"/>"
         "<Text Left=\"100\" Top=\"1800\" Width=\"800\" Height=\"200\">" + rtf + "</Text>";
  for (const Damage& d : damages)
    xml += QByteArray("<Image ImageType=\"1\" FileName=\"\\a.jpg\" Angle=\"0\" ImageRect=\"350,500,1250,1100\" "
                      "LayoutRect=\"") + d.rect + "\"/>" +
           "<Image ImageType=\"1\" FileName=\"\\m.emf\" Angle=\"0\" ImageRect=\"350,500,1250,1100\" LayoutRect=\"" +
           d.rect + "\"/>" + "<ClipArt ImageType=\"4\" FileName=\"c.png\" Angle=\"0\" ImageRect=\"" + d.rect +
           "\" LayoutRect=\"" + d.rect + "\"/>" + "<QRCode URL=\"https://example.com/" + d.name + "\" LayoutRect=\"" +
           d.rect + "\"/>" + "<Text Left=\"" + d.left + "\" Top=\"" + d.top + "\" Width=\"" + d.w + "\" Height=\"" +
           d.h + "\">" + rtf + "</Text>";
  // turned a quarter about their centres, reaching from above into the page
  xml += "<ClipArt ImageType=\"4\" FileName=\"c.png\" Angle=\"90\" ImageRect=\"0,-300,2000,-100\" "
         "LayoutRect=\"0,-300,2000,-100\"/>"
         "<Text Left=\"0\" Top=\"-300\" Width=\"2000\" Height=\"200\" Angle=\"270\">" + rtf + "</Text>";
  xml += "</Page></TemplateData>";
  ASSERT_TRUE(WriteFile(m_temp.File("frames.xml"), xml));
  ASSERT_EQ(Open(m_temp.File("frames.xml")), 1);
  ASSERT_EQ(m_editor.Pages().size(), 2u);
  const CCartItem& page = *m_editor.Pages()[1];
  const std::size_t n = std::size(damages);
  ASSERT_EQ(page.m_ImageObjList.size(), 2 + 2 * n);
  ASSERT_EQ(page.m_ClipArtList.size(), 2 + n);
  ASSERT_EQ(page.m_QRCodeList.size(), 1 + n);
  ASSERT_EQ(page.m_TextObjList.size(), 2 + n);

  // sound: as saved
  EXPECT_EQ(page.m_ImageObjList[0]->m_rtLayout, (RECT{500, 500, 1100, 1100}));
  EXPECT_EQ(page.m_ImageObjList[0]->m_rtImage, (RECT{350, 500, 1250, 1100}));
  EXPECT_EQ(page.m_ImageObjList[1]->m_rtLayout, (RECT{-300, -300, 300, 300})) << "partly off the page";
  EXPECT_EQ(page.m_ImageObjList[1]->m_rtImage, (RECT{-450, -300, 450, 300}));
  EXPECT_EQ(page.m_ClipArtList[0]->m_rtLayout, (RECT{2000, 1500, 2400, 1700}));
  EXPECT_EQ(page.m_QRCodeList[0]->m_rtLayout, (RECT{2600, 100, 2800, 300}));
  EXPECT_EQ(page.m_TextObjList[0]->m_rtText, (RECT{100, 1800, 900, 2000}));
  EXPECT_EQ(page.m_ClipArtList[1 + n]->m_rtLayout, (RECT{0, -300, 2000, -100})) << "turned, reaching in";
  EXPECT_EQ(page.m_ClipArtList[1 + n]->m_fAngle, 90.0f);
  EXPECT_EQ(page.m_TextObjList[1 + n]->m_rtText, (RECT{0, -300, 2000, -100})) << "turned, reaching in";
  EXPECT_EQ(page.m_TextObjList[1 + n]->m_fAngle, 270.0f);

  // The pictures down the picker's cascade from its start, a step of 20 each:
  // the photos (photo list first), then the clip art. A 3 : 2 photo, file or
  // metafile, is 500 x 333 (a sixth of the 3000-wide page), the 200 x 100
  // PNG clip art 400 x 200 (its pixels twice on the page).
  const POINT start = CImageObj::FreePlacementStart(3, 0, PAGETYPE_SPREAD, 3000);
  const ac::BookSize& size = kSize;
  ASSERT_GT(start.x, 0);
  ASSERT_LT(start.x, size.nBookWidth / 10);
  int step = 0;
  const auto cascade = [&](int w, int h) {
    const int at = 20 * step++;
    return RECT{start.x + at, start.y + at, start.x + at + w, start.y + at + h};
  };
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(damages[i].name);
    const CImageObj& jpeg = *page.m_ImageObjList[2 + 2 * i];
    const RECT laid = cascade(500, 333);
    EXPECT_EQ(jpeg.m_rtLayout, laid) << "JPEG photo";
    EXPECT_EQ(jpeg.m_rtImage, laid) << "JPEG photo's picture";
    const CImageObj& emf = *page.m_ImageObjList[3 + 2 * i];
    const RECT laidEmf = cascade(500, 333);
    EXPECT_EQ(emf.m_rtLayout, laidEmf) << "metafile photo";
    EXPECT_EQ(emf.m_rtImage, laidEmf) << "metafile photo's picture";
  }
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(damages[i].name);
    const CImageObj& clip = *page.m_ClipArtList[1 + i];
    const RECT laid = cascade(400, 200);
    EXPECT_EQ(clip.m_rtLayout, laid) << "clip art";
    EXPECT_EQ(clip.m_rtImage, laid) << "clip art's picture";
  }

  // Texts and codes: in the page's safe area, a text its words' size, a code
  // its symbol's, the first text at the area's top-left corner. As new ones
  // keep, a text is clear of every other text and code, a code of every
  // text, each code a step down the cascade from the one before.
  const RECT area = ac::TextSafeArea(3, 0, PAGETYPE_SPREAD, size.nBookWidth, size.nBookHeight);
  const auto inArea = [&area](const RECT& r) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
  };
  const auto overlap = [](const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(damages[i].name);
    const RECT& text = page.m_TextObjList[1 + i]->m_rtText;
    EXPECT_EQ(page.m_TextObjList[1 + i]->m_strRTF, QString::fromLatin1(rtf)) << "the words kept";
    EXPECT_TRUE(inArea(text) && text.Width() > 20 && text.Width() < 600 && text.Height() > 5 && text.Height() < 200)
        << ::testing::PrintToString(text);
    for (std::size_t j = 0; j <= n; ++j) {
      if (j != 1 + i) EXPECT_FALSE(overlap(text, page.m_TextObjList[j]->m_rtText)) << "text " << j;
      EXPECT_FALSE(overlap(text, page.m_QRCodeList[j]->m_rtLayout)) << "code " << j;
    }
    const CQRCodeObj& code = *page.m_QRCodeList[1 + i];
    const RECT& qr = code.m_rtLayout;
    EXPECT_EQ(code.m_rtImage, qr);
    EXPECT_EQ(qr.Width(), int(code.m_nImageWidth));
    EXPECT_EQ(qr.Height(), int(code.m_nImageHeight));
    EXPECT_TRUE(inArea(qr)) << ::testing::PrintToString(qr);
    if (i > 0) {
      const RECT& before = page.m_QRCodeList[i]->m_rtLayout;
      EXPECT_TRUE(qr.left > before.left || qr.top > before.top) << ::testing::PrintToString(qr);
    }
  }
  EXPECT_EQ(page.m_TextObjList[1]->m_rtText.left, area.left);
  EXPECT_EQ(page.m_TextObjList[1]->m_rtText.top, area.top);
}

// What drawing one page at twice its size costs, and what it draws: the
// page's canvas is the budget (what the page's print costs in any case).
struct PageDrawn {
  int result = 0;
  double growthMb = 0, budgetMb = 0;
  QImage image;
};
PageDrawn DrawAtTwice(ac::EditorState& editor, const CCartItem& page) {
  const QSize area = editor.PageAreaSize(&page);
  const int W = area.width() + page.m_nSpineWidthEdit, H = area.height();
  PageDrawn d;
  d.image = QImage(2 * W, 2 * H, QImage::Format_ARGB32_Premultiplied);
  d.image.fill(Qt::magenta);
  d.budgetMb = double(d.image.sizeInBytes()) / (1 << 20);
  QPainter p(&d.image);
  p.scale(2, 2);
  const ac::test::ResidentPeak peak;
  d.result = DrawFrame(&editor, &page, &p, W, H, 1, DRAW_COMPOSITION, nullptr);
  d.growthMb = peak.GrowthMb();
  return d;
}

// Whether the frame (page units) drawn at twice shows, inside it, the photo
// (blue) where the cut mask's window keeps it and none of it where the cut
// takes it away: points on a grid over the frame, those near the shape's
// edge left out. Mask rotate type 0.
void ExpectWindowDrawn(const QImage& drawn, const RECT& frame, const RECT& window, int mask) {
  CGdiPlusBitmapResource cut;
  ASSERT_TRUE(cut.Load(std::uint32_t(mask + 1000), QStringLiteral("PNG"), ResourceModule::Stencilpack));
  const QImage grey = cut.Image().convertToFormat(QImage::Format_RGB32);
  const auto level = [&](int x, int y) {
    return qRed(grey.pixel(std::clamp(x, 0, grey.width() - 1), std::clamp(y, 0, grey.height() - 1)));
  };
  int looked = 0;
  for (int i = 1; i < 8; ++i)
    for (int j = 1; j < 8; ++j) {
      const double fx = i / 8.0, fy = j / 8.0;
      const int mx = int(window.left + fx * (window.right - window.left));
      const int my = int(window.top + fy * (window.bottom - window.top));
      const int here = level(mx, my);
      bool even = here == 0 || here == 255;
      for (int d : {-3, 3}) even = even && level(mx + d, my) == here && level(mx, my + d) == here;
      if (!even) continue;
      ++looked;
      const QColor got = drawn.pixelColor(int(2 * (frame.left + fx * (frame.right - frame.left))),
                                          int(2 * (frame.top + fy * (frame.bottom - frame.top))));
      SCOPED_TRACE(testing::Message() << "mask point " << mx << "," << my);
      if (here == 255) {
        EXPECT_GT(got.blue(), 200) << "the photo";
        EXPECT_LT(got.red(), 60) << "the photo";
      } else {
        EXPECT_FALSE(got.blue() > 200 && got.red() < 60) << "the photo taken away";
        EXPECT_NE(got, QColor(Qt::magenta)) << "the page drawn";
      }
    }
  EXPECT_GT(looked, 10);
}

// A masked photo's mask window as the mask list or a theme can give it --
// any rectangle inside its mask picture: the whole, a half, the mask list's
// 100,100,250,250 of 400 x 400 (37 %), a theme's tenth off the centre, a
// pixel -- stays as saved at the open, and the mask is drawn as its window
// shows it, the drawing's memory within the page's budget whatever the
// window (the mask picture is drawn many times its frame: its overlay is
// made no larger than twice the frame each way and stretched). A window
// damaged on the disk -- empty (also nan), -2^31 to 2^31 or reaching beyond
// its picture -- becomes its mask picture's whole at the open, as a new mask
// takes it from the mask list, its turn kept. A window of a mask the pack
// does not hold stays for when it comes back; so does a window without a mask.
TEST_F(AlbumLoad, DamagedMaskWindowsBecomeTheirMasksWhole) {
  ASSERT_NO_FATAL_FAILURE(MasksAndABluePhoto());
  ASSERT_EQ(MaskPictureSize(1, "PNG"), QSize(400, 400)) << "mask 1 of the pack";
  ASSERT_EQ(MaskPictureSize(2, "PNG"), QSize(400, 300)) << "mask 2 of the pack";
  struct Case {
    const char* name;
    int mask, turn;
    const char* written;  // MaskRect
    RECT opened;
  };
  const Case cases[] = {
      {"-2^31 to 2^31", 1, 1, "-2147483648,-2147483648,2147483647,2147483647", {0, 0, 400, 400}},
      {"nan", 1, 1, "nan,nan,nan,nan", {0, 0, 400, 400}},
      {"empty", 2, 1, "0,0,0,0", {0, 0, 400, 300}},
      {"beyond its picture", 2, 1, "0,0,800,600", {0, 0, 400, 300}},
      {"reaching left of its picture", 1, 0, "-40,100,260,400", {0, 0, 400, 400}},
      {"the mask list's, 37 %", 1, 0, "100,100,250,250", {100, 100, 250, 250}},
      {"a theme's tenth, off the centre", 1, 0, "20,180,60,220", {20, 180, 60, 220}},
      {"a theme's tenth, at the shape's edge", 1, 0, "180,0,220,40", {180, 0, 220, 40}},
      {"a pixel", 1, 0, "0,0,1,1", {0, 0, 1, 1}},
      {"less than half across", 1, 0, "100,100,299,400", {100, 100, 299, 400}},
      {"sound, whole", 2, 0, "0,0,400,300", {0, 0, 400, 300}},
      {"sound, half", 1, 0, "100,100,300,300", {100, 100, 300, 300}},
      {"no such mask", 999, 0, "0,0,1,1", {0, 0, 1, 1}},
      {"no mask", 0, 0, "0,0,1,1", {0, 0, 1, 1}},
  };
  // each on a spread of its own, drawn alone
  QByteArray xml = "<TemplateData><BookType>3</BookType><Page PageType=\"1\"/>";
  for (const Case& c : cases)
    xml += "<Page PageType=\"0\"><Image ImageType=\"1\" FileName=\"\\a.jpg\" Angle=\"0\" "
           "ImageRect=\"350,500,1250,1100\" LayoutRect=\"500,500,1100,1100\" MaskIndex=\"" +
           QByteArray::number(c.mask) + "\" MaskType=\"PNG\" MaskRotateType=\"" + QByteArray::number(c.turn) +
           "\" MaskRect=\"" + c.written + "\"/></Page>";
  xml += "</TemplateData>";
  ASSERT_TRUE(WriteFile(m_temp.File("masks.xml"), xml));
  ASSERT_EQ(Open(m_temp.File("masks.xml")), 1);
  ASSERT_EQ(m_editor.Pages().size(), std::size(cases) + 1);
  DrawAtTwice(m_editor, *m_editor.Pages()[1]);  // what the first drawing loads once
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const CCartItem& page = *m_editor.Pages()[i + 1];
    ASSERT_EQ(page.m_ImageObjList.size(), 1u);
    const CImageObj& photo = *page.m_ImageObjList[0];
    EXPECT_EQ(photo.m_rtMask, c.opened);
    EXPECT_EQ(photo.m_nMaskRotateType, c.turn) << "the turn kept";
    EXPECT_EQ(photo.m_rtLayout, (RECT{500, 500, 1100, 1100}));
    const PageDrawn drawn = DrawAtTwice(m_editor, page);
    // a mask the pack does not hold cannot be printed
    EXPECT_EQ(drawn.result, c.mask == 999 ? 0 : 1) << "the page and its mask drawn";
    EXPECT_LT(drawn.growthMb, drawn.budgetMb) << "the page's budget";
    if (c.mask == 1 && c.turn == 0) ASSERT_NO_FATAL_FAILURE(ExpectWindowDrawn(drawn.image, photo.m_rtLayout, c.opened, 1));
  }
}

// The model album's road (テンプレート -> このレイアウトで作る) reading its
// theme from a file, as the program's host reads the one the service sends.
class FileThemeHost : public ac::IThemeHost {
public:
  bool ReadTheme(const QString& url, ST_XML_TEMPLATEDATA* data) override {
    CXML xml(url, CXML::kLoadQuiet);
    return xml.m_bLoadStatus && GetTemplateData(xml, data, 1);
  }
  int SaveUserData() override { return 1; }
};

// A model album's page passes the open's checks: a theme whose spread has a
// frame wholly off its page, a mask window a tenth of its picture, one of a
// pixel and an empty one, applied over a spread of photos (each keeps its
// photo in the theme's frame): the frame off its page laid where the same
// record of a saved work is laid at the open, the small windows kept and
// drawn as they show the mask within the page's budget, the empty one its
// mask picture's whole; a sound frame stays where the theme puts it.
TEST_F(AlbumLoad, ThemePagesPassTheOpensChecks) {
  ASSERT_NO_FATAL_FAILURE(MasksAndABluePhoto());
  struct Case {
    const char* name;
    const char* layout;  // LayoutRect
    int mask;
    const char* window;  // MaskRect
    RECT applied;        // the window applied
    bool laidAgain;
  };
  const Case cases[] = {
      {"sound", "500,500,1100,1100", 0, "0,0,0,0", {0, 0, 0, 0}, false},
      {"9000 below its page", "500,9000,1100,9600", 0, "0,0,0,0", {0, 0, 0, 0}, true},
      {"a tenth of its mask", "1300,500,1900,1100", 1, "20,180,60,220", {20, 180, 60, 220}, false},
      {"a pixel of its mask", "2100,500,2700,1100", 1, "0,0,1,1", {0, 0, 1, 1}, false},
      {"an empty window", "500,1300,1100,1900", 1, "0,0,0,0", {0, 0, 400, 400}, false},
  };
  // The theme; the same spread as a saved work's, with its photos.
  QByteArray theme = "<TemplateData><BookType>3</BookType><Page PageType=\"1\"/><Page PageType=\"0\">";
  QByteArray saved = theme, photos = theme;
  for (const Case& c : cases) {
    const QByteArray mask = "\" MaskIndex=\"" + QByteArray::number(c.mask) + "\" MaskType=\"PNG\" MaskRect=\"" +
                            c.window + "\" MaskRotateType=\"0\"/>";
    theme += QByteArray("<Image ImageType=\"0\" Angle=\"0\" LayoutRect=\"") + c.layout + mask;
    saved += QByteArray("<Image ImageType=\"1\" FileName=\"\\a.jpg\" Angle=\"0\" ImageRect=\"") + c.layout +
             "\" LayoutRect=\"" + c.layout + mask;
    photos += "<Image ImageType=\"1\" FileName=\"\\a.jpg\" Angle=\"0\" ImageRect=\"100,100,400,300\" "
              "LayoutRect=\"100,100,400,300\"/>";
  }
  for (QByteArray* xml : {&theme, &saved, &photos}) *xml += "</Page></TemplateData>";
  ASSERT_TRUE(WriteFile(m_temp.File("theme.xml"), theme));
  ASSERT_TRUE(WriteFile(m_temp.File("saved.xml"), saved));
  ASSERT_TRUE(WriteFile(m_temp.File("photos.xml"), photos));
  ASSERT_EQ(Open(m_temp.File("saved.xml")), 1);
  std::vector<RECT> openedFrames, openedPictures;
  for (const auto& photo : m_editor.Pages()[1]->m_ImageObjList) {
    openedFrames.push_back(photo->m_rtLayout);
    openedPictures.push_back(photo->m_rtImage);
  }
  ASSERT_EQ(openedFrames.size(), std::size(cases));

  ASSERT_EQ(Open(m_temp.File("photos.xml")), 1);
  m_editor.ApplyModifyFlag(0);
  FileThemeHost host;
  ST_XML_TEMPLATEDATA data;
  QString url;
  ASSERT_EQ(ac::LoadTheme(m_editor, m_temp.File("theme.xml"), host, &data, &url), ac::ThemeEnd::kApplied) << Shown().join(u'|').toStdString();
  ASSERT_EQ(m_editor.Pages().size(), 2u);
  const CCartItem& spread = *m_editor.Pages()[1];
  ASSERT_EQ(spread.m_ImageObjList.size(), std::size(cases));
  const PageDrawn drawn = DrawAtTwice(m_editor, spread);
  EXPECT_EQ(drawn.result, 1) << "the page and its masks drawn";
  EXPECT_LT(drawn.growthMb, drawn.budgetMb) << "the page's budget";
  const QSize area = m_editor.PageAreaSize(&spread);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const CImageObj& photo = *spread.m_ImageObjList[i];
    EXPECT_FALSE(photo.m_strPath.isEmpty()) << "the customer's photo kept";
    EXPECT_EQ(photo.m_rtMask, c.applied);
    const RECT& frame = photo.m_rtLayout;
    EXPECT_TRUE(frame.left >= 0 && frame.top >= 0 && frame.right <= area.width() && frame.bottom <= area.height())
        << ::testing::PrintToString(frame);
    if (c.laidAgain) {
      EXPECT_EQ(frame, openedFrames[i]) << "laid as the open lays a saved work's";
      EXPECT_EQ(photo.m_rtImage, openedPictures[i]) << "laid as the open lays a saved work's";
    } else {
      const QStringList edges = QString::fromLatin1(c.layout).split(u',');
      EXPECT_EQ(frame, (RECT{edges[0].toInt(), edges[1].toInt(), edges[2].toInt(), edges[3].toInt()}))
          << "where the theme puts it";
    }
    if (c.mask == 1) ASSERT_NO_FATAL_FAILURE(ExpectWindowDrawn(drawn.image, frame, c.applied, 1));
  }
}

// A layout's page passes the open's checks too: the service's layout laid
// over a spread of photos as the layout panel lays it (the editor's
// ReplaceLayout, one undo step), with a frame 9000 units below its page,
// one left of it and an empty one: each laid where the open lays the same
// record of a saved work. A sound frame stays where the layout puts it, so
// does one partly off the page (its edge taken to the page's edge as the
// layout does). A layout gives a frame its rectangle and turn only: a frame
// record with a damaged mask window leaves the photo its own mask window,
// the mask list's 37 %. Undo puts every photo back; redo lays them again
// as checked.
TEST_F(AlbumLoad, LayoutPagesPassTheOpensChecks) {
  ASSERT_NO_FATAL_FAILURE(MasksAndABluePhoto());
  struct Case {
    const char* name;
    RECT layout;  // the layout's frame
    RECT laid;    // where the layout lays it, when it is sound
    bool laidAgain;
  };
  const RECT kept{0, 0, 0, 0};
  const Case cases[] = {
      {"sound", {500, 500, 1100, 1100}, {500, 500, 1100, 1100}, false},
      {"9000 below its page", {500, 9000, 1100, 9600}, kept, true},
      {"left of its page", {-3000, 500, -2400, 1100}, kept, true},
      {"empty", {0, 0, 0, 0}, kept, true},
      {"partly off its page", {-300, 1300, 300, 1900}, {0, 1300, 300, 1900}, false},
      {"with a damaged mask window", {1300, 500, 1900, 1100}, {1300, 500, 1900, 1100}, false},
  };
  const RECT customersWindow{100, 100, 250, 250};  // the mask list's, on each photo
  // The same spread as a saved work's; the customer's spread of masked photos.
  QByteArray saved = "<TemplateData><BookType>3</BookType><Page PageType=\"1\"/><Page PageType=\"0\">";
  QByteArray photos = saved;
  ST_XML_PAGEDATA layout;
  for (const Case& c : cases) {
    const QByteArray rect = QByteArray::number(c.layout.left) + ',' + QByteArray::number(c.layout.top) + ',' +
                            QByteArray::number(c.layout.right) + ',' + QByteArray::number(c.layout.bottom);
    saved += "<Image ImageType=\"1\" FileName=\"\\a.jpg\" Angle=\"0\" ImageRect=\"" + rect + "\" LayoutRect=\"" +
             rect + "\" MaskIndex=\"1\" MaskType=\"PNG\" MaskRect=\"100,100,250,250\" MaskRotateType=\"0\"/>";
    photos += "<Image ImageType=\"1\" FileName=\"\\a.jpg\" Angle=\"0\" ImageRect=\"100,100,400,300\" "
              "LayoutRect=\"100,100,400,300\" MaskIndex=\"1\" MaskType=\"PNG\" MaskRect=\"100,100,250,250\" "
              "MaskRotateType=\"0\"/>";
    auto frame = std::make_unique<ST_XML_IMAGEDATA>();
    frame->LayoutRect = c.layout;
    if (std::string_view(c.name) == "with a damaged mask window") {
      frame->MaskIndex = 1;
      frame->MaskType = QStringLiteral("PNG");
      frame->MaskRect = RECT{0, 0, 0, 0};
    }
    layout.ImageList.push_back(std::move(frame));
  }
  for (QByteArray* xml : {&saved, &photos}) *xml += "</Page></TemplateData>";
  ASSERT_TRUE(WriteFile(m_temp.File("saved.xml"), saved));
  ASSERT_TRUE(WriteFile(m_temp.File("photos.xml"), photos));
  ASSERT_EQ(Open(m_temp.File("saved.xml")), 1);
  std::vector<RECT> openedFrames;
  for (const auto& photo : m_editor.Pages()[1]->m_ImageObjList) openedFrames.push_back(photo->m_rtLayout);
  ASSERT_EQ(openedFrames.size(), std::size(cases));

  ASSERT_EQ(Open(m_temp.File("photos.xml")), 1);
  CCartItem& spread = *m_editor.Pages()[1];
  const QSize area = m_editor.PageAreaSize(&spread);
  m_editor.SetFrame(RECT{0, 0, area.width(), area.height()});
  m_editor.SetEditCartItem(&spread);
  std::vector<RECT> before;
  for (const auto& photo : spread.m_ImageObjList) before.push_back(photo->m_rtLayout);
  ac::BackgroundEditor backgrounds(m_editor);
  ASSERT_EQ(backgrounds.ReplaceLayout(false, &layout), 1) << Shown().join(u'|').toStdString();
  ASSERT_EQ(spread.m_ImageObjList.size(), std::size(cases));
  std::vector<RECT> applied;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const CImageObj& photo = *spread.m_ImageObjList[i];
    applied.push_back(photo.m_rtLayout);
    EXPECT_FALSE(photo.m_strPath.isEmpty()) << "the customer's photo kept";
    EXPECT_EQ(photo.m_dwMaskIndex, 1u) << "the customer's mask";
    EXPECT_EQ(photo.m_rtMask, customersWindow) << "the customer's mask window";
    const RECT& frame = photo.m_rtLayout;
    EXPECT_TRUE(frame.left >= 0 && frame.top >= 0 && frame.right <= area.width() && frame.bottom <= area.height() &&
                frame.right > frame.left && frame.bottom > frame.top)
        << ::testing::PrintToString(frame);
    if (c.laidAgain) EXPECT_EQ(frame, openedFrames[i]) << "laid as the open lays a saved work's";
    else EXPECT_EQ(frame, c.laid) << "where the layout puts it";
  }
  const PageDrawn drawn = DrawAtTwice(m_editor, spread);
  EXPECT_EQ(drawn.result, 1) << "the page and its masks drawn";

  m_editor.Undo();
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(spread.m_ImageObjList[i]->m_rtLayout, before[i]) << cases[i].name << ": undone";
  m_editor.Redo();
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(spread.m_ImageObjList[i]->m_rtLayout, applied[i]) << cases[i].name << ": done again";
}

}  // namespace
