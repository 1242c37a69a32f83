// The model-album gallery and the service notice: the request bodies byte
// for byte (with hostile search words), the preview address, the cache
// names, the bookmark file, the thumbnail column against the stand-in
// (with a stop while loading), the whole dialog's paging, and the notice's
// size bounds.
#include "panels/NoticeInfoDlg.h"
#include "panels/OpenAlbumCore.h"
#include "panels/OpenAlbumDlg.h"
#include "panels/OpenAlbumListCtrl.h"
#include "panels/WebView.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/net/MultipartPost.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/GuiTest.h"
#include "tests/toolbar/FakeWebView.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// The boundary as the Content-Type header names it. In the body each delimiter line puts two more
// dashes before it, and the closing one two after it as well.
const std::string kBoundary = "---------------------------0l65b55c016";

// Pins how list positions become sent values: book type 4 goes out as 5, sort position 2 as 3,
// field position 2 as "writer" and category position 4 as 12, while page 3 stays 3. The order of
// the fields, the spelling "keyfeild" and the line break before the first delimiter are part of
// what is compared. The word's quotes and line break must arrive unchanged.
TEST(GalleryCore, SearchBodyByteForByte) {
  ac::GallerySearch s;
  s.bookType = 4;
  s.mainCode = u'S';
  s.sortIndex = 2;
  s.fieldIndex = 2;
  s.word = QStringLiteral("旅 \"a\"\r\nb");
  s.categoryIndex = 4;
  s.page = 3;
  const auto body = ac::BuildAlbumPageBody(s);
  ASSERT_TRUE(body);
  const QString d = QStringLiteral("-----------------------------0l65b55c016\r\n");
  auto field = [&](const char* name, const QString& value) {
    return d + QStringLiteral("Content-Disposition: form-data; name=\"%1\"\r\n\r\n").arg(QLatin1String(name)) + value +
           QStringLiteral("\r\n");
  };
  const QString expected = QStringLiteral("\r\n") + field("booktype", QStringLiteral("5")) +
                           field("keyword", QStringLiteral("writer")) + field("keyfeild", s.word) +
                           field("pageindex", QStringLiteral("3")) + field("maincode", QStringLiteral("S")) +
                           field("category", QStringLiteral("12")) + field("sort", QStringLiteral("3")) +
                           QStringLiteral("-----------------------------0l65b55c016--\r\n");
  EXPECT_EQ(*body, expected);
  // No field: neither the field name nor the word is sent; the first category is "".
  s.fieldIndex = 0;
  // Position 0 stands for no choice in both lists; the fields are still sent, with empty values,
  // and the word set above is dropped along with its field name.
  s.categoryIndex = 0;
  EXPECT_TRUE(ac::BuildAlbumPageBody(s)->contains(field("keyword", QString()) + field("keyfeild", QString())));
  EXPECT_TRUE(ac::BuildAlbumPageBody(s)->contains(field("category", QString())));
  // A word that holds the boundary would end its field early: refused.
  s.fieldIndex = 1;
  for (const char* hostile : {"x\r\n-----------------------------0l65b55c016\r\nContent-Disposition: form-data; "
                              "name=\"booktype\"\r\n\r\n9",
                              "---------------------------0l65b55c016"}) {
    // The first word would smuggle in a second booktype field. The second is the bare boundary
    // without the delimiter's two extra dashes, and is refused all the same.
    s.word = QString::fromLatin1(hostile);
    EXPECT_FALSE(ac::BuildAlbumPageBody(s)) << hostile;
  }
  // The number in the brackets is the place in the list, counted from 0, and the value is the
  // album ID.
  const auto marks = ac::BuildBookmarkBody({QStringLiteral("7"), QStringLiteral("20")});
  ASSERT_TRUE(marks);
  EXPECT_EQ(*marks, QStringLiteral("\r\n") + field("cid[0]", QStringLiteral("7")) + field("cid[1]", QStringLiteral("20")) +
                        QStringLiteral("-----------------------------0l65b55c016--\r\n"));
}

