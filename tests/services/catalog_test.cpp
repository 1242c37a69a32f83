// Catalogue, list and reply files of the service and the program's own lists.
#include "services/catalog/BackgroundList.h"
#include "services/catalog/BrowserInfoFile.h"
#include "services/catalog/Catalog.h"
#include "services/catalog/ClipArtCatalogue.h"
#include "services/catalog/ClipArtListFiles.h"
#include "services/catalog/DownloadList.h"
#include "services/catalog/FontFiles.h"
#include "services/catalog/GuideFile.h"
#include "services/catalog/LayoutFile.h"
#include "services/catalog/LoginReply.h"
#include "services/catalog/MaskList.h"
#include "services/catalog/NoticeFile.h"
#include "services/catalog/OpenAlbumList.h"
#include "services/catalog/PriceFile.h"
#include "services/catalog/ResourceList.h"
#include "services/catalog/ServerImageList.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "services/xml/XML.h"
#include "tests/support/TestSupport.h"

#include "platform/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <utime.h>

namespace {

// Gives each test its own scripted prompter and temporary folder, since gtest builds a new fixture
// object for every test. TearDown runs before the members are destroyed, so the pointer given out
// in SetUp is withdrawn while the prompter still exists.
class Catalog : public ::testing::Test {
protected:
  void SetUp() override { ac::SetPrompter(&prompter); }
  void TearDown() override { ac::SetPrompter(nullptr); }

  // A wrapper loaded from the given document text.
  std::unique_ptr<CXML> Load(const QByteArray& text) {
    // The counter gives each document its own file, doc1.xml, doc2.xml and so on, so a test can
    // load several without overwriting one that is still in use.
    const QString path = tmp.File(QStringLiteral("doc%1.xml").arg(++n));
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and do
    // not compile in a function that returns something.
    EXPECT_TRUE(ac::test::WriteFile(path, text));
    // Mode 1 opens an existing document for reading. The tests that write a file pass 0 instead.
    auto xml = std::make_unique<CXML>(path, 1);
    EXPECT_TRUE(xml->m_bLoadStatus);
    return xml;
  }

  ac::ScriptedPrompter prompter;
  ac::test::TempFolder tmp;
  int n = 0;
};

// Keeps order and repeats, so comparing the result also checks how a list was sorted and which
// duplicates were dropped.
QStringList names(const XmlFileList& files) {
  QStringList out;
  for (const auto& f : files) out << f.strName;
  return out;
}

}  // namespace

TEST_F(Catalog, ClipArtFoldersWithOwnFolders) {
  auto xml = Load(
      "<r><ClipArts>"
      "<Folder Category='花'><File TypeID='1' hot='3'>a.emf</File><File new='1'>b.emf</File></Folder>"
      "<Folder Category='動物'><File hot='7'>c.emf</File><File hot='9'>a.emf</File></Folder>"
      "</ClipArts></r>");
  ClipArtFolderList list;
  EXPECT_EQ(GetClipArtData(*xml, &list), 1);
  // Three folders of the program's own, of kinds 3, 1 and 2, come before the two from the
  // document, so the document's folders start at index 3.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0]->dwKind, 3u);
  EXPECT_EQ(list[0]->strCategory, LoadFormatString(464));
  EXPECT_EQ(list[1]->dwKind, 1u);
  EXPECT_EQ(list[2]->dwKind, 2u);
  EXPECT_EQ(list[3]->strCategory, QStringLiteral("花"));
  // hot items once each (the first occurrence wins), highest rank first
  EXPECT_EQ(names(list[1]->files), (QStringList{"c.emf", "a.emf"}));
  // The second built-in folder collects the files marked new, here b.emf alone.
  EXPECT_EQ(names(list[2]->files), QStringList{"b.emf"});
  // A document folder keeps its files as written. That a.emf also appears in another folder
  // matters only to the collected hot list.
  EXPECT_EQ(names(list[4]->files), (QStringList{"c.emf", "a.emf"}));
}

TEST_F(Catalog, ClipArtFailures) {
  ClipArtFolderList empty;
  // A result of 0 does not mean an untouched list: the built-in folders are added before the lack
  // of document folders is reported.
  EXPECT_EQ(GetClipArtData(*Load("<ClipArts/>"), &empty), 0);
  EXPECT_EQ(empty.size(), 3u);  // the program's own folders are there anyway
  ClipArtFolderList lastBad;
  // The second folder has no Category, which makes the whole call return 0. The folder read before
  // it stays, giving 3 + 1 = 4 entries.
  EXPECT_EQ(GetClipArtData(*Load("<ClipArts><Folder Category='x'><f>a</f></Folder><Folder><f>b</f></Folder></ClipArts>"), &lastBad), 0);
  EXPECT_EQ(lastBad.size(), 4u);
  ClipArtFolderList none;
  // Without a ClipArts element not even the built-in folders are added.
  EXPECT_EQ(GetClipArtData(*Load("<Other/>"), &none), 0);
  EXPECT_TRUE(none.empty());
}

