// A change of book in the running program orders the new product: against
// the demo service's own price list (tests/fixtures/service), a new A5 book
// from the tool bar's chooser, then ブック変更 to the SQ21 hard cover. The page
// panel shows SQ21's price and cover, and the order tells the service SQ21's
// book type, cover code and colour.
#include "editor/AlbumLoad.h"
#include "editor/Autosave.h"
#include "editor/BookResize.h"
#include "editor/EditKeys.h"
#include "editor/MoveBounds.h"
#include "editor/TextObjects.h"
#include "model/render/TextDrawing.h"
#include "model/text/RichEditCtrlEx.h"
#include "services/catalog/BookGeometry.h"
#include "editor/EditCommandIds.h"
#include "editor/PageClipboard.h"
#include "editor/PagePrefetch.h"
#include "keepsake/EditorDialogs.h"
#include "keepsake/ThumbListCtrl.h"
#include "model/page/ImageObj.h"
#include "panels/BookDlg.h"
#include "panels/MainControlView.h"
#include "panels/OpenAlbumDlg.h"
#include "panels/PagePanel.h"
#include "photos/window/AddImageDlg.h"
#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/Settings.h"
#include "services/core/StringTable.h"
#include "tests/editor/PrintedPage.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/AlbumFakes.h"
#include "tests/support/GuiTest.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/PrintRect.h"
#include "tests/toolbar/FakeWebView.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"
#include "ui/skin/SkinButton.h"
#include "tests/support/SessionSetUp.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTransform>
#include <QUrlQuery>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>
#include <set>

using ac::standin::Canned;
using ac::standin::RecordedRequest;

namespace {

// The line that names the cover as the page of a picture told.
QString OnTheCover() {
  return QStringLiteral("\n\n") + ac::LoadStringResource(445) + u' ' + ac::LoadStringResource(282);
}

// The book type a work folder's file names (Parameter.xml, an album file); -1 without one.
int BookTypeIn(const QString& path) {
  const QRegularExpression tag(QStringLiteral("<BookType>\\s*(\\d+)\\s*</BookType>"));
  const QRegularExpressionMatch m = tag.match(QString::fromUtf8(ac::test::ReadFile(path)));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Answers every question as the scripted prompter does, after a look at the program.
class WatchingPrompter : public ac::ScriptedPrompter {
public:
  std::function<void(const QString& text)> onMessage;
  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    if (onMessage) onMessage(text);
    return ScriptedPrompter::MessageBox(text, caption, style);
  }
};

QString WritePhoto(const QString& folder, int n) {
  QImage img(900, 900, QImage::Format_RGB32);
  img.fill(QColor::fromHsv((n * 53) % 360, 160, 220));
  QPainter(&img).drawEllipse(QPoint(450, 450), 200, 200);
  const QString path = folder + QStringLiteral("/IMG%1.jpg").arg(n);
  return img.save(path, "JPEG", 90) ? path : QString();
}

class BookChange : public ac::test::MainWindowTest {
protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenDemoWindow()); }
  CSubViewPage* PagePanel() const { return m_frame->findChild<CSubViewPage*>(); }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }
  // An A5 book with print cover made through the tool bar, unmodified, its
  // pair written to the work folder; the work folder.
  QString OpenA5BookWithItsPairWritten() {
    ChooseBookLater(1, 14);  // A5 portrait, print cover
    EXPECT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1);
    Editor().SetModifyFlag(0);  // nothing to save first
    ac::Autosave& autosave = m_view->Session().AutosaveOf();
    autosave.OnEdited();
    EXPECT_EQ(autosave.Flush(), 1);
    return GetDataPath(2);
  }
  // The photo file dropped into the page's first frame, the page shown; the photo.
  CImageObj* DropPhotoInto(CCartItem* page, const QString& file) {
    Editor().OnUserSelectPage(page);
    QApplication::processEvents();
    EXPECT_FALSE(page->m_ImageObjList.empty());
    if (page->m_ImageObjList.empty()) return nullptr;
    const RECT frame = page->m_ImageObjList.front()->m_rtLayout;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const float z = Editor().GetZoom();
    QDropEvent drop(QPointF(Editor().Frame().left + (frame.left + frame.right) / 2 * z,
                            Editor().Frame().top + (frame.top + frame.bottom) / 2 * z),
                    Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(m_view)->event(&drop);
    QApplication::processEvents();
    CImageObj* photo = page->m_ImageObjList.front().get();
    EXPECT_FALSE(photo->m_strPath.isEmpty());
    EXPECT_TRUE(QFile::exists(photo->m_strPath));
    return photo;
  }
  // The files of a folder (not below it), name -> content.
  static std::map<QString, QByteArray> FilesIn(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
      files[name] = ac::test::ReadFile(folder + "/" + name);
    return files;
  }
};

TEST_F(BookChange, AnA5BookChangedToSQ21HardCoverOrdersSQ21) {
  CMainControlView* bar = m_frame->MainControlView();
  ChooseBookLater(1, 14);  // A5 portrait, print cover
  ASSERT_EQ(bar->OnBnClickedButtonBook(1), 1);
  ASSERT_EQ(Params().m_dwBookType, 1u);
  ASSERT_NE(PagePanel(), nullptr);
  EXPECT_EQ(PagePanel()->PriceText(), QStringLiteral("4,780"));  // 2,860 + 16 x 120
  EXPECT_EQ(PagePanel()->CoverText(), QStringLiteral("プリント表紙"));

  // ブック変更: SQ21 with the hard cover; the question before the relayout is answered OK.
  Editor().SetModifyFlag(0);
  ChooseBookLater(5, 15);
  ASSERT_EQ(bar->OnBnClickedButtonBook(0), 1);
  EXPECT_EQ(Params().m_dwBookType, 5u);
  EXPECT_EQ(Params().m_chCoverCode, u'H');
  EXPECT_EQ(Params().m_strCoverName, QStringLiteral("diy"));
  EXPECT_EQ(Params().m_nColorID, 0);
  EXPECT_EQ(PagePanel()->PriceText(), QStringLiteral("8,380"));  // 5,180 + 16 x 200
  EXPECT_EQ(PagePanel()->CoverText(), QStringLiteral("ハードカバー"));

  // Every frame gets a photo, then the order.
  QStringList photos;
  int frames = 0;
  for (const auto& p : Editor().Pages()) frames += int(p->m_ImageObjList.size());
  for (int i = 0; i < frames; ++i) photos << WritePhoto(m_dir.Path(), i);
  CCartItem* cover = Editor().Pages().front().get();
  Editor().OnUserSelectPage(cover);
  QApplication::processEvents();
  const RECT first = cover->m_ImageObjList.front()->m_rtLayout;
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& f : photos) urls << QUrl::fromLocalFile(f);
  data.setUrls(urls);
  const RECT& frame = Editor().Frame();
  const float z = Editor().GetZoom();
  QDropEvent drop(QPointF(frame.left + (first.left + first.right) / 2 * z, frame.top + (first.top + first.bottom) / 2 * z),
                  Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(m_view)->event(&drop);

  ac::test::BrowserCatcher browser;
  m_service.SetUploadFolder(m_dir.File("uploads").toStdString());
  m_service.ClearRequests();
  m_prompter.Clear();
  m_prompter.QueueFiles({m_dir.File("SQ21.wqk")});  // the order saves the work first
  for (int attempt = 0; attempt < 3 && !Editor().MakeBookDone(); ++attempt) {
    ASSERT_TRUE(m_view->Session().OnOrderCommand(ac::kCmdOrder));
    QApplication::processEvents();
  }
  std::string shown;
  for (const auto& m : m_prompter.Messages()) shown += m.text.toStdString() + "\n";
  ASSERT_EQ(Editor().MakeBookDone(), 1) << shown << LogTail();

  // The service hears SQ21 with the hard cover, never the A5 print cover.
  int updates = 0, registrations = 0;
  for (const RecordedRequest& rq : m_service.Requests()) {
    if (rq.path == "/photobook/order/sUpdate.php") {
      ++updates;
      const QUrlQuery q(QString::fromStdString(rq.query));
      EXPECT_EQ(q.queryItemValue("booktype"), QStringLiteral("5"));
      EXPECT_EQ(q.queryItemValue("maincode"), QStringLiteral("H"));
      EXPECT_TRUE(q.queryItemValue("covername").isEmpty());  // named for material covers only
    }
    if (rq.path == "/photobook/order/dbupdate.php" && rq.method == "POST") {
      ++registrations;
      EXPECT_EQ(ac::standin::FormField(rq, "color_id").value_or("<none>"), "0");
    }
  }
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(registrations, 1);

  // The demo service kept the order by session: the cover, the pages, the
  // index sheet (written beside the test pictures for a look) and the registration.
  const QString session = m_dir.File("uploads/" + Params().m_strNewSessionID);
  EXPECT_TRUE(QFile::exists(session + "/cover_" + Params().m_strNewSessionID + ".jpg"));
  EXPECT_TRUE(QFile::exists(session + "/dbupdate.php.txt"));
  const QString sheet = session + "/" + Params().m_strNewSessionID + ".jpg";
  ASSERT_TRUE(QFile::exists(sheet));
  QDir().mkpath(ac::test::ShotsFolder());
  QFile::remove(ac::test::ShotsFolder() + "/bookchange_index_sheet.jpg");
  QFile::copy(sheet, ac::test::ShotsFolder() + "/bookchange_index_sheet.jpg");
}

// The page maximum of a book is asked of the service for its book type and
// the chosen cover's code, on the new book's road and on the change's.
TEST_F(BookChange, ThePageMaximumIsAskedForTheChosenCover) {
  CMainControlView* bar = m_frame->MainControlView();
  const struct {
    int newBook;
    int bookType;
    int kind;
    const char* query;
  } steps[] = {
      {1, 1, 14, "booktype=1&maincode=C"},   // A5 portrait, print cover
      {0, 5, 15, "booktype=5&maincode=H"},   // SQ21, hard cover
      {0, 6, 16, "booktype=6&maincode=L"},   // A4 landscape, leather
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.query);
    Editor().SetModifyFlag(0);
    m_service.ClearRequests();
    ChooseBookLater(s.bookType, s.kind);
    ASSERT_EQ(bar->OnBnClickedButtonBook(s.newBook), 1);
    ASSERT_EQ(Params().m_dwBookType, unsigned(s.bookType));
    std::vector<std::string> asked;
    for (const RecordedRequest& rq : m_service.Requests())
      if (rq.path == "/photobook/sMaximum.php") asked.push_back(rq.query);
    EXPECT_EQ(asked, std::vector<std::string>{s.query});
  }
}

// ブック変更 from SQ21 to the A4 hard cover: a text at the back cover's lower
// left corner of the printed area comes inside the new cover's printed area
// (whose wrap band is wider) whole, and the editor shows no warning for it.
TEST_F(BookChange, ATextAtTheBackCoversCornerStaysInsideThePrintedArea) {
  CMainControlView* bar = m_frame->MainControlView();
  ChooseBookLater(5, 14);  // SQ21, print cover
  ASSERT_EQ(bar->OnBnClickedButtonBook(1), 1);
  ASSERT_FALSE(Editor().Pages().empty());
  CCartItem* cover = Editor().Pages().front().get();
  ASSERT_EQ(cover->m_PageType, PAGETYPE_FRONT_COVER);
  Editor().OnUserSelectPage(cover);
  QApplication::processEvents();
  CTextObj* text = m_view->Session().AddTextObject(QStringLiteral("裏表紙のことば"), QStringLiteral("MS UI Gothic"), 24,
                                                   PFA_LEFT, 0, false, false, false, false);
  ASSERT_TRUE(text);
  Editor().ReleaseSelect();
  // Into the back cover's lower left corner, just inside its printed area.
  auto safeArea = [&] {
    return ac::TextSafeArea(Editor().BookType(), Editor().CoverType(), PAGETYPE_FRONT_COVER, Editor().Frame().Width(),
                            Editor().Frame().Height());
  };
  const RECT before = safeArea();
  RECT extent = ac::MeasuredTextExtent(*text, PAGETYPE_FRONT_COVER);
  const int dx = before.left - extent.left, dy = before.bottom - extent.bottom;
  text->m_rtText = RECT{text->m_rtText.left + dx, text->m_rtText.top + dy, text->m_rtText.right + dx,
                        text->m_rtText.bottom + dy};
  // Whether the edit screen's check passes the text (no "!" tag).
  auto shownWithoutWarning = [&](const CTextObj& t) {
    RECT bleed;
    GetBleedRect(Editor().BookType(), PAGETYPE_FRONT_COVER, Editor().CoverType(), 1.0f, &bleed);
    CRichEditCtrlEx engine;
    CObjControl probe;
    CObjControl::Copy(&t, &probe, true);
    RECT measured;
    return CalcTextRect(engine, probe, PAGETYPE_FRONT_COVER, bleed, false,
                        RECT{0, 0, Editor().Frame().Width(), Editor().Frame().Height()}, &measured);
  };
  ASSERT_TRUE(shownWithoutWarning(*text)) << "the text stands inside SQ21's printed area";
  m_view->update();
  QApplication::processEvents();
  ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(), QStringLiteral("bookchange_text_sq21"));

  Editor().SetModifyFlag(0);
  ChooseBookLater(6, 15);  // A4 landscape, hard cover
  ASSERT_EQ(bar->OnBnClickedButtonBook(0), 1);
  ASSERT_EQ(Params().m_dwBookType, 6u);
  ASSERT_EQ(Editor().CoverType(), ac::kCoverHard);
  CCartItem* after = Editor().Pages().front().get();
  ASSERT_EQ(after->m_PageType, PAGETYPE_FRONT_COVER);
  ASSERT_EQ(after->m_TextObjList.size(), 1u);
  Editor().OnUserSelectPage(after);
  QApplication::processEvents();
  const CTextObj& moved = *after->m_TextObjList.front();
  ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(), QStringLiteral("bookchange_text_a4_hard"));
  const RECT safe = safeArea();
  extent = ac::MeasuredTextExtent(moved, PAGETYPE_FRONT_COVER);
  EXPECT_GE(extent.left, safe.left);
  EXPECT_LE(extent.bottom, safe.bottom);
  EXPECT_LE(extent.right, safe.right);
  EXPECT_GE(extent.top, safe.top);
  // Still on the back cover, at its lower left, and its letters whole.
  EXPECT_LT(extent.right, Editor().Frame().Width() / 2);
  EXPECT_GT(extent.top, Editor().Frame().Height() / 2);
  EXPECT_GE(moved.m_rtText.Width(), extent.right - extent.left - 2);
  EXPECT_TRUE(shownWithoutWarning(moved)) << "the editor tags the text as cut";
}