TEST(GalleryCore, AddressesAndCacheNames) {
  EXPECT_EQ(ac::PreviewUrl(QString()), u"about:blank");
  // The ID must stay one value after "cid=": &, =, # and / are escaped to %26, %3D, %23 and %2F,
  // so it can neither add a parameter nor change the path. The dots need no escape once the
  // slashes are gone.
  const QString preview = ac::PreviewUrl(QStringLiteral("12&x=1#y/../z"));
  EXPECT_TRUE(preview.endsWith(QStringLiteral("/photobook/inner_editor.html#cid=12%26x%3D1%23y%2F..%2Fz"))) << preview.toStdString();
  // The book type stands unchanged in this address, whereas the page request's body carries it
  // raised by one.
  EXPECT_TRUE(ac::BookmarkUrl(3).endsWith(QStringLiteral("/photobook/GetUsedBookmarkList.php?booktype=3")));
  const QString theme = QStringLiteral("/tmp/theme");
  EXPECT_EQ(ac::GalleryThumbPath(theme, QStringLiteral("101"), QStringLiteral("http://h/a/b/101.png")),
            std::optional<QString>(QStringLiteral("/tmp/theme/101/101.png")));
  // The query part of the thumbnail's address does not become part of the file name.
  EXPECT_EQ(ac::GalleryThumbPath(theme, QStringLiteral("101"), QStringLiteral("http://h/t.png?v=2")),
            std::optional<QString>(QStringLiteral("/tmp/theme/101/t.png")));
  // ID and file name both become parts of a path under the theme folder, so whatever could lead
  // out of it or name no file gives no path: "..", slashes or backslashes in the ID, an empty ID,
  // an address without a last part, and a last part that is ".." or holds backslashes.
  for (const auto& [id, url] : std::vector<std::pair<const char*, const char*>>{
           {"..", "http://h/a.png"}, {"a/b", "http://h/a.png"}, {"a\\..\\..", "http://h/a.png"}, {"", "http://h/a.png"},
           {"101", "http://h/"}, {"101", "http://h/..\\..\\x.png"}, {"101", ""}, {"101", "http://h/.."}})
    EXPECT_FALSE(ac::GalleryThumbPath(theme, QString::fromLatin1(id), QString::fromLatin1(url))) << id << " " << url;
  // The codes do not follow the list's order: position 4 gives "12" but position 5 gives "4", so a
  // code cannot be worked out from its position.
  EXPECT_EQ(ac::GalleryCategoryCode(4), u"12");
  EXPECT_EQ(ac::GalleryCategoryCode(5), u"4");
  EXPECT_EQ(ac::GalleryCategoryCode(0), u"");
  EXPECT_EQ(ac::GalleryFieldName(3), u"descript");
}

// Three entries go in and one comes back: the entry with ID 7 is not bookmarked, and the third
// repeats the ID of the first. The docs folder does not exist beforehand, so writing has to create
// it. A missing file makes the read fail instead of giving an empty list.
TEST(GalleryCore, BookmarkFileRoundTrip) {
  ac::test::TempFolder tmp;
  const QString path = tmp.File("docs/オマカセ");
  ST_XML_OPENALBUM_DATA a, b, c;
  a.strAlbumID = QStringLiteral("20");
  a.nBookmarked = 1;
  b.strAlbumID = QStringLiteral("7");
  c.strAlbumID = QStringLiteral("20");
  c.nBookmarked = 1;
  ASSERT_TRUE(ac::WriteBookmarks(path, {&a, &b, &c}));
  ST_XML_OPENALBUM_LIST list;
  ASSERT_TRUE(ac::ReadAlbumList(path, 1, list));
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0]->strAlbumID, u"20");
  EXPECT_FALSE(ac::ReadAlbumList(tmp.File("missing"), 1, list));
}

// Each side is held within its bounds on its own, at least 200 x 150 and at most the work area:
// 5000 x 10 becomes 1280 x 150, and -5 x 300 becomes 200 x 300.
TEST(NoticeSize, Clamps) {
  const QRect work(0, 0, 1280, 760);
  const struct {
    int w, h;
    QSize expected;
  } rows[] = {{0, 0, ac::kNoticeMinSize}, {-5, 300, QSize(200, 300)}, {640, 480, QSize(640, 480)},
              {100000, 100000, QSize(1280, 760)}, {5000, 10, QSize(1280, 150)}};
  for (const auto& r : rows) EXPECT_EQ(ac::ClampNoticeSize(r.w, r.h, work), r.expected) << r.w << "x" << r.h;
  // Layout: the page inset by 10, the 60 x 30 button centred 10 below it.
  EXPECT_EQ(ac::NoticeBrowserRect(QSize(400, 300)), QRect(10, 10, 380, 240));
  // Worked out for a window 400 x 300: the button's left edge is (400 - 60) / 2 = 170. The page
  // ends at 10 + 240 = 250, so the button starts at 260 and ends at 290, 10 above the window's
  // lower edge.
  EXPECT_EQ(ac::NoticeButtonRect(QSize(400, 300)), QRect(170, 260, 60, 30));
}