TEST_F(Catalog, DownloadListModes) {
  auto labels = Load("<x><Cover><FileName Label='L1'>p1.jpg</FileName><FileName>p2.jpg</FileName><FileName>p3.jpg</FileName></Cover></x>");
  DownloadDataList list;
  EXPECT_EQ(GetDownLoadList(*labels, 1, &list, 0), 1);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->strLabel, "L1");
  // A missing label is made from the entry's position, counted from 1 and including labelled
  // entries. The third file gets 003 although it is only the second without a label.
  EXPECT_EQ(list[2]->strLabel, "lumo_003");
  EXPECT_EQ(list[2]->strFileName, "p3.jpg");

  struct Case { const char* entry; int bookType; const char* expect; };
  // An entry needs use='1' and, when the book type has a shape, the attribute for that shape:
  // vertical for type 1, rectangle for type 4. The shape then adds its suffix, as in bg01_v.jpg,
  // unless WarpMode is 2, which keeps the plain name. Type 12 has no shape, so neither the shape
  // test nor the suffix applies. A missing Ext still leaves the dot.
  const Case cases[] = {
      {"<FileName use='1' vertical='1' Ext='jpg'>bg01</FileName>", 1, "bg01_v.jpg"},
      {"<FileName use='1' vertical='1' Ext='jpg' WarpMode='2'>bg01</FileName>", 1, "bg01.jpg"},
      {"<FileName use='1' vertical='0' Ext='jpg'>bg01</FileName>", 1, nullptr},
      {"<FileName use='1' Ext='jpg'>bg01</FileName>", 12, "bg01.jpg"},
      {"<FileName vertical='1' Ext='jpg'>bg01</FileName>", 1, nullptr},
      {"<FileName use='1' vertical='1'>bg01</FileName>", 1, "bg01_v."},
      {"<FileName use='1' rectangle='1' Ext='png'>bg01</FileName>", 4, "bg01_r.png"},
  };
  for (const auto& c : cases) {
    DownloadDataList bg;
    // The call returns 1 even for the rows whose entry is filtered out, so callers have to look at
    // the list to learn whether anything was taken.
    EXPECT_EQ(GetDownLoadList(*Load(QByteArray("<Cover>") + c.entry + "</Cover>"), 2, &bg, c.bookType), 1);
    if (!c.expect) {
      EXPECT_TRUE(bg.empty()) << c.entry;
    } else {
      ASSERT_EQ(bg.size(), 1u) << c.entry;
      EXPECT_EQ(bg[0]->strFileName, QString(c.expect)) << c.entry;
    }
  }
  DownloadDataList none;
  EXPECT_EQ(GetDownLoadList(*Load("<x/>"), 1, &none, 0), 0);
}

TEST_F(Catalog, GuideTables) {
  // Cover rows refer to Backbone rows by id and take over their average, space and colour. The
  // values probe the edges of the accepted ranges: 5 and -1 for Top and Bottom, negative numbers
  // elsewhere, and lists with too few or too many parts.
  QByteArray doc =
      "<GuideData><Backbone><b id='s1' Avr='0.1' Space='3' color='54,255,255'/><b id='neg' Avr='-1' Space='2'/><b Avr='9'/></Backbone><Cover>"
      "<c BookType='0' Top='5' Bottom='0' Dimension='10,20' BackboneID='s1' AdjustMin='-3' AdjustMax='1.5'/>"
      "<c BookType='1' Top='4' Bottom='-1' BackboneID='neg'/>"
      "<c BookType='4' BackboneID='nobody'><hardcover Top='-1' Bottom='0' Dimension='1,2,3' Size='300' GuideLine='1,2,3,4,5'>"
      "<r cnt='24' size='5.5' seneka='1' color='red'/><r size='7'/></hardcover></c>"
      "<c BookType='12'/>";
  // Adds the nine types that are still missing beside 0, 1 and 4, so that the number of counted
  // rows comes to exactly twelve.
  for (int bt : {5, 6, 7, 8, 9, 10, 11, 2, 3}) doc += "<c BookType='" + QByteArray::number(bt) + "'/>";
  doc += "</Cover></GuideData>";
  auto xml = Load(doc);
  // 3 + 9 counted rows (12 is skipped, repeats count): 12 in all
  CGuideTables t;
  EXPECT_EQ(GetGuideInfoData(*xml, &t), 1);
  // A Top of 5 is replaced by 2 rather than clamped to the nearest limit, while the 4 in the next
  // row is kept. Bottom behaves alike: -1 becomes 2 and 0 stays 0.
  EXPECT_FLOAT_EQ(t.m_Cover[0].m_fTop, 2.0f);
  EXPECT_FLOAT_EQ(t.m_Cover[0].m_fBottom, 0.0f);
  // Missing parts of a number list are filled with zeros up to four places. The five guide line
  // values further down are cut to the first four.
  EXPECT_EQ(t.m_Cover[0].m_nDimension, (std::array<int, 4>{10, 20, 0, 0}));
  EXPECT_FLOAT_EQ(t.m_Cover[0].m_fAvr, 0.1f);
  EXPECT_FLOAT_EQ(t.m_Cover[0].m_fSpace, 3.0f);
  EXPECT_EQ(t.m_Cover[0].m_strColor, "54,255,255");
  // A negative lower adjustment is stored as 0, and so is the negative average of the backbone
  // used by type 1.
  EXPECT_FLOAT_EQ(t.m_Cover[0].m_fAdjustMin, 0.0f);
  EXPECT_FLOAT_EQ(t.m_Cover[0].m_fAdjustMax, 1.5f);
  EXPECT_FLOAT_EQ(t.m_Cover[1].m_fTop, 4.0f);
  EXPECT_FLOAT_EQ(t.m_Cover[1].m_fBottom, 2.0f);
  EXPECT_FLOAT_EQ(t.m_Cover[1].m_fAvr, 0.0f);
  // A BackboneID that matches no row is not an error. The cover simply goes without backbone
  // values, so its colour stays empty.
  EXPECT_TRUE(t.m_Cover[4].m_strColor.isEmpty());
  // The hardcover element sits inside its cover row and is filed under the same book type in a
  // table of its own.
  const ST_GUIDE_HARDCOVER& h = t.m_HardCover[4];
  EXPECT_FLOAT_EQ(h.m_fTop, 2.0f);
  EXPECT_FLOAT_EQ(h.m_fBottom, 0.0f);
  EXPECT_EQ(h.m_nDimension, (std::array<int, 4>{1, 2, 3, 0}));
  EXPECT_EQ(h.m_fGuideLine, (std::array<float, 4>{1, 2, 3, 4}));
  EXPECT_EQ(h.m_nWidth, 300);
  EXPECT_EQ(h.m_nHeight, 0);
  // A spine row without cnt is still kept, with page count 0.
  ASSERT_EQ(h.m_lstSpine.size(), 2u);
  EXPECT_EQ(h.m_lstSpine[0].m_dwPage, 24u);
  EXPECT_FLOAT_EQ(h.m_lstSpine[0].m_fSpine, 5.5f);
  EXPECT_EQ(h.m_lstSpine[0].m_strColor, "red");
  EXPECT_EQ(h.m_lstSpine[1].m_dwPage, 0u);

  // The remainder by 12 keeps every type valid, with type 0 appearing twice. Only the row count of
  // 13 is left as a reason to refuse the document.
  QByteArray thirteen = "<GuideData><Backbone/><Cover>";
  for (int i = 0; i < 13; ++i) thirteen += "<c BookType='" + QByteArray::number(i % 12) + "'/>";
  EXPECT_EQ(GetGuideInfoData(*Load(thirteen + "</Cover></GuideData>"), &t), 0);
  EXPECT_EQ(GetGuideInfoData(*Load("<GuideData><Cover/></GuideData>"), &t), 0);
}

