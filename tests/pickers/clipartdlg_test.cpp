// The clip-art picker offscreen: thumbnails filling in, ticks in both lists
// enabling the button and counting, the result in its order and the
// recently-used file, Shift ranges by mouse, stars writing the bookmark file,
// the category list keeping the catalogue list inside a category, and the
// QR-code page with its address check.
#include "panels/ClipArtDlg.h"
#include "panels/ClipInfoDlg.h"
#include "panels/ListBoxEx.h"
#include "panels/ListCtrlClipArt.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>

namespace {

// The dialogs get the address of m_catalogue, and two pickers opened in one test share it. As a
// fixture member it outlives them, since they are locals of the test body.
class ClipArtDlg : public ::testing::Test {
protected:
  // Removes the recently-used file and the bookmark file first, because the tests write them and a
  // leftover would add items and shift the indices the tests count on.
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    const QString folder = GetDataPath(4);
    QDir().mkpath(folder);
    QDir().mkpath(GetDataPath(12));
    QFile::remove(GetDataPath(12) + QStringLiteral("/RecentlyUsedCliparts.xml"));
    QFile::remove(GetDataPath(1) + u'/' + LoadFormatString(446));
    // Writes count pictures to disk and adds a catalogue folder that names them in the same order.
    // Width and green value grow with i, so animal0 is 30 pixels wide and animal29 is 59.
    auto add = [&](const QString& category, int count, const char* prefix) {
      auto f = std::make_unique<ST_XML_CLIPART_FOLDER>();
      f->strCategory = category;
      for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1%2.png").arg(QString::fromLatin1(prefix)).arg(i);
        QImage img(30 + i, 40, QImage::Format_ARGB32);
        img.fill(QColor(30, 100 + i, 200));
        img.save(folder + u'/' + name, "PNG");
        ST_XML_FILE file;
        file.strName = name;
        file.dwType = 3;
        f->files.push_back(file);
      }
      m_catalogue.push_back(std::move(f));
    };
    // The bookmark folder goes in first and without files. It therefore takes row 0 of the
    // category list, and its items, once there are some, stand before all others.
    auto bookmarks = std::make_unique<ST_XML_CLIPART_FOLDER>();
    bookmarks->strCategory = LoadFormatString(464);
    bookmarks->dwKind = CLIPART_KIND_FAVORITE;
    m_catalogue.push_back(std::move(bookmarks));
    // With no bookmarks, items 0 to 5 are the flowers and 6 to 35 the animals, 36 in all; item 7
    // is animal1.png.
    add(QStringLiteral("花"), 6, "flower");
    add(QStringLiteral("動物"), 30, "animal");
  }
  // The prompter set in SetUp is a member of this fixture, so the global pointer must be cleared
  // before the fixture goes.
  void TearDown() override { ac::SetPrompter(nullptr); }

  // The page has to be set before show(), as the dialog is expected to start on it.
  std::unique_ptr<CClipArtDlg> Open(int qrPage = 0) {
    auto dlg = std::make_unique<CClipArtDlg>(nullptr, &m_catalogue, QStringLiteral("http://127.0.0.1:1/clip/ClipArts.xml"), -1);
    dlg->m_nQRPage = qrPage;
    dlg->show();
    QElapsedTimer t;
    t.start();
    // qWait runs the event loop, which lets thumbnails arrive between the checks. Running out of
    // the 30 seconds is not reported here, so a test that needs every thumbnail has to check the
    // count itself.
    CListCtrlClipArt* list = dlg->CatalogueList();
    while (list->ThumbnailCount() < int(list->Model().Items().size()) && t.elapsed() < 30000) QTest::qWait(20);
    return dlg;
  }
  // ItemRect is in content coordinates, so the list is scrolled until the cell starts about 10
  // pixels below the viewport's top, and the scroll value is then taken off. The value is read
  // back because the bar limits it: for a cell at 500 it is set to 490, but a bar ending at 300
  // stays at 300 and the click must use that.
  static void ClickItem(CListCtrlClipArt* list, int index, Qt::KeyboardModifiers mods = {}) {
    const QRect cell = list->ItemRect(index);
    list->verticalScrollBar()->setValue(std::max(0, cell.top() - 10));
    const QPoint at = cell.center() - QPoint(0, list->verticalScrollBar()->value());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, at);
  }
  // The buttons carry their numeric id as object name. The result is null for an unknown id, and
  // the callers use it without a check.
  static QAbstractButton* Button(CClipArtDlg* dlg, const char* id) {
    return dlg->findChild<QAbstractButton*>(QString::fromLatin1(id));
  }

  ac::ScriptedPrompter m_prompter;
  ClipArtFolderList m_catalogue;
};