class GalleryTest : public ::testing::Test {
protected:
  void SetUp() override {
    qunsetenv("ALBUMCRAFT_SERVICE");
    m_service = std::make_unique<ac::standin::StandInService>(ac::test::FixturePath(QStringLiteral("service")).toStdString());
    ASSERT_TRUE(m_service->Start());
    ac::SetServiceBase(QString::fromStdString(m_service->BaseUrl()));
    ac::SetSystemConnectionQuery(nullptr);
    ac::ResetConnectivityState();
    ac::SetPrompter(&m_prompter);
    ac::SetWebViewFactory([](QWidget* parent) { return new FakeWebView(parent); });
  }
  void TearDown() override {
    ac::SetWebViewFactory(nullptr);
    // The process-wide prompter points at a member of this fixture, so it has to be taken out
    // before the fixture is destroyed.
    ac::SetPrompter(nullptr);
    ac::SetServiceBase({});
    ac::ResetConnectivityState();
    m_service->Stop();
  }
  // Hands out copies, so what a test holds stays usable after ClearRequests.
  std::vector<ac::standin::RecordedRequest> Posts(const std::string& path) const {
    std::vector<ac::standin::RecordedRequest> out;
    for (const auto& r : m_service->Requests())
      if (r.method == "POST" && r.path == path) out.push_back(r);
    return out;
  }
  // qWait keeps the event loop turning, without which queued signals from the loading would never
  // be delivered. The condition is asked once more at the end, so one that comes true just at the
  // limit still counts.
  static bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(20);
    return done();
  }
  std::unique_ptr<ac::standin::StandInService> m_service;
  ac::ScriptedPrompter m_prompter;
  ac::test::TempFolder m_tmp;
};

// Two runs of the thumbnail column: one that loads to the end, and one stopped while the service
// holds its replies back. The first covers a refused ID and a repeated fill; the second checks
// that the stop is quick and that neither a picture nor a cache file turns up later.
TEST_F(GalleryTest, ThumbnailsArriveAndAStopWhileLoadingEndsAtOnce) {
  ST_XML_OPENALBUM_LIST list;
  const QString base = QString::fromStdString(m_service->BaseUrl());
  for (const char* id : {"101", "102", "103", "bad/../id", "104"}) {
    auto e = std::make_unique<ST_XML_OPENALBUM_DATA>();
    e->strAlbumID = QString::fromLatin1(id);
    e->strThumb = base + QStringLiteral("/photobook/openalbum/thumb/%1.png").arg(QString::fromLatin1(id));
    e->strPictureURL = QStringLiteral("ref");
    list.entries.push_back(std::move(e));
  }
  // Entry 3 is the one with the ID "bad/../id". GalleryThumbPath gives no path for an ID with
  // slashes, so its row is the one that drops out when loading begins, taking the count from 5 to
  // 4.
  list.entries[3]->strThumb = base + QStringLiteral("/photobook/openalbum/thumb/missing.png");
  COpenAlbumListCtrl view(nullptr, 2);
  view.SetCacheFolder(m_tmp.File("Theme"));
  view.resize(147, 339);
  view.show();
  view.SetOpenAlbumFileInfo(&list, 0);
  EXPECT_EQ(view.count(), 5);
  view.SetOpenAlbumFileInfo(&list, 0);  // the same entries again: nothing added
  EXPECT_EQ(view.count(), 5);
  view.SetIcon(3600, 1200);
  // The spy has to be in place before InitPhotoList, or a run that finishes early would go
  // uncounted.
  QSignalSpy done(&view, &COpenAlbumListCtrl::ThreadDone);
  view.InitPhotoList();
  // The refused cache name leaves the list at once; the rest arrive.
  EXPECT_EQ(view.count(), 4);
  ASSERT_TRUE(WaitFor([&] { return done.count() == 1; }));
  for (int r = 0; r < view.count(); ++r) EXPECT_TRUE(view.HasThumb(r)) << r;
  EXPECT_TRUE(QFileInfo::exists(m_tmp.File("Theme/101/101.png")));
  ac::test::GrabToPng(&view, ac::test::ShotsFolder(), QStringLiteral("gallery_list"));

  // A slow service: the stop ends the run at once and nothing arrives afterwards.
  QDir(m_tmp.File("Theme")).removeRecursively();
  // The theme folder was emptied just before, so these pictures have to come from the service
  // again, which now holds each reply for 3000 ms.
  m_service->Script("/photobook/openalbum/thumb/101.png", ac::standin::Failure{.delayMs = 3000});
  m_service->Script("/photobook/openalbum/thumb/102.png", ac::standin::Failure{.delayMs = 3000});
  COpenAlbumListCtrl slow(nullptr, 2);
  slow.SetCacheFolder(m_tmp.File("Theme"));
  ST_XML_OPENALBUM_LIST two;
  for (int i = 0; i < 2; ++i) {
    two.entries.push_back(std::make_unique<ST_XML_OPENALBUM_DATA>(*list.entries[size_t(i)]));
    // The copies carry the nListed value of entries already shown in the first column; it goes
    // back to 0 so that the second column takes them as new.
    two.entries.back()->nListed = 0;
  }
  slow.SetOpenAlbumFileInfo(&two, 0);
  slow.InitPhotoList();
  // Gives the loading time to get under way, so that EndThread meets replies still outstanding and
  // not a run that has yet to begin.
  QTest::qWait(200);
  QElapsedTimer t;
  t.start();
  slow.EndThread();
  // The replies are held 3 s: a stop that waited for them would take 2.8 s
  // or more; the margin below that is for a busy machine.
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_FALSE(slow.ThreadRunning());
  // Lets events already queued be handled, so a picture delivered after the stop would show up in
  // the checks that follow.
  QTest::qWait(100);
  EXPECT_FALSE(slow.HasThumb(0));
  EXPECT_EQ(slow.count(), 2);
  EXPECT_FALSE(QFileInfo::exists(m_tmp.File("Theme/101/101.png")));
}

