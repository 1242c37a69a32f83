// The composition window offscreen: it runs the worker, shows progress and
// previews, asks before cancelling and ends with the worker's verdict.
#include "order/window/CompositionDlg.h"

#include "platform/Art.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpTransfer.h"
#include "services/net/ServiceAddress.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"
#include "ui/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <thread>

using namespace ac;
using ac::standin::Canned;
using ac::standin::StandInService;

namespace {

// Units in plain colours, each taking delayMs to draw.
class SlowAlbum : public IOrderAlbum {
public:
  SlowAlbum(int units, int delayMs) : m_units(units), m_delayMs(delayMs) {}
  int UnitCount() const override { return m_units; }
  std::unique_ptr<IUnitPictures> LoadAhead(int) const override { return nullptr; }
  bool DrawUnit(int unit, QPainter& painter, QSize size, IUnitPictures*) const override {
    std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
    painter.fillRect(QRect(QPoint(0, 0), size), QColor::fromHsv((unit * 50) % 360, 160, 230));
    return true;
  }

private:
  int m_units, m_delayMs;
};

class CompositionDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_service.Start());
    http::SetTimeLimitForTesting(2000);
    m_service.SetCanned("/photobook/upload.php", Canned{200, "TRANSRES=1"});
    SetPrompter(&m_prompter);
    ASSERT_TRUE(ac::test::WriteFile(m_dir.File("albumcraft.xml"), "<album/>"));
    // The connectivity check probes the stand-in.
    qunsetenv("ALBUMCRAFT_SERVICE");
    SetServiceBase(QString::fromStdString(m_service.BaseUrl()));
    SetSystemConnectionQuery(nullptr);
    ResetConnectivityState();
  }
  void TearDown() override {
    SetSystemConnectionQuery(nullptr);
    ResetConnectivityState();
    SetServiceBase({});
    SetPrompter(nullptr);
    http::SetTimeLimitForTesting(0);
    m_service.Stop();
  }
  CompositionJob Job(int spreads, int delayMs) {
    CompositionJob job;
    OrderPlanInput& in = job.plan;
    in.bookType = 6;
    in.coverType = kSoftCover;
    in.sessionId = "W1";
    in.page = in.cover = QSize(600, 200);
    in.margins = {10, 10, 10, 10};
    in.spineLimit = 30;
    in.units.push_back({kCover, 1, 20});
    for (int i = 0; i < spreads; ++i) in.units.push_back({kSpread, 1, 0});
    job.decor.color = "90,90,200";
    job.decor.topMm = job.decor.bottomMm = 3;
    job.folder = m_dir.File("Composition");
    job.target = {QString::fromStdString(m_service.BaseUrl()), "/photobook/upload.php", "U", "M", "W1"};
    job.albumXmlPath = m_dir.File("albumcraft.xml");
    job.album = std::make_shared<SlowAlbum>(spreads + 1, delayMs);
    job.threads = 2;
    return job;
  }

  StandInService m_service;
  ScriptedPrompter m_prompter;
  ac::test::TempFolder m_dir;
};

}  // namespace

TEST_F(CompositionDlgTest, RunsToTheEndAndShowsTheLastPage) {
  CCompositionDlg dlg(Job(3, 0));
  dlg.open();
  QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 120000);  // the page turns still to come play first
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(dlg.Result().ok);
  EXPECT_EQ(dlg.PreviewPane()->ShownKind(), 10);
  EXPECT_FALSE(dlg.PreviewPane()->IsPlaying());
  EXPECT_EQ(dlg.PreviewPane()->QueuedPreviews(), 0u);
  EXPECT_EQ(dlg.PendingPreviews(), 0u);
  EXPECT_EQ(dlg.ProgressBar()->value(), dlg.ProgressBar()->maximum());
  EXPECT_TRUE(m_prompter.Messages().empty());
}

// Once the order went through, Esc asks nothing: it only cuts the last page
// turns short, and the window ends as a success showing the last page.
TEST_F(CompositionDlgTest, EscDuringTheLastTurnsEndsTheWindowAtOnce) {
  CCompositionDlg dlg(Job(3, 0));
  dlg.open();
  QTRY_VERIFY_WITH_TIMEOUT(dlg.Result().ok, 60000);
  ASSERT_TRUE(dlg.isVisible());
  ASSERT_TRUE(dlg.PreviewPane()->IsPlaying()) << "the turns take longer than composing three small spreads";
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.PreviewPane()->ShownKind(), 10);
  EXPECT_TRUE(m_prompter.Messages().empty()) << "no cancel question";
}