// What was copied before ブック変更 is pasted laid for the book it lands in,
// as the change lays every page: a spread of the A4 landscape hard cover (a
// photo in each half, a text) copied with Shift+Ctrl+C, and its right photo
// copied with Ctrl+C, each pasted after the change to SQ21; and a spread
// copied in SQ21 pasted after the change was undone. Every object pasted
// lies on the side of the fold it lay on and inside the page, as in the book
// it was copied in.
TEST_F(BookChange, WhatWasCopiedBeforeAChangeIsPastedLaidForTheBookItLandsIn) {
  CMainControlView* bar = m_frame->MainControlView();
  ChooseBookLater(6, 15);  // A4 landscape, hard cover
  ASSERT_EQ(bar->OnBnClickedButtonBook(1), 1);
  ASSERT_EQ(Editor().CoverType(), ac::kCoverHard);
  auto page = [&](int i) { return Editor().Pages().at(std::size_t(i)).get(); };
  auto show = [&](int i) {
    Editor().OnUserSelectPage(page(i));
    Editor().ReleaseSelect();
    QApplication::processEvents();
  };
  auto at = [&](const RECT& r) {
    const RECT& frame = Editor().Frame();
    const float z = Editor().GetZoom();
    return QPointF(frame.left + (r.left + r.right) / 2 * z, frame.top + (r.top + r.bottom) / 2 * z);
  };
  auto keys = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
    m_view->setFocus();
    QTest::keyClick(m_view, key, mods);
    QApplication::processEvents();
  };
  auto command = [&](int id) {
    m_view->Session().OnEditCommand(id);
    QApplication::processEvents();
  };
  // Where an object lies on a spread: -1 left of the fold, 1 right of it, 0
  // across it; 2 past the page.
  auto where = [&](const RECT& r, const CCartItem* on) {
    const QSize size = Editor().PageAreaSize(on);
    if (r.left < 0 || r.top < 0 || r.right > size.width() || r.bottom > size.height()) return 2;
    const int fold = size.width() / 2;
    return r.right <= fold ? -1 : r.left >= fold ? 1 : 0;
  };
  // The roads of a paste onto the page shown: its key in the editor, the
  // editor's menu, the strip's menu on the page's cell, its key in the strip.
  auto pasteRoads = [&](int id, Qt::KeyboardModifiers mods) {
    CThumbListCtrl* strip = m_view->ThumbList();
    return std::vector<std::pair<const char*, std::function<void()>>>{
        {"its key in the editor", [&, mods] { keys(Qt::Key_V, mods); }},
        {"the editor's menu",
         [&, id] {
           const RECT& f = Editor().Frame();
           EXPECT_TRUE(ac::test::ChooseFromContextMenu(m_view, at(RECT{0, 0, f.Width(), f.Height()}).toPoint(), id));
         }},
        {"the strip's menu",
         [&, id, strip] {
           const int item = Editor().ThumbIndexOf(Editor().EditCartItem());
           strip->scrollToItem(strip->item(item));
           QApplication::processEvents();
           EXPECT_TRUE(ac::test::ChooseFromContextMenu(strip->viewport(), strip->GetThumbRect(item).center(), id));
         }},
        {"its key in the strip",
         [&, mods, strip] {
           strip->setFocus();
           QTest::keyClick(strip, Qt::Key_V, mods);
           QApplication::processEvents();
         }},
    };
  };
  // The photos' places in order (their drawing order may change), then the texts'.
  auto places = [&](const CCartItem* p) {
    std::vector<int> found;
    for (const auto& photo : p->m_ImageObjList) found.push_back(where(photo->m_rtLayout, p));
    std::sort(found.begin(), found.end());
    for (const auto& text : p->m_TextObjList) found.push_back(where(text->m_rtText, p));
    return found;
  };

  // The spread 1-2: a photo dropped into each of its frames, and a text.
  show(2);
  ASSERT_EQ(page(2)->m_PageType, PAGETYPE_SPREAD);
  ASSERT_EQ(page(2)->m_ImageObjList.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(WritePhoto(m_dir.Path(), i))});
    QDropEvent drop(at(page(2)->m_ImageObjList[std::size_t(i)]->m_rtLayout), Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    static_cast<QObject*>(m_view)->event(&drop);
    QApplication::processEvents();
    ASSERT_FALSE(page(2)->m_ImageObjList[std::size_t(i)]->m_strPath.isEmpty());
  }
  ASSERT_TRUE(m_view->Session().AddTextObject(QStringLiteral("見開きのことば"), QStringLiteral("MS UI Gothic"), 24,
                                              PFA_LEFT, 0, false, false, false, false));
  show(2);
  const std::vector<int> laid = places(page(2));
  ASSERT_EQ(laid, (std::vector<int>{-1, 1, laid.back()})) << "a photo in each half";
  ASSERT_NE(laid.back(), 2);
  const RECT right = page(2)->m_ImageObjList[1]->m_rtLayout;
  auto changeTo = [&](int bookType) {
    Editor().SetModifyFlag(0);
    ChooseBookLater(bookType, 15);
    ASSERT_EQ(bar->OnBnClickedButtonBook(0), 1);
    ASSERT_EQ(Params().m_dwBookType, unsigned(bookType));
  };

  // Ctrl+C on the right photo, Ctrl+V on the same spread of SQ21.
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at(right).toPoint());
  ASSERT_EQ(Editor().EditLayout(), page(2)->m_ImageObjList[1].get());
  keys(Qt::Key_C, Qt::ControlModifier);
  ASSERT_NE(m_view->Session().Clipboard().CopiedObject(), nullptr);
  ASSERT_NO_FATAL_FAILURE(changeTo(5));  // SQ21, hard cover
  for (const auto& [road, paste] : pasteRoads(ac::kCmdPaste, Qt::ControlModifier)) {
    SCOPED_TRACE(road);
    show(2);
    const std::size_t photos = page(2)->m_ImageObjList.size();
    paste();
    ASSERT_EQ(page(2)->m_ImageObjList.size(), photos + 1);
    ASSERT_NE(Editor().EditLayout(), nullptr) << "the pasted photo is selected";
    EXPECT_EQ(where(Editor().EditLayout()->m_rtLayout, page(2)), 1)
        << "the photo copied in A4 lies in the right half of SQ21";
    EXPECT_LT(Editor().EditLayout()->m_rtLayout.Width(), right.Width()) << "at SQ21's size";
    command(ac::kCmdUndo);
    ASSERT_EQ(page(2)->m_ImageObjList.size(), photos);
  }
  command(ac::kCmdUndo);
  ASSERT_EQ(Params().m_dwBookType, 6u) << "the change undone";

  // Shift+Ctrl+C on the spread of A4, ブック変更 to SQ21, Shift+Ctrl+V.
  show(2);
  keys(Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_NE(m_view->Session().Clipboard().CopiedPage(), nullptr);
  ASSERT_NO_FATAL_FAILURE(changeTo(5));
  const std::size_t pages = Editor().Pages().size();
  for (const auto& [road, paste] : pasteRoads(ac::kCmdPagePaste, Qt::ShiftModifier | Qt::ControlModifier)) {
    SCOPED_TRACE(road);
    show(2);
    paste();
    ASSERT_EQ(Editor().Pages().size(), pages + 1);
    EXPECT_EQ(places(page(3)), laid) << "the spread copied in A4, laid for SQ21";
    command(ac::kCmdUndo);
    ASSERT_EQ(Editor().Pages().size(), pages);
  }
  EXPECT_EQ(places(page(2)), laid) << "as the change laid the spread itself";
  show(2);
  keys(Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_EQ(Editor().Pages().size(), pages + 1);
  m_view->update();
  QApplication::processEvents();
  show(3);
  ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(), QStringLiteral("bookchange_pasted_sq21"));

  // The spread as the change laid it, copied in SQ21 and pasted after the
  // change was undone: laid for A4.
  show(2);
  keys(Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
  command(ac::kCmdUndo);  // the paste
  command(ac::kCmdUndo);  // the change
  ASSERT_EQ(Params().m_dwBookType, 6u);
  show(2);
  keys(Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_EQ(Editor().Pages().size(), pages + 1);
  EXPECT_EQ(places(page(3)), laid) << "the spread copied in SQ21, laid for A4";
  command(ac::kCmdUndo);

  // The left photo copied in SQ21, pasted after the change was undone: in
  // the left half of A4, although the A4 spread's paste position is still
  // the right photo's, whose copy set it before the change.
  ASSERT_NO_FATAL_FAILURE(changeTo(5));
  show(2);
  const CImageObj* left = nullptr;
  for (const auto& photo : page(2)->m_ImageObjList)
    if (where(photo->m_rtLayout, page(2)) == -1) left = photo.get();
  ASSERT_NE(left, nullptr);
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at(left->m_rtLayout).toPoint());
  ASSERT_EQ(Editor().EditLayout(), left);
  keys(Qt::Key_C, Qt::ControlModifier);
  // back to A4 (a click on a photo may have brought it to the front, a step of its own)
  for (int steps = 0; steps < 3 && Params().m_dwBookType != 6u; ++steps) command(ac::kCmdUndo);
  ASSERT_EQ(Params().m_dwBookType, 6u);
  show(2);
  const std::size_t photos = page(2)->m_ImageObjList.size();
  keys(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(page(2)->m_ImageObjList.size(), photos + 1);
  ASSERT_NE(Editor().EditLayout(), nullptr) << "the pasted photo is selected";
  EXPECT_EQ(where(Editor().EditLayout()->m_rtLayout, page(2)), -1)
      << "the photo copied in SQ21 lies in the left half of A4";
}

// The laying of a turned text, checked as the page draws it: a book of its
// own through the tool bar, its spreads and texts, the customer's keys.
class TurnedTextLaid : public BookChange {
protected:
  static constexpr COLORREF kBlue = 0xFF0000;
  CCartItem* FirstSpread() {
    for (const auto& page : Editor().Pages())
      if (page->m_PageType == PAGETYPE_SPREAD) return page.get();
    return nullptr;
  }
  void NewBook(int bookType, int kind) {
    Editor().SetModifyFlag(0);  // nothing to save first
    ChooseBookLater(bookType, kind);
    ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1);
    ASSERT_EQ(Params().m_dwBookType, unsigned(bookType));
  }
  // A new book made; its cover and first spread.
  void NewCoverAndSpread(int bookType, int kind, CCartItem** cover, CCartItem** spread) {
    ASSERT_NO_FATAL_FAILURE(NewBook(bookType, kind));
    *cover = Editor().Pages().front().get();
    *spread = FirstSpread();
    ASSERT_EQ((*cover)->m_PageType, PAGETYPE_FRONT_COVER);
    ASSERT_TRUE(*spread);
  }
  void ChangeBook(int bookType, int kind) {
    Editor().SetModifyFlag(0);
    ChooseBookLater(bookType, kind);
    ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(0), 1);
    ASSERT_EQ(Params().m_dwBookType, unsigned(bookType));
  }
  void Show(CCartItem* page) {
    Editor().OnUserSelectPage(page);
    Editor().ReleaseSelect();
    QApplication::processEvents();
  }
  void Keys(Qt::Key key, Qt::KeyboardModifiers mods) {
    m_view->setFocus();
    QTest::keyClick(m_view, key, mods);
    QApplication::processEvents();
  }
  void Command(int id) {
    m_view->Session().OnEditCommand(id);
    QApplication::processEvents();
  }
  RECT SafeArea(const CCartItem* page) {
    return ac::TextSafeArea(Editor().BookType(), Editor().CoverType(), page->m_PageType, Editor().Frame().Width(),
                            Editor().Frame().Height());
  }
  // The box of a text as the page draws it: turned about its centre.
  static QRectF DrawnBox(const CTextObj& t) {
    const RECT& r = t.m_rtText;
    const QRectF box(r.left, r.top, r.right - r.left, r.bottom - r.top);
    return ac::test::TurnAboutCentre(box, double(t.m_fAngle)).mapRect(box);
  }
  // A box of the page (page pixels) on the screen.
  QRect OnScreen(const QRectF& box) {
    const RECT& f = Editor().Frame();
    const double z = Editor().GetZoom();
    return QRectF(f.left + box.left() * z, f.top + box.top() * z, box.width() * z, box.height() * z)
        .toAlignedRect()
        .adjusted(-3, -3, 3, 3);
  }
  // 「Tate 2027」 in bold blue on the page shown, turned by angle, its turned
  // box at the top of the page's safe area, its centre at x.
  CTextObj* AddTurnedText(int angle, int x) {
    CTextObj* text = m_view->Session().AddTextObject(QStringLiteral("Tate 2027"), QStringLiteral("DejaVu Sans"), 28,
                                                     PFA_LEFT, kBlue, true, false, false, false);
    if (!text) return nullptr;
    text->m_fAngle = float(angle);
    const RECT safe = SafeArea(Editor().EditCartItem());
    const QRectF drawn = DrawnBox(*text);
    const int dx = int(std::lround(x - drawn.center().x())), dy = int(std::lround(safe.top + 1 - drawn.top()));
    RECT& r = text->m_rtText;
    r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    Editor().ReleaseSelect();
    return text;
  }
  // The text on the page shown is inside the page's safe area, its lines
  // uncut (the page's own check, which fades the text and tags it
  // 「文字が切れます」), and drawn as blue as it is in the page's middle.
  void ExpectInsideAndWhole(const CCartItem* page, const CTextObj& text, const std::string& road) {
    SCOPED_TRACE(road);
    const RECT safe = SafeArea(page);
    const QRectF drawn = DrawnBox(text);
    EXPECT_GE(drawn.left(), safe.left - 1) << "past the page's safe area";
    EXPECT_GE(drawn.top(), safe.top - 1) << "past the page's safe area";
    EXPECT_LE(drawn.right(), safe.right + 1) << "past the page's safe area";
    EXPECT_LE(drawn.bottom(), safe.bottom + 1) << "past the page's safe area";
    RECT bleed;
    GetBleedRect(Editor().BookType(), page->m_PageType, Editor().CoverType(), 1.0f, &bleed);
    CRichEditCtrlEx engine;
    CObjControl probe;
    CObjControl::Copy(&text, &probe, true);
    RECT lines;
    EXPECT_TRUE(CalcTextRect(engine, probe, page->m_PageType, bleed, false,
                             RECT{0, 0, Editor().Frame().Width(), Editor().Frame().Height()}, &lines))
        << "drawn cut, with 「文字が切れます」";
    // What the page draws: the text's blue where it stands, against the
    // same text moved down to the page's middle.
    auto ink = [&] {
      Editor().ReleaseSelect();
      Editor().SetHoverObject(nullptr);
      m_view->repaint();
      QApplication::processEvents();
      return ac::test::BlueInk(ac::test::GrabWidget(m_view), OnScreen(DrawnBox(text)));
    };
    const ac::test::Ink laid = ink();
    auto& moved = const_cast<CTextObj&>(text);
    const RECT was = moved.m_rtText;
    const int dy = int(std::lround(Editor().Frame().Height() / 2.0 - DrawnBox(text).center().y()));
    moved.m_rtText = RECT{was.left, was.top + dy, was.right, was.bottom + dy};
    const ac::test::Ink middle = ink();
    moved.m_rtText = was;
    ASSERT_GT(middle.total, 0);
    EXPECT_GT(double(laid.total), 0.9 * double(middle.total)) << "drawn faded or cut";
  }
  // A left button press, move or release at an editor point.
  void SendMouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(m_view->mapToGlobal(at)), button, held, mods);
    QApplication::sendEvent(m_view, &event);
  }
  // The page's thumbnail in the page strip, in sight, as an editor point.
  QPoint OverThumb(const CCartItem* page) {
    CThumbListCtrl* strip = m_view->ThumbList();
    for (int i = 0; strip && i < strip->count(); ++i)
      if (strip->GetItemPage(i) == page) {
        strip->scrollToItem(strip->item(i));
        QApplication::processEvents();
        return m_view->mapFromGlobal(strip->viewport()->mapToGlobal(strip->GetThumbRect(i).center()));
      }
    ADD_FAILURE() << "no thumbnail";
    return QPoint();
  }
  // The spread's texts by their angles.
  static const CTextObj* TextTurnedBy(const CCartItem* page, int angle) {
    for (const auto& t : page->m_TextObjList)
      if (int(t->m_fAngle) == angle) return t.get();
    return nullptr;
  }
};

