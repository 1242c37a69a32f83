// The composition window offscreen: it runs the worker, shows progress and
// previews, asks before cancelling and ends with the worker's verdict.
#include "composition/CompositionDlg.h"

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

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <thread>

using namespace ac;
using ac::standin::Canned;
using ac::standin::StandInService;

namespace {

// Units in plain colours, each taking delayMs to draw; or noisy ones, whose
// files are as large as a photo's of their size.
class SlowAlbum : public IOrderAlbum {
public:
  SlowAlbum(int units, int delayMs, bool noisy = false) : m_units(units), m_delayMs(delayMs), m_noisy(noisy) {}
  int UnitCount() const override { return m_units; }
  std::unique_ptr<IUnitPictures> LoadAhead(int) const override { return nullptr; }
  bool DrawUnit(int unit, QPainter& painter, QSize size, IUnitPictures*) const override {
    std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
    if (!m_noisy) {
      painter.fillRect(QRect(QPoint(0, 0), size), QColor::fromHsv((unit * 50) % 360, 160, 230));
      return true;
    }
    QImage noise(size, QImage::Format_RGB32);
    QRandomGenerator random(quint32(unit + 1));
    for (int y = 0; y < noise.height(); ++y) {
      auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
      for (int x = 0; x < noise.width(); ++x) line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    painter.drawImage(0, 0, noise);
    return true;
  }

private:
  int m_units, m_delayMs;
  bool m_noisy;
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

// The page turns play while the files go up; once the order is registered
// the window ends at once, with the turns still to come not waited for.
TEST_F(CompositionDlgTest, EndsAtOnceWhenTheOrderIsRegistered) {
  constexpr int kSpreads = 10;
  CCompositionDlg dlg(Job(kSpreads, 0));
  int turnsStarted = 0, turnsAtTheEnd = -1, framesAfterTheEnd = 0;
  QObject::connect(dlg.PreviewPane(), &CCompositionPreview::frameShown, &dlg, [&](int, int step, int) {
    turnsStarted += step == 0;
    framesAfterTheEnd += turnsAtTheEnd >= 0;
  });
  QObject::connect(&dlg, &QDialog::finished, &dlg, [&] { turnsAtTheEnd = turnsStarted; });
  dlg.open();
  QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 120000);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(dlg.Result().ok);
  EXPECT_EQ(dlg.ProgressBar()->value(), dlg.ProgressBar()->maximum());
  EXPECT_TRUE(m_prompter.Messages().empty());
  // a dozen turns of a second or two each against ten tiny spreads composed
  // and sent to a local service: the order is through long before they end
  EXPECT_GE(turnsAtTheEnd, 1) << "the turns played while the files went up";
  EXPECT_LT(turnsAtTheEnd, kSpreads + 1) << "the window waited for the turns";
  QTest::qWait(300);
  EXPECT_EQ(framesAfterTheEnd, 0);
  EXPECT_FALSE(dlg.PreviewPane()->IsPlaying());
  EXPECT_EQ(dlg.PendingPreviews(), 0u);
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
  pane.SetLoadingMovie(ac::art::FileBytes(QStringLiteral("LOADING")));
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
  QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 120000);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// The status line changes as the order goes (its steps, the percentage, the
// time left) and grows long in a large font: the window keeps its width and
// the cancel button stays where the customer found it.
TEST_F(CompositionDlgTest, ALongStatusNeitherWidensTheWindowNorMovesCancel) {
  CCompositionDlg dlg(Job(6, 150));
  QFont large = dlg.font();
  large.setPixelSize(22);  // a large system font: the status texts are long
  dlg.setFont(large);
  dlg.open();
  QTRY_VERIFY_WITH_TIMEOUT(!dlg.StatusLabel()->text().isEmpty(), 20000);
  QApplication::processEvents();
  const int width = dlg.width();
  const QPoint cancel = dlg.CancelButton()->mapTo(&dlg, QPoint(0, 0));
  QSet<QString> seen;
  while (dlg.isVisible()) {
    const QLabel* status = dlg.StatusLabel();
    seen.insert(status->toolTip());
    EXPECT_EQ(dlg.width(), width) << status->toolTip().toStdString();
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->contentsRect().width())
        << "the line is cut to its room";
    EXPECT_EQ(dlg.CancelButton()->mapTo(&dlg, QPoint(0, 0)), cancel);
    if (HasFailure()) break;
    QTest::qWait(20);
  }
  EXPECT_GE(seen.size(), 3) << "the status changed as the order went";
  QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 120000);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// At the window's own size (a 1366-pixel screen gives it no more) the time
// left reads whole and says what it is: "残り予定時間：" and the time, beside
// the step and its percentage, which are not cut either.
TEST_F(CompositionDlgTest, TheTimeLeftIsNamedAndReadsWhole) {
  CCompositionDlg dlg(Job(12, 300));
  dlg.open();
  const QString name = LoadFormatString(64683, QString());
  auto remaining = [&dlg, &name]() -> const QLabel* {
    for (const QLabel* label : dlg.findChildren<QLabel*>())
      if (label->isVisible() && label->text().startsWith(name)) return label;
    return nullptr;
  };
  QTRY_VERIFY_WITH_TIMEOUT(remaining() != nullptr || !dlg.isVisible(), 60000);
  const QLabel* left = remaining();
  ASSERT_NE(left, nullptr) << "the time left was never shown";
  QApplication::processEvents();
  EXPECT_FALSE(left->text().contains(QChar(0x2026))) << left->text().toStdString();
  EXPECT_LE(left->fontMetrics().horizontalAdvance(left->text()), left->contentsRect().width()) << left->text().toStdString();
  EXPECT_TRUE(left->text().contains(QStringLiteral("秒"))) << left->text().toStdString();
  const QLabel* status = dlg.StatusLabel();
  EXPECT_FALSE(status->text().contains(QChar(0x2026))) << status->text().toStdString();
  EXPECT_EQ(dlg.width(), 800);
  ac::test::GrabToPng(&dlg, ac::test::ShotsFolder(), "composition_time_left");
  QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 120000);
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

// The disk of the composition folder runs full, at the cover or part way
// through the pages: the customer reads that the disk is full, which folder
// is on it and that the book is kept, never a failed page and the support
// centre; the order is not registered and nothing half written stays.
TEST_F(CompositionDlgTest, AFullDiskIsToldAsSuchWithItsFolder) {
  // What the whole order's files take, composed once where there is room.
  auto noisyJob = [this](const QString& folder) {
    CompositionJob job = Job(6, 0);
    job.album = std::make_shared<SlowAlbum>(7, 0, true);
    job.folder = folder;
    return job;
  };
  qint64 whole = 0;
  {
    CCompositionDlg dlg(noisyJob(m_dir.File("roomy")));
    dlg.open();
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 60000);
    ASSERT_TRUE(dlg.Result().ok);
    for (const QFileInfo& f : QDir(m_dir.File("roomy")).entryInfoList(QDir::Files)) whole += f.size();
  }
  struct Case {
    const char* name;
    qint64 room;          // bytes left free on the disk
    const char* failsAt;  // in the name of the file that finds no room: the cover, pages and slides are
                          // written on several threads at once, so which of them meets the full disk first varies
  };
  for (const Case& c : {Case{"no room", 0, ".jpg"}, Case{"room for half the order", whole / 2, ".jpg"}}) {
    SCOPED_TRACE(c.name);
    m_prompter.Clear();
    m_service.ClearRequests();
    ac::test::SmallDisk disk(m_dir.File(QStringLiteral("disk-%1").arg(c.room)), 2 * whole + (1 << 20));
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    const CompositionJob job = noisyJob(disk.Path() + "/Composition");
    ASSERT_TRUE(QDir().mkpath(job.folder));
    ASSERT_TRUE(disk.FillLeaving(c.room));
    CCompositionDlg dlg(job);
    dlg.open();
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 60000);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.Result().ok);
    EXPECT_TRUE(QFileInfo(dlg.Result().writeFile).fileName().contains(QLatin1String(c.failsAt)))
        << dlg.Result().writeFile.toStdString();
    ASSERT_EQ(m_prompter.Messages().size(), 1u);
    const QString text = m_prompter.Messages()[0].text;
    EXPECT_EQ(text, LoadFormatString(64030, QDir::toNativeSeparators(job.folder))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("空きがない"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ブックはそのまま残っています"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("サポートセンター"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("No space"))) << "a library's words go to the log only";
    for (const auto& rq : m_service.Requests()) EXPECT_NE(rq.path, "/photobook/order/dbupdate.php");
    EXPECT_FALSE(QDir(job.folder).exists());
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{".disk-filler"});
  }
}