TEST_F(Catalog, ServiceReplies) {
  ST_XML_NOTICEINFO notice;
  // The 2 in LoginPass is stored as 1, and the missing Notice element leaves its fields empty
  // without making the call fail.
  EXPECT_EQ(GetNoticeInfo(*Load("<r><Information><LoginPass>2</LoginPass></Information></r>"), &notice), 1);
  EXPECT_EQ(notice.nLoginPass, 1);
  EXPECT_TRUE(notice.strShowDisplay.isEmpty());
  ST_XML_NOTICEINFO full;
  EXPECT_EQ(GetNoticeInfo(*Load("<r><Information><LoginPass>0</LoginPass></Information><Notice><ShowDisplay>0000</ShowDisplay>"
                 "<URL>http://x/n.html</URL><Run>STOP</Run><Width>640</Width><Height>480</Height></Notice></r>"), &full),
            1);
  EXPECT_EQ(full.nLoginPass, 0);
  // Kept as text, so the leading zeros survive.
  EXPECT_EQ(full.strShowDisplay, "0000");
  EXPECT_EQ(full.strRun, "STOP");
  EXPECT_EQ(full.dwWidth, 640u);
  // Notice alone is not enough: without Information the call returns 0.
  EXPECT_EQ(GetNoticeInfo(*Load("<Notice/>"), &full), 0);

  EXPECT_EQ(GetIPAddress(*Load("<Parameter><IPAddress>10.1.2.3</IPAddress></Parameter>")), "10.1.2.3");
  EXPECT_EQ(GetIPAddress(*Load("<x/>")), "");
  ST_XML_BROWSERINFO browser;
  // SubKey is absent here. The call still succeeds and leaves that field empty.
  EXPECT_EQ(GetBrowserInfo(*Load("<Parameter><IPAddress>1</IPAddress><Agent>IE</Agent><ProgID>p</ProgID></Parameter>"), &browser), 1);
  EXPECT_EQ(browser.strAgent, "IE");
  EXPECT_TRUE(browser.strSubKey.isEmpty());
}

