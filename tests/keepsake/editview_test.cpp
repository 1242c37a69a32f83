// The album editor view, offscreen: the page drawn on screen with its bleed
// band, fold line and barcode mark, the page buttons, the thumbnails, and
// the pages drawn by workers from snapshots while the GUI thread edits.
#include "editor/PageSnapshot.h"
#include "keepsake/EditPageButtons.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "model/page/PhotoServices.h"
#include "model/render/PageDraw.h"
#include "platform/Prompter.h"
#include "services/catalog/Catalog.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"
#include "tests/support/GuiTest.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/SkinButton.h"

#include "tests/editor/EditorProbe.h"
#include "tests/keepsake/EditViewFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

using EditView = ac::test::EditViewFixture;

TEST_F(EditView, PageWithBleedBandAndFoldLine) {
  AddPage(PAGETYPE_FRONT_COVER);
  CCartItem* spread = AddPage(PAGETYPE_SPREAD);
  AddPage(PAGETYPE_SPREAD);
  ASSERT_EQ(Editor().OnUserSelectPage(spread), 0);
  const float z = Editor().GetZoom();
  ASSERT_NEAR(z, 0.3f, 0.001f);
  const QImage shot = m_view->RenderView();
  ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), "editview_spread");

  // The bleed band (4 mm = 47 page pixels) carries the hatch colours; the
  // page inside it does not.
  const int band = int(std::lround(47.24409448818898 * z));
  const QPoint topLeft = Screen(0, 0);
  const QSet<QRgb> hatch{qRgb(0xC0, 0xC0, 0xC0), qRgb(0x80, 0x80, 0x80), qRgb(0x40, 0x40, 0x40)};
  int inBand = 0, inside = 0;
  for (int y = topLeft.y(); y < topLeft.y() + band; ++y)
    for (int x = topLeft.x() + band; x < topLeft.x() + 400; ++x) inBand += hatch.contains(shot.pixel(x, y) | 0xFF000000);
  for (int y = topLeft.y() + band + 2; y < topLeft.y() + 200; ++y)
    for (int x = topLeft.x() + band + 2; x < topLeft.x() + 400; ++x) inside += hatch.contains(shot.pixel(x, y) | 0xFF000000);
  EXPECT_GT(inBand, 20);
  EXPECT_EQ(inside, 0);

  // The fold line: two pixels at half the page width, greyer than the page beside it.
  const int foldX = topLeft.x() + int(1800 * z);
  const int y = topLeft.y() + 150;
  const QRgb white = shot.pixel(foldX - 20, y);
  EXPECT_EQ(white | 0xFF000000, 0xFFFFFFFFu);
  EXPECT_LT(qRed(shot.pixel(foldX, y)), 0xFF);
  EXPECT_EQ(shot.pixel(foldX + 5, y) | 0xFF000000, 0xFFFFFFFFu);

  // The page buttons: both shown on a middle spread, beside the page.
  EXPECT_TRUE(m_view->PageButtons().Prev()->isVisibleTo(m_view));
  EXPECT_TRUE(m_view->PageButtons().Next()->isVisibleTo(m_view));
  EXPECT_EQ(m_view->PageButtons().Prev()->geometry().left(), topLeft.x() - 33);
}