// Follows one dialog through its first fill, paging, a bookmark click and several searches. The
// steps build on each other: later counts and the selection rest on what earlier steps left in the
// list, the bookmark file and the recorded requests.
TEST_F(GalleryTest, DialogSearchesPagesAndBookmarks) {
  const QString bookmarks = m_tmp.File("docs/bookmarks");
  ST_XML_OPENALBUM_DATA marked;
  marked.strAlbumID = QStringLiteral("110");
  marked.nBookmarked = 1;
  ASSERT_TRUE(ac::WriteBookmarks(bookmarks, {&marked}));
  COpenAlbumDlg dlg(nullptr, 2, u'C', QSize(4500, 1500));
  // The folders and the bookmark file are set before the dialog is shown, because its first fill
  // already uses them.
  dlg.m_strXmlFolder = m_tmp.File("Xml");
  dlg.m_strBookmarkFile = bookmarks;
  dlg.List()->SetCacheFolder(m_tmp.File("Theme"));
  dlg.show();
  // The first fill: the bookmarked album first, then page 1.
  ASSERT_TRUE(WaitFor([&] { return dlg.List()->count() == 5; }));
  EXPECT_EQ(dlg.List()->Entry(0)->strAlbumID, u"110");
  EXPECT_EQ(dlg.List()->Entry(0)->nBookmarked, 1);
  EXPECT_EQ(dlg.List()->Entry(1)->strAlbumID, u"101");
  // The cast holds because the factory set in SetUp makes every web view of this test a
  // FakeWebView.
  auto* preview = static_cast<FakeWebView*>(dlg.Preview());
  EXPECT_TRUE(preview->m_address.endsWith(QStringLiteral("inner_editor.html#cid=110"))) << preview->m_address.toStdString();
  const auto marks = Posts("/photobook/GetUsedBookmarkList.php");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].query, "booktype=2");
  EXPECT_EQ(marks[0].Header("Content-Type"), "multipart/form-data; boundary=" + kBoundary);
  EXPECT_EQ(marks[0].Header("User-Agent"), "VIViv");
  EXPECT_EQ(ac::standin::FormField(marks[0], "cid[0]"), std::optional<std::string>("110"));
  auto pages = Posts("/photobook/GetOpenAlbumList.php");
  ASSERT_EQ(pages.size(), 1u);
  // The same dialog type 2 appears as 3 here but as 2 in the bookmark request's query above.
  EXPECT_EQ(ac::standin::FormField(pages[0], "booktype"), std::optional<std::string>("3"));
  EXPECT_EQ(ac::standin::FormField(pages[0], "pageindex"), std::optional<std::string>("1"));
  EXPECT_EQ(ac::standin::FormField(pages[0], "sort"), std::optional<std::string>("1"));
  // The body as it arrived, byte for byte.
  ac::GallerySearch first;
  first.bookType = 2;
  first.mainCode = u'C';
  // Only the book type and main code are set, so this also pins the defaults of GallerySearch to
  // the dialog's opening state, page 1 and sort 1 among them.
  EXPECT_EQ(QByteArray::fromStdString(pages[0].body), ac::BuildAlbumPageBody(first)->toUtf8());
  EXPECT_EQ(QByteArray::fromStdString(marks[0].body), ac::BuildBookmarkBody({QStringLiteral("110")})->toUtf8());

  // Scrolling to the end fetches the next pages until the last one.
  dlg.OnUserNextPage();
  dlg.OnUserNextPage();
  dlg.OnUserNextPage();  // past the last page: nothing asked
  EXPECT_EQ(dlg.List()->count(), 12);  // 110 is listed once
  // Three requests in all: one from the first fill and one for each of the first two calls. The
  // third call adds none.
  EXPECT_EQ(Posts("/photobook/GetOpenAlbumList.php").size(), 3u);

  // A bookmark toggle rewrites the file at once.
  const QRect cell = dlg.List()->visualItemRect(dlg.List()->item(1));
  // Row 1 is album 101, so the file should now hold 110 and 101. The click lands in the bookmark's
  // own area, which must toggle the mark without moving the selection from row 0.
  QTest::mouseClick(dlg.List()->viewport(), Qt::LeftButton, {}, ac::BookmarkHitArea(cell).center());
  ST_XML_OPENALBUM_LIST back;
  ASSERT_TRUE(ac::ReadAlbumList(bookmarks, 1, back));
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(dlg.List()->SelectedIndex(), 0);  // the selection stays

  // A search with a field and an empty word shows text 515 and asks nothing.
  m_prompter.Clear();
  dlg.FieldList()->setCurrentIndex(1);
  dlg.WordEdit()->setEnabled(true);
  dlg.WordEdit()->clear();
  dlg.OnSearch();
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(515));
  // A hostile word is refused before any request; a word without results shows 476.
  m_service->ClearRequests();
  // The boundary sits behind another letter here, so a check of the word's beginning alone would
  // miss it.
  dlg.WordEdit()->setText(QStringLiteral("a---------------------------0l65b55c016"));
  dlg.OnSearch();
  EXPECT_TRUE(Posts("/photobook/GetOpenAlbumList.php").empty());
  EXPECT_EQ(m_prompter.Messages().back().text, LoadFormatString(476));
  // The refused search also clears the preview, which still showed an album until then.
  EXPECT_EQ(preview->m_address, u"about:blank");
  dlg.WordEdit()->setText(QStringLiteral("none"));
  dlg.OnSearch();
  pages = Posts("/photobook/GetOpenAlbumList.php");
  // The list of requests was cleared before the refused word, so this single one belongs to the
  // word "none". It also shows that field position 1 is sent as "subject".
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(ac::standin::FormField(pages[0], "keyword"), std::optional<std::string>("subject"));
  EXPECT_EQ(ac::standin::FormField(pages[0], "keyfeild"), std::optional<std::string>("none"));
  EXPECT_EQ(dlg.List()->count(), 0);
  // Enter does not close the gallery.
  QTest::keyClick(&dlg, Qt::Key_Return);
  EXPECT_TRUE(dlg.isVisible());
  // Stops any loading that is left before the dialog is destroyed and TearDown stops the service.
  dlg.List()->EndThread();
}