TEST_F(Catalog, MaskGroups) {
  // Starts at -1 so that a count which was never written cannot pass for a real result.
  int count = -1;
  auto groups = GetMaskData(*Load("<Mask><Group title='ハート形のマスクのグループ名がとても長い場合でも三十文字で切られます'>"
                     "<Info ResourceID='101' Type='PNG' Rect='1,2,30,40'/><!-- note --><Info Type='BMP' Rect='1,1,2,2'/>"
                     "<Info ResourceID='5' Type='PNGPNGPNG'/><Other ResourceID='9'/></Group><Group title='b'/></Mask>"), &count);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(groups.size(), 2u);
  // The longer title is cut to 30 characters instead of being refused.
  EXPECT_EQ(FixedToString(groups[0].szTitle).size(), 30);
  // Five child nodes give three masks. The comment and the BMP row without a ResourceID leave a
  // single record between them, with id 0 and an empty rectangle, and Other leaves none. Code that
  // walks the masks has to expect such a zero record.
  ASSERT_EQ(groups[0].masks.size(), 3u);
  EXPECT_EQ(groups[0].masks[0].nResourceID, 101u);
  EXPECT_EQ(groups[0].masks[0].rect, (RECT{1, 2, 30, 40}));
  EXPECT_EQ(groups[0].masks[1].nResourceID, 0u);
  EXPECT_EQ(groups[0].masks[1].rect, RECT{});
  // Nine letters are given and six are kept, so a longer type name is shortened silently.
  EXPECT_EQ(FixedToString(groups[0].masks[2].szType), "PNGPNG");
  EXPECT_TRUE(groups[1].masks.empty());
  EXPECT_TRUE(GetMaskData(*Load("<Mask/>"), &count).empty());
  EXPECT_EQ(count, 0);
}

TEST_F(Catalog, ResourceUpdateList) {
  ResourceInfoList list;
  EXPECT_EQ(GetResourceInfo(*Load("<setup><f folivan='1' name='a.png' version='2' url='http://h/r'/><f folivan='0' name='b'/>"
                 "<f folivan='1' name='c.xml' version='1'/></setup>"), &list),
            1);
  // Only rows with folivan='1' are listed, and a missing url becomes an empty string.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->strName, "a.png");
  EXPECT_EQ(list[1]->strURL, "");
  ResourceInfoList partial;
  // A row without the folivan attribute ends the reading with 0. The entry before it stays in the
  // list and the one after it is never reached. An empty setup, in contrast, counts as success.
  EXPECT_EQ(GetResourceInfo(*Load("<setup><f folivan='1' name='a'/><f name='b'/><f folivan='1' name='c'/></setup>"), &partial), 0);
  EXPECT_EQ(partial.size(), 1u);
  ResourceInfoList empty;
  EXPECT_EQ(GetResourceInfo(*Load("<setup/>"), &empty), 1);
}

TEST_F(Catalog, FontCatalogueDeletesOnlyOutdatedDownloads) {
  const QString fonts = tmp.File("fonts");
  QDir().mkpath(fonts);
  // The time is set after the bytes are written, because writing would move the modification time
  // forward again. A time of 0 is the start of 1970, well before the lastupdate values below.
  auto makeFont = [&](const QString& name, const QByteArray& bytes, time_t when) {
    const QString path = fonts + u'/' + name;
    ac::test::WriteFile(path, bytes);
    utimbuf t{when, when};
    utime(QFile::encodeName(path).constData(), &t);
    return path;
  };
  const QString old = makeFont("old.ttf", "font", 0);
  const QString empty = makeFont("empty.ttf", "", 0);
  const QString fresh = makeFont("fresh.ttf", "font", time(nullptr));
  // Listed below through "../" with an update time in 2099, so its place outside the fonts folder
  // is the only thing that keeps it.
  const QString outside = tmp.File("outside.ttf");
  ac::test::WriteFile(outside, "keep");
  // The font table is shared by the whole process. Clearing it before and after keeps entries of
  // one test from being counted in another.
  ClearFontList();
  auto xml = Load(
      "<Fonts>"
      "<f act='1' facename='ゴシック' facenameEng='Gothic' filename='old.ttf' fonttype='truetype' lastupdate='2013-04-01 12:30:00'/>"
      "<f act='1' facename='e' filename='empty.ttf' lastupdate='2013-04-01 12:30:00'/>"
      "<f act='1' facename='n' filename='fresh.ttf' lastupdate='2013-04-01 12:30:00'/>"
      "<f act='1' facename='x' filename='../outside.ttf' lastupdate='2099-04-01 12:30:00'/>"
      "<f act='0' facename='off' filename='off.ttf'/><f facename='none'/>"
      "</Fonts>");
  ASSERT_EQ(GetFontData(*xml, fonts), 1);
  // The row with act='0' and the one without act are left out, which leaves four of six.
  ASSERT_EQ(FontTable().size(), 4u);
  EXPECT_EQ(FixedToString(FontTable()[0]->szFaceName), QStringLiteral("ゴシック"));
  // The fonttype 'truetype' becomes 4, and a missing fonttype becomes 0.
  EXPECT_EQ(FontTable()[0]->dwFontType, 4u);
  EXPECT_EQ(FontTable()[1]->dwFontType, 0u);
  // birth time may be the real creation time here; the old file counts as
  // outdated only where the file system reports the modification time
  const bool birthKnown = QFileInfo(old).birthTime().isValid();
  EXPECT_EQ(QFile::exists(old), birthKnown);
  EXPECT_TRUE(QFile::exists(empty));
  EXPECT_TRUE(QFile::exists(fresh));
  EXPECT_TRUE(QFile::exists(outside));
  ClearFontList();

  // an empty folder never deletes
  const QString again = makeFont("again.ttf", "font", 0);
  ASSERT_EQ(GetFontData(*Load("<Fonts><f act='1' filename='again.ttf' lastupdate='2013-04-01 12:30:00'/></Fonts>"), QString()), 1);
  EXPECT_TRUE(QFile::exists(again));
  ClearFontList();
}