// A turned text (a quarter, half and three quarters of a turn) at the top of
// a spread, laid for another book between a portrait A5 and a landscape A4
// print cover (both ways) by the change of book, by a page paste and by an
// object paste, and the spine title copied and pasted on a spread (in its
// own book and after a change): each stands inside its page, drawn whole,
// with no 「文字が切れます」.
TEST_F(TurnedTextLaid, ATurnedTextLaidForAnotherBookOrPastedStandsInsideItsPage) {
  struct Book {
    int type;
    const char* name;
  };
  const Book a5{1, "A5 portrait"}, a4{6, "A4 landscape"};
  const int angles[] = {90, 180, 270};
  for (const auto& [from, to] : {std::pair{a5, a4}, std::pair{a4, a5}}) {
    SCOPED_TRACE(std::string(from.name) + " -> " + to.name);
    ASSERT_NO_FATAL_FAILURE(NewBook(from.type, 14));
    CCartItem* spread = FirstSpread();
    ASSERT_TRUE(spread);
    const int at = Editor().IndexOf(spread);
    Show(spread);
    const int W = Editor().Frame().Width();
    for (int i = 0; i < 3; ++i) {
      Show(spread);
      ASSERT_TRUE(AddTurnedText(angles[i], W * (1 + 2 * i) / 6)) << angles[i];
    }
    Show(spread);
    for (const int angle : angles)
      ASSERT_NO_FATAL_FAILURE(ExpectInsideAndWhole(spread, *TextTurnedBy(spread, angle), "as added"));

    // ブック変更, then ページ貼り付け of the spread copied before it.
    Keys(Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_NE(m_view->Session().Clipboard().CopiedPage(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ChangeBook(to.type, 14));
    CCartItem* changed = Editor().Pages().at(std::size_t(at)).get();
    Show(changed);
    for (const int angle : angles) {
      ASSERT_TRUE(TextTurnedBy(changed, angle));
      ExpectInsideAndWhole(changed, *TextTurnedBy(changed, angle), "the change of book, " + std::to_string(angle));
    }
    ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(), QStringLiteral("turned_laid_to_%1").arg(to.type));
    Keys(Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
    CCartItem* pasted = Editor().Pages().at(std::size_t(at + 1)).get();
    ASSERT_NE(pasted, changed);
    Show(pasted);
    for (const int angle : angles) {
      ASSERT_TRUE(TextTurnedBy(pasted, angle));
      ExpectInsideAndWhole(pasted, *TextTurnedBy(pasted, angle), "a page paste, " + std::to_string(angle));
    }
    Command(ac::kCmdUndo);  // the page paste
    Command(ac::kCmdUndo);  // the change
    ASSERT_EQ(Params().m_dwBookType, unsigned(from.type));

    // Each text copied with Ctrl+C, the book changed, pasted with Ctrl+V.
    for (const int angle : angles) {
      spread = Editor().Pages().at(std::size_t(at)).get();
      Show(spread);
      const CTextObj* text = TextTurnedBy(spread, angle);
      ASSERT_TRUE(text);
      Editor().SetEditText(const_cast<CTextObj*>(text));
      Keys(Qt::Key_C, Qt::ControlModifier);
      ASSERT_NE(m_view->Session().Clipboard().CopiedObject(), nullptr);
      ASSERT_NO_FATAL_FAILURE(ChangeBook(to.type, 14));
      changed = Editor().Pages().at(std::size_t(at + 1)).get();  // another spread than the copied one
      ASSERT_EQ(changed->m_PageType, PAGETYPE_SPREAD);
      Show(changed);
      Keys(Qt::Key_V, Qt::ControlModifier);
      const CTextObj* laid = Editor().EditText();
      ASSERT_TRUE(laid) << "nothing pasted";
      ExpectInsideAndWhole(changed, *laid, "an object paste, " + std::to_string(angle));
      Command(ac::kCmdUndo);  // the paste
      Command(ac::kCmdUndo);  // the change
      ASSERT_EQ(Params().m_dwBookType, unsigned(from.type));
    }

    // The spine title copied with Ctrl+C, pasted on a spread of its book,
    // then on a spread after the change.
    CCartItem* cover = Editor().Pages().front().get();
    ASSERT_EQ(cover->m_PageType, PAGETYPE_FRONT_COVER);
    Show(cover);
    {
      CRichEditCtrlEx rich;
      rich.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
      rich.SetWindowText(QStringLiteral("Tate 2027"));
      rich.SetSel(0, -1);
      rich.SetCharColor(kBlue);
      rich.SetCharEffect(CFE_BOLD, CFM_BOLD, true);
      cover->m_Title.m_strRTF = rich.GetRTF(SF_RTF);
    }
    Editor().SetEditText(&cover->m_Title);
    m_view->Session().Texts().FitTextObject(&cover->m_Title, cover, Editor().Frame().Width(),
                                            Editor().Frame().Height());
    Keys(Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(m_view->Session().Clipboard().CopiedObject(), nullptr);
    for (const bool changeFirst : {false, true}) {
      if (changeFirst) ASSERT_NO_FATAL_FAILURE(ChangeBook(to.type, 14));
      CCartItem* on = Editor().Pages().at(std::size_t(at)).get();
      Show(on);
      Keys(Qt::Key_V, Qt::ControlModifier);
      const CTextObj* title = Editor().EditText();
      ASSERT_TRUE(title) << "nothing pasted";
      ExpectInsideAndWhole(on, *title, changeFirst ? "the spine title pasted after the change" : "the spine title pasted");
      Command(ac::kCmdUndo);
    }
    ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(), QStringLiteral("turned_title_pasted_%1").arg(to.type));
  }
}

// The spine title 「KYOTO TRIP 2026」 of an A4 landscape print cover, in a
// face this machine has, in the Windows face a typed title takes (drawn by
// its stand-in) and in a face no installed font has, as typed in this run
// and as the saved work gives it back when it is opened again (the album
// file keeps only the title's words and shadow), copied with Ctrl+C and
// pasted with Ctrl+V on a spread of its book and on a spread after a change
// to an A5 portrait book: each stands inside its page, drawn whole with no
// 「文字が切れます」, and the order's print file of the page shows all its
// words, inside the text's box, which is as long as its words (not the
// spine's length).
TEST_F(TurnedTextLaid, TheSpineTitlePastedOnASpreadIsDrawnAndPrintedWhole) {
  struct Face {
    const char* name;
    const char* what;
  };
  const Face faces[] = {{"DejaVu Sans", "a face of this machine"},
                        {"MS UI Gothic", "the Windows face a typed title takes"},
                        {"Albumcraft Nowhere Sans", "a face no installed font has"}};
  QTemporaryDir saved;
  ASSERT_TRUE(saved.isValid());
  const QString work = saved.filePath(QStringLiteral("album.xml"));
  // The blue ink of the page's print around a text: its box, and how far it
  // runs (the print is drawn at the page's own pixels).
  auto printed = [&](const CCartItem* page, const CTextObj& text) {
    const QImage print =
        ac::test::PrintedPage(Editor(), page, QSize(Editor().Frame().Width(), Editor().Frame().Height()));
    EXPECT_FALSE(print.isNull()) << "no print file drawn";
    return ac::test::BlueInk(print, DrawnBox(text).toAlignedRect().adjusted(-200, -200, 200, 200));
  };
  for (const Face& face : faces) {
    for (const bool opened : {false, true}) {
      SCOPED_TRACE(std::string(face.what) + (opened ? ", the work opened again" : ", typed in this run"));
      ASSERT_NO_FATAL_FAILURE(NewBook(6, 14));  // A4 landscape, print cover
      CCartItem* cover = Editor().Pages().front().get();
      ASSERT_EQ(cover->m_PageType, PAGETYPE_FRONT_COVER);
      const int at = Editor().IndexOf(FirstSpread());
      // No empty frame: the print is drawn as an order draws it.
      for (const auto& page : Editor().Pages())
        while (!page->m_ImageObjList.empty()) page->RemoveObject(page->m_ImageObjList.back().get());
      Show(cover);
      {
        CRichEditCtrlEx rich;
        rich.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
        rich.SetWindowText(QStringLiteral("KYOTO TRIP 2026"));
        rich.SetSel(0, -1);
        rich.SetCharName(QString::fromLatin1(face.name));
        rich.SetCharColor(kBlue);
        cover->m_Title.m_strRTF = rich.GetRTF(SF_RTF);
      }
      Editor().SetEditText(&cover->m_Title);
      m_view->Session().Texts().FitTextObject(&cover->m_Title, cover, Editor().Frame().Width(),
                                              Editor().Frame().Height());
      if (opened) {
        Editor().ReleaseSelect();
        ASSERT_EQ(ac::SaveAlbum(Editor(), work), 1);
        ASSERT_EQ(ac::test::OpenAlbumFile(Editor(), ac::test::BookOf(Params(), Editor().BookSizes()), work,
                                          ac::AlbumFolders::FromDataPath(), ac::OfflineAlbumLoadHost()),
                  1);
        cover = Editor().Pages().front().get();
        ASSERT_FALSE(cover->m_Title.m_strRTF.isEmpty());
        Show(cover);
        Editor().SetEditText(&cover->m_Title);
      }
      Keys(Qt::Key_C, Qt::ControlModifier);
      ASSERT_NE(m_view->Session().Clipboard().CopiedObject(), nullptr);
      // How far the title's words run, printed upright in a box of their own.
      long wordsRun = 0;
      for (const bool changeFirst : {false, true}) {
        const std::string road = changeFirst ? "pasted after a change to A5 portrait" : "pasted in its book";
        SCOPED_TRACE(road);
        if (changeFirst) ASSERT_NO_FATAL_FAILURE(ChangeBook(1, 14));
        CCartItem* on = Editor().Pages().at(std::size_t(at)).get();
        Show(on);
        Keys(Qt::Key_V, Qt::ControlModifier);
        auto* laid = Editor().EditText();
        ASSERT_TRUE(laid) << "nothing pasted";
        ASSERT_EQ(int(laid->m_fAngle), 90);
        ExpectInsideAndWhole(on, *laid, road);
        const ac::test::Ink ink = printed(on, *laid);
        ASSERT_FALSE(ink.box.isNull()) << "the title is not in the print";
        const QRect box = DrawnBox(*laid).toAlignedRect();
        EXPECT_TRUE(box.adjusted(-2, -2, 2, 2).contains(ink.box)) << "printed past its box";
        if (wordsRun == 0) {
          // the same words laid upright, where nothing else is
          const RECT was = laid->m_rtText;
          const float angle = laid->m_fAngle;
          laid->m_fAngle = 0;
          laid->m_rtText = RECT{200, 600, 200 + std::max(was.right - was.left, 3000), 600 + (was.bottom - was.top)};
          const int extend = laid->m_bExtend;
          laid->m_bExtend = 1;
          wordsRun = printed(on, *laid).box.width();
          laid->m_fAngle = angle;
          laid->m_rtText = was;
          laid->m_bExtend = extend;
          ASSERT_GT(wordsRun, 0);
        }
        EXPECT_NEAR(ink.box.height(), wordsRun, 2) << "not all of its words are printed";
        EXPECT_LE(box.height(), ink.box.height() + 30) << "its box is not as long as its words";
        Command(ac::kCmdUndo);  // the paste
        if (changeFirst) Command(ac::kCmdUndo);  // the change
      }
    }
  }
  ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(), QStringLiteral("spine_title_pasted"));
}

// A text (upright, a quarter, half and three quarters turned) at the top
// right of the cover's safe area dragged with the mouse onto a spread's
// thumbnail in the page strip, and one at the top right of a spread's onto
// the cover's (a move, and a Ctrl copy), on a print cover book and on a hard
// cover book (whose cover is of another size): each stands inside the page
// it landed on, drawn whole, with no 「文字が切れます」, and the order's print
// file of that page shows it where the editor does.
TEST_F(TurnedTextLaid, ATextDroppedOnAPageOfAnotherKindStandsInsideIt) {
  struct Book {
    int type, kind;
    const char* name;
  };
  ASSERT_TRUE(m_view->ThumbList());
  auto send = [&](QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods) { SendMouse(type, at, mods); };
  auto overThumb = [&](const CCartItem* page) { return OverThumb(page); };
  for (const Book& book : {Book{1, 14, "A5 portrait, print cover"}, Book{6, 15, "A4 landscape, hard cover"}}) {
    SCOPED_TRACE(book.name);
    CCartItem *cover = nullptr, *spread = nullptr;
    ASSERT_NO_FATAL_FAILURE(NewCoverAndSpread(book.type, book.kind, &cover, &spread));
    // No empty frame: the print is drawn as an order draws it.
    for (CCartItem* page : {cover, spread})
      while (!page->m_ImageObjList.empty()) page->RemoveObject(page->m_ImageObjList.back().get());
    for (const auto& [from, to] : {std::pair{cover, spread}, std::pair{spread, cover}}) {
      for (const int angle : {0, 90, 180, 270}) {
        for (const bool copy : {false, true}) {
          if (copy && angle != 90) continue;
          const std::string road = std::string(from == cover ? "cover -> spread" : "spread -> cover") + ", " +
                                   std::to_string(angle) + (copy ? ", copy" : ", move");
          SCOPED_TRACE(road);
          Show(from);
          const std::size_t before = from->m_TextObjList.size(), there = to->m_TextObjList.size();
          CTextObj* text = AddTurnedText(angle, Editor().Frame().Width() / 2);
          ASSERT_TRUE(text);
          const int dx = int(std::lround(SafeArea(from).right - 1 - DrawnBox(*text).right()));
          text->m_rtText = RECT{text->m_rtText.left + dx, text->m_rtText.top, text->m_rtText.right + dx,
                                text->m_rtText.bottom};
          ASSERT_NO_FATAL_FAILURE(ExpectInsideAndWhole(from, *text, "as added"));
          // Pressed in its middle, held, dragged onto the other page's thumbnail, let go.
          const QPoint press = OnScreen(DrawnBox(*text)).center(), over = overThumb(to);
          const Qt::KeyboardModifiers mods = copy ? Qt::ControlModifier : Qt::NoModifier;
          send(QEvent::MouseButtonPress, press, Qt::NoModifier);
          m_view->HoldTimer()->stop();
          m_view->Session().Mouse().OnHoldTimer();
          ASSERT_EQ(Editor().EditText(), text) << "the press took another text";
          for (int i = 1; i <= 6; ++i) send(QEvent::MouseMove, press + (over - press) * i / 6, mods);
          send(QEvent::MouseButtonRelease, over, mods);
          QApplication::processEvents();
          ASSERT_EQ(to->m_TextObjList.size(), there + 1) << "nothing dropped";
          EXPECT_EQ(from->m_TextObjList.size(), copy ? before + 1 : before);
          Show(to);
          const CTextObj& dropped = *to->m_TextObjList.back();
          ExpectInsideAndWhole(to, dropped, road);

          // The order's print file of the page (at its page pixels) holds the
          // text's ink where the editor draws it.
          m_view->repaint();
          QApplication::processEvents();
          const RECT& f = Editor().Frame();
          const double z = Editor().GetZoom();
          const QRect page(f.left, f.top, int(f.Width() * z), int(f.Height() * z));
          const ac::test::Ink shown = ac::test::BlueInk(ac::test::GrabWidget(m_view), page);
          const QImage printed = ac::test::PrintedPage(Editor(), to, QSize(f.Width(), f.Height()));
          ASSERT_FALSE(printed.isNull()) << LogTail();
          const ac::test::Ink inPrint = ac::test::BlueInk(printed, printed.rect());
          ASSERT_FALSE(shown.box.isNull());
          ASSERT_FALSE(inPrint.box.isNull()) << "the print holds no text";
          const double slack = 4.0 / z;  // a few screen pixels of the editor's drawing
          EXPECT_NEAR(inPrint.box.left(), (shown.box.left() - page.left()) / z, slack) << "printed elsewhere";
          EXPECT_NEAR(inPrint.box.top(), (shown.box.top() - page.top()) / z, slack) << "printed elsewhere";
          EXPECT_NEAR(inPrint.box.right(), (shown.box.right() - page.left()) / z, slack) << "printed elsewhere";
          EXPECT_NEAR(inPrint.box.bottom(), (shown.box.bottom() - page.top()) / z, slack) << "printed elsewhere";
          ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(),
                              QStringLiteral("text_dropped_%1_%2_%3").arg(book.type).arg(from == cover).arg(angle));

          Command(ac::kCmdUndo);  // the drop
          Command(ac::kCmdUndo);  // the text added
          EXPECT_EQ(from->m_TextObjList.size(), before);
          EXPECT_EQ(to->m_TextObjList.size(), there);
        }
      }
    }
  }
}