// The loading picture: a 35 x 35 animation of 8 frames, 100 ms each, playing
// while no page is ready and gone for good once one shows.
TEST(LoadingPicture, PlaysUntilAPageShows) {
  QImageReader reader(ac::art::FilePath(QStringLiteral("LOADING")));
  ASSERT_TRUE(reader.supportsAnimation());
  EXPECT_EQ(reader.imageCount(), 8);
  for (int i = 0; i < 8; ++i) {
    const QImage frame = reader.read();
    EXPECT_EQ(frame.size(), QSize(35, 35)) << i;
    EXPECT_EQ(reader.nextImageDelay(), 100) << i;
  }

  CCompositionPreview pane;
  pane.resize(320, 200);
  pane.SetLoadingMovie(ac::art::FilePath(QStringLiteral("LOADING")));
  ASSERT_TRUE(pane.LoadingMovie());
  EXPECT_EQ(pane.LoadingMovie()->state(), QMovie::Paused);  // frozen until painted
  pane.show();
  QTRY_COMPARE_WITH_TIMEOUT(pane.LoadingMovie()->state(), QMovie::Running, 5000);
  const int first = pane.LoadingMovie()->currentFrameNumber();
  QTRY_VERIFY_WITH_TIMEOUT(pane.LoadingMovie()->currentFrameNumber() != first, 5000);
  ac::test::GrabToPng(&pane, ac::test::ShotsFolder(), QStringLiteral("composition_loading"));
  QImage page(60, 40, QImage::Format_RGB32);
  page.fill(Qt::red);
  pane.ShowPreview(1, page);
  pane.Flush();
  EXPECT_FALSE(pane.LoadingMovie());
  EXPECT_FALSE(pane.IsLoading());
}

// The pane pairs each unit with the next one: the cover alone first, then
// cover and first unit, each unit once the next has come, the last unit with
// the kept cover. Before any picture: black, with the notice in white.
TEST(CompositionPreviewPane, PairsUnitsIntoTheBook) {
  CCompositionPreview pane;
  pane.resize(400, 300);
  pane.SetBook(20, 400, false);
  pane.show();
  const QImage notice = ac::test::GrabWidget(&pane);
  int white = 0, black = 0;
  for (int y = 0; y < notice.height(); ++y)
    for (int x = 0; x < notice.width(); ++x) {
      const QRgb c = notice.pixel(x, y) | 0xFF000000;
      white += c == 0xFFFFFFFFu;
      black += c == 0xFF000000u;
    }
  EXPECT_GT(white, 100) << "the notice to check every page";
  EXPECT_GT(black, notice.width() * notice.height() / 2);
  EXPECT_FALSE(LoadStringResource(381).isEmpty());

  auto plain = [](QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
  };
  struct Step {
    int kind;
    QColor colour;
    int shownKind;
    size_t queued;
  } steps[] = {
      {6, Qt::blue, 6, 1},    // the cover alone; it waits for the first unit
      {5, Qt::green, 5, 1},   // cover and first unit; the first unit waits
      {1, Qt::yellow, 1, 1},  // first and second unit; the second waits
      {10, Qt::red, 10, 0},   // second and last unit, then the last with the cover
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.kind);
    pane.ShowPreview(st.kind, plain(st.kind == 6 ? QSize(420, 100) : QSize(200, 100), st.colour));
    pane.Flush();
    EXPECT_EQ(pane.ShownKind(), st.shownKind);
    EXPECT_EQ(pane.QueuedPreviews(), st.queued);
  }
  // The book closed under its back cover: the cover on the left, nothing on the right.
  const QImage last = ac::test::GrabWidget(&pane);
  EXPECT_EQ(last.pixel(100, 150) | 0xFF000000, QColor(Qt::blue).rgb());
  EXPECT_EQ(last.pixel(300, 150) | 0xFF000000, 0xFF000000u);
  EXPECT_EQ(last.pixel(2, 2) | 0xFF000000, 0xFF000000u) << "black outside the book";
}

