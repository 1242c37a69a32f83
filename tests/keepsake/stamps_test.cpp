// Stamps dragged from the stamp panel onto the page in the main window, with
// the mouse going through the window: the stamp keeps its own proportions
// (from its metafile's frame) at the size rule's size, a stamp let go near
// the page's bottom edge stays there inside the safe area, and the panel's
// list of the stamps used in this book shows what the book holds; a stamp
// whose file is gone after it was placed is shown missing and told once, and
// the strip's picture of its page follows.
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "model/emf/DrawEMF.h"
#include "model/page/ImageObj.h"
#include "panels/StampCore.h"
#include "panels/StampList.h"
#include "panels/StampPanel.h"
#include "services/catalog/BookGeometry.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"
#include "tests/keepsake/EditViewFixture.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace {

const char* const kStamps[] = {"flower01.emf", "flower02.emf", "animal01.emf"};

class StampsInWindow : public ac::test::EditViewFixture {
protected:
  StampsInWindow() { m_inMainFrame = true; }
  void SetUp() override {
    EditViewFixture::SetUp();
    m_page = AddNewPage(PAGETYPE_SPREAD);
    ASSERT_EQ(Editor().OnUserSelectPage(m_page), 0);
    const QString clip = GetDataPath(4);
    QDir().mkpath(clip);
    QFile::remove(GetDataPath(12) + QStringLiteral("/RecentlyUsedCliparts.xml"));
    for (const char* name : kStamps) {
      const QString to = clip + u'/' + QLatin1String(name);
      QFile::remove(to);
      ASSERT_TRUE(QFile::copy(ac::test::FixturePath(QStringLiteral("service/photobook/xml/Image/") + QLatin1String(name)), to));
      m_files.push_back(ST_XML_FILE{QLatin1String(name), 1, 0});
    }
    // The catalogue's flowers and animals, their pictures here already.
    auto folder = std::make_unique<ST_XML_CLIPART_FOLDER>();
    folder->strCategory = QStringLiteral("花");
    folder->dwKind = CLIPART_KIND_HOT;  // the category the panel opens on
    folder->files = m_files;
    m_categories.push_back(std::move(folder));
    m_panel = qobject_cast<CSubViewStamp*>(m_frame->SwitchView(CMainFrame::Stamp));
    ASSERT_TRUE(m_panel);
    m_panel->m_isOnline = [] { return false; };
    m_panel->SetCategories(&m_categories, QString());
    m_panel->LoadStampData();
    m_strip = m_panel->Strip();
    ASSERT_TRUE(WaitFor([&] { return m_panel->BuiltCount() == int(m_files.size()); }));
  }
  void TearDown() override {
    m_frame.reset();  // the panel lets go of the categories first
    EditViewFixture::TearDown();
  }
  static bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }
  QWindow* Window() { return m_frame->windowHandle(); }
  QPoint InWindow(QWidget* w, QPoint p) { return w->mapTo(m_frame.get(), p); }
  // Drags the strip's stamp at row onto the page point and lets go there.
  void Drop(int row, QPoint pagePoint) {
    m_strip->clearSelection();
    m_strip->item(row)->setSelected(true);
    const QPoint start = InWindow(m_strip->viewport(), m_strip->visualItemRect(m_strip->item(row)).center());
    const QPoint end = InWindow(m_view, Screen(pagePoint.x(), pagePoint.y()));
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, start);
    for (int i = 1; i <= 6; ++i) QTest::mouseMove(Window(), start + (end - start) * i / 6);
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, end);
    QApplication::processEvents();
  }
  // The safe area of the spread: the page less its bleed band and 47 more.
  RECT SafeArea() const {
    RECT bleed;
    GetBleedRect(0, PAGETYPE_SPREAD, 0, 1.0f, &bleed);
    return RECT{bleed.left + 47, bleed.top + 47, 3600 - bleed.right - 47, 1200 - bleed.bottom - 47};
  }

  CCartItem* m_page = nullptr;
  std::vector<ST_XML_FILE> m_files;
  ClipArtFolderList m_categories;
  CSubViewStamp* m_panel = nullptr;
  CStampListCtrl* m_strip = nullptr;
};

}  // namespace

