// A customer's road through the main window, offscreen, against the stand-in
// with the demo fixtures: a new book, three photos of a folder chosen in the
// photo picker the new book opens, the picker opened again from the photo
// panel, and the order. The picker marks the photos the album uses already
// (their titles turn red when ticked), and the composition window plays its
// page turns while the files go up: the cover opening, the closed front
// cover opening onto the first spread, every spread turned over onto the
// next, the book closed under its back cover. The window ends as soon as the
// order is registered, so here the service takes each file only once the
// turn playing has ended, and registers the order once the book has closed.
#include "keepsake/EditorDialogs.h"
#include "model/page/ImageObj.h"
#include "composition/CompositionDlg.h"
#include "panels/BookDlg.h"
#include "panels/MainControlCore.h"
#include "panels/MainControlView.h"
#include "panels/PhotoSelectPanel.h"
#include "photos/window/AddImageDlg.h"
#include "photos/window/BaseFrame.h"
#include "photos/window/ListCtrlEx.h"
#include "photos/window/ShellTree.h"
#include "tests/keepsake/JourneyDriver.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/GuiTest.h"
#include "ui/skin/SkinButton.h"
#include "tests/support/SessionSetUp.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

using ac::test::DialogAnswers;
using ac::test::WaitFor;

namespace {

// What the composition pane showed at one frame of a turn.
struct TurnFrame {
  int kind, step, last;
  double leftLit, rightLit;  // the share of lit pixels in the pane's left and right half
};

// Share of pixels brighter than black in the columns [from, to) of a picture.
double LitShare(const QImage& image, int from, int to) {
  int lit = 0, all = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = from; x < to; x += 2) {
      ++all;
      lit += qGray(image.pixel(x, y)) > 24;
    }
  return all ? double(lit) / all : 0;
}

// Watches every composition window as it opens (before its worker starts)
// and keeps each frame its preview pane shows.
class CompositionWatch : public QObject {
public:
  CompositionWatch() { qApp->installEventFilter(this); }
  ~CompositionWatch() override { qApp->removeEventFilter(this); }
  std::vector<TurnFrame> frames;
  QImage lastScreen;
  // No turn is playing; the book closed under its back cover (shared with the service's threads).
  std::shared_ptr<std::atomic<bool>> idle = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dlg = event->type() == QEvent::Show ? qobject_cast<CCompositionDlg*>(watched) : nullptr;
    if (dlg && !m_watched.count(dlg)) {
      m_watched[dlg] = true;
      CCompositionPreview* pane = dlg->PreviewPane();
      connect(pane, &CCompositionPreview::frameShown, this, [this, pane](int kind, int step, int last) {
        const QImage shown = ac::test::GrabWidget(pane);
        // For reviewers: the front cover turned past the middle onto the first spread.
        if (kind == 6 && last == 30 && step >= last * 2 / 3 && !m_midTurnSaved)
          m_midTurnSaved = shown.save(ac::test::ShotsFolder() + QStringLiteral("/journey_composition_cover_turn.png"));
        frames.push_back({kind, step, last, LitShare(shown, 0, shown.width() / 2 - 2),
                          LitShare(shown, shown.width() / 2 + 2, shown.width())});
        *idle = false;
        if (kind == 10 && step == last) *closed = true;
      });
      connect(pane, &CCompositionPreview::caughtUp, this, [this, pane] {
        lastScreen = ac::test::GrabWidget(pane);
        *idle = true;
      });
    }
    return false;
  }

private:
  std::map<QObject*, bool> m_watched;
  bool m_midTurnSaved = false;
};