// A photo, a stamp and a QR code at the right edge of the front cover's
// printed area dragged with the mouse onto a spread's thumbnail in the page
// strip and from there back onto the cover's, on a print cover book and on a
// hard cover book (whose cover is of another size): each lands inside the
// page it is dropped on, drawn whole, and the order's print file of that
// page shows it where the editor does.
TEST_F(TurnedTextLaid, AnObjectDroppedOnAPageOfAnotherKindStandsInsideIt) {
  struct Book {
    int type, kind;
    const char* name;
  };
  ASSERT_TRUE(m_view->ThumbList());
  auto send = [&](QEvent::Type type, QPoint at) { SendMouse(type, at, Qt::NoModifier); };
  auto overThumb = [&](const CCartItem* page) { return OverThumb(page); };
  // The box of the object's ink in an area: blue, or for a QR code its dark modules.
  auto inkBox = [](const QImage& image, const QRect& area, bool dark) {
    QRect box;
    const QRect in = area.intersected(image.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
      for (int x = in.left(); x <= in.right(); ++x) {
        const QRgb c = image.pixel(x, y);
        if (dark ? qGray(c) < 60 : ac::test::Blueness(c) > 120) box |= QRect(x, y, 1, 1);
      }
    return box;
  };
  const QString photoFile = m_dir.Path() + QStringLiteral("/blue.jpg");
  {
    QImage blue(900, 600, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(blue.save(photoFile, "JPEG", 95));
  }
  enum Kind { Photo, Stamp, Qr };
  for (const Book& book : {Book{1, 14, "A5 portrait, print cover"}, Book{6, 15, "A4 landscape, hard cover"}}) {
    SCOPED_TRACE(book.name);
    CCartItem *cover = nullptr, *spread = nullptr;
    ASSERT_NO_FATAL_FAILURE(NewCoverAndSpread(book.type, book.kind, &cover, &spread));
    for (const Kind kind : {Photo, Stamp, Qr}) {
      const char* names[] = {"photo", "stamp", "QR code"};
      SCOPED_TRACE(names[kind]);
      Show(cover);
      // The object added on the cover as the customer adds it; no empty frame
      // is left on either page: the print is drawn as an order draws it.
      CImageObj* obj = nullptr;
      if (kind == Photo) {
        obj = DropPhotoInto(cover, photoFile);
        ASSERT_TRUE(obj && !obj->m_strPath.isEmpty()) << "no photo placed";
      }
      for (CCartItem* page : {cover, spread})
        for (std::size_t i = page->m_ImageObjList.size(); i-- > 0;)
          if (page->m_ImageObjList[i].get() != obj) page->RemoveObject(page->m_ImageObjList[i].get());
      if (kind == Stamp) {
        obj = AddBlueStamp(cover);
        ASSERT_TRUE(obj) << "no stamp added";
      } else if (kind == Qr) {
        obj = m_view->Session().AddQRCode(QStringLiteral("https://example.com/drop"));
      }
      ASSERT_TRUE(obj);
      Editor().ReleaseSelect();
      // Its right edge at the cover's trim line, halfway down.
      RECT bleed;
      GetBleedRect(Editor().BookType(), cover->m_PageType, Editor().CoverType(), 1.0f, &bleed);
      const RECT& at = obj->m_rtLayout;
      const int dx = Editor().Frame().Width() - bleed.right - 2 - at.right;
      const int dy = Editor().Frame().Height() / 2 - (at.top + at.bottom) / 2;
      obj->m_rtLayout = RECT{at.left + dx, at.top + dy, at.right + dx, at.bottom + dy};
      obj->m_rtImage = RECT{obj->m_rtImage.left + dx, obj->m_rtImage.top + dy, obj->m_rtImage.right + dx,
                            obj->m_rtImage.bottom + dy};
      QApplication::processEvents();

      for (const auto& [from, to] : {std::pair{cover, spread}, std::pair{spread, cover}}) {
        const std::string road = from == cover ? "cover -> spread" : "spread -> cover";
        SCOPED_TRACE(road);
        Show(from);
        // Pressed in the middle of what the page shows of it, held, dragged
        // onto the other page's thumbnail, let go.
        const RECT& f = obj->m_rtLayout;
        const QRectF inPage = QRectF(f.left, f.top, f.right - f.left, f.bottom - f.top)
                                  .intersected(QRectF(0, 0, Editor().Frame().Width(), Editor().Frame().Height()));
        ASSERT_FALSE(inPage.isEmpty()) << "nothing of it on the page";
        const QPoint press = OnScreen(inPage).center(), over = overThumb(to);
        send(QEvent::MouseButtonPress, press);
        m_view->HoldTimer()->stop();
        m_view->Session().Mouse().OnHoldTimer();
        ASSERT_EQ(Editor().EditLayout(), obj) << "the press took another object";
        for (int i = 1; i <= 6; ++i) send(QEvent::MouseMove, press + (over - press) * i / 6);
        send(QEvent::MouseButtonRelease, over);
        QApplication::processEvents();
        const std::size_t landed = kind == Photo   ? to->m_ImageObjList.size()
                                   : kind == Stamp ? to->m_ClipArtList.size()
                                                   : to->m_QRCodeList.size();
        ASSERT_EQ(landed, 1u) << "nothing dropped";
        obj = kind == Photo   ? to->m_ImageObjList.back().get()
              : kind == Stamp ? to->m_ClipArtList.back().get()
                              : static_cast<CImageObj*>(to->m_QRCodeList.back().get());
        Show(to);
        const RECT& r = obj->m_rtLayout;
        const int W = Editor().Frame().Width(), H = Editor().Frame().Height();
        EXPECT_GE(r.left, 0) << "past the page's edge";
        EXPECT_GE(r.top, 0) << "past the page's edge";
        EXPECT_LE(r.right, W) << "past the page's edge";
        EXPECT_LE(r.bottom, H) << "past the page's edge";

        // Drawn whole by the editor, and the order's print file of the page
        // (at its page pixels) holds it where the editor draws it.
        Editor().ReleaseSelect();
        Editor().SetHoverObject(nullptr);
        m_view->repaint();
        QApplication::processEvents();
        const double z = Editor().GetZoom();
        const RECT& pf = Editor().Frame();
        const QRect page(pf.left, pf.top, int(W * z), int(H * z));
        const QRect area = OnScreen(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top)).intersected(page);
        const QRect shown = inkBox(ac::test::GrabWidget(m_view), area, kind == Qr);
        const QImage printed = ac::test::PrintedPage(Editor(), to, QSize(W, H));
        ASSERT_FALSE(printed.isNull()) << LogTail();
        const QRect inPrint = inkBox(printed, printed.rect(), kind == Qr);
        ASSERT_FALSE(shown.isNull()) << "not drawn";
        ASSERT_FALSE(inPrint.isNull()) << "not printed";
        const double whole = kind == Qr ? 0.7 : 0.9;
        EXPECT_GE(inPrint.width(), whole * (r.right - r.left)) << "printed cut";
        EXPECT_GE(inPrint.height(), whole * (r.bottom - r.top)) << "printed cut";
        EXPECT_GE(shown.width(), whole * (r.right - r.left) * z - 4) << "drawn cut";
        EXPECT_GE(shown.height(), whole * (r.bottom - r.top) * z - 4) << "drawn cut";
        const double slack = 4.0 / z;  // a few screen pixels of the editor's drawing
        EXPECT_NEAR(inPrint.left(), (shown.left() - page.left()) / z, slack) << "printed elsewhere";
        EXPECT_NEAR(inPrint.top(), (shown.top() - page.top()) / z, slack) << "printed elsewhere";
        EXPECT_NEAR(inPrint.right(), (shown.right() - page.left()) / z, slack) << "printed elsewhere";
        EXPECT_NEAR(inPrint.bottom(), (shown.bottom() - page.top()) / z, slack) << "printed elsewhere";
        ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(),
                            QStringLiteral("object_dropped_%1_%2_%3").arg(book.type).arg(int(kind)).arg(from == cover));
      }
      Editor().RemoveAllActions();
      cover->RemoveObject(obj);
    }
  }
}