// The spread is 3:1; each stamp keeps the proportions of its picture and
// the size rule (a sixth of the width, a third of the height at most).
TEST_F(StampsInWindow, AStampKeepsItsOwnProportions) {
  for (int row = 0; row < int(std::size(kStamps)); ++row) {
    SCOPED_TRACE(kStamps[row]);
    Drop(row, QPoint(600 + 900 * row, 600));
    ASSERT_EQ(m_page->m_ClipArtList.size(), size_t(row + 1));
    const CImageObj& stamp = *m_page->m_ClipArtList.back();
    const QSize picture = RasterizeEMF(GetDataPath(4) + u'/' + QLatin1String(kStamps[row])).size();
    ASSERT_FALSE(picture.isEmpty());
    const RECT r = stamp.m_rtImage;
    EXPECT_NEAR(double(r.Width()) / r.Height(), double(picture.width()) / picture.height(), 0.02);
    EXPECT_LE(r.Width(), 3600 / 6);
    EXPECT_LE(r.Height(), 1200 / 3);
    EXPECT_GE(std::max(r.Width(), r.Height()), 1200 / 3 - 2);  // as large as the rule allows
    EXPECT_EQ(stamp.m_rtLayout.left, r.left);
    EXPECT_EQ(stamp.m_rtLayout.bottom, r.bottom);
  }
  ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), QStringLiteral("stamps_on_a_spread"));
}

// Let go near the bottom edge (or the right edge), a stamp stays where it
// was let go, pushed inside the safe area, instead of jumping to the top.
TEST_F(StampsInWindow, AStampDroppedNearAnEdgeStaysThere) {
  const RECT safe = SafeArea();
  Drop(0, QPoint(1200, 1200 - 30));
  ASSERT_EQ(m_page->m_ClipArtList.size(), 1u);
  const RECT low = m_page->m_ClipArtList.back()->m_rtLayout;
  EXPECT_EQ(low.bottom, safe.bottom);
  EXPECT_NEAR((low.left + low.right) / 2, 1200, 6);  // within a screen pixel
  Drop(1, QPoint(3600 - 20, 500));
  ASSERT_EQ(m_page->m_ClipArtList.size(), 2u);
  const RECT right = m_page->m_ClipArtList.back()->m_rtLayout;
  EXPECT_EQ(right.right, safe.right);
  EXPECT_NEAR((right.top + right.bottom) / 2, 500, 6);
}

