// What a paste brings into the real window against the stand-in, when the
// copy was made in other work or in another book: a spread and a photo
// copied in one work and pasted after 開く of another (the same book and
// another) bring nothing of the work that went -- the clipboard went with it:
// no page added, the price as it was, no box about the customer's photos,
// and neither menu offers a paste; a spread with a circle-masked photo
// copied before ブック変更 and pasted after it is drawn in the editor as its
// print file draws it.
#include "editor/EditCommandIds.h"
#include "keepsake/ThumbListCtrl.h"
#include "model/graphics/BitmapResource.h"
#include "model/page/ImageObj.h"
#include "panels/MainControlView.h"
#include "panels/PagePanel.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/editor/PrintedPage.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

constexpr int kA4Landscape = 6, kSQ21 = 5, kHardCover = 15;

// A camera-shaped photo: wider than high, a red disc in its middle on blue.
QString WriteDiscPhoto(const QString& path) {
  QImage image(1200, 800, QImage::Format_RGB32);
  image.fill(qRgb(30, 60, 200));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 30, 30));
  p.drawEllipse(QPointF(600, 400), 260, 260);
  p.end();
  return image.save(path, "JPEG", 92) ? path : QString();
}

// The share of the pixels of area in which a and b (of one size) differ by
// more than tolerance in a channel.
double DifferentShare(const QImage& a, const QImage& b, const QRect& area, int tolerance = 60) {
  const QRect r = area & a.rect() & b.rect();
  if (r.isEmpty()) return 1.0;
  int differ = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance)
        ++differ;
    }
  return double(differ) / double(r.width() * r.height());
}

class PasteAcross : public ac::test::MainWindowTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenDemoWindow());
    ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
  }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }
  CSubViewPage* PagePanel() const { return m_frame->findChild<CSubViewPage*>(); }
  CCartItem* Page(int i) { return Editor().Pages().at(std::size_t(i)).get(); }
  // The first spread (after the cover and, in a hard-cover book, its inside cover).
  int FirstSpread() {
    for (int i = 0; i < int(Editor().Pages().size()); ++i)
      if (Page(i)->m_PageType == PAGETYPE_SPREAD) return i;
    return -1;
  }
  void Show(int i) {
    Editor().OnUserSelectPage(Page(i));
    Editor().ReleaseSelect();
    Editor().SetHoverObject(nullptr);
    QApplication::processEvents();
  }
  void Keys(Qt::Key key, Qt::KeyboardModifiers mods) {
    m_view->setFocus();
    QTest::keyClick(m_view, key, mods);
    QApplication::processEvents();
  }
  // A new book from the tool bar's chooser; the book before is not saved first.
  void NewBook(int bookType) {
    Editor().SetModifyFlag(0);
    ChooseBookLater(bookType, kHardCover);
    ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1) << LogTail();
    ASSERT_EQ(Params().m_dwBookType, unsigned(bookType));
  }
  // ブック変更 to another book.
  void ChangeBook(int bookType) {
    Editor().SetModifyFlag(0);
    ChooseBookLater(bookType, kHardCover);
    ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(0), 1) << LogTail();
    ASSERT_EQ(Params().m_dwBookType, unsigned(bookType));
  }
  // The photo file dropped from the desktop onto the frame of the page shown.
  void DropInto(CImageObj* frame, const QString& file) {
    DropFileOnView(CentreInView(frame->m_rtLayout), file);
    ASSERT_FALSE(frame->m_strPath.isEmpty()) << "the frame took the photo";
  }
  // The first spread's frames filled with the customer's photos.
  void FillFirstSpread() {
    const int spread = FirstSpread();
    ASSERT_GE(spread, 0);
    Show(spread);
    ASSERT_EQ(Page(spread)->m_ImageObjList.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      const QString file = WriteDiscPhoto(m_dir.File(QStringLiteral("IMG_300%1.jpg").arg(4 + i)));
      ASSERT_FALSE(file.isEmpty());
      ASSERT_NO_FATAL_FAILURE(DropInto(Page(spread)->m_ImageObjList[std::size_t(i)].get(), file));
    }
  }
  void SaveAs(const QString& name) {
    m_prompter.QueueFiles({m_dir.File(name)});
    ASSERT_EQ(m_view->Session().SaveUserData(), 1) << LogTail();
  }
  // 開く through its key; a question to save the open work is answered いいえ.
  void Open(const QString& name) {
    const QString file = m_dir.File(name);
    Answers().open.chooseFile = [file](const QString&) { return file; };
    const int opened = Answers().opened;
    if (Editor().ModifyFlag()) m_prompter.QueueAnswer(ac::IDNO);
    QTest::keyClick(m_outer, Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(Answers().opened, opened + 1) << LogTail();
    ASSERT_EQ(m_outer->Work().name + QStringLiteral(".wqk"), name);
  }
  // The page shown as the editor draws it, the page frame cut out of the window.
  QImage Shown() {
    m_view->repaint();
    const QImage window = ac::test::GrabWidget(m_view);
    const RECT& f = Editor().Frame();
    const float z = Editor().GetZoom();
    return window.copy(f.left, f.top, int(float(f.Width()) * z), int(float(f.Height()) * z));
  }
};