// Between the cover and a spread of a hard cover A4 portrait book, both ways,
// a photo (a 3:2 picture cropped in a 4:3 frame), a stamp, a QR code, an
// upright and a turned text, each dragged with the mouse onto the other
// page's thumbnail, and (standing inside both pages) copied with Ctrl+C and
// pasted there with Ctrl+V: one that stands whole on the other page at its
// coordinates (and within the limits the editor's drag keeps there) keeps
// them and its shape exactly; one dropped from the corner where the editor's
// drag stops it on its own page, which would stand past the other page, is
// moved just inside, whole and at its size, where the editor's own drag lets
// it stand. (A paste from a corner takes the paste's own rule: pasteplace_test.)
TEST_F(TurnedTextLaid, WhatStandsInsideKeepsItsPlaceAndWhatWouldStandPastIsBroughtJustInside) {
  enum Kind { Photo, Stamp, Qr, Upright, Turned };
  const char* names[] = {"photo", "stamp", "QR code", "upright text", "turned text"};
  ASSERT_TRUE(m_view->ThumbList());
  CCartItem *cover = nullptr, *spread = nullptr;
  ASSERT_NO_FATAL_FAILURE(NewCoverAndSpread(7, 15, &cover, &spread));  // A4 portrait, hard cover
  std::map<const CCartItem*, QSize> sizes;
  for (CCartItem* page : {cover, spread}) {
    Show(page);
    sizes[page] = QSize(Editor().Frame().Width(), Editor().Frame().Height());
  }
  ASSERT_NE(sizes[cover], sizes[spread]);
  const QString photoFile = m_dir.Path() + QStringLiteral("/blue.jpg");
  {
    QImage blue(900, 600, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(blue.save(photoFile, "JPEG", 95));
  }
  // The photo placed as the customer places it, in a 4:3 frame its picture
  // fills (a sixth of its width hidden), kept off the pages to be copied.
  std::unique_ptr<CObjControl> photo;
  {
    CImageObj* placed = DropPhotoInto(cover, photoFile);
    ASSERT_TRUE(placed && !placed->m_strPath.isEmpty()) << "no photo placed";
    placed->m_rtLayout = RECT{0, 0, 1200, 900};
    placed->m_rtImage = RECT{-75, 0, 1275, 900};
    ac::FitShownPicture(*placed, &Editor());
    cover->RemoveObject(placed, &photo);
    ASSERT_TRUE(photo);
  }
  auto clear = [&] {
    Editor().ReleaseSelect();
    Editor().SetHoverObject(nullptr);
    Editor().RemoveAllActions();
    for (CCartItem* page : {cover, spread}) {
      while (!page->m_ImageObjList.empty()) page->RemoveObject(page->m_ImageObjList.back().get());
      while (!page->m_ClipArtList.empty()) page->RemoveObject(page->m_ClipArtList.back().get());
      while (!page->m_QRCodeList.empty()) page->RemoveObject(page->m_QRCodeList.back().get());
      while (!page->m_TextObjList.empty()) page->RemoveObject(page->m_TextObjList.back().get());
    }
  };
  clear();
  auto make = [&](Kind kind, CCartItem* page) -> CObjControl* {
    Show(page);
    switch (kind) {
      case Photo: return page->AddObject(ac::CloneObject(*photo, Editor().Document()));
      case Stamp: return AddBlueStamp(page);
      case Qr: return m_view->Session().AddQRCode(QStringLiteral("https://example.com/drop"));
      case Upright: return AddTurnedText(0, sizes[page].width() / 2);
      case Turned: return AddTurnedText(90, sizes[page].width() / 2);
    }
    return nullptr;
  };
  auto isText = [](const CObjControl& o) { return o.m_nObjKind == OBJKIND_TEXT; };
  // The page's safe area, whichever page is shown.
  auto safeOf = [&](const CCartItem* page) {
    return ac::TextSafeArea(Editor().BookType(), Editor().CoverType(), page->m_PageType, sizes[page].width(),
                            sizes[page].height());
  };
  // The box the page draws the object in.
  auto boxOf = [&](const CObjControl& o) {
    if (isText(o)) return DrawnBox(static_cast<const CTextObj&>(o));
    const RECT& r = o.m_rtLayout;
    return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top);
  };
  auto moveBy = [&](CObjControl& o, int dx, int dy) {
    for (RECT* r : {&o.m_rtText, &o.m_rtLayout, &o.m_rtImage})
      if (!IsRectEmpty(*r)) *r = RECT{r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
  };
  // Where the editor's own drag of a picture object by (dx, dy) leaves its frame on the page.
  auto dragged = [&](const CObjControl& o, const CCartItem* page, int dx, int dy) {
    CImageObj probe;
    probe.m_dwImageType = o.m_dwImageType;
    probe.m_fAngle = o.m_fAngle;
    probe.m_rtLayout = o.m_rtLayout;
    probe.m_rtImage = o.m_rtImage;
    RECT bleed;
    GetBleedRect(Editor().BookType(), page->m_PageType, Editor().CoverType(), 1.0f, &bleed);
    const QSize s = sizes[page];
    probe.MoveObject(0, dx, dy, ac::EditAreaOf(page->m_PageType, s.width(), s.height()), bleed);
    return probe.m_rtLayout;
  };
  // Whether the object stands where the editor's drag lets it stand on the page.
  auto withinDrag = [&](const CObjControl& o, const CCartItem* page) {
    if (!isText(o)) return dragged(o, page, 0, 0) == o.m_rtLayout;
    const RECT safe = safeOf(page);
    const QRectF box = boxOf(o);
    const QRectF in = o.m_fAngle == 0.0f ? box : QRectF(box.center(), QSizeF(0, 0));
    return in.left() >= safe.left && in.top() >= safe.top && in.right() <= safe.right && in.bottom() <= safe.bottom;
  };
  // Whether it stands whole on the page and there: a text whole in the
  // area it prints uncut in.
  auto standsInside = [&](const CObjControl& o, const CCartItem* page) {
    const QSize s = sizes[page];
    const RECT safe = safeOf(page);
    const QRectF area = isText(o) ? QRectF(safe.left, safe.top, safe.right - safe.left, safe.bottom - safe.top)
                                  : QRectF(0, 0, s.width(), s.height());
    const QRectF box = boxOf(o);
    if (box.left() < area.left() || box.top() < area.top() || box.right() > area.right() || box.bottom() > area.bottom())
      return false;
    return withinDrag(o, page);
  };

  std::set<std::string> broughtIn;
  for (const auto& [from, to] : {std::pair{cover, spread}, std::pair{spread, cover}}) {
    const std::string way = from == cover ? "cover -> spread" : "spread -> cover";
    for (const bool paste : {false, true}) {
      for (const Kind kind : {Photo, Stamp, Qr, Upright, Turned}) {
        for (const int place : {0, 1, -1}) {  // inside; at the bottom-right, the top-left corner
          const bool atCorner = place != 0;
          if (paste && atCorner) continue;
          const std::string road = way + (paste ? ", pasted, " : ", dropped, ") + names[kind] +
                                   (place == 0 ? ", inside" : place > 0 ? ", bottom-right" : ", top-left");
          SCOPED_TRACE(road);
          CObjControl* obj = make(kind, from);
          ASSERT_TRUE(obj);
          Editor().ReleaseSelect();
          if (atCorner) {
            // Where the editor's drag stops it at its page's corner (a
            // text's turned box at the corner of the safe area).
            if (isText(*obj)) {
              const RECT safe = safeOf(from);
              const QRectF box = boxOf(*obj);
              if (place > 0)
                moveBy(*obj, int(std::floor(safe.right - 1 - box.right())), int(std::floor(safe.bottom - 1 - box.bottom())));
              else
                moveBy(*obj, int(std::ceil(safe.left + 1 - box.left())), int(std::ceil(safe.top + 1 - box.top())));
            } else {
              const RECT stop = dragged(*obj, from, place * 100000, place * 100000);
              moveBy(*obj, stop.left - obj->m_rtLayout.left, stop.top - obj->m_rtLayout.top);
            }
          } else {
            // Its centre at three tenths across and halfway down the smaller page.
            const QSize s = sizes[from].boundedTo(sizes[to]);
            const QPointF c = boxOf(*obj).center();
            moveBy(*obj, int(std::lround(s.width() * 0.3 - c.x())), int(std::lround(s.height() * 0.5 - c.y())));
            ASSERT_TRUE(standsInside(*obj, from) && standsInside(*obj, to)) << "not inside both pages";
          }
          ASSERT_TRUE(withinDrag(*obj, from)) << "placed where the editor's drag would not leave it";
          CObjControl before;
          CObjControl::Copy(obj, &before, true);
          const QRectF boxBefore = boxOf(*obj);
          const bool keeps = standsInside(*obj, to);
          if (atCorner && !keeps) broughtIn.insert(way + names[kind] + (place > 0 ? "+" : "-"));
          QApplication::processEvents();

          CObjControl* landed = nullptr;
          Show(from);
          if (paste) {
            if (isText(*obj))
              Editor().SetEditText(static_cast<CTextObj*>(obj));
            else
              Editor().SetEditLayout(static_cast<CImageObj*>(obj));
            Keys(Qt::Key_C, Qt::ControlModifier);
            ASSERT_NE(m_view->Session().Clipboard().CopiedObject(), nullptr);
            Show(to);
            Keys(Qt::Key_V, Qt::ControlModifier);
            landed = isText(*obj) ? static_cast<CObjControl*>(Editor().EditText()) : Editor().EditLayout();
          } else {
            // Pressed in the middle of what the page shows of it, held,
            // dragged onto the other page's thumbnail, let go.
            const QRectF inPage = boxBefore.intersected(QRectF(0, 0, sizes[from].width(), sizes[from].height()));
            const QPoint press = OnScreen(inPage).center(), over = OverThumb(to);
            SendMouse(QEvent::MouseButtonPress, press, Qt::NoModifier);
            m_view->HoldTimer()->stop();
            m_view->Session().Mouse().OnHoldTimer();
            ASSERT_TRUE(Editor().EditLayout() == obj || Editor().EditText() == obj) << "the press took another object";
            for (int i = 1; i <= 6; ++i) SendMouse(QEvent::MouseMove, press + (over - press) * i / 6, Qt::NoModifier);
            SendMouse(QEvent::MouseButtonRelease, over, Qt::NoModifier);
            QApplication::processEvents();
            auto last = [](const auto& list) -> CObjControl* { return list.empty() ? nullptr : list.back().get(); };
            landed = kind == Photo   ? last(to->m_ImageObjList)
                     : kind == Stamp ? last(to->m_ClipArtList)
                     : kind == Qr    ? last(to->m_QRCodeList)
                                     : last(to->m_TextObjList);
          }
          ASSERT_TRUE(landed) << "nothing landed";
          Show(to);
          const QSize s = sizes[to];
          if (keeps) {
            EXPECT_EQ(landed->m_rtLayout, before.m_rtLayout) << "its frame moved or changed";
            EXPECT_EQ(landed->m_rtImage, before.m_rtImage) << "its picture moved or changed";
            EXPECT_EQ(landed->m_rtText, before.m_rtText) << "its text box moved or changed";
            EXPECT_EQ(landed->m_fAngle, before.m_fAngle);
          } else if (!isText(*obj)) {
            // Just inside the page at its size, then where the editor's drag lets it stand.
            RECT expected = before.m_rtLayout;
            const int dx = std::min(0, s.width() - expected.right) + std::max(0, -expected.left);
            const int dy = std::min(0, s.height() - expected.bottom) + std::max(0, -expected.top);
            expected = RECT{expected.left + dx, expected.top + dy, expected.right + dx, expected.bottom + dy};
            CObjControl probe;
            CObjControl::Copy(&before, &probe, true);
            probe.m_rtLayout = expected;
            expected = dragged(probe, to, 0, 0);
            EXPECT_EQ(landed->m_rtLayout, expected) << "not just inside, or not where the editor's drag lets it stand";
            const RECT& frame = landed->m_rtLayout;
            const RECT& picture = landed->m_rtImage;
            EXPECT_EQ(picture.left - frame.left, before.m_rtImage.left - before.m_rtLayout.left) << "its crop changed";
            EXPECT_EQ(picture.top - frame.top, before.m_rtImage.top - before.m_rtLayout.top) << "its crop changed";
            EXPECT_EQ(picture.Width(), before.m_rtImage.Width()) << "scaled";
            EXPECT_EQ(picture.Height(), before.m_rtImage.Height()) << "scaled";
            EXPECT_EQ(dragged(*landed, to, 0, 0), landed->m_rtLayout) << "past where the editor's drag lets it stand";
          } else {
            // Whole inside the page's safe area, at its letters' size, drawn
            // uncut, against the edge it would have stood past.
            auto& text = static_cast<CTextObj&>(*landed);
            EXPECT_EQ(text.m_strRTF, before.m_strRTF) << "its letters changed";
            ExpectInsideAndWhole(to, text, road);
            const RECT safe = safeOf(to);
            const QRectF box = DrawnBox(text);
            if (boxBefore.right() > safe.right) EXPECT_NEAR(box.right(), safe.right, 4) << "not just inside";
            if (boxBefore.bottom() > safe.bottom) EXPECT_NEAR(box.bottom(), safe.bottom, 4) << "not just inside";
            if (boxBefore.left() < safe.left) EXPECT_NEAR(box.left(), safe.left, 4) << "not just inside";
            if (boxBefore.top() < safe.top) EXPECT_NEAR(box.top(), safe.top, 4) << "not just inside";
          }
          ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(),
                              QStringLiteral("landed_%1_%2_%3_%4")
                                  .arg(from == cover ? "cover" : "spread")
                                  .arg(paste ? "paste" : "drop")
                                  .arg(int(kind))
                                  .arg(place));
          clear();
        }
      }
    }
  }
  // What would stand past: every kind from the cover's bottom-right corner
  // on the spread; from the spread's corners on the cover, a photo that
  // hangs past them, and from its top-left a QR code in the band the editor
  // keeps a QR code out of on the cover.
  for (const Kind kind : {Photo, Stamp, Qr, Upright, Turned})
    EXPECT_TRUE(broughtIn.count(std::string("cover -> spread") + names[kind] + "+")) << names[kind];
  EXPECT_TRUE(broughtIn.count(std::string("spread -> cover") + names[Photo] + "+"));
  EXPECT_TRUE(broughtIn.count(std::string("spread -> cover") + names[Photo] + "-"));
  EXPECT_TRUE(broughtIn.count(std::string("spread -> cover") + names[Qr] + "-"));
}