class PreviewJourney : public ac::test::MainWindowTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenDemoFrame());
    m_answers = std::make_unique<DialogAnswers>();
    m_photos = QDir::homePath() + QStringLiteral("/Pictures/Preview");
  }
  // The photo folder with P0.jpg .. P<n-1>.jpg.
  void WritePhotos(int n) {
    QDir(m_photos).removeRecursively();
    QDir().mkpath(m_photos);
    for (int i = 0; i < n; ++i) {
      QImage img(900, 600, QImage::Format_RGB32);
      img.fill(QColor::fromHsv((i * 61) % 360, 170, 230));
      QPainter(&img).drawEllipse(QPoint(300 + i * 20, 300), 160, 160);
      ASSERT_TRUE(img.save(m_photos + QStringLiteral("/P%1.jpg").arg(i), "JPEG", 90));
    }
    m_count = n;
  }
  // The book's photo frames (not stamps, not QR codes).
  int Frames() {
    int frames = 0;
    for (const auto& p : Editor().Pages())
      for (const auto& o : p->m_ImageObjList) frames += !(o->m_dwImageType & (IMAGETYPE_CLIPART | IMAGETYPE_QRCODE));
    return frames;
  }
  void TearDown() override {
    m_answers.reset();
    MainWindowTest::TearDown();
  }
  ac::EditorState& Editor() { return ac::test::EditorOf(m_view->Session()); }
  CxSkinButton* ToolButton(int id) const { return m_frame->MainControlView()->Button(id); }
  // The picker's local list showing the photo folder, chosen in its folder tree.
  CListCtrlEx* ShowPhotoFolder(CAddImageDlg* dlg) {
    CBaseFrame* local = dlg->Frame(CAddImageDlg::kSourceLocal);
    EXPECT_TRUE(local->FolderTree()->SelectPath(m_photos));
    CListCtrlEx* list = local->PhotoList();
    EXPECT_TRUE(WaitFor([&] {
      if (list->GetItemCount() != m_count || list->ThumbnailsRunning()) return false;
      for (int i = 0; i < m_count; ++i)
        if (list->GetItem(i)->m_nState != CPhotoItem::kStateReady) return false;
      return true;
    })) << list->GetItemCount() << " photos listed";
    return list;
  }
  // Scrolls the list so that a photo's cell is in view.
  void ShowCell(CListCtrlEx* list, int index) {
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(Cell(list, index).top() + bar->value() - 10);
    QApplication::processEvents();
  }
  QRect Cell(CListCtrlEx* list, int index) const {
    const QSize spacing = ac::ThumbSpacing(ac::ThumbListKind::Local);
    return ac::CThumbList::CellRect(index, ac::CThumbList::Columns(list->viewport()->width(), spacing), spacing)
        .translated(0, -list->verticalScrollBar()->value());
  }
  int IndexOf(CListCtrlEx* list, const QString& name) const {
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItem(i)->m_szFileName == name) return i;
    return -1;
  }
  // Ticks a photo with a click on its cell, scrolled into view first.
  void Tick(CListCtrlEx* list, const QString& name) {
    const int index = IndexOf(list, name);
    ASSERT_GE(index, 0) << name.toStdString();
    ShowCell(list, index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(list, index).center());
  }
  // Red pixels in the title of a photo's cell, as the list shows it.
  int RedTitle(CListCtrlEx* list, const QString& name) {
    ShowCell(list, IndexOf(list, name));
    const QImage shown = ac::test::GrabWidget(list->viewport());
    const QRect title = ac::kThumbTitleBox.translated(Cell(list, IndexOf(list, name)).topLeft()) & shown.rect();
    int red = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
      for (int x = title.left(); x <= title.right(); ++x)
        red += ac::test::SameColour(shown.pixel(x, y), qRgb(255, 0, 0), 60);
    return red;
  }

  QString m_photos;
  int m_count = 0;
  std::unique_ptr<DialogAnswers> m_answers;
};