TEST_F(Catalog, FontCleanUpNeverDeletesThroughLinks) {
  // a catalogue name may run through a folder link planted in the fonts
  // folder; what lies behind it is not the program's to delete
  const QString fonts = tmp.File("fonts");
  const QString elsewhere = tmp.File("elsewhere");
  ASSERT_TRUE(ac::test::WriteFile(elsewhere + "/victim.ttf", "font"));
  ASSERT_TRUE(ac::test::WriteFile(fonts + "/own/outdated.ttf", "font"));
  // Two kinds of link are tried: a folder link in the middle of a path and a link that is itself
  // the listed file.
  ASSERT_TRUE(QFile::link(elsewhere, fonts + "/linked"));
  ASSERT_TRUE(QFile::link(elsewhere + "/victim.ttf", fonts + "/leaf.ttf"));
  ClearFontList();
  // The update time in 2099 lies after any time these files can have, so every entry counts as
  // outdated and only the link check decides. The second row names the same file with a backslash.
  auto xml = Load(
      "<Fonts>"
      "<f act='1' facename='a' filename='linked/victim.ttf' lastupdate='2099-04-01 12:30:00'/>"
      "<f act='1' facename='b' filename='linked\\victim.ttf' lastupdate='2099-04-01 12:30:00'/>"
      "<f act='1' facename='c' filename='leaf.ttf' lastupdate='2099-04-01 12:30:00'/>"
      "<f act='1' facename='d' filename='own/outdated.ttf' lastupdate='2099-04-01 12:30:00'/>"
      "</Fonts>");
  ASSERT_EQ(GetFontData(*xml, fonts), 1);
  EXPECT_EQ(FontTable().size(), 4u);
  EXPECT_TRUE(QFile::exists(elsewhere + "/victim.ttf"));
  // isSymLink looks at the link itself, whereas exists would follow it to the victim.
  EXPECT_TRUE(QFileInfo(fonts + "/leaf.ttf").isSymLink());
  EXPECT_FALSE(QFile::exists(fonts + "/own/outdated.ttf"));  // the program's own sub-folder is cleaned
  ClearFontList();
}