// このブックに使ったスタンプ: the stamps the book holds, by their names.
TEST_F(StampsInWindow, TheUsedStampsListShowsTheBooksStamps) {
  Drop(0, QPoint(900, 600));
  Drop(2, QPoint(1800, 600));
  ASSERT_EQ(m_page->m_ClipArtList.size(), 2u);
  QTest::mouseClick(m_panel->UsedToggle(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(m_panel->CategoryBox()->currentText(), QStringLiteral("このブックに使ったスタンプ"));
  ASSERT_EQ(m_panel->UsedCategory().files.size(), 2u);
  EXPECT_EQ(m_panel->UsedCategory().files[0].strName, QStringLiteral("flower01.emf"));
  EXPECT_EQ(m_panel->UsedCategory().files[1].strName, QStringLiteral("animal01.emf"));
  ASSERT_EQ(m_strip->count(), 2);
  EXPECT_EQ(m_strip->FileAt(0)->strName, QStringLiteral("flower01.emf"));
  EXPECT_EQ(m_strip->FileAt(1)->strName, QStringLiteral("animal01.emf"));
  EXPECT_TRUE(WaitFor([&] { return m_panel->BuiltCount() == 2; }));
  ac::test::GrabToPng(m_panel, ac::test::ShotsFolder(), QStringLiteral("stamps_used_in_the_book"));
}

// Answers as the scripted prompter does and notes every box asked for while
// the canvas paints (Paint: the canvas painted at once): a box opened there
// runs its own event loop inside the painting, which the window system does
// not survive.
class PaintWatchingPrompter : public ac::ScriptedPrompter {
public:
  explicit PaintWatchingPrompter(QWidget* canvas) : m_canvas(canvas) {}
  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    if (m_painting) ++inPaint;
    return ScriptedPrompter::MessageBox(text, caption, style);
  }
  void Paint() {
    m_painting = true;
    m_canvas->repaint();
    m_painting = false;
  }
  int inPaint = 0;

private:
  QWidget* m_canvas;
  bool m_painting = false;
};

// A stamp let go on the page whose file is then deleted, emptied or
// overwritten with random bytes (a catalogue folder cleaned, a disk fault):
// the page shows it as missing (the grey camera, as a missing photo or clip
// art is shown) at every visit, the stamp stays on its page, and the
// customer is told once, in the clip art's words naming its file, however
// often the page, its strip picture and the canvas are drawn -- never from
// inside the canvas's painting; the strip's picture of the page, drawn while
// the stamp stood, is drawn again once the canvas meets it.
TEST_F(StampsInWindow, AStampWhoseFileIsGoneIsShownMissingAndToldOnce) {
  PaintWatchingPrompter prompter(m_view);
  ac::SetPrompter(&prompter);
  struct PutBack {
    ac::ScriptedPrompter& own;
    ~PutBack() { ac::SetPrompter(&own); }
  } putBack{m_prompter};
  enum class Damage { Deleted, Emptied, RandomBytes };
  const Damage damages[] = {Damage::Deleted, Damage::Emptied, Damage::RandomBytes};
  CCartItem* other = AddNewPage(PAGETYPE_SPREAD);
  // The strip holds a picture of each page, as the program's does.
  for (int i = 0; i < Editor().ThumbCount(); ++i) m_view->Session().SetThumbImage(Editor().PageAtThumb(i), i, true);
  for (int row = 0; row < int(std::size(kStamps)); ++row) {
    SCOPED_TRACE(kStamps[row]);
    Drop(row, QPoint(600 + 1000 * row, 600));
    ASSERT_EQ(m_page->m_ClipArtList.size(), size_t(row + 1));
    const CImageObj* stamp = m_page->m_ClipArtList.back().get();
    const QString path = stamp->m_strPath;
    ASSERT_FALSE(path.isEmpty());
    m_view->Session().FinishThumbnails();
    QApplication::processEvents();
    const ac::ThumbPictures stripBefore = m_view->Session().StripPictures();
    ASSERT_EQ(stripBefore.count(m_page), 1u);
    prompter.Clear();
    switch (damages[row]) {
      case Damage::Deleted: ASSERT_TRUE(QFile::remove(path)); break;
      case Damage::Emptied: ASSERT_TRUE(ac::test::WriteFile(path, QByteArray())); break;
      case Damage::RandomBytes: {
        QByteArray noise(4096, '\0');
        for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + (i >> 3) * 31) & 0xFF);
        ASSERT_TRUE(ac::test::WriteFile(path, noise));
        break;
      }
    }
    // The canvas's painting is the first to meet it, as when the window is
    // uncovered.
    prompter.Paint();
    QApplication::processEvents();
    // The strip's picture of the page, drawn while the stamp stood, is drawn
    // again as the page now shows it.
    QApplication::processEvents();
    m_view->Session().FinishThumbnails();
    const ac::ThumbPictures stripAfter = m_view->Session().StripPictures();
    ASSERT_EQ(stripAfter.count(m_page), 1u);
    EXPECT_NE(stripAfter.at(m_page), stripBefore.at(m_page)) << "the strip still shows the stamp";
    EXPECT_EQ(stripAfter.at(m_page), m_view->Session().RenderThumbnail(m_page, m_view->Session().ThumbnailSize()));
    for (int visit = 0; visit < 2; ++visit) {
      SCOPED_TRACE(visit);
      ASSERT_EQ(Editor().OnUserSelectPage(other), 0);
      ASSERT_EQ(Editor().OnUserSelectPage(m_page), 0);
      ASSERT_EQ(m_page->m_ClipArtList.size(), size_t(row + 1)) << "the stamp stays on its page";
      m_view->Session().FinishThumbnails();
      prompter.Paint();
      QApplication::processEvents();
      const QImage canvas = ac::test::GrabWidget(m_view);
      const RECT& f = stamp->m_rtLayout;
      const QRect shown(Screen(f.left, f.top), Screen(f.right, f.bottom) - QPoint(1, 1));
      ASSERT_TRUE(canvas.rect().contains(shown));
      EXPECT_GT(ac::test::PixelsNear(canvas, shown, qRgb(0xB4, 0xB4, 0xB4), 11), shown.width() * shown.height() / 2)
          << "the stamp is shown as missing";
    }
    QApplication::processEvents();
    std::string told;
    for (const auto& m : prompter.Messages()) told += m.text.toStdString() + "\n";
    ASSERT_EQ(prompter.Messages().size(), 1u) << told;
    EXPECT_EQ(prompter.Messages()[0].text, LoadFormatString(64111, QLatin1String(kStamps[row])) + QStringLiteral("\n\n") +
                                                ac::LoadStringResource(445) + QStringLiteral(" 1~2"));
    EXPECT_EQ(prompter.inPaint, 0) << "a box opened inside the canvas's painting";
  }
  ac::test::GrabToPng(m_view, ac::test::ShotsFolder(), QStringLiteral("stamps_whose_files_are_gone"));
}