TEST_F(PreviewJourney, UsedPhotosAreMarkedAndTheOrderPreviewTurnsThePages) {
  // ---- a new book: A5 portrait with a print cover; its picker fills every frame -------------------
  // (the folder holds one photo more, which stays out of the book)
  m_answers->WhenShown<CBookDlg>("the book chooser", [](CBookDlg* dlg) {
    dlg->TypeList()->setCurrentIndex(1);
    dlg->KindList()->setCurrentIndex(std::max(0, dlg->KindList()->findData(14)));
    QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
  });
  QString spare;
  m_answers->WhenShown<CAddImageDlg>("the new book's photo picker", [&](CAddImageDlg* dlg) {
    ASSERT_NO_FATAL_FAILURE(WritePhotos(Frames() + 1));
    spare = QStringLiteral("P%1.jpg").arg(m_count - 1);
    CListCtrlEx* list = ShowPhotoFolder(dlg);
    QTest::mouseClick(ac::test::ChildNamed(dlg, QStringLiteral("selectAll")), Qt::LeftButton);
    Tick(list, spare);  // unticked again
    EXPECT_EQ(dlg->Strip().Count(), m_count - 1);
    EXPECT_EQ(RedTitle(list, QStringLiteral("P0.jpg")), 0) << "the new book uses no photo yet";
    // Every page when the page in view has room for fewer, else that page.
    QWidget* all = ac::test::ChildNamed(dlg, QStringLiteral("applyAll"));
    QWidget* apply = all && all->isEnabled() ? all : ac::test::ChildNamed(dlg, QStringLiteral("applyPage"));
    ASSERT_NE(apply, nullptr);
    QTest::mouseClick(apply, Qt::LeftButton);
  });
  ASSERT_EQ(m_frame->MainControlView()->OnBnClickedButtonBook(1), 1);
  auto placed = [&] {
    int n = 0;
    for (const auto& p : Editor().Pages())
      for (const auto& o : p->m_ImageObjList) n += !o->m_strPath.isEmpty();
    return n;
  };
  ASSERT_TRUE(WaitFor([&] { return m_answers->AllAnswered() && placed() > 0 && !QApplication::activeModalWidget(); }))
      << ::testing::PrintToString(m_answers->TakePending());
  EXPECT_EQ(placed(), Frames()) << "every frame holds a photo";

  // ---- the picker again, from the photo panel: a ticked photo the album uses has a red title ----
  auto* panel = qobject_cast<CSubViewPhotoSelect*>(m_frame->GetSubView(CMainFrame::PhotoSelect));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(WaitFor([&] { return panel->isVisible() && panel->BrowseButton()->isEnabled(); }));
  bool looked = false;
  m_answers->WhenShown<CAddImageDlg>("the picker from the photo panel", [&](CAddImageDlg* dlg) {
    CListCtrlEx* list = ShowPhotoFolder(dlg);
    Tick(list, QStringLiteral("P1.jpg"));  // placed in the book
    Tick(list, spare);                     // not placed
    EXPECT_GT(RedTitle(list, QStringLiteral("P1.jpg")), 5) << "a used photo's title is red";
    EXPECT_EQ(RedTitle(list, spare), 0);
    EXPECT_GT(list->GetItem(IndexOf(list, QStringLiteral("P1.jpg")))->m_nUseCount, 0);
    ac::test::GrabToPng(dlg, ac::test::ShotsFolder(), QStringLiteral("journey_picker_used_photo"));
    looked = true;
    dlg->reject();
  });
  QTest::mouseClick(panel->BrowseButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return m_answers->AllAnswered() && !QApplication::activeModalWidget(); }));
  EXPECT_TRUE(looked);

  // ---- the order: the composition window turns the pages of the book ---------------------------
  CompositionWatch watch;
  // A slow service: it takes each file once the turn playing has ended, and
  // registers the order once the book has closed (each within the reply's time limit).
  auto waitFor = [](const std::shared_ptr<std::atomic<bool>>& flag) {
    QElapsedTimer waited;
    waited.start();
    while (!*flag && waited.elapsed() < 15000) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  m_service.SetHandler("/photobook/upload/upload.php", [idle = watch.idle, waitFor](const ac::standin::RecordedRequest&) {
    waitFor(idle);
    return ac::standin::Canned{200, "TRANSRES=1"};
  });
  m_service.SetHandler("/photobook/order/dbupdate.php", [closed = watch.closed, waitFor](const ac::standin::RecordedRequest&) {
    waitFor(closed);
    return ac::standin::Canned{200, "TRANSRES=1"};
  });
  m_prompter.Clear();
  m_prompter.QueueFiles({m_dir.File("Preview.wqk")});  // the order saves the work first
  ac::test::BrowserCatcher browser;
  m_service.SetUploadFolder(m_dir.File("uploads").toStdString());
  for (int attempt = 0; attempt < 3 && !Editor().MakeBookDone(); ++attempt) {
    CxSkinButton* order = ToolButton(ac::IDC_BUTTON_MAKEBOOK);
    ASSERT_TRUE(order->isVisible() && order->isEnabled()) << "注文する";
    QTest::mouseClick(order, Qt::LeftButton);
    WaitFor([&] { return !QApplication::activeModalWidget(); });
  }
  std::string shown;
  for (const auto& m : m_prompter.Messages()) shown += m.text.toStdString() + "\n";
  ASSERT_EQ(Editor().MakeBookDone(), 1) << shown << LogTail();

  // The turns in the order they played (a new one starts at step 0), keyed by
  // the kind of the unit each starts on and its last step: its frames in order.
  std::vector<std::vector<TurnFrame>> played;
  for (const TurnFrame& f : watch.frames) {
    if (played.empty() || f.step == 0 || f.kind != played.back().back().kind || f.last != played.back().back().last)
      played.emplace_back();
    played.back().push_back(f);
  }
  std::map<int, std::vector<TurnFrame>> turns;
  for (const std::vector<TurnFrame>& t : played) {
    SCOPED_TRACE(t.front().kind * 100 + t.front().last);
    ASSERT_GE(t.size(), 3u) << "the turn is played frame by frame";
    EXPECT_EQ(t.front().step, 0);
    EXPECT_EQ(t.back().step, t.back().last);
    for (std::size_t i = 1; i < t.size(); ++i) EXPECT_GT(t[i].step, t[i - 1].step);
    turns.emplace(t.front().kind * 100 + t.front().last, t);  // the first of each kind
  }
  const int coverOpening = 6 * 100 + 15, coverTurn = 6 * 100 + 30, lastTurn = 10 * 100 + 30;
  for (int key : {coverOpening, coverTurn, 5 * 100 + 30, lastTurn}) EXPECT_TRUE(turns.count(key)) << key << " played";
  int spreads = 0;
  for (const auto& p : Editor().Pages()) spreads += p->m_PageType == PAGETYPE_SPREAD;
  EXPECT_EQ(int(played.size()), 2 + spreads) << "the opening, the cover's turn and one turn a spread";
  ASSERT_TRUE(turns.count(coverTurn) && turns.count(lastTurn));
  // The closed front cover stands alone on the right before it opens onto the first spread.
  const TurnFrame& closed = turns[coverTurn].front();
  EXPECT_LT(closed.leftLit, 0.01) << "nothing beside the closed front cover";
  EXPECT_GT(closed.rightLit, 0.3);
  EXPECT_GT(turns[coverTurn].back().leftLit, 0.3) << "the first spread open";
  // At the end the back cover lies on the left, nothing on the right.
  const TurnFrame& back = turns[lastTurn].back();
  EXPECT_GT(back.leftLit, 0.3);
  EXPECT_LT(back.rightLit, 0.01) << "nothing beside the closed back cover";
  ASSERT_FALSE(watch.lastScreen.isNull());
  watch.lastScreen.save(ac::test::ShotsFolder() + QStringLiteral("/journey_composition_closed.png"));
}

}  // namespace