// An object copied on the front cover of a 36- and a 60-page book (a
// right-aligned text at the right edge of the front's printed area), pasted
// after ブック変更 to a hard cover on the cover: laid for the open book, whose
// spine is the one for its pages, it stands where the change laid the
// original, at the edge, so the paste one step on starts again at the left,
// one step down, and nothing else moves it.
TEST_F(TurnedTextLaid, AnObjectCopiedOnTheCoverIsLaidForTheOpenBooksSpine) {
  for (const int pages : {36, 60}) {
    SCOPED_TRACE(std::to_string(pages) + " pages");
    ASSERT_NO_FATAL_FAILURE(NewBook(1, 14));
    Show(FirstSpread());
    while (Editor().GetPageCount() < pages) {
      const int before = Editor().GetPageCount();
      Editor().AddPage();
      ASSERT_GT(Editor().GetPageCount(), before);
    }
    ASSERT_EQ(Editor().GetPageCount(), pages);
    CCartItem* cover = Editor().Pages().front().get();
    ASSERT_EQ(cover->m_PageType, PAGETYPE_FRONT_COVER);
    Show(cover);
    // Right-aligned: laid, it keeps its end at the printed area's right edge.
    CTextObj* text = m_view->Session().AddTextObject(QStringLiteral("表紙のことば"), QStringLiteral("DejaVu Sans"), 24,
                                                     PFA_RIGHT, kBlue, false, false, false, false);
    ASSERT_TRUE(text);
    const RECT safe = SafeArea(cover);
    const RECT extent = ac::MeasuredTextExtent(*text, PAGETYPE_FRONT_COVER);
    const int dx = safe.right - extent.right, dy = (safe.top + safe.bottom) / 2 - extent.top;
    text->m_rtText = RECT{text->m_rtText.left + dx, text->m_rtText.top + dy, text->m_rtText.right + dx,
                          text->m_rtText.bottom + dy};
    Editor().SetEditText(text);
    Keys(Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(m_view->Session().Clipboard().CopiedObject(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ChangeBook(6, 15));  // A4 landscape, hard cover: its spine grows with the pages
    cover = Editor().Pages().front().get();
    Show(cover);
    ASSERT_EQ(cover->m_TextObjList.size(), 1u);
    const RECT original = cover->m_TextObjList.front()->m_rtText;
    Keys(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(cover->m_TextObjList.size(), 2u) << "nothing pasted";
    const RECT pasted = cover->m_TextObjList.back()->m_rtText;
    // At the edge, a step on would stand past the text's move area: the
    // paste starts again at that area's left, one step down. (Laid for
    // another spine, the text came in from the edge and stood a step on.)
    const RECT moveArea = ac::TextMoveArea(ac::MoveLimitsOf(Editor().BookType(), Editor().CoverType(),
                                                            PAGETYPE_FRONT_COVER, Editor().Frame().Width(),
                                                            Editor().Frame().Height()));
    EXPECT_EQ(original.right, moveArea.right) << "the change laid it at the edge";
    EXPECT_EQ(pasted.left, moveArea.left) << "laid for another spine";
    EXPECT_EQ(pasted.top - original.top, ac::kPasteStep);
    EXPECT_EQ(pasted.Width(), original.Width());
    EXPECT_EQ(pasted.Height(), original.Height());
  }
}

// A photo and a text copied on a spread, the book changed, Ctrl+V on that
// spread: the first paste lands one step (20 page pixels) off the laid
// original, the next two, as without a change; on another spread the paste
// starts at the laid original's corner.
TEST_F(TurnedTextLaid, TheFirstPasteAfterAChangeIsOneStepOffItsOriginal) {
  ASSERT_NO_FATAL_FAILURE(NewBook(1, 14));
  CCartItem* spread = FirstSpread();
  ASSERT_TRUE(spread);
  const std::size_t at = std::size_t(Editor().IndexOf(spread));
  Show(spread);
  ASSERT_FALSE(spread->m_ImageObjList.empty());
  {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(WritePhoto(m_dir.Path(), 7))});
    const RECT& frame = spread->m_ImageObjList.front()->m_rtLayout;
    QDropEvent drop(QPointF(OnScreen(QRectF(frame.left, frame.top, frame.Width(), frame.Height())).center()),
                    Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(m_view)->event(&drop);
    QApplication::processEvents();
  }
  ASSERT_FALSE(spread->m_ImageObjList.front()->m_strPath.isEmpty()) << "the photo was not dropped";
  ASSERT_TRUE(m_view->Session().AddTextObject(QStringLiteral("見開きのことば"), QStringLiteral("DejaVu Sans"), 24,
                                              PFA_LEFT, kBlue, false, false, false, false));
  auto page = [&](std::size_t i) { return Editor().Pages().at(i).get(); };
  // The object on a page: the photo (the one with a picture), else the text.
  auto original = [](const CCartItem* p, bool photo) -> const CObjControl* {
    if (!photo) return p->m_TextObjList.empty() ? nullptr : p->m_TextObjList.front().get();
    for (const auto& o : p->m_ImageObjList)
      if (!o->m_strPath.isEmpty()) return o.get();
    return nullptr;
  };
  auto corner = [](const CObjControl* o) {
    const RECT& r = o->m_nObjKind == OBJKIND_TEXT ? o->m_rtText : o->m_rtLayout;
    return QPoint(r.left, r.top);
  };
  auto pasted = [&]() -> const CObjControl* {
    if (Editor().EditText()) return Editor().EditText();
    return Editor().EditLayout();
  };
  for (const bool photo : {true, false}) {
    SCOPED_TRACE(photo ? "a photo" : "a text");
    Show(page(at));
    const CObjControl* copied = original(page(at), photo);
    ASSERT_TRUE(copied);
    if (photo)
      Editor().SetEditLayout(const_cast<CImageObj*>(static_cast<const CImageObj*>(copied)));
    else
      Editor().SetEditText(const_cast<CTextObj*>(static_cast<const CTextObj*>(copied)));
    Keys(Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(m_view->Session().Clipboard().CopiedObject(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ChangeBook(6, 14));
    Show(page(at));
    const QPoint laid = corner(original(page(at), photo));
    for (int n = 1; n <= 2; ++n) {
      Keys(Qt::Key_V, Qt::ControlModifier);
      ASSERT_TRUE(pasted()) << "nothing pasted";
      EXPECT_EQ(corner(pasted()) - laid, QPoint(n * ac::kPasteStep, n * ac::kPasteStep)) << "paste " << n;
    }
    Show(page(at + 1));
    Keys(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(pasted()) << "nothing pasted";
    EXPECT_EQ(corner(pasted()), laid) << "on another spread";
    for (int undo = 0; undo < 4 && Params().m_dwBookType != 1u; ++undo) Command(ac::kCmdUndo);
    ASSERT_EQ(Params().m_dwBookType, 1u);
  }
}

// The disk of the work folder is full when the book is changed: the change
// stands in the editor, and the customer is told that the disk is full,
// which folder, and that the work folder keeps the book as it was; the
// files there stay whole.
TEST_F(BookChange, AFullDiskSaysTheChangeIsInTheEditorAndTheWorkFolderKeepsTheBook) {
  CMainControlView* bar = m_frame->MainControlView();
  const QString work = OpenA5BookWithItsPairWritten();
  ASSERT_FALSE(HasFailure());
  const std::map<QString, QByteArray> before = FilesIn(work);
  ASSERT_TRUE(before.count("Parameter.xml"));

  ac::test::SmallDisk disk(work, 8 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  ASSERT_TRUE(disk.FillLeaving(0));
  m_prompter.Clear();
  Editor().SetModifyFlag(0);
  ChooseBookLater(5, 15);  // SQ21, hard cover
  ASSERT_EQ(bar->OnBnClickedButtonBook(0), 1);
  EXPECT_EQ(Params().m_dwBookType, 5u) << "the change stands in the editor";
  const QString expected = LoadFormatString(64206, QDir::toNativeSeparators(work));
  std::string shown;
  int told = 0;
  for (const auto& m : m_prompter.Messages()) {
    shown += m.text.toStdString() + "\n";
    told += m.text == expected;
    EXPECT_NE(m.text, LoadFormatString(236));
  }
  EXPECT_EQ(told, 1) << shown;
  EXPECT_TRUE(expected.contains(QStringLiteral("変更前のブック")));
  disk.MakeRoom();
  const std::map<QString, QByteArray> after = FilesIn(work);
  EXPECT_TRUE(after == before) << "nothing half written in place of the book as it was";
}

// ブック変更 where the web engine shows the chooser's page and the Book
// folder's disk is full, the page never written there (only the list of
// books, at the start): the chooser is never sent to a file that is not
// there (the engine's error page, whose OK takes nothing); its lists are
// drawn instead and the change chosen in them stands.
TEST_F(BookChange, OnAFullDiskWithoutTheChoosersPageItsListsChooseTheChange) {
  CMainControlView* bar = m_frame->MainControlView();
  OpenA5BookWithItsPairWritten();
  ASSERT_FALSE(HasFailure());
  ac::SetWebViewFactory([](QWidget* parent) {
    auto* view = new FakeWebView(parent);
    view->m_embedded = true;  // as the web engine shows a page: inside the program
    return view;
  });
  const QString book = GetDataPath(13);
  const QByteArray script = ac::test::ReadFile(book + QStringLiteral("/price.js"));
  ASSERT_FALSE(script.isEmpty());
  ac::test::SmallDisk disk(book, 8 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  ASSERT_TRUE(ac::test::WriteFile(book + QStringLiteral("/price.js"), script));
  ASSERT_FALSE(QFile::exists(book + QStringLiteral("/book.html")));
  ASSERT_TRUE(disk.FillLeaving(0));
  m_prompter.Clear();
  Editor().SetModifyFlag(0);
  QString address = QStringLiteral("(not shown)");
  double listsDiffer = 1;
  WhenChooserShows([&](CBookDlg* dlg) {
    QApplication::processEvents();
    address = static_cast<FakeWebView*>(dlg->Browser())->m_address;
    const QImage shown = ac::test::GrabWidget(dlg);
    listsDiffer = ac::test::DiffRatio(shown.copy(dlg->KindList()->geometry()), ac::test::GrabWidget(dlg->KindList()), 8);
    EXPECT_TRUE(dlg->Choose(15, 5)) << "SQ21, hard cover";
    dlg->OkButton()->click();
  });
  ASSERT_EQ(bar->OnBnClickedButtonBook(0), 1);
  EXPECT_TRUE(address.isEmpty()) << "the page was sent to " << address.toStdString();
  EXPECT_LT(listsDiffer, 0.02) << "the kind list is drawn in the chooser";
  EXPECT_EQ(Params().m_dwBookType, 5u) << "the change stands";
  EXPECT_EQ(Params().m_chCoverCode, u'H');
  for (const auto& m : m_prompter.Messages()) EXPECT_NE(m.text, LoadFormatString(528));
  disk.MakeRoom();
}

// The whole disk is full when the book is changed (the work folder, the
// folder of the service's lists and the documents folder where the
// service's reply lands first): the change stands, the customer is told
// once that the work folder keeps the book as it was, and the page panel
// goes on showing the new book's cover and price.
TEST_F(BookChange, AFullDiskSaysOnceAndKeepsThePrice) {
  CMainControlView* bar = m_frame->MainControlView();
  // nothing of the new book waits to be written
  const QString work = OpenA5BookWithItsPairWritten();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(PagePanel()->PriceText(), QStringLiteral("4,780"));
  ac::test::SmallDisk workDisk(work, 8 << 20);
  if (!workDisk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  ac::test::SmallDisk listDisk(GetDataPath(12), 8 << 20);
  ASSERT_TRUE(listDisk.Mounted());
  ac::test::SmallDisk docsDisk(GetDataPath(1), 8 << 20);
  ASSERT_TRUE(docsDisk.Mounted());
  ASSERT_TRUE(workDisk.FillLeaving(0));
  ASSERT_TRUE(listDisk.FillLeaving(0));
  ASSERT_TRUE(docsDisk.FillLeaving(0));
  m_prompter.Clear();
  ChooseBookLater(5, 15);  // SQ21, hard cover
  ASSERT_EQ(bar->OnBnClickedButtonBook(0), 1);
  EXPECT_EQ(Params().m_dwBookType, 5u) << "the change stands in the editor";
  // the one message after the question before the relayout
  std::string shown;
  std::vector<QString> told;
  for (const auto& m : m_prompter.Messages()) {
    shown += m.text.toStdString() + "\n";
    if (m.text != LoadFormatString(518)) told.push_back(m.text);
  }
  ASSERT_EQ(told.size(), 1u) << shown;
  EXPECT_EQ(told[0], LoadFormatString(64206, QDir::toNativeSeparators(work)));
  // the summary: the new book's cover and price, and still after the next edit
  EXPECT_EQ(PagePanel()->CoverText(), QStringLiteral("ハードカバー"));
  EXPECT_EQ(PagePanel()->PriceText(), QStringLiteral("8,380"));
  Editor().OnUserSelectPage(Editor().Pages().back().get());
  QApplication::processEvents();
  EXPECT_EQ(PagePanel()->CoverText(), QStringLiteral("ハードカバー"));
  EXPECT_EQ(PagePanel()->PriceText(), QStringLiteral("8,380"));
  docsDisk.MakeRoom();
  listDisk.MakeRoom();
  workDisk.MakeRoom();
}

// A new book chosen while the whole disk is full (the documents folder
// where the service's reply lands, the work folder, the lists' folder): no
// book could be kept, so none is made. The customer is told once that the
// disk is full, which folder, and that the open book is unchanged; the
// editor and the work folder keep the open book.
TEST_F(BookChange, ANewBookOnAFullDiskSaysOnceAndChangesNothing) {
  CMainControlView* bar = m_frame->MainControlView();
  const QString work = OpenA5BookWithItsPairWritten();
  ASSERT_FALSE(HasFailure());
  const int pages = int(Editor().Pages().size());
  ac::test::SmallDisk workDisk(work, 8 << 20);
  if (!workDisk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  ac::test::SmallDisk listDisk(GetDataPath(12), 8 << 20);
  ac::test::SmallDisk docsDisk(GetDataPath(1), 8 << 20);
  ASSERT_TRUE(listDisk.Mounted() && docsDisk.Mounted());
  const std::map<QString, QByteArray> before = FilesIn(work);
  for (ac::test::SmallDisk* disk : {&workDisk, &listDisk, &docsDisk}) ASSERT_TRUE(disk->FillLeaving(0));
  m_prompter.Clear();
  ChooseBookLater(5, 15);  // SQ21, hard cover
  bar->OnBnClickedButtonBook(1);
  std::string shown;
  for (const auto& m : m_prompter.Messages()) shown += m.text.toStdString() + "\n";
  ASSERT_EQ(m_prompter.Messages().size(), 1u) << shown;
  const QString told = m_prompter.Messages()[0].text;
  EXPECT_EQ(told, LoadFormatString(64430, QDir::toNativeSeparators(GetDataPath(1))));
  EXPECT_TRUE(told.contains(QStringLiteral("空きがない")) && told.contains(QStringLiteral("変更していません"))) << shown;
  EXPECT_EQ(Params().m_dwBookType, 1u) << "the open book stays";
  EXPECT_EQ(int(Editor().Pages().size()), pages);
  EXPECT_EQ(Editor().ModifyFlag(), 0);
  for (ac::test::SmallDisk* disk : {&docsDisk, &listDisk, &workDisk}) disk->MakeRoom();
  const std::map<QString, QByteArray> after = FilesIn(work);
  EXPECT_TRUE(after == before) << "the work folder keeps the open book";
}

// A new book in place of an open one when only the work folder's disk is
// full: the new book stands in the editor and the customer is told once that
// it could not be autosaved and that the work folder still holds the book
// before (not the words of a change of book).
TEST_F(BookChange, ANewBookThatCannotBeAutosavedSaysSoOnce) {
  CMainControlView* bar = m_frame->MainControlView();
  const QString work = OpenA5BookWithItsPairWritten();
  ASSERT_FALSE(HasFailure());
  ac::test::SmallDisk workDisk(work, 8 << 20);
  if (!workDisk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  ASSERT_TRUE(workDisk.FillLeaving(0));
  m_prompter.Clear();
  ChooseBookLater(5, 15);  // SQ21, hard cover
  ASSERT_EQ(bar->OnBnClickedButtonBook(1), 1);
  EXPECT_EQ(Params().m_dwBookType, 5u) << "the new book stands in the editor";
  std::string shown;
  for (const auto& m : m_prompter.Messages()) shown += m.text.toStdString() + "\n";
  ASSERT_EQ(m_prompter.Messages().size(), 1u) << shown;
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(64440, QDir::toNativeSeparators(work))) << shown;
  workDisk.MakeRoom();
}

// A new book in place of an open one: the service's parameters of the new
// book reach the work folder only together with its album. While the
// customer is asked whether to save the open book, the work folder still
// holds the open book's pair; once the new book stands, its pair.
TEST_F(BookChange, ANewBookWritesItsParametersOnlyWithItsAlbum) {
  CMainControlView* bar = m_frame->MainControlView();
  ChooseBookLater(1, 14);  // A5 portrait, print cover
  ASSERT_EQ(bar->OnBnClickedButtonBook(1), 1);
  const QString work = GetDataPath(2);
  ac::Autosave& autosave = m_view->Session().AutosaveOf();
  autosave.OnEdited();
  ASSERT_EQ(autosave.Flush(), 1);
  ASSERT_EQ(BookTypeIn(work + "/Parameter.xml"), 1);
  ASSERT_EQ(BookTypeIn(work + "/albumcraft_temp.xml"), 1);

  WatchingPrompter watching;
  ac::SetPrompter(&watching);
  std::vector<int> asked;  // the work folder's parameters' book type at each question
  watching.onMessage = [&](const QString&) { asked.push_back(BookTypeIn(work + "/Parameter.xml")); };
  watching.QueueAnswer(ac::IDNO);  // the open book is not saved first
  Editor().SetModifyFlag(1);
  ChooseBookLater(5, 15);  // SQ21, hard cover
  const int made = bar->OnBnClickedButtonBook(1);
  ac::SetPrompter(&m_prompter);
  ASSERT_EQ(made, 1);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), 1) << "the open book's parameters while its save is asked for";
  EXPECT_EQ(Params().m_dwBookType, 5u);
  EXPECT_EQ(BookTypeIn(work + "/Parameter.xml"), 5);
  EXPECT_EQ(BookTypeIn(work + "/albumcraft_temp.xml"), 5) << "the pair is one book";
}

// The demo service answers every road of a session in the real window: a
// new A4 leather book, each panel shown (layouts, the service's free
// materials, masks, stamps, fonts, backgrounds), a model album from the gallery.
TEST_F(BookChange, ADemoSessionMeetsNoMissingAddress) {
  CMainControlView* bar = m_frame->MainControlView();
  // The photo panel opens on the service's free materials, as last time.
  SetINIInt(QStringLiteral("PhotoSelect"), QStringLiteral("IDEvent"), 4);
  ChooseBookLater(6, 16);
  ASSERT_EQ(bar->OnBnClickedButtonBook(1), 1);
  ASSERT_EQ(Params().m_strCoverName, QStringLiteral("leather"));
  auto settle = [](int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  for (int panel = 1; panel < 8; ++panel) {
    m_frame->SwitchView(panel);
    settle(700);
  }
  // テンプレート: the first model album of the gallery.
  bool chosen = false;
  PickModelAlbumLater(&chosen);
  m_prompter.QueueAnswer(ac::IDNO);  // the new book is not saved before the model album
  bar->Button(ac::IDC_BUTTON_TEMPLATE)->click();
  settle(500);
  EXPECT_TRUE(chosen);

  std::set<std::string> asked, missing;
  for (const RecordedRequest& rq : m_service.Requests()) {
    asked.insert(rq.path);
    if (rq.status != 200) missing.insert(std::to_string(rq.status) + " " + rq.path + "?" + rq.query);
  }
  std::string all;
  for (const auto& a : asked) all += a + "\n";
  EXPECT_TRUE(missing.empty()) << [&] { std::string m; for (const auto& x : missing) m += x + "\n"; return m; }()
                               << "asked:\n" << all;
  for (const char* road : {"/photobook/basket/cover_list_editor_v2.php", "/photobook/images/book/leather_6.jpg",
                           "/photobook/xml/Layout_new.xml", "/photobook/openalbum/album_101.xml",
                           "/photobook/images/bgimage/s_sky_h.jpg", "/photobook/xml/Stencilpack.xml", "/photobook/xml/Fonts.xml",
                           "/photobook/images/FgDownLoadList.xml", "/photobook/images/fgimage/leaf.jpg"})
    EXPECT_TRUE(asked.count(road)) << road << " not asked; asked:\n" << all << LogTail();
}

}  // namespace

namespace {

// The two ways a work copy is lost after its photo was placed: overwritten
// with random bytes, or deleted.
const struct Damage {
  const char* name;
  bool remove;
} kDamages[] = {{"random bytes", false}, {"deleted", true}};

// The colour of the photo IMG0.jpg (WritePhoto).
const QColor kPhotoColour = QColor::fromHsv(0, 160, 220);

bool Damaged(const QString& path, const Damage& damage) {
  if (damage.remove) return QFile::remove(path);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QByteArray noise(48 * 1024, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + (i >> 3) * 31) & 0xFF);
  return file.write(noise) == noise.size();
}

class DamagedWorkCopy : public BookChange {
protected:
  // An A5 book with a photo in the back cover's frame (the cover's first), shown.
  CImageObj* BookWithAPhotoOnTheBackCover() {
    ChooseBookLater(1, 14);  // A5 portrait, print cover
    EXPECT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1);
    CCartItem* cover = Editor().Pages().front().get();
    EXPECT_EQ(cover->m_PageType, PAGETYPE_FRONT_COVER);
    return DropPhotoInto(cover, 0);
  }
  using BookChange::DropPhotoInto;
  // The photo IMG<n>.jpg dropped into the page's first frame, the page shown; the photo.
  CImageObj* DropPhotoInto(CCartItem* page, int n) { return DropPhotoInto(page, WritePhoto(m_dir.Path(), n)); }
  // The same book made unmodified; the photo, the cover and the first spread.
  struct Placed {
    CImageObj* photo;
    CCartItem* cover;
    CCartItem* spread;
  };
  Placed PhotoPlacedOnTheBackCover() {
    Editor().SetModifyFlag(0);
    CImageObj* photo = BookWithAPhotoOnTheBackCover();
    return {photo, Editor().Pages().front().get(), Editor().Pages().at(1).get()};
  }
  // The same book, its photo's work copy then damaged; the photo.
  CImageObj* DamagedPhotoOnTheBackCover(const Damage& damage) {
    Editor().SetModifyFlag(0);
    CImageObj* photo = BookWithAPhotoOnTheBackCover();
    EXPECT_TRUE(Damaged(photo->m_strPath, damage));
    return photo;
  }
  // Shows the page through a click on its item in the page strip.
  void ClickStrip(const CCartItem* page) {
    CThumbListCtrl* strip = m_view->ThumbList();
    ASSERT_NE(strip, nullptr);
    const int item = strip->FindItemByPage(page);
    ASSERT_GE(item, 0);
    strip->scrollTo(strip->model()->index(item, 0));
    const QPoint at = strip->GetThumbRect(item).center();
    QWidget* vp = strip->viewport();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(at), QPointF(vp->mapToGlobal(at)), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(vp, &event);
    }
    QApplication::processEvents();
  }
  // The share of a page's left half in the page strip in a colour.
  double ShareInStrip(const CCartItem* page, const QColor& colour) {
    QApplication::processEvents();  // a redraw asked for meanwhile begins
    m_view->Session().FinishThumbnails();
    QApplication::processEvents();
    CThumbListCtrl* strip = m_view->ThumbList();
    const int item = strip->FindItemByPage(page);
    if (item < 0) return -1.0;
    strip->scrollTo(strip->model()->index(item, 0));
    QApplication::processEvents();
    const QImage shown = ac::test::GrabWidget(strip->viewport());
    const QRect thumb = strip->GetThumbRect(item);
    const QRect back = QRect(thumb.left(), thumb.top(), thumb.width() / 2, thumb.height()) & shown.rect();
    int n = 0;
    for (int y = back.top(); y <= back.bottom(); ++y)
      for (int x = back.left(); x <= back.right(); ++x) {
        const QColor px = shown.pixelColor(x, y);
        n += std::abs(px.red() - colour.red()) + std::abs(px.green() - colour.green()) +
                 std::abs(px.blue() - colour.blue()) < 40;
      }
    return back.isEmpty() ? -1.0 : double(n) / (back.width() * back.height());
  }
  // The share of a frame (page pixels) the edit view draws in the missing
  // photo's grey camera.
  double MissingPlateShare(const RECT& frame) {
    m_view->update();
    QApplication::processEvents();
    const QImage canvas = ac::test::GrabWidget(m_view);
    const float z = Editor().GetZoom();
    const RECT& f = Editor().Frame();
    const QRect shown(QPoint(int(f.left + frame.left * z), int(f.top + frame.top * z)),
                      QPoint(int(f.left + frame.right * z) - 1, int(f.top + frame.bottom * z) - 1));
    if (!canvas.rect().contains(shown) || shown.isEmpty()) return -1.0;
    const int camera = ac::test::PixelsNear(canvas, shown, qRgb(0xB4, 0xB4, 0xB4), 11);
    return double(camera) / (shown.width() * shown.height());
  }
  // The messages shown since the prompter was cleared, one a line.
  std::string Shown() const {
    std::string shown;
    for (const auto& m : m_prompter.Messages()) shown += m.text.toStdString() + "\n---\n";
    return shown;
  }
};

// The photo on the back cover is damaged or gone after it was placed.
// ブック変更 is refused with its own text naming the photo by the customer's
// file and its page: the book, its pages and the photo stay as they were,
// and no load error box shows.
TEST_F(DamagedWorkCopy, TheChangeOfBookIsRefusedWithItsOwnText) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    CImageObj* photo = DamagedPhotoOnTheBackCover(damage);
    ASSERT_FALSE(photo->m_strPath.isEmpty());
    CCartItem* cover = Editor().Pages().front().get();
    const QString path = photo->m_strPath;

    m_prompter.Clear();
    Editor().SetModifyFlag(0);
    ChooseBookLater(5, 15);  // SQ21, hard cover
    m_frame->MainControlView()->OnBnClickedButtonBook(0);
    EXPECT_EQ(Params().m_dwBookType, 1u) << "the book stays";
    ASSERT_EQ(Editor().Pages().front().get(), cover) << "its pages stay";
    ASSERT_EQ(cover->m_ImageObjList.front().get(), photo);
    EXPECT_EQ(photo->m_strPath, path) << "the photo stays";
    EXPECT_EQ(Editor().EditCartItem(), cover) << "the cover stays shown";
    int refused = 0;
    for (const auto& m : m_prompter.Messages()) {
      refused += m.text == LoadFormatString(64751, LoadFormatString(64752, QStringLiteral("IMG0.jpg"),
                                                                     QStringLiteral("表カバー")));
      EXPECT_FALSE(m.text.startsWith(QStringLiteral("Error306")) || m.text.startsWith(QStringLiteral("Error315")))
          << m.text.toStdString();
      EXPECT_NE(m.text, LoadFormatString(269));
    }
    EXPECT_EQ(refused, 1) << Shown();
  }
}

// The photo on the back cover, shown whole, is damaged or gone, and the
// page is not shown again: ブック変更 finds it so. The page and its strip
// picture follow: the photo is drawn missing (the grey camera) where it
// stood whole, its state says why, and the refusal is its one telling --
// visits to the cover say nothing more.
TEST_F(DamagedWorkCopy, TheRefusedChangeDrawsThePhotoMissingNamedOnce) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    const auto [photo, cover, spread] = PhotoPlacedOnTheBackCover();
    ASSERT_NE(photo, nullptr);
    const RECT frame = photo->m_rtLayout;
    ASSERT_GT(ShareInStrip(cover, kPhotoColour), 0.2) << "the photo is drawn whole in the strip";
    ASSERT_LT(MissingPlateShare(frame), 0.1) << "the photo is drawn whole on the page";
    ASSERT_TRUE(Damaged(photo->m_strPath, damage));

    m_prompter.Clear();
    Editor().SetModifyFlag(0);
    ChooseBookLater(5, 15);  // SQ21, hard cover
    m_frame->MainControlView()->OnBnClickedButtonBook(0);
    ASSERT_EQ(Params().m_dwBookType, 1u) << "the book stays";
    ASSERT_EQ(Editor().EditCartItem(), cover);
    EXPECT_EQ(photo->State(), damage.remove ? ac::PictureState::Missing : ac::PictureState::Unreadable);
    EXPECT_GT(MissingPlateShare(frame), 0.5) << "the page draws the photo missing";
    EXPECT_LT(ShareInStrip(cover, kPhotoColour), 0.02) << "the strip draws it missing, as the page does";
    ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(),
                        QStringLiteral("bookchange_refused_%1").arg(damage.remove ? "deleted" : "noise"));
    for (int visit = 0; visit < 2; ++visit) {
      ClickStrip(spread);
      ClickStrip(cover);
      ASSERT_EQ(Editor().EditCartItem(), cover);
    }
    // named once: by the refusal
    const QString refusal =
        LoadFormatString(64751, LoadFormatString(64752, QStringLiteral("IMG0.jpg"), QStringLiteral("表カバー")));
    int naming = 0, refused = 0;
    for (const auto& m : m_prompter.Messages()) {
      naming += m.text.contains(QStringLiteral("IMG0.jpg"));
      refused += m.text == refusal;
    }
    EXPECT_EQ(naming, 1) << Shown();
    EXPECT_EQ(refused, 1) << Shown();
  }
}