TEST_F(ClipArtDlg, TicksCountAndTheResultKeepsItsOrder) {
  auto dlg = Open();
  CListCtrlClipArt* list = dlg->CatalogueList();
  ASSERT_EQ(list->ThumbnailCount(), 36);
  EXPECT_FALSE(Button(dlg.get(), "1092")->isEnabled());
  ClickItem(list, 1);
  EXPECT_TRUE(Button(dlg.get(), "1092")->isEnabled());
  EXPECT_EQ(dlg->TickCount(), 1);
  ClickItem(list, 4, Qt::ShiftModifier);  // 1..4
  EXPECT_EQ(dlg->TickCount(), 4);
  // This button takes back all ticks at once, and the insert button is disabled again with them.
  QTest::mouseClick(Button(dlg.get(), "1039"), Qt::LeftButton);
  EXPECT_EQ(dlg->TickCount(), 0);
  EXPECT_FALSE(Button(dlg.get(), "1092")->isEnabled());
  // Ticked against the list order on purpose: item 7 first, then item 2. The result below must
  // come in list order, flower2 before animal1 (7 - 6 = 1).
  ClickItem(list, 7);
  ClickItem(list, 2);
  QTest::mouseClick(Button(dlg.get(), "1092"), Qt::LeftButton);
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  ASSERT_EQ(dlg->m_lstResult.size(), 2u);
  EXPECT_EQ(FixedToString(dlg->m_lstResult[0]->szFileName), QStringLiteral("flower2.png"));
  EXPECT_EQ(FixedToString(dlg->m_lstResult[1]->szFileName), QStringLiteral("animal1.png"));
  EXPECT_EQ(FixedToString(dlg->m_lstResult[0]->szFullPath), GetDataPath(4) + QStringLiteral("/flower2.png"));
  // Item 2 was clicked last, after item 7.
  EXPECT_EQ(dlg->m_nItem, 2);  // the anchor
  // The chosen stamps are now the used-in-this-book list of the next picker.
  auto next = Open();
  CListCtrlClipArt* recent = next->RecentList();
  ASSERT_EQ(recent->Model().Items().size(), 2u);
  QStringList names{recent->Model().Items()[0].name, recent->Model().Items()[1].name};
  // Sorted because the test makes no claim about the order within the recent list.
  names.sort();
  EXPECT_EQ(names, (QStringList{"animal1.png", "flower2.png"}));
  // Ticked there, a stamp comes back marked as used in this book.
  recent->Model().Click(1, false);
  // The tick went straight to the model and the handler is called directly, so neither the mouse
  // nor the button's enabled state plays a part here.
  next->OnBnClickedInsertStamp();
  ASSERT_EQ(next->m_lstResult.size(), 1u);
  EXPECT_EQ(next->m_lstResult[0]->nKind, 0x40);
}

TEST_F(ClipArtDlg, StarsBookmarkAndWriteTheBookmarkFile) {
  auto dlg = Open();
  CListCtrlClipArt* list = dlg->CatalogueList();
  const int before = int(list->Model().Items().size());
  const QRect cell = list->ItemRect(3);
  // At scroll position 0 content and viewport coordinates are the same, so the cell's rectangle
  // can be used for the click as it is.
  list->verticalScrollBar()->setValue(0);
  // This point, 20 pixels right and 12 down from the cell's corner, lies on the star; a click at
  // the centre would tick the stamp.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 20, cell.top() + 12));
  // The stamp stays in its category and a copy joins the bookmark group, so 36 items become 37.
  EXPECT_EQ(int(list->Model().Items().size()), before + 1);
  EXPECT_EQ(list->Model().GetBookmarkCount(), 1);
  EXPECT_EQ(dlg->TickCount(), 0);  // a star is no tick
  const QString file = GetDataPath(1) + u'/' + LoadFormatString(446);
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_TRUE(ac::test::ReadFile(file).contains("flower3.png"));
  // The next picker shows it in the bookmark group, starred everywhere.
  auto next = Open();
  EXPECT_EQ(next->CatalogueList()->Model().GetBookmarkCount(), 1);
  // Item 0 is the copy, since the bookmark group comes first. The flower3.png in its own category
  // has moved from 3 to 4.
  EXPECT_EQ(next->CatalogueList()->Model().Items()[0].name, QStringLiteral("flower3.png"));
}