// A spread and a photo copied in one work, another work opened -- of the
// same book and of another -- and pasted by the keys: nothing of the work
// that went comes in (its photos were its own copies, gone with it), no box
// names the customer's photos, the price and the pages stay, and neither the
// editor's menu nor the strip's offers a paste.
TEST_F(PasteAcross, NothingOfWorkThatWentIsPastedIntoOtherWork) {
  ASSERT_NO_FATAL_FAILURE(NewBook(kA4Landscape));
  ASSERT_NO_FATAL_FAILURE(FillFirstSpread());
  ASSERT_NO_FATAL_FAILURE(SaveAs(QStringLiteral("Wedding.wqk")));
  ASSERT_NO_FATAL_FAILURE(NewBook(kA4Landscape));
  ASSERT_NO_FATAL_FAILURE(SaveAs(QStringLiteral("SameBook.wqk")));
  ASSERT_NO_FATAL_FAILURE(NewBook(kSQ21));
  ASSERT_NO_FATAL_FAILURE(SaveAs(QStringLiteral("OtherBook.wqk")));

  struct Case {
    const char* name;
    QString other;
    bool page;  // the spread (Shift+Ctrl+C), else its right photo (Ctrl+C)
  };
  const std::vector<Case> cases = {
      {"a spread, the same book", QStringLiteral("SameBook.wqk"), true},
      {"a spread, another book", QStringLiteral("OtherBook.wqk"), true},
      {"a photo, the same book", QStringLiteral("SameBook.wqk"), false},
      {"a photo, another book", QStringLiteral("OtherBook.wqk"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Open(QStringLiteral("Wedding.wqk")));
    const int spread = FirstSpread();
    Show(spread);
    ASSERT_FALSE(Page(spread)->m_ImageObjList[1]->m_strPath.isEmpty());
    if (c.page) {
      Keys(Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
      ASSERT_NE(m_view->Session().Clipboard().CopiedPage(), nullptr);
    } else {
      QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreInView(Page(spread)->m_ImageObjList[1]->m_rtLayout));
      ASSERT_NE(Editor().EditLayout(), nullptr);
      Keys(Qt::Key_C, Qt::ControlModifier);
      ASSERT_NE(m_view->Session().Clipboard().CopiedObject(), nullptr);
    }
    ASSERT_NO_FATAL_FAILURE(Open(c.other));
    const int there = FirstSpread();
    Show(there);
    const std::size_t pages = Editor().Pages().size();
    const std::size_t photos = Page(there)->m_ImageObjList.size();
    const QString price = PagePanel()->PriceText();
    m_prompter.Clear();

    const int id = c.page ? ac::kCmdPagePaste : ac::kCmdPaste;
    const Qt::KeyboardModifiers mods = c.page ? Qt::ShiftModifier | Qt::ControlModifier : Qt::ControlModifier;
    Keys(Qt::Key_V, mods);
    const RECT& f = Editor().Frame();
    EXPECT_FALSE(ac::test::ChooseFromContextMenu(m_view, CentreInView(RECT{0, 0, f.Width(), f.Height()}), id))
        << "the editor's menu offers no paste";
    CThumbListCtrl* strip = m_view->ThumbList();
    const int item = Editor().ThumbIndexOf(Editor().EditCartItem());
    EXPECT_FALSE(ac::test::ChooseFromContextMenu(strip->viewport(), strip->GetThumbRect(item).center(), id))
        << "the strip's menu offers no paste";

    EXPECT_EQ(Editor().Pages().size(), pages) << "no spread added";
    EXPECT_EQ(Page(there)->m_ImageObjList.size(), photos) << "no photo added";
    EXPECT_EQ(PagePanel()->PriceText(), price);
    for (const auto& shown : m_prompter.Messages()) ADD_FAILURE() << "a box: " << shown.text.toStdString();
    EXPECT_EQ(m_view->Session().Clipboard().CopiedPage(), nullptr) << "the clipboard went with the work";
  }
}

// A spread whose photo is cut to a circle, copied in an A4 landscape book,
// pasted after ブック変更 to SQ21 (the frame in other proportions): the pasted
// spread shown in the editor draws the photo as its print file does, a
// circle for the frame it has now.
TEST_F(PasteAcross, ASpreadPastedAfterAChangeOfBookIsDrawnAsItPrints) {
  ASSERT_NO_FATAL_FAILURE(NewBook(kA4Landscape));
  ASSERT_NO_FATAL_FAILURE(FillFirstSpread());
  const int spread = FirstSpread();
  Show(spread);
  CImageObj* photo = Page(spread)->m_ImageObjList[1].get();
  QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, CentreInView(photo->m_rtLayout));
  ASSERT_EQ(Editor().EditLayout(), photo);
  m_view->Session().Masks().SetMask(1, QStringLiteral("PNG"), RECT{0, 0, 400, 300});
  ASSERT_EQ(photo->m_dwMaskIndex, 1u);
  Show(spread);
  Keys(Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_NE(m_view->Session().Clipboard().CopiedPage(), nullptr);
  const RECT before = photo->m_rtLayout;

  ASSERT_NO_FATAL_FAILURE(ChangeBook(kSQ21));
  Show(spread);
  const std::size_t pages = Editor().Pages().size();
  Keys(Qt::Key_V, Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_EQ(Editor().Pages().size(), pages + 1) << "the spread pasted after the one shown";
  for (int shown : {spread + 1, spread}) {
    SCOPED_TRACE(shown == spread ? "the changed spread" : "the pasted spread");
    Show(shown);
    const CCartItem* page = Page(shown);
    const CImageObj* masked = nullptr;
    for (const auto& obj : page->m_ImageObjList)
      if (obj->m_dwMaskIndex == 1) masked = obj.get();
    ASSERT_NE(masked, nullptr);
    const RECT& frame = masked->m_rtLayout;
    ASSERT_NE(double(frame.Width()) / frame.Height(), double(before.Width()) / before.Height())
        << "the frame changed its proportions";
    const QImage window = Shown();
    const QSize area = Editor().PageAreaSize(page) + QSize(page->m_nSpineWidthEdit, 0);
    const QImage printed = ac::test::PrintedPage(Editor(), page, area)
                               .scaled(window.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_FALSE(printed.isNull());
    const double sx = double(window.width()) / area.width(), sy = double(window.height()) / area.height();
    const QRect box(int(frame.left * sx), int(frame.top * sy), int(frame.Width() * sx), int(frame.Height() * sy));
    EXPECT_LT(DifferentShare(window, printed, box.adjusted(2, 2, -2, -2)), 0.03)
        << "the masked photo drawn as it prints";
    ac::test::GrabToPng(m_frame.get(), ac::test::ShotsFolder(),
                        QStringLiteral("pasteacross_masked_%1").arg(shown == spread ? "changed" : "pasted"));
  }
}

}  // namespace