// A photo shown whole whose work copy is unchanged (its size, time and
// place) is not read again by ブック変更: its bytes, overwritten in place with
// the file's time put back, are not looked at, and the change goes through
// on what the photo's load found.
TEST_F(DamagedWorkCopy, APhotoWhoseFileIsUnchangedIsNotReadAgain) {
  const auto [photo, cover, spread] = PhotoPlacedOnTheBackCover();
  ASSERT_NE(photo, nullptr);
  ASSERT_EQ(photo->State(), ac::PictureState::Whole);
  const QByteArray name = QFile::encodeName(photo->m_strPath);
  struct stat before {};
  ASSERT_EQ(::stat(name.constData(), &before), 0);
  {
    QFile file(photo->m_strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(QByteArray(int(before.st_size), '\x5A')), qint64(before.st_size));
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);

  m_prompter.Clear();
  Editor().SetModifyFlag(0);
  ChooseBookLater(5, 15);  // SQ21, hard cover
  EXPECT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(0), 1) << Shown() << LogTail();
  EXPECT_EQ(Params().m_dwBookType, 5u) << "the book changed";
  // neither refusal (64750, 64751), whose first line is the same
  const QString refused = LoadFormatString(64750).section(u'\n', 0, 0);
  for (const auto& m : m_prompter.Messages()) EXPECT_FALSE(m.text.startsWith(refused)) << Shown();
}