// The front cover of a leather book shows the material's picture from the
// service's price list, on screen and in its thumbnail, instead of white.
TEST_F(EditView, LeatherCoverShowsItsMaterial) {
  ac::standin::StandInService service;
  const QByteArray brown = ac::test::PngBytes(QColor(120, 70, 30), QSize(360, 120));
  const QByteArray small = ac::test::PngBytes(QColor(120, 70, 30), QSize(90, 30));
  service.SetCanned("/photobook/images/cover/leather_3_info.png",
                    ac::standin::Canned{200, brown.toStdString(), "image/png"});
  service.SetCanned("/photobook/images/cover/leather_3_thum.png",
                    ac::standin::Canned{200, small.toStdString(), "image/png"});
  ASSERT_TRUE(service.Start());
  const QString base = QString::fromStdString(service.BaseUrl());
  ac::SetServiceBase(base);
  Param().m_dwCoverType = 1;
  Param().m_chCoverCode = u'L';
  Param().m_strCoverName = QStringLiteral("leather");
  Param().m_nColorID = 3;
  auto kind = std::make_unique<ST_XML_PRICE_KIND>();
  CopyToFixed(kind->szName, QStringLiteral("leather"));
  kind->cMainCode = u'L';
  kind->nKindID = 16;
  kind->nColorID = 3;
  auto item = std::make_unique<ST_XML_PRICE>();
  item->dwBookType = 0;
  CopyToFixed(item->szImgInfo, base + "/photobook/images/cover/leather_3_info.png");
  CopyToFixed(item->szImgThum, base + "/photobook/images/cover/leather_3_thum.png");
  kind->items.push_back(std::move(item));
  m_outer->Prices().m_lstPriceKind.push_back(std::move(kind));

  CCartItem* cover = AddPage(PAGETYPE_FRONT_COVER);
  AddPage(PAGETYPE_SPREAD);
  ASSERT_EQ(Editor().OnUserSelectPage(cover), 0);
  const QImage shot = m_view->RenderView();
  const RECT& f = Editor().Frame();
  const float z = Editor().GetZoom();
  const QPoint centre(f.left + int(f.Width() * z / 2), f.top + int(f.Height() * z / 2));
  EXPECT_TRUE(ac::test::SameColour(shot.pixel(centre), qRgb(120, 70, 30), 8));
  m_view->Session().SetThumbImage(cover, 0, true);
  QApplication::processEvents();
  ASSERT_FALSE(m_view->Session().Thumbnails().empty());
  const QImage& thumb = m_view->Session().Thumbnails()[0];
  EXPECT_TRUE(ac::test::SameColour(thumb.pixel(thumb.width() / 2, thumb.height() / 4), qRgb(120, 70, 30), 8));
  // the service was asked once for each picture, not at every paint
  m_view->RenderView();
  int asked = 0;
  for (const auto& r : service.Requests()) asked += r.path == "/photobook/images/cover/leather_3_info.png" && r.method == "GET";
  EXPECT_EQ(asked, 1);
  ac::SetServiceBase(QString());
}

// A photo's screen copy is made at the editor's zoom, not at print size, and
// working copies are reduced for the screen the editor is on.
TEST_F(EditView, PhotoScreenCopiesFollowTheZoom) {
  AddPage(PAGETYPE_FRONT_COVER);
  CCartItem* spread = AddPage(PAGETYPE_SPREAD);
  ASSERT_EQ(Editor().OnUserSelectPage(spread), 0);
  CImageObj* photo = AddPhotoObj(spread, RECT{100, 100, 1100, 700}, QString());
  const float z = Editor().GetZoom();
  ASSERT_LT(z, 0.5f);
  ASSERT_EQ(m_view->Session().SetEffect(photo, 1), 1);
  ASSERT_TRUE(photo->m_pbmAdjust);
  EXPECT_EQ(photo->m_pbmAdjust->size(), QSize(int(1000 * z), int(600 * z)));
  EXPECT_EQ(EditScreenSize(), m_view->screen()->size());
}

// The barcode mark sits at (W/2 - 559, H - 207) of a soft cover; it is the
// one difference between the cover and a spread of the same colours there.
TEST_F(EditView, BarcodeMarkOnTheCover) {
  CCartItem* cover = AddPage(PAGETYPE_FRONT_COVER);
  CCartItem* spread = AddPage(PAGETYPE_SPREAD);
  ASSERT_EQ(Editor().OnUserSelectPage(cover), 0);
  const QImage coverShot = m_view->RenderView();
  ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), "editview_cover");
  ASSERT_EQ(Editor().OnUserSelectPage(spread), 0);
  const QImage spreadShot = m_view->RenderView();
  const QPoint from = Screen(1800 - 800, 1200 - 400), to = Screen(1800 - 100, 1200 - 60);
  QRect diff;
  for (int y = from.y(); y < to.y(); ++y)
    for (int x = from.x(); x < to.x(); ++x)
      if (coverShot.pixel(x, y) != spreadShot.pixel(x, y)) diff |= QRect(x, y, 1, 1);
  ASSERT_FALSE(diff.isEmpty());
  const QPoint origin = Screen(1800 - 559, 1200 - 207);
  EXPECT_NEAR(diff.left(), origin.x(), 1);
  EXPECT_NEAR(diff.top(), origin.y(), 1);
  EXPECT_LE(diff.right(), origin.x() + int(339 * Editor().GetZoom()) + 1);
  EXPECT_LE(diff.bottom(), origin.y() + int(127 * Editor().GetZoom()) + 1);
}