TEST_F(ClipArtDlg, CategoryListConfinesTheCatalogueList) {
  auto dlg = Open();
  dlg->resize(900, 580);
  // Lets the layout settle after the resize, before row heights and cell positions are read.
  QTest::qWait(20);
  CListBoxEx* box = dlg->CategoryList();
  CListCtrlClipArt* list = dlg->CatalogueList();
  ASSERT_EQ(box->Rows(), (QStringList{LoadFormatString(464), "花", "動物", LoadFormatString(426)}));
  // Row n is clicked at its middle, n * h + h / 2.
  const int h = box->RowHeight();
  // The bookmark row without bookmarks only tells how to make one.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(50, h / 2));
  EXPECT_EQ(box->SelectedRow(), -1);
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(463));
  // 動物: scrolled there and kept inside it.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(50, 2 * h + h / 2));
  EXPECT_EQ(box->SelectedRow(), 2);
  const ac::ClipListGroup* animals = list->Model().GroupByCategory(QStringLiteral("動物"));
  ASSERT_NE(animals, nullptr);
  // The lower scroll limit may not lie below the first animal, or its row could not be reached.
  EXPECT_LE(list->verticalScrollBar()->minimum(), list->ItemRect(animals->first).top());
  EXPECT_GT(list->verticalScrollBar()->minimum(), 0);
  // Choosing the category also moves the list to the category's start.
  EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->minimum());
  // The same row again: free scrolling.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(50, 2 * h + h / 2));
  EXPECT_EQ(box->SelectedRow(), -1);
  EXPECT_EQ(list->verticalScrollBar()->minimum(), 0);
}

TEST_F(ClipArtDlg, QrPageChecksTheAddress) {
  auto dlg = Open();
  CListBoxEx* box = dlg->CategoryList();
  const int h = box->RowHeight();
  // Row 3 is the last row, after the bookmarks and the two categories. It opens the QR page, where
  // button 1093 takes the place of 1092.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(50, 3 * h + h / 2));
  EXPECT_EQ(dlg->m_nQRPage, 1);
  EXPECT_TRUE(Button(dlg.get(), "1093")->isVisible());
  EXPECT_FALSE(Button(dlg.get(), "1092")->isVisible());
  dlg->OnBnClickedInsertQRCode();  // empty
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(9364));
  QLineEdit* url = dlg->findChild<QLineEdit*>();
  ASSERT_NE(url, nullptr);
  url->setText(QStringLiteral("https://example.invalid/"));
  EXPECT_TRUE(Button(dlg.get(), "1093")->isEnabled());
  // Replaces the address check, so the test needs no network. The text put into error must come
  // back at the end of the message, and the dialog must stay open.
  dlg->m_checkUrl = [](const QString&, QString* error) {
    *error = QStringLiteral("Not Found File(404)");
    return false;
  };
  dlg->OnBnClickedInsertQRCode();
  ASSERT_EQ(m_prompter.Messages().size(), 2u);
  EXPECT_TRUE(m_prompter.Messages()[1].text.endsWith(QStringLiteral("Not Found File(404)")));
  EXPECT_TRUE(dlg->isVisible());
  // Now the check succeeds, and the same handler accepts the dialog and keeps the address.
  dlg->m_checkUrl = [](const QString&, QString*) { return true; };
  dlg->OnBnClickedInsertQRCode();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(dlg->m_strQRCodeURL, QStringLiteral("https://example.invalid/"));
  // Opened on the QR page, it starts there.
  auto again = Open(1);
  EXPECT_EQ(again->m_nQRPage, 1);
  EXPECT_TRUE(Button(again.get(), "1093")->isVisible());
}

