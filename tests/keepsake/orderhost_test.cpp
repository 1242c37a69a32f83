// The order road in the program's editor view: the printed photos are
// checked before the composition window is shown; a broken one is marked,
// its pages are named to the user and the window does not open. A text past
// its page's edge stops the order with the page named.
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/OrderRoadHost.h"
#include "model/page/TextObj.h"
#include "order/CompositionWorker.h"
#include "model/text/RichEditCtrlEx.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"
#include "tests/support/SessionSetUp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

class OrderHost : public ac::test::EditViewFixture {
protected:
  void SetUp() override {
    EditViewFixture::SetUp();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPEG"));
    m_good = Write("good.jpg", jpeg);
    m_bad = Write("bad.jpg", jpeg.left(200));
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    EXPECT_TRUE(ac::test::WriteFile(path, bytes));
    return path;
  }
  CImageObj* AddSpreadWithPhoto(const QString& path) {
    ac::EditorState& ed = ac::test::EditorOf(m_view->Session());
    auto page = ed.NewPage();
    page->m_PageType = PAGETYPE_SPREAD;
    auto photo = std::make_unique<CImageObj>();
    photo->m_strPath = path;
    CImageObj* raw = photo.get();
    page->AddObject(std::move(photo));
    ed.PutPage(ed.Pages().size(), std::move(page));
    return raw;
  }

  QTemporaryDir m_dir;
  QString m_good, m_bad;
};

TEST_F(OrderHost, ABrokenPhotoStopsTheOrderBeforeTheComposition) {
  AddSpreadWithPhoto(m_good);
  CImageObj* photo = AddSpreadWithPhoto(m_bad);
  CKeepsakeOrderHost& host = m_view->OrderHost();
  int composed = 0;
  int units = 0;
  host.m_runComposition = [&composed, &units](const ac::CompositionJob& job) {
    ++composed;
    units = job.album ? job.album->UnitCount() : 0;
    return true;
  };
  ac::OrderRoad& road = m_view->Session().Road();
  ac::OrderRoadContext context;
  context.workFolder = m_dir.path();
  EXPECT_FALSE(road.Compose(m_dir.filePath("Composition"), context));
  EXPECT_EQ(composed, 0);
  EXPECT_NE(photo->State(), ac::PictureState::Whole);
  EXPECT_EQ(photo->m_strPath, m_bad);  // the reference stays: the user puts the photo in again
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_TRUE(m_prompter.Messages()[0].text.contains(QStringLiteral("3~4"))) << m_prompter.Messages()[0].text.toStdString();

  // Put in again, the photo passes and the composition runs.
  QFile::remove(m_bad);
  QFile::copy(m_good, m_bad);
  EXPECT_TRUE(road.Compose(m_dir.filePath("Composition"), context));
  EXPECT_EQ(composed, 1);
  EXPECT_EQ(units, 2);  // the job holds frozen copies of both spreads
  EXPECT_EQ(photo->State(), ac::PictureState::Whole);
}

// The order's text check measures each text on its page through the editor:
// a text running past the page's edge, straight or turned, stops the order
// with text 421 naming the page; one that fits lets it go on.
TEST_F(OrderHost, ATextPastItsPageEdgeStopsTheOrderNamingThePage) {
  struct Case {
    const char* what;
    RECT box;
    float angle;
    bool fits;
  };
  const Case cases[] = {
      {"inside the page", {300, 300, 975, 350}, 0.0f, true},
      {"near the bottom, straight", {300, 900, 975, 950}, 0.0f, true},
      {"the same turned a quarter: past the bottom", {300, 900, 975, 950}, 90.0f, false},
      {"running past the right edge", {3300, 300, 3500, 350}, 0.0f, false},
  };
  CRichEditCtrlEx engine;
  engine.InitDefaultCharFormat(CRichEditCtrlEx::kLogPixels);
  engine.SetWindowText(QStringLiteral("A line of words on the page"));
  engine.SetSel(0, -1);
  engine.SetCharSize(CRichEditCtrlEx::kLogPixels, 12);
  const QString rtf = engine.GetRTF(SF_RTF);
  ac::EditorState& ed = ac::test::EditorOf(m_view->Session());
  for (const Case& c : cases) {
    ed.DeleteCartItem();
    m_prompter.Clear();
    auto page = ed.NewPage();
    page->m_PageType = PAGETYPE_SPREAD;
    CCartItem* spread = page.get();
    ed.PutPage(ed.Pages().size(), std::move(page));
    auto text = std::make_unique<CTextObj>();
    text->m_strRTF = rtf;
    text->m_bExtend = 1;
    text->m_rtText = c.box;
    text->m_fAngle = c.angle;
    spread->AddObject(std::move(text));

    EXPECT_EQ(m_view->Session().Road().CheckCartItemData(), c.fits) << c.what;
    if (c.fits) {
      EXPECT_TRUE(m_prompter.Messages().empty()) << c.what;
    } else {
      ASSERT_EQ(m_prompter.Messages().size(), 1u) << c.what;
      EXPECT_EQ(m_prompter.Messages()[0].text, LoadFormatString(421, ac::OrderRoad::PageLabel(spread, 1))) << c.what;
    }
  }
}

}  // namespace