// A cover with a spine: the right background reaches the page's right edge
// (the spread plus the spine), the spine between the halves included.
TEST_F(EditView, CoverBackgroundsSpanTheSpine) {
  CCartItem* cover = AddPage(PAGETYPE_FRONT_COVER, 0xFF0000, 0x0000FF);
  AddPage(PAGETYPE_SPREAD);
  cover->m_nSpineWidthEdit = cover->m_nSpineWidthOrg = 300;
  ASSERT_EQ(Editor().OnUserSelectPage(cover), 0);
  Editor().UpdateFrameRect();
  const QImage shot = m_view->RenderView();
  ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), "editview_cover_spine");
  const int y = Screen(0, 600).y();
  const QRgb red = qRgb(0xFF, 0, 0), blue = qRgb(0, 0, 0xFF);
  // COLORREF is 0x00BBGGRR: 0x0000FF is red, 0xFF0000 blue.
  EXPECT_TRUE(ac::test::SameColour(shot.pixel(Screen(200, 0).x(), y), blue, 8));
  EXPECT_TRUE(ac::test::SameColour(shot.pixel(Screen(1700, 0).x(), y), blue, 8));
  EXPECT_TRUE(ac::test::SameColour(shot.pixel(Screen(1800 + 300 + 60, 0).x(), y), red, 8));
  EXPECT_TRUE(ac::test::SameColour(shot.pixel(Screen(3600 + 300 - 200, 0).x(), y), red, 8));
}

TEST_F(EditView, ThumbnailsFollowThePages) {
  AddPage(PAGETYPE_FRONT_COVER, 0x0000FF, 0x0000FF);
  CCartItem* spread = AddPage(PAGETYPE_SPREAD, 0x00FF00, 0x00FF00);
  m_view->Session().SetThumbImage(Editor().Pages()[0].get(), 0, true);
  m_view->Session().SetThumbImage(spread, 1, true);
  ASSERT_EQ(m_view->Session().Thumbnails().size(), 2u);
  // the pictures are drawn by workers and put in by the event loop
  QElapsedTimer waited;
  waited.start();
  while ((m_view->Session().Thumbnails()[0].isNull() || m_view->Session().Thumbnails()[1].isNull()) && waited.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  const QImage& thumb = m_view->Session().Thumbnails()[1];
  ASSERT_FALSE(thumb.isNull());
  EXPECT_EQ(thumb.pixel(20, 20) | 0xFF000000, qRgb(0, 0xFF, 0)) << "the spread's green";
  EXPECT_EQ(thumb.pixel(thumb.width() - 1, thumb.height() - 1) | 0xFF000000, qRgb(0xF2, 0xF2, 0xF2));
  EXPECT_EQ(m_view->Session().Thumbnails()[0].pixel(20, 20) | 0xFF000000, qRgb(0xFF, 0, 0)) << "the cover's red";
  m_view->Session().RemoveThumbItem(0);
  EXPECT_EQ(m_view->Session().Thumbnails().size(), 1u);
}

// Workers draw the pages from snapshots while the GUI thread goes on editing
// the album: they never read a page the GUI changes (run under
// ThreadSanitizer in the thread-checking build).
TEST_F(EditView, WorkersDrawSnapshotsWhileTheGuiEdits) {
  AddPage(PAGETYPE_FRONT_COVER, 0x0000FF, 0x0000FF);
  for (int i = 0; i < 4; ++i) {
    CCartItem* page = AddPage(PAGETYPE_SPREAD, 0x00FF00, 0x00FF00);
    page->AddDefaultImageObj(3600, 1200);
    auto text = std::make_unique<CTextObj>();
    text->m_rtText = RECT{200, 200, 1200, 500};
    text->m_strRTF = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs48 Page\\par}";
    page->AddObject(std::move(text));
  }
  ASSERT_EQ(Editor().OnUserSelectPage(Editor().Pages()[1].get()), 0);
  auto snapshot = std::make_shared<ac::PageSnapshot>(Editor());
  std::atomic<int> drawn{0};
  auto work = [snapshot, &drawn](int first) {
    for (int round = 0; round < 3; ++round)
      for (std::size_t i = std::size_t(first); i < snapshot->Pages().size(); i += 2) {
        QImage out(900, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&out);
        p.scale(0.25, 0.25);
        CCartItem* page = snapshot->Pages()[i].get();
        if (DrawFrame(snapshot.get(), page, &p, 3600, 1200, 1, DRAW_PROGRESS, nullptr) != 1) continue;
        p.end();
        if ((out.pixel(100, 150) | 0xFF000000) == qRgb(0, 0xFF, 0)) ++drawn;
      }
  };
  std::thread a(work, 0), b(work, 1);
  // Meanwhile the GUI thread adds, edits and deletes pages and repaints.
  for (int k = 0; k < 6; ++k) {
    Editor().AddPage();
    for (auto& page : Editor().Pages()) {
      page->SetBgColor(true, 0x123456);
      for (auto& obj : page->m_ImageObjList) obj->m_rtLayout.left += 1;
    }
    m_view->RenderView();
    Editor().SetEditCartItem(Editor().GetLastPage());
    Editor().DeletePage();
  }
  a.join();
  b.join();
  EXPECT_EQ(drawn.load(), 3 * 4) << "every spread of the snapshot, green";
  // The snapshot still shows the album as it was taken.
  EXPECT_EQ(snapshot->Pages().size(), 5u);
  EXPECT_EQ(snapshot->Pages()[1]->m_LeftBg.m_crColor, 0x00FF00u);
}