TEST_F(ClipArtDlg, HoverShowsThePreviewOverTheCategoryList) {
  auto dlg = Open();
  CListCtrlClipArt* list = dlg->CatalogueList();
  list->verticalScrollBar()->setValue(0);
  const QPoint on = list->ItemRect(2).center();
  QTest::mouseMove(list->viewport(), on);
  ASSERT_EQ(list->HoveredItem(), 2);
  ASSERT_NE(list->Preview(), nullptr);
  EXPECT_TRUE(list->Preview()->isVisible());
  EXPECT_EQ(list->Preview()->size(), QSize(CClipInfoDlg::kSize, CClipInfoDlg::kSize));
  const QRect box = dlg->CategoryList()->geometry();
  // The preview is placed in screen coordinates, hence mapToGlobal. QRect::bottom() is the last
  // row inside, so + 1 gives the lower edge: for a category list with bottom 499 the preview
  // starts at 500 - 196 = 304.
  EXPECT_EQ(list->Preview()->pos(), dlg->mapToGlobal(QPoint(box.left() + 4, box.bottom() + 1 - 196)));
  // beside every thumbnail: hidden again
  QTest::mouseMove(list->viewport(), QPoint(list->viewport()->width() - 2, 2));
  EXPECT_EQ(list->HoveredItem(), -1);
  EXPECT_FALSE(list->Preview()->isVisible());
}

TEST_F(ClipArtDlg, TheBookmarkMenuAddsAndRemoves) {
  auto dlg = Open();
  CListCtrlClipArt* list = dlg->CatalogueList();
  list->verticalScrollBar()->setValue(0);
  const int before = int(list->Model().Items().size());
  // Opens no menu, but tells what it would offer at this point of the viewport.
  auto menu = list->BookmarkMenuAt(list->ItemRect(3).center());
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->canAdd);
  EXPECT_FALSE(menu->canRemove);
  // The command names no item. It works on the one BookmarkMenuAt was last asked about, so that
  // call has to come first.
  list->OnBookmarkCommand(true);
  EXPECT_EQ(int(list->Model().Items().size()), before + 1);  // the copy in the bookmark group
  const QString file = GetDataPath(1) + u'/' + LoadFormatString(446);
  EXPECT_TRUE(QFile::exists(file));
  // on the bookmarked original the menu offers only the removal
  int original = -1;
  // The original and its copy both count as bookmarked. Item 0 is the copy, so the search starts
  // at 1 and takes the bookmarked item whose group differs from that of item 0.
  for (int i = 1; i < int(list->Model().Items().size()); ++i)
    if (list->Model().IsBookmarked(i) && list->Model().Items()[size_t(i)].groupId != list->Model().Items()[0].groupId)
      original = i;
  ASSERT_GE(original, 0);
  list->verticalScrollBar()->setValue(0);
  menu = list->BookmarkMenuAt(list->ItemRect(original).center() - QPoint(0, list->verticalScrollBar()->value()));
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->canAdd);
  EXPECT_TRUE(menu->canRemove);
  list->OnBookmarkCommand(false);
  // Removing the bookmark through the original takes the copy out of the bookmark group as well.
  EXPECT_EQ(int(list->Model().Items().size()), before);
  // beside the thumbnails, and in the lower list, there is no menu
  EXPECT_FALSE(list->BookmarkMenuAt(QPoint(list->viewport()->width() - 2, 2)));
  EXPECT_FALSE(dlg->RecentList()->BookmarkMenuAt(QPoint(5, 5)));
}

}  // namespace

TEST_F(ClipArtDlg, CellsShowTheStampNotItsFileName) {
  auto dlg = Open();
  CListCtrlClipArt* list = dlg->CatalogueList();
  ASSERT_GT(list->ThumbnailCount(), 0);
  list->verticalScrollBar()->setValue(0);
  const QImage shot = list->viewport()->grab().toImage();
  // Below each thumbnail box (70 x 90 from 6 pixels down the cell) nothing is written.
  const QRect cell = list->ItemRect(0);
  // The box covers rows 6 to 95 of the cell. The checked area starts at row 97, stops one row
  // short of the cell's last and keeps 2 pixels off each side, so that an edge is not taken for
  // text.
  const QRect below(cell.left() + 2, cell.top() + 6 + 90 + 1, cell.width() - 4, cell.bottom() - (cell.top() + 6 + 90 + 1));
  int dark = 0;
  // The loops also stop at the edge of the grab, since the cell may reach beyond the viewport and
  // pixel() needs valid coordinates.
  for (int y = below.top(); y <= below.bottom() && y < shot.height(); ++y)
    for (int x = below.left(); x <= below.right() && x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 128;
  EXPECT_EQ(dark, 0);
}