// Photos on the cover and on a spread further on, both damaged (one with
// random bytes, one deleted) while the cover is shown: ブック変更 is refused
// once, naming each photo by the customer's file with its pages, in book
// order; the spread's photo is found though its page was not shown again.
TEST_F(DamagedWorkCopy, TheRefusedChangeNamesEveryPhotoAndItsPages) {
  Editor().SetModifyFlag(0);
  CImageObj* onCover = BookWithAPhotoOnTheBackCover();
  ASSERT_NE(onCover, nullptr);
  ASSERT_GE(Editor().Pages().size(), 3u);
  CCartItem* spread = Editor().Pages()[2].get();
  ASSERT_EQ(spread->m_PageType, PAGETYPE_SPREAD);
  ASSERT_EQ(Editor().Pages()[1]->m_PageType, PAGETYPE_SPREAD);
  CImageObj* onSpread = DropPhotoInto(spread, 7);
  ASSERT_NE(onSpread, nullptr);
  Editor().OnUserSelectPage(Editor().Pages().front().get());
  QApplication::processEvents();
  ASSERT_TRUE(Damaged(onSpread->m_strPath, kDamages[0]));
  ASSERT_TRUE(Damaged(onCover->m_strPath, kDamages[1]));

  m_prompter.Clear();
  Editor().SetModifyFlag(0);
  ChooseBookLater(5, 15);  // SQ21, hard cover
  m_frame->MainControlView()->OnBnClickedButtonBook(0);
  EXPECT_EQ(Params().m_dwBookType, 1u) << "the book stays";
  const QString names = LoadFormatString(64752, QStringLiteral("IMG0.jpg"), QStringLiteral("表カバー")) + u'\n' +
                        LoadFormatString(64752, QStringLiteral("IMG7.jpg"), QStringLiteral("3~4"));
  int refused = 0;
  for (const auto& m : m_prompter.Messages()) refused += m.text == LoadFormatString(64751, names);
  EXPECT_EQ(refused, 1) << Shown();
}

// The book changed to SQ21 with the photo whole; then its work copy is
// damaged or gone, and the change is taken back (↶): the A5 book stands again
// and its cover, the first page, is shown with the photo drawn as missing
// (the grey camera, a red edge), named once in words. Shown again through the
// page strip, three times, the cover says nothing more.
TEST_F(DamagedWorkCopy, TheCoverStandsWithThePhotoMissingNamedOnce) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    const auto [photo, cover, spread] = PhotoPlacedOnTheBackCover();
    ASSERT_FALSE(photo->m_strPath.isEmpty());
    const QString path = photo->m_strPath;
    const RECT frame = photo->m_rtLayout;
    Editor().SetModifyFlag(0);
    ChooseBookLater(5, 15);  // SQ21, hard cover
    ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(0), 1);
    ASSERT_EQ(Params().m_dwBookType, 5u);
    ASSERT_TRUE(Damaged(path, damage));

    m_prompter.Clear();
    ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdUndo));
    QApplication::processEvents();
    ASSERT_EQ(Params().m_dwBookType, 1u);
    ASSERT_EQ(Editor().Pages().front().get(), cover);
    EXPECT_EQ(Editor().EditCartItem(), cover) << "the cover stands; " << Shown() << LogTail();
    for (int visit = 0; visit < 3; ++visit) {
      ClickStrip(spread);
      ASSERT_EQ(Editor().EditCartItem(), spread);
      ClickStrip(cover);
      ASSERT_EQ(Editor().EditCartItem(), cover) << "the cover is shown; " << Shown() << LogTail();
    }
    // Named once in the one text, by whichever road met it first: the
    // cover's load or the page strip drawing the cover on its worker.
    ASSERT_EQ(m_prompter.Messages().size(), 1u) << Shown();
    const QString told = m_prompter.Messages().front().text;
    EXPECT_EQ(told, LoadFormatString(64130, QStringLiteral("IMG0.jpg")) + OnTheCover()) << told.toStdString();
    EXPECT_EQ(photo->m_strPath, path) << "the photo stays on the cover";

    EXPECT_GT(MissingPlateShare(frame), 0.5) << "the missing photo's grey camera fills its frame";
    ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(),
                        QStringLiteral("bookchange_damaged_%1").arg(damage.remove ? "deleted" : "noise"));
  }
}

// The photo is drawn in the page strip; while another page is shown the
// cover's pictures are let go (as a large book's are) and the photo's work
// copy is damaged or deleted. The next visit finds it missing: the canvas
// draws it so, and the strip's cover, drawn before with the photo, follows
// and no longer shows it (as the preview and the order do not).
TEST_F(DamagedWorkCopy, TheStripFollowsWhenAVisitFindsThePhotoMissing) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    const auto [photo, cover, spread] = PhotoPlacedOnTheBackCover();
    ASSERT_FALSE(photo->m_strPath.isEmpty());
    // The share of a page's left half in the strip in the photo's colour.
    const auto photoInStrip = [&](const CCartItem* page) { return ShareInStrip(page, kPhotoColour); };
    ASSERT_GT(photoInStrip(cover), 0.2) << "the photo is drawn in the strip";

    ClickStrip(spread);
    ASSERT_EQ(Editor().EditCartItem(), spread);
    cover->FreeImageMemory();
    ASSERT_TRUE(Damaged(photo->m_strPath, damage));
    m_prompter.Clear();
    ClickStrip(cover);
    ASSERT_EQ(Editor().EditCartItem(), cover) << Shown() << LogTail();
    ASSERT_EQ(m_prompter.Messages().size(), 1u) << Shown();
    EXPECT_EQ(m_prompter.Messages().front().text, LoadFormatString(64130, PhotoNameOf(*photo)) + OnTheCover());
    ClickStrip(spread);
    EXPECT_LT(photoInStrip(cover), 0.02) << "the strip shows the photo missing, as the page does";
    ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(),
                        QStringLiteral("bookchange_strip_follows_%1").arg(damage.remove ? "deleted" : "noise"));
  }
}

// A photo of fine stripes on the A5 book's back cover. The cover is shown
// after a page shown at another zoom: a spread (the cover is wider, with its
// spine), or a book shown at another zoom (SQ21 with its hard cover) that
// gives way to the A5 book again -- changed back through ブック変更, or the
// change taken back with ↶. The photo is drawn as sharp as when the cover's
// pictures are loaded where it stands, not from pictures made at the zoom
// before and scaled.
TEST_F(DamagedWorkCopy, ThePageShownIsDrawnAtItsOwnZoom) {
  enum class Road { FromTheSpread, ChangedBack, Undone };
  const std::pair<Road, const char*> roads[] = {
      {Road::FromTheSpread, "from the spread"}, {Road::ChangedBack, "changed back"}, {Road::Undone, "undone"}};
  for (const auto& [road, name] : roads) {
    SCOPED_TRACE(name);
    Editor().SetModifyFlag(0);
    ChooseBookLater(1, 14);  // A5 portrait, print cover
    ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1);
    CCartItem* cover = Editor().Pages().front().get();
    QImage stripes(1200, 900, QImage::Format_RGB32);
    stripes.fill(Qt::white);
    {
      QPainter p(&stripes);
      for (int x = 0; x < stripes.width(); x += 24) p.fillRect(x, 0, 12, stripes.height(), Qt::black);
    }
    const QString file = m_dir.Path() + QStringLiteral("/stripes.jpg");
    ASSERT_TRUE(stripes.save(file, "JPEG", 95));
    ASSERT_NE(DropPhotoInto(cover, file), nullptr);

    float before = 0;
    if (road == Road::FromTheSpread) {
      CCartItem* spread = Editor().Pages().at(1).get();
      ASSERT_EQ(Editor().OnUserSelectPage(spread), 0);
      cover->FreeImageMemory();  // loaded again on the way back, as a large book's are
      before = Editor().GetZoom();
      ASSERT_EQ(Editor().OnUserSelectPage(cover), 0);
    } else {
      Editor().SetModifyFlag(0);
      ChooseBookLater(5, 15);  // SQ21, hard cover
      ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(0), 1);
      ASSERT_EQ(Params().m_dwBookType, 5u);
      before = Editor().GetZoom();
      if (road == Road::Undone) {
        ASSERT_TRUE(m_view->Session().OnEditCommand(ac::kCmdUndo));
      } else {
        Editor().SetModifyFlag(0);
        ChooseBookLater(1, 14);
        ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(0), 1);
      }
    }
    QApplication::processEvents();
    ASSERT_EQ(Params().m_dwBookType, 1u);
    cover = Editor().Pages().front().get();
    ASSERT_EQ(Editor().EditCartItem(), cover);
    ASSERT_GT(std::abs(Editor().GetZoom() - before), Editor().GetZoom() * 0.02f) << "the zoom changes";
    const RECT frame = cover->m_ImageObjList.front()->m_rtLayout;
    const float z = Editor().GetZoom();
    const RECT& f = Editor().Frame();
    const QRect shown(QPoint(int(f.left + frame.left * z) + 2, int(f.top + frame.top * z) + 2),
                      QPoint(int(f.left + frame.right * z) - 3, int(f.top + frame.bottom * z) - 3));
    const auto drawn = [&] {
      m_view->update();
      QApplication::processEvents();
      return ac::test::GrabWidget(m_view).copy(shown);
    };
    const QImage cameFirst = drawn();

    // The cover's pictures loaded where it stands, at its zoom.
    cover->FreeImageMemory();
    ASSERT_EQ(ac::LoadPagePictures(*cover, Editor().Document()), 1);
    ASSERT_EQ(Editor().GetZoom(), z);
    const QImage loadedHere = drawn();
    ASSERT_FALSE(loadedHere.isNull());
    EXPECT_LT(ac::test::DiffRatio(cameFirst, loadedHere, 24), 0.005) << "the cover's photo is drawn blurred";
  }
}

}  // namespace