TEST_F(EditView, CloseWithUnmodifiedAlbumAsksNothing) {
  AddPage(PAGETYPE_FRONT_COVER);
  EXPECT_EQ(m_view->Close(), 1);
  EXPECT_TRUE(m_prompter.Messages().empty());
}

// Texts: the in-place editor opens over a text, formats only its selection
// while open, and on Esc gives the edited text back as one recorded change.
TEST_F(EditView, InPlaceEditorEditsATextAndRecordsItOnce) {
  CCartItem* spread = AddPage(PAGETYPE_SPREAD);
  ASSERT_EQ(Editor().OnUserSelectPage(spread), 0);
  CTextObj* text = m_view->Session().AddTextObject(QStringLiteral("こんにちは"), QStringLiteral("MS UI Gothic"), 24,
                                                   PFA_LEFT, 0, false, false, false, false);
  ASSERT_NE(text, nullptr);
  const std::size_t recorded = ac::test::Recorded(Editor()).size();
  m_view->TextEditor().Open(text);
  CRichEditCtrlExWnd* editor = m_view->TextEditor().Control();
  ASSERT_TRUE(m_view->IsTextEditorVisible());
  EXPECT_EQ(editor->geometry().topLeft(), Screen(text->m_rtText.left, text->m_rtText.top));
  editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor, QStringLiteral("!!"));
  m_view->Session().SetTextBold(true);  // the editor's selection only: nothing recorded yet
  EXPECT_EQ(ac::test::Recorded(Editor()).size(), recorded);
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(m_view->IsTextEditorVisible());
  ASSERT_EQ(ac::test::Recorded(Editor()).size(), recorded + 1);
  CRichEditCtrlEx rich;
  rich.SetRTF(text->m_strRTF);
  EXPECT_EQ(rich.GetWindowText(), QStringLiteral("こんにちは!!"));
  // Closed, the commands change the selected text and record each change.
  m_view->Session().RotateText();
  EXPECT_EQ(text->m_fAngle, 90.0f);
  EXPECT_EQ(ac::test::Recorded(Editor()).size(), recorded + 2);
}

}  // namespace