// OnInitDialog is called directly, so no modal loop has to be run and ended. A size of 0 x 0 must
// still give a window of at least the smallest size.
TEST_F(GalleryTest, NoticeWindowNavigates) {
  CNoticeInfoDlg dlg;
  dlg.m_strURL = QString::fromStdString(m_service->BaseUrl()) + QStringLiteral("/photobook/notice.html");
  dlg.m_nWidth = 0;
  dlg.m_nHeight = 0;
  EXPECT_EQ(dlg.OnInitDialog(), 1);
  EXPECT_GE(dlg.width(), ac::kNoticeMinSize.width());
  EXPECT_GE(dlg.height(), ac::kNoticeMinSize.height());
  EXPECT_EQ(static_cast<FakeWebView*>(dlg.Browser())->m_address, dlg.m_strURL);
  CNoticeInfoDlg bad;
  // The size is a valid one, so the address alone makes this fail: a local file is not shown as a
  // notice, the dialog reports 0 and the user sees text 322.
  bad.m_strURL = QStringLiteral("file:///etc/passwd");
  bad.m_nWidth = 400;
  bad.m_nHeight = 300;
  EXPECT_EQ(bad.OnInitDialog(), 0);
  EXPECT_EQ(m_prompter.Messages().back().text, LoadFormatString(322));
}

}  // namespace