TEST_F(Catalog, RecentFontsRoundTrip) {
  ST_FONT_INFO a, b;
  CopyToFixed(a.szFaceName, QStringLiteral("ＭＳ ゴシック"));
  CopyToFixed(a.szFileName, QStringLiteral("msgothic.ttc"));
  a.dwFontType = 4;
  CopyToFixed(b.szFaceName, QStringLiteral("Noto"));
  CopyToFixed(b.szFileName, QStringLiteral("noto.otf"));
  // The null in the middle must be skipped by the writer: three pointers go in and two fonts come
  // back.
  std::vector<ST_FONT_INFO*> list{&a, nullptr, &b};
  const QString path = tmp.File("RecentlyUsedFonts.xml");
  {
    // The block ends the writer's life before the same file is opened for reading.
    CXML writer(path, 0);
    EXPECT_EQ(SaveRecentlyUsedFonts(writer, &list), 1);
  }
  EXPECT_TRUE(ac::test::ReadFile(path).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  CXML reader(path, 1);
  FontInfoList back;
  EXPECT_EQ(GetRecentlyUsedFonts(reader, &back), 1);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(FixedToString(back[0]->szFaceName), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(back[0]->dwFontType, 4u);
  EXPECT_EQ(FixedToString(back[1]->szFileName), "noto.otf");
}

TEST_F(Catalog, LoginReplyAndSharedAlbums) {
  const QByteArray ok =
      "<Data><ResultCode>0000</ResultCode><MemberID>m1</MemberID><BasketURL>/basket</BasketURL>"
      "<AlbumList Type='MyAlbum' FolderName='自分' SharedChk='1'><i Src='http://h/a/img10.jpg' Date='2013-04-01 12:30:00'/>"
      "<i Src='http://h/a/img2.jpg'/><i Src='http://h/a/IMG1.jpg' Date='20130401123000'/></AlbumList>"
      "<AlbumList Type='friend' FolderName='友達' SharedChk='1'/></Data>";
  ST_XML_LOGINRESULT result;
  AlbumDataList albums;
  // Taken before the reply is read, as the lower bound for the date given to the image that has
  // none.
  const int64_t before = QDateTime::currentSecsSinceEpoch();
  EXPECT_EQ(GetLoginResult(*Load(ok), &result, &albums), 1);
  EXPECT_EQ(result.strMemberID, "m1");
  ASSERT_EQ(albums.size(), 2u);
  EXPECT_EQ(albums[0]->bMyAlbum, 1);
  EXPECT_EQ(albums[0]->nSharedChk, 1);
  EXPECT_EQ(albums[1]->bMyAlbum, 0);
  // The friend's album also carries SharedChk='1', but the flag is taken over only for the user's
  // own album.
  EXPECT_EQ(albums[1]->nSharedChk, 0);
  auto& images = albums[0]->images;
  ASSERT_EQ(images.size(), 3u);
  EXPECT_GE(images[1]->tDate, before);  // no Date: the time of reading
  // The dated images spell the same moment in two ways, with separators and as fourteen plain
  // digits, and both forms have to give the same value.
  EXPECT_EQ(images[0]->tDate, images[2]->tDate);

  ST_XML_LOGINRESULT refused;
  AlbumDataList untouched;
  // The return value says only that the reply could be read. Whether the login succeeded is in
  // strResultCode, and with 4444 the member id is not taken over.
  EXPECT_EQ(GetLoginResult(*Load("<Data><ResultCode>4444</ResultCode><MemberID>m</MemberID></Data>"), &refused, &untouched), 1);
  EXPECT_EQ(refused.strResultCode, "4444");
  EXPECT_TRUE(refused.strMemberID.isEmpty());
  EXPECT_EQ(GetLoginResult(*Load("<x/>"), &refused, nullptr), 0);
}

TEST_F(Catalog, PriceList) {
  auto xml = Load(
      "<root><result>"
      "<items name='n' title='タイトル' kid='3' color_id='2' act='1' main_code='AB' message='m'>"
      "<item book_type='6' base='1200.5' unit='30' size_text='A4' direction='LR' sale_flag='1' sale_text_color='255,0,0' img_item='i.png'/>"
      "<!-- comment --><item sale_text_color='300,0,255'/><item sale_text_color='12,34'/></items>"
      "<Items name='skipped'/><items/></result><result><items/></result></root>");
  PriceKindList kinds;
  EXPECT_NE(GetPriceInfo(*xml, &kinds), 0);
  // The two result blocks hold four candidates, one of them spelled Items, yet only two kinds come
  // back. The second has neither a main code nor items.
  ASSERT_EQ(kinds.size(), 2u);
  const auto& k = *kinds[0];
  EXPECT_EQ(FixedToString(k.szTitle), QStringLiteral("タイトル"));
  // Single-character fields take the first letter of a longer text: 'AB' gives A, and the
  // direction 'LR' gives L.
  EXPECT_EQ(k.cMainCode, u'A');
  EXPECT_EQ(k.nKindID, 3);
  ASSERT_EQ(k.items.size(), 4u);
  EXPECT_EQ(k.items[0]->dwBookType, 6u);
  EXPECT_FLOAT_EQ(k.items[0]->fBase, 1200.5f);
  EXPECT_EQ(k.items[0]->cDirection, u'L');
  // Red sits in the lowest byte, so 255,0,0 becomes 0x0000FF.
  EXPECT_EQ(k.items[0]->crSaleTextColor, 0x0000FFu);
  EXPECT_EQ(k.items[1]->crSaleTextColor, 0u);  // the comment: an all-zero item
  // Each part is reduced to its low byte: 300 is 256 + 44, which leaves 0x2C for red, and the 255
  // for blue ends up on top.
  EXPECT_EQ(k.items[2]->crSaleTextColor, 0xFF002Cu);
  // A missing third part counts as 0: 12 is 0x0C, 34 is 0x22, and blue stays empty.
  EXPECT_EQ(k.items[3]->crSaleTextColor, 0x00220Cu);
  EXPECT_EQ(kinds[1]->cMainCode, 0);
  EXPECT_TRUE(kinds[1]->items.empty());

  QByteArray longText(5000, 'x');
  PriceKindList cut;
  // Texts too long for their fields are cut, and the kind itself is still delivered. The result
  // element may also be the root of the document.
  GetPriceInfo(*Load("<result><items message='" + longText + "' title='" + QByteArray(100, 'y') + "'/></result>"), &cut);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(FixedToString(cut[0]->szMessage).size(), 4094);
  EXPECT_EQ(FixedToString(cut[0]->szTitle).size(), 62);
  PriceKindList none;
  EXPECT_EQ(GetPriceInfo(*Load("<x/>"), &none), 0);
}

TEST_F(Catalog, ClipArtListWriterAndReader) {
  const QString path = tmp.File("list.xml");
  ClipDataList records;
  // A repeated name, an empty name and, below, a null record, in an order that would change if the
  // writer sorted.
  for (const char* name : {"b.png", "A.png", "b.png", ""}) {
    auto r = std::make_unique<ST_CLIP_DATA>();
    CopyToFixed(r->szFileName, QString::fromUtf8(name));
    records.push_back(std::move(r));
  }
  records.push_back(nullptr);
  {
    CXML writer(path, 0);
    EXPECT_EQ(SaveClipArtList(writer, &records), 1);
  }
  ASSERT_EQ(records.size(), 5u);
  // The vector keeps its five places while the records in them are gone, so a caller must not use
  // them after saving.
  for (const auto& r : records) EXPECT_EQ(r, nullptr);  // consumed by the writer
  ST_XML_CLIPART_FOLDER folder;
  CXML reader(path, 1);
  EXPECT_EQ(GetBookmarkClipArtData(reader, &folder), 1);
  // in the order written, each name once
  EXPECT_EQ(names(folder.files), (QStringList{"b.png", "A.png", ""}));
  // The ClipArts element is found at any depth shown here, not just as the root.
  EXPECT_EQ(GetBookmarkClipArtData(*Load("<r><x><ClipArts><FileName>deep.png</FileName></ClipArts></x></r>"), &folder), 1);
  EXPECT_EQ(folder.files.back().strName, "deep.png");
}

TEST_F(Catalog, BookmarkAndRecentFiles) {
  // the per-user folders live below this test's private HOME
  const QString recent = GetDataPath(12) + "/RecentlyUsedCliparts.xml";
  QDir().mkpath(GetDataPath(12));
  ClipDataList list;
  auto r = std::make_unique<ST_CLIP_DATA>();
  CopyToFixed(r->szFileName, QStringLiteral("star.emf"));
  list.push_back(std::move(r));
  SaveRecentlyClipArtData(&list);
  ASSERT_TRUE(QFile::exists(recent));
  ST_XML_CLIPART_FOLDER folder;
  // An entry already present shows that reading the recent list appends to the folder rather than
  // replacing its content.
  folder.files.push_back({"kept", 0, 0});
  GetRecentlyClipArtData(&folder);
  EXPECT_EQ(names(folder.files), (QStringList{"kept", "star.emf"}));
  ClipDataList empty;
  // Saving an empty list removes the file instead of writing an empty one.
  SaveRecentlyClipArtData(&empty);
  EXPECT_FALSE(QFile::exists(recent));
  SaveRecentlyClipArtData(&empty);  // nothing to delete: no harm

  const QString bookmarks = GetDataPath(1) + u'/' + LoadFormatString(446);
  ASSERT_TRUE(ac::test::WriteFile(bookmarks, "<ClipArts><FileName>fav.emf</FileName></ClipArts>"));
  ST_XML_CLIPART_FOLDER notFavourites;
  // The bookmark file is read only for the favourites folder, kind 3. With kind 2 the call leaves
  // the folder empty although the file exists.
  notFavourites.dwKind = 2;
  GetBookmarkClipArtData(&notFavourites);
  EXPECT_TRUE(notFavourites.files.empty());
  ST_XML_CLIPART_FOLDER favourites;
  favourites.dwKind = 3;
  // Here the old entry has to disappear: favourites are replaced by the file's content, unlike the
  // recent list above.
  favourites.files.push_back({"old", 0, 0});
  GetBookmarkClipArtData(&favourites);
  EXPECT_EQ(names(favourites.files), QStringList{"fav.emf"});
  QFile::remove(bookmarks);
  GetBookmarkClipArtData(&favourites);  // no file: the entries stay
  EXPECT_EQ(names(favourites.files), QStringList{"fav.emf"});
}

TEST_F(Catalog, LayoutTemplates) {
  const QByteArray doc =
      "<TemplateData>"
      "<info booktype='1'><Page><Image ImageType='1' FileName='' LayoutRect='0,0,100,100' Angle='0'/>"
      "<ClipArt FileName='x'/><Image ImageType='1' FileName='' LayoutRect='10,10,50,50' Angle='90'/></Page><Page/></info>"
      "<info booktype='2'><Page><Image ImageType='1' FileName='' LayoutRect='1,1,2,2' Angle='0'/></Page></info>"
      "<info booktype='1'><Page><Image ImageType='1' FileName='' LayoutRect='5,5,6,6' Angle='0'/></Page></info>"
      "<info booktype='3'/>"
      "<info booktype='4'><Page><Image ImageType='1' FileName=''/></Page></info>"
      "</TemplateData>";
  auto xml = Load(doc);
  ST_XML_TEMPLATEDATA data;
  EXPECT_EQ(GetLayoutData(*xml, 9999, &data), 0);
  EXPECT_NE(GetLayoutData(*xml, 1, &data), 0);
  // Both info blocks for type 1 contribute, two pages from the first and one from the later block,
  // in document order. The Page without children counts as a page too.
  ASSERT_EQ(data.PageCount(), 3);
  EXPECT_EQ(data.Pages[0].ImageList.size(), 2u);
  // A ClipArt with only a FileName is left out without failing the page, whereas an Image lacking
  // its attributes fails the call for type 4.
  EXPECT_TRUE(data.Pages[0].ClipArtList.empty());
  EXPECT_TRUE(data.Pages[1].ImageList.empty());
  EXPECT_EQ(data.Pages[2].ImageList[0]->LayoutRect, (RECT{5, 5, 6, 6}));
  // A block without pages is a success, and the three pages of the previous call are cleared
  // first, so one object can be reused.
  EXPECT_NE(GetLayoutData(*xml, 3, &data), 0);
  EXPECT_EQ(data.PageCount(), 0);
  EXPECT_EQ(GetLayoutData(*xml, 4, &data), 0);  // a frame without its required attributes

  // the panel's loading: once per book type, a failing read not retried
  int loaded = 9999;
  ST_XML_TEMPLATEDATA panel;
  EXPECT_EQ(LoadTemplateData(1, &loaded, &panel, xml.get()), 1);
  EXPECT_EQ(panel.PageCount(), 3);
  // The null document shows that nothing is read when the requested type is already the loaded
  // one.
  EXPECT_EQ(LoadTemplateData(1, &loaded, &panel, nullptr), 1);
  EXPECT_EQ(panel.PageCount(), 3);
  EXPECT_EQ(LoadTemplateData(4, &loaded, &panel, xml.get()), 0);
  EXPECT_EQ(loaded, 4);
  // The 1 here reports that type 4 was already tried, not that the panel has pages, since the same
  // call returned 0 just before.
  EXPECT_EQ(LoadTemplateData(4, &loaded, &panel, xml.get()), 1);
}

TEST_F(Catalog, BackgroundGroups) {
  const QByteArray doc =
      "<Data><Cover><Group title='春'>"
      "<FileName use='1' vertical='1' Ext='jpg'>bg01</FileName>"
      "<FileName use='1' vertical='0' Ext='jpg'>bg02</FileName>"
      "<Pic use='1' vertical='1' rectangle='1' WarpMode='2' Ext='png'>bg03</Pic>"
      "<FileName vertical='1' Ext='jpg'>bg04</FileName></Group><Group title='empty'/></Cover></Data>";
  int count = -1;
  auto groups = GetBackgroundData(*Load(doc), 1, &count);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(FixedToString(groups[0].szTitle), QStringLiteral("春"));
  // For type 1, bg02 falls out because vertical is 0 and bg04 because it has no use attribute. The
  // element's name does not matter: Pic is taken like FileName.
  ASSERT_EQ(groups[0].items.size(), 2u);
  EXPECT_EQ(FixedToString(groups[0].items[0]->szFileName), "bg01_v.jpg");
  EXPECT_EQ(FixedToString(groups[0].items[1]->szFileName), "bg03.png");
  EXPECT_EQ(groups[0].items[1]->WrapMode, 2u);
  EXPECT_TRUE(groups[1].items.empty());
  // Without a shape only the use attribute filters, so bg02 comes back, under its plain name, and
  // three items remain.
  auto noShape = GetBackgroundData(*Load(doc), 9999, &count);
  ASSERT_EQ(noShape[0].items.size(), 3u);
  EXPECT_EQ(FixedToString(noShape[0].items[1]->szFileName), "bg02.jpg");
  int zero = -1;
  EXPECT_TRUE(GetBackgroundData(*Load("<Data/>"), 1, &zero).empty());
  EXPECT_EQ(zero, 0);
  // a name too long for its field is dropped, not cut
  auto longName = GetBackgroundData(*Load("<Data><Group><F use='1' Ext='jpg'>" + QByteArray(300, 'n') + "</F></Group></Data>"), 99, &count);
  EXPECT_TRUE(longName[0].items.empty());
}

TEST_F(Catalog, GalleryLists) {
  ST_XML_OPENALBUM_LIST list;
  // The second Info has no picture address, which ends the reading with 0. The page numbers and
  // the first entry are already stored, and the third is never reached.
  EXPECT_EQ(GetOpenAlbumList(*Load("<Data><curPage>2</curPage><totalPage>5</totalPage><Info cid='10' thumb='t'>http://h/10.jpg</Info>"
                 "<Info cid='11' thumb='t'></Info><Info cid='12' thumb='t'>http://h/12.jpg</Info></Data>"), &list, 0),
            0);
  EXPECT_EQ(list.nCurPage, 2);
  EXPECT_EQ(list.nPageCount, 5);
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0]->strPictureURL, "http://h/10.jpg");
  EXPECT_EQ(list.entries[0]->nBookmarked, 0);

  std::vector<std::unique_ptr<ST_XML_OPENALBUM_DATA>> marks;
  // Four marks with one repeated and one not bookmarked. Two are left after the round trip, and
  // 100 comes back ahead of 20, so callers cannot rely on the order they passed in.
  for (auto [id, marked] : {std::pair{"20", 1}, {"100", 1}, {"20", 1}, {"7", 0}}) {
    auto e = std::make_unique<ST_XML_OPENALBUM_DATA>();
    e->strAlbumID = id;
    e->nBookmarked = marked;
    marks.push_back(std::move(e));
  }
  const QString path = tmp.File("bookmarks");
  {
    CXML writer(path, 0);
    EXPECT_EQ(SaveOpenAlbumList(writer, &marks), 1);
  }
  ST_XML_OPENALBUM_LIST back;
  CXML reader(path, 1);
  EXPECT_EQ(GetOpenAlbumList(reader, &back, 1), 1);
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[0]->strAlbumID, "100");
  EXPECT_EQ(back.entries[1]->strAlbumID, "20");
  EXPECT_EQ(back.entries[1]->nBookmarked, 1);
  // The bookmark file read back gives page 1 and a page count of 0.
  EXPECT_EQ(back.nCurPage, 1);
  EXPECT_EQ(back.nPageCount, 0);
}

TEST_F(Catalog, ServerImageList) {
  ServerImageList list;
  EXPECT_EQ(GetServerImageList(*Load("<r><Cover><FileName Label='ラベル'>a.jpg</FileName><FileName>b.jpg</FileName></Cover>"
                 "<Cover><FileName>c.jpg</FileName></Cover></r>"), &list),
            1);
  // Files are gathered from both Cover elements into one list.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(FixedToString(list[0]->szLabel), QStringLiteral("ラベル"));
  // A missing label stays empty here, whereas the download list makes one up from the position.
  EXPECT_TRUE(FixedToString(list[1]->szLabel).isEmpty());
  EXPECT_EQ(FixedToString(list[2]->szFileName), "c.jpg");
  ServerImageList none;
  EXPECT_EQ(GetServerImageList(*Load("<x/>"), &none), 0);
  EXPECT_TRUE(none.empty());
}