// The turns play from the pane's own timer, frame after frame, each once the
// one before has ended: the cover opening out of its back cover, then the
// closed front cover (nothing left of it) opening onto the first spread.
TEST(CompositionPreviewPane, PlaysThePageTurns) {
  CCompositionPreview pane;
  pane.resize(400, 300);
  pane.SetBook(20, 400, false);
  pane.show();
  QImage cover(420, 100, QImage::Format_RGB32);
  cover.fill(Qt::red);  // the back cover
  {
    QPainter p(&cover);
    p.fillRect(210, 0, 210, 100, Qt::blue);  // the front cover, right of the spine
  }
  QImage spread(200, 100, QImage::Format_RGB32);
  spread.fill(Qt::green);
  struct Shown {
    int kind, step, last;
    QRgb left, right;  // the pane's colour at the middle of each half
  };
  std::vector<Shown> shown;
  QObject::connect(&pane, &CCompositionPreview::frameShown, &pane, [&](int kind, int step, int last) {
    const QImage now = ac::test::GrabWidget(&pane);
    shown.push_back({kind, step, last, now.pixel(100, 150) | 0xFF000000, now.pixel(300, 150) | 0xFF000000});
  });
  QSignalSpy caughtUp(&pane, &CCompositionPreview::caughtUp);
  pane.ShowPreview(6, cover);
  EXPECT_TRUE(pane.IsPlaying());
  ASSERT_TRUE(caughtUp.wait(20000));
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.front().step, 0);
  EXPECT_EQ(shown.back().step, 15) << "the cover opened";
  EXPECT_EQ(shown.back().right, QColor(Qt::blue).rgb());

  shown.clear();
  caughtUp.clear();
  pane.ShowPreview(5, spread);
  ASSERT_TRUE(caughtUp.wait(20000));
  ASSERT_GE(shown.size(), 5u) << "the turn played frame by frame";
  EXPECT_EQ(shown.front().kind, 6);
  EXPECT_EQ(shown.front().step, 0);
  EXPECT_EQ(shown.front().last, 30);
  EXPECT_EQ(shown.front().left, 0xFF000000u) << "nothing beside the closed front cover";
  EXPECT_EQ(shown.front().right, QColor(Qt::blue).rgb());
  EXPECT_EQ(shown.back().step, 30);
  EXPECT_EQ(shown.back().left, QColor(Qt::green).rgb());
  EXPECT_EQ(shown.back().right, QColor(Qt::green).rgb());
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i].step, shown[i - 1].step);
  EXPECT_EQ(pane.QueuedPreviews(), 1u);  // the first spread waits for the next
  EXPECT_FALSE(pane.IsPlaying());
}

TEST_F(CompositionDlgTest, CancelAsksAndNoCarriesOn) {
  CCompositionDlg dlg(Job(6, 80));
  dlg.open();
  QTRY_VERIFY_WITH_TIMEOUT(!dlg.PreviewPane()->IsLoading(), 20000);
  ac::test::GrabToPng(&dlg, ac::test::ShotsFolder(), QStringLiteral("composition_dialog"));
  m_prompter.QueueAnswer(IDNO);
  QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_TRUE(m_prompter.Messages()[0].text.contains(QStringLiteral("編集画面に戻ります")));
  QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 120000);  // the page turns still to come play first
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(CompositionDlgTest, CancelYesUnwindsAndRemovesTheFolder) {
  const CompositionJob job = Job(8, 100);
  CCompositionDlg dlg(job);
  dlg.open();
  QTRY_VERIFY_WITH_TIMEOUT(!dlg.PreviewPane()->IsLoading(), 20000);
  m_prompter.QueueAnswer(IDYES);
  dlg.reject();  // Esc and the close box ask the same question
  QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 30000);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_TRUE(dlg.Result().cancelled);
  EXPECT_FALSE(QDir(job.folder).exists());
  EXPECT_EQ(m_prompter.Messages().size(), 1u);  // the question only, no error
}

TEST_F(CompositionDlgTest, AnUploadFailureIsShownAndEndsTheWindow) {
  m_service.Script("/photobook/upload.php", standin::Failure{.garbage = true}, -1);
  CCompositionDlg dlg(Job(2, 0));
  dlg.showMinimized();  // a minimised window does not hold the order up
  QTRY_VERIFY_WITH_TIMEOUT(dlg.result() == QDialog::Rejected && !dlg.isVisible(), 30000);
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  // The cover's files take any reply; the first page is refused twice: the
  // service could not take the order now.
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadStringResource(64020));
}

// The system reports itself offline: nothing is sent and the window shows
// the offline text alone.
TEST_F(CompositionDlgTest, OfflineTheWindowSaysSoAndSendsNothing) {
  SetSystemConnectionQuery([](unsigned* flags) {
    *flags = kConnectionOffline;
    return true;
  });
  CCompositionDlg dlg(Job(2, 0));
  dlg.open();
  QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 30000);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  ASSERT_EQ(m_prompter.Messages().size(), 1u);
  EXPECT_EQ(m_prompter.Messages()[0].text, LoadStringResource(359));
  EXPECT_TRUE(m_service.Requests().empty());
}
