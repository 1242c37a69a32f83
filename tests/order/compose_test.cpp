// The composition worker against the stand-in: the files of a whole small
// book, their upload order, pause, cancel, faults, and drawing on several
// cores, and the guide markings of the previews.
#include "order/CompositionWorker.h"
#include "order/OrderTexts.h"

#include "model/page/CartItem.h"
#include "model/page/PageEditor.h"
#include "platform/Log.h"
#include "services/catalog/BookGeometry.h"
#include "services/catalog/GuideTables.h"
#include "services/core/StringTable.h"
#include "services/image/JpegCheck.h"
#include "services/image/JpegCodec.h"
#include "services/net/Connectivity.h"
#include "services/net/MultipartPost.h"
#include "services/net/ServiceAddress.h"
#include "tests/order/OrderServiceFixture.h"
#include "tests/support/CustomersFolder.h"
#include "tests/support/ResidentPeak.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

using namespace ac;
using ac::standin::Canned;
using ac::standin::Failure;
using ac::test::kUploadPath;

namespace {

// Draws each unit in its own colour, slowly when asked, and counts how many
// units are drawn at once.
class FakeAlbum : public IOrderAlbum {
public:
  explicit FakeAlbum(int units, int delayMs = 0, int failUnit = -1)
      : m_units(units), m_delayMs(delayMs), m_failUnit(failUnit) {}
  int UnitCount() const override { return m_units; }
  std::unique_ptr<IUnitPictures> LoadAhead(int) const override { return nullptr; }
  bool DrawUnit(int unit, QPainter& painter, QSize size, IUnitPictures*) const override {
    const int now = ++m_active;
    int seen = m_maxActive.load();
    while (now > seen && !m_maxActive.compare_exchange_weak(seen, now)) {}
    if (m_delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
    // Until two draws have run side by side, a draw waits for the second one
    // (bounded): a slow or loaded machine may otherwise finish each draw
    // before the next worker starts. A worker that draws alone still shows;
    // once one wait has run out, no later draw waits again.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_waitForOverlap.load() && m_maxActive.load() < 2) {
      if (std::chrono::steady_clock::now() >= until) {
        m_waitForOverlap = false;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    painter.fillRect(QRect(QPoint(0, 0), size), QColor::fromHsv((unit * 40) % 360, 200, 200));
    painter.fillRect(QRect(10, 10, size.width() / 3, size.height() / 3), Qt::blue);
    --m_active;
    return unit != m_failUnit;
  }
  int MaxActive() const { return m_maxActive.load(); }
  // Set before the worker starts.
  void WaitForOverlap() { m_waitForOverlap = true; }

private:
  int m_units, m_delayMs, m_failUnit;
  mutable std::atomic<bool> m_waitForOverlap{false};
  mutable std::atomic<int> m_active{0}, m_maxActive{0};
};

class ComposeTest : public ac::test::OrderServiceFixture {
protected:
  void SetUp() override {
    OrderServiceFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ac::test::WriteFile(m_dir.File("albumcraft.xml"), "<album/>"));
    ASSERT_TRUE(ac::test::WriteFile(m_dir.File("albumcraft.log"), "start member M-SECRET-1\nend\n"));
  }
  void TearDown() override {
    OrderServiceFixture::TearDown();
    CLog::ClearSecrets();
  }
  // A small book: cover and `spreads` spreads of 240 x 120 pixels.
  CompositionJob Job(int coverType, int spreads, std::shared_ptr<const IOrderAlbum> album = nullptr) {
    CompositionJob job;
    OrderPlanInput& in = job.plan;
    in.bookType = 6;
    in.coverType = coverType;
    in.sessionId = "S77";
    in.page = QSize(240, 120);
    in.cover = coverType == kHardCover ? QSize(260, 130) : QSize(240, 120);
    in.margins = {6, 8, 10, 12};
    in.spineLimit = 20;
    if (coverType != kNoCover) in.units.push_back({kCover, 1, 12});
    if (coverType == kHardCover) in.units.push_back({kInsideFront, 0, 0});
    for (int i = 0; i < spreads; ++i) in.units.push_back({kSpread, 2, 0});
    if (coverType == kHardCover) in.units.push_back({kInsideBack, 0, 0});
    job.decor.topMm = 2;
    job.decor.bottomMm = 2;
    job.decor.color = "10,20,30";
    job.decor.pageCount = 2 * spreads;
    job.decor.spineRows = {{10, "1,2,3"}, {40, "4,5,6"}};
    job.decor.coverId = coverType == kHardCover ? "C1" : "";
    job.folder = m_dir.File("Composition");
    job.target = {BaseUrl(), QString::fromStdString(kUploadPath), "U", "M-SECRET-1", "S77"};
    job.albumXmlPath = m_dir.File("albumcraft.xml");
    job.logPath = m_dir.File("albumcraft.log");
    job.logFolder = m_dir.File("logs");
    job.secrets = {"M-SECRET-1"};
    job.album = album ? album : std::make_shared<FakeAlbum>(int(in.units.size()));
    return job;
  }
  // The registration of the jobs' orders on this stand-in.
  OrderRegistration Registration() const {
    OrderRegistration reg;
    reg.server = BaseUrl();
    reg.dbUpdateUrl = BaseUrl() + "/photobook/dbupdate.php";
    reg.record = {"M", "U", "S77", 1, 0, 24, 8, false, {}, {}, {}};
    return reg;
  }
  // The remote names of the uploads, in the order they arrived.
  QStringList Uploaded() const {
    QStringList names;
    for (const auto& rq : Posts(kUploadPath)) {
      const auto at = rq.body.find("filename=\"");
      if (at == std::string::npos) continue;
      const auto end = rq.body.find('"', at + 10);
      names << QString::fromStdString(rq.body.substr(at + 10, end - at - 10));
    }
    return names;
  }
  static CompositionResult RunToEnd(CompositionWorker& worker) {
    worker.Start();
    EXPECT_TRUE(worker.Wait(60000));
    return worker.Result();
  }
};

// The JFIF density of a file in dpi, 0 when it names none.
int jfifDpi(const QByteArray& b) {
  if (b.size() < 18 || b.mid(6, 5) != QByteArray("JFIF\0", 5) || b[13] != 1) return 0;
  return (uchar(b[14]) << 8) | uchar(b[15]);
}

}  // namespace

// A log grown to 300 MB (an older build never cut it) goes up as its newest
// whole lines, no more than the bound, masked; and the order costs the
// memory it costs with a small log, but for the bounded copy going up: as
// much as with a log of 6 MB, for the copy is read a piece at a time.
TEST_F(ComposeTest, AHugeLogGoesUpAsItsNewestLines) {
  const auto order = [&](double* growthMb) {
    m_service.ClearRequests();
    CompositionWorker worker(Job(kSoftCover, 2), {});
    const ac::test::ResidentPeak peak;
    const CompositionResult r = RunToEnd(worker);
    *growthMb = peak.GrowthMb();
    return r;
  };
  double small = 0;
  ASSERT_TRUE(order(&small).ok);  // the first order of the process warms up what any order takes
  ASSERT_TRUE(order(&small).ok);
  // 6 MB of lines; then the same after the log's first line and a hole of
  // zero bytes that make it 300 MB.
  constexpr int kLines = 60000;
  QByteArray tail;
  for (int i = 0; i < kLines; ++i)
    tail += QStringLiteral("line %1 member M-SECRET-1 ").arg(i, 6, 10, QChar(u'0')).toUtf8() + QByteArray(64, 'y') + '\n';
  const QString path = m_dir.File("albumcraft.log");
  ASSERT_TRUE(ac::test::WriteFile(path, tail));
  double sixMb = 0;
  ASSERT_TRUE(order(&sixMb).ok);
  {
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_GT(log.write("FIRST-LINE member M-SECRET-1\n"), 0);
    ASSERT_TRUE(log.resize((qint64(300) << 20) - tail.size()));
    ASSERT_TRUE(log.seek(log.size()));
    ASSERT_EQ(log.write(tail), tail.size());
  }
  double huge = 0;
  const CompositionResult r = order(&huge);
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_LT(huge, sixMb + 8) << "with a log of 6 MB " << sixMb << " MB";
  EXPECT_LT(huge, small + 32) << "with a small log " << small << " MB";
  const QByteArray copy = ac::test::ReadFile(m_dir.File("logs/albumcraft_S77.log"));
  EXPECT_LE(copy.size(), kLogCopyBytes);
  EXPECT_GT(copy.size(), kLogCopyBytes * 9 / 10) << "as much as the bound holds, less what the masks took";
  EXPECT_TRUE(copy.startsWith("line ")) << "whole lines";
  EXPECT_TRUE(copy.endsWith(QStringLiteral("line %1 member **** ").arg(kLines - 1, 6, 10, QChar(u'0')).toUtf8() +
                            QByteArray(64, 'y') + '\n'));
  EXPECT_FALSE(copy.contains("M-SECRET-1"));
  EXPECT_FALSE(copy.contains("FIRST-LINE"));
  bool sent = false;
  for (const auto& rq : Posts(kUploadPath)) {
    if (rq.body.find("filename=\"albumcraft_S77.log\"") == std::string::npos) continue;
    sent = true;
    EXPECT_LT(rq.body.size(), size_t(kLogCopyBytes) + 4096) << "the copy is what goes up";
  }
  EXPECT_TRUE(sent);
}

TEST_F(ComposeTest, WholeBookGoesUpInTheDesignedOrder) {
  for (int coverType : {int(kSoftCover), int(kHardCover), int(kNoCover)}) {
    SCOPED_TRACE(coverType);
    m_service.ClearRequests();
    CompositionJob job = Job(coverType, 3);
    const OrderPlanInput plan = job.plan;
    std::vector<int> previews;
    CompositionProgress last;
    std::mutex m;
    CompositionWorker worker(job, {[&](const CompositionProgress& p) {
                                     std::lock_guard lock(m);
                                     last = p;
                                   },
                                   [&](int kind, const QImage& img) {
                                     std::lock_guard lock(m);
                                     previews.push_back(kind);
                                     EXPECT_FALSE(img.isNull());
                                   },
                                   nullptr});
    const CompositionResult r = RunToEnd(worker);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(last.compDone, last.compTotal);  // the plan counts every step and upload
    EXPECT_EQ(last.sendDone, last.sendTotal);
    QStringList expected;
    std::vector<PlannedFile> all = PlanCoverFiles(plan);
    const auto pages = PlanPageFiles(plan);
    all.insert(all.end(), pages.begin(), pages.end());
    for (const PlannedFile& f : all) {
      expected << f.name;
      const QByteArray bytes = ac::test::ReadFile(QDir(job.folder).filePath(f.name));
      JpegHeader header;
      ASSERT_TRUE(ReadJpegHeader(bytes, &header)) << f.name.toStdString();
      EXPECT_EQ(QSize(header.width, header.height), f.size) << f.name.toStdString();
      if (f.dpi == 300) {
        EXPECT_EQ(jfifDpi(bytes), 300);
      }
    }
    expected << "S77.jpg" << "albumcraft_S77.xml" << "albumcraft_S77.log";
    EXPECT_EQ(Uploaded(), expected);
    EXPECT_EQ(r.transNum, coverType == kHardCover ? 5 : 3);
    EXPECT_EQ(r.pageFiles.size(), r.transNum);
    EXPECT_TRUE(QFile::exists(QDir(job.folder).filePath("S77.jpg")));  // kept after success
    const QByteArray log = ac::test::ReadFile(m_dir.File("logs/albumcraft_S77.log"));
    EXPECT_TRUE(log.contains("end"));
    EXPECT_FALSE(log.contains("M-SECRET-1"));
    ASSERT_FALSE(previews.empty());
    if (coverType != kNoCover) {
      EXPECT_EQ(previews.front(), 6);
    }
    EXPECT_EQ(previews.back(), coverType == kNoCover ? 9 : 10);
    QDir(job.folder).removeRecursively();
  }
}

TEST_F(ComposeTest, NothingIsPrintedWithoutAValidSessionOrCoverId) {
  CompositionJob noId = Job(kHardCover, 1);
  noId.decor.coverId.clear();
  CompositionWorker a(noId, {});
  EXPECT_EQ(RunToEnd(a).failure, kCompCoverId);
  CompositionJob badSession = Job(kSoftCover, 1);
  badSession.plan.sessionId = "../x";
  CompositionWorker b(badSession, {});
  EXPECT_EQ(RunToEnd(b).failure, kCompSession);
  EXPECT_TRUE(Uploaded().isEmpty());
  EXPECT_FALSE(QDir(noId.folder).exists());
}

TEST_F(ComposeTest, FaultsStopTheOrderAndRemoveTheFolder) {
  struct Case {
    const char* name;
    std::optional<Failure> failure;
    int code;
  };
  const Case cases[] = {
      {"dropped", Failure{.dropAfterBytes = 3}, kUploadSend},
      {"slow", Failure{.delayMs = 3000}, kUploadSend},
      {"server error", Failure{.status = 503}, kUploadRefused},  // the unit's slide, sent twice, is refused
      {"garbage", Failure{.garbage = true}, kUploadRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_service.ClearScripts();
    m_service.Script(kUploadPath, *c.failure, -1);
    CompositionJob job = Job(kNoCover, 2);
    CompositionWorker worker(job, {});
    const CompositionResult r = RunToEnd(worker);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, kCompPage);
    EXPECT_EQ(r.uploadCode, c.code);
    EXPECT_FALSE(QDir(job.folder).exists());
  }
  m_service.ClearScripts();  // canned answers too
  m_service.SetCanned(kUploadPath, Canned{200, "TRANSRES=1"});
  {
    // Refused: nothing listens; the upload is tried twice, then the order stops.
    CompositionJob job = Job(kNoCover, 2);
    job.target.server = RefusingAddress();
    CompositionWorker worker(job, {});
    const CompositionResult r = RunToEnd(worker);
    EXPECT_EQ(r.uploadCode, kUploadRequest);
    EXPECT_FALSE(QDir(job.folder).exists());
  }
  {
    CompositionJob job = Job(kSoftCover, 2, std::make_shared<FakeAlbum>(3, 0, 2));
    CompositionWorker worker(job, {});
    const CompositionResult r = RunToEnd(worker);
    EXPECT_EQ(r.failure, kCompPage) << r.message.toStdString();
  }
  {
    // The pages draw while the cover does; a failed cover stops them before
    // anything goes up.
    m_service.ClearRequests();
    CompositionJob job = Job(kSoftCover, 3, std::make_shared<FakeAlbum>(4, 0, 0));
    CompositionWorker worker(job, {});
    EXPECT_EQ(RunToEnd(worker).failure, kCompCover);
    EXPECT_TRUE(Uploaded().isEmpty());
    EXPECT_FALSE(QDir(job.folder).exists());
  }
  {
    CompositionJob job = Job(kSoftCover, 1);
    job.albumXmlPath = m_dir.File("missing.xml");
    CompositionWorker worker(job, {});
    EXPECT_EQ(RunToEnd(worker).failure, kCompAlbumXml);
    EXPECT_FALSE(QDir(job.folder).exists());
  }
}

// The folders the order clears or removes, each a symbolic link to a folder
// of the customer's: the order goes on in a folder of its own in the link's
// place (the log's copy goes up from it), and the customer's folder keeps
// every file, nothing of the order written beside them, whether the order
// went or failed.
TEST_F(ComposeTest, NoFolderOfTheCustomersIsClearedThroughALink) {
  struct Case {
    const char* name;
    bool logFolder;  // else the order's folder
    bool fails;
  };
  const Case cases[] = {
      {"the log copy's folder", true, false},
      {"the order's folder, the order sent", false, false},
      {"the order's folder, the order failed", false, true},
  };
  const QString customers = m_dir.File("customers");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_service.ClearScripts();  // canned answers too
    m_service.SetCanned(kUploadPath, Canned{200, "TRANSRES=1"});
    m_service.ClearRequests();
    if (c.fails) m_service.Script(kUploadPath, Failure{.status = 503}, -1);
    CompositionJob job = Job(kNoCover, 2);
    const QString linked = c.logFolder ? job.logFolder : job.folder;
    ASSERT_NO_FATAL_FAILURE(ac::test::MakeCustomersFolder(customers));
    ASSERT_NO_FATAL_FAILURE(ac::test::LinkInPlace(linked, customers));
    CompositionWorker worker(job, {});
    const CompositionResult r = RunToEnd(worker);
    EXPECT_EQ(r.ok, !c.fails) << r.message.toStdString();
    ac::test::ExpectCustomersFolderWhole(customers);
    EXPECT_FALSE(QFileInfo(linked).isSymLink());
    if (!c.fails) {
      EXPECT_TRUE(Uploaded().contains("albumcraft_S77.log"));
      EXPECT_TRUE(QFile::exists(QDir(job.logFolder).filePath("albumcraft_S77.log")));
      EXPECT_TRUE(QFile::exists(QDir(job.folder).filePath("S77.jpg")));
    }
    for (const QString& folder : {job.folder, job.logFolder, customers}) QDir(folder).removeRecursively();
  }
}

TEST_F(ComposeTest, PauseHoldsAndCancelUnwinds) {
  auto album = std::make_shared<FakeAlbum>(9, 30);
  CompositionJob job = Job(kSoftCover, 8, album);
  job.threads = 2;
  std::atomic<int> steps{0};
  CompositionWorker worker(job, {[&](const CompositionProgress&) { ++steps; }, nullptr, nullptr});
  worker.Start();
  while (steps.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  worker.Pause();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the running step reach its check point
  const int held = steps.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(steps.load(), held);
  EXPECT_FALSE(worker.Finished());
  worker.Resume();
  while (steps.load() < held + 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  worker.Cancel();
  ASSERT_TRUE(worker.Wait(30000));
  const CompositionResult r = worker.Result();
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(QDir(job.folder).exists());
}

TEST_F(ComposeTest, CancelWhilePausedAndDestroyWhileRunning) {
  {
    CompositionJob job = Job(kSoftCover, 4, std::make_shared<FakeAlbum>(5, 20));
    CompositionWorker worker(job, {});
    worker.Pause();
    worker.Start();
    worker.Cancel();
    ASSERT_TRUE(worker.Wait(30000));
    EXPECT_TRUE(worker.Result().cancelled);
  }
  {
    // The dialog closing: the destructor cancels and waits, never kills.
    CompositionJob job = Job(kSoftCover, 4, std::make_shared<FakeAlbum>(5, 20));
    auto worker = std::make_unique<CompositionWorker>(job, CompositionCallbacks{});
    worker->Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    worker.reset();
    EXPECT_FALSE(QDir(job.folder).exists());
  }
}

TEST_F(ComposeTest, PagesAreDrawnOnSeveralCoresInOrder) {
  // Each unit drawn holds a print-size canvas: by default one at a time
  // (a unit takes it with its photos loaded), never more than asked for.
  struct Case {
    int threads, least, most;
  };
  for (const Case c : {Case{0, 1, 1}, Case{4, 2, 4}}) {
    SCOPED_TRACE(c.threads);
    m_service.ClearRequests();
    auto album = std::make_shared<FakeAlbum>(9, 40);
    if (c.least > 1) album->WaitForOverlap();
    CompositionJob job = Job(kSoftCover, 8, album);
    job.threads = c.threads;
    CompositionWorker worker(job, {});
    ASSERT_TRUE(RunToEnd(worker).ok);
    EXPECT_GE(album->MaxActive(), c.least);
    EXPECT_LE(album->MaxActive(), c.most);
    const QStringList up = Uploaded();
    QStringList pages;
    for (const QString& n : up)
      if (n.startsWith("Keepsake")) pages << n;
    EXPECT_EQ(pages, (QStringList{"Keepsake1.jpg", "Keepsake3.jpg", "Keepsake5.jpg", "Keepsake7.jpg", "Keepsake9.jpg",
                                  "Keepsake11.jpg", "Keepsake13.jpg", "Keepsake15.jpg"}));
  }
}

TEST(RemainingTimeEstimate, RunningMaximaNeverFallForAFastStep) {
  RemainingTime t;
  CompositionProgress p{0, 10, 0, 10, 0};
  EXPECT_EQ(t.Estimate(5, 1, p), -1);
  p.compDone = 2;
  p.sendDone = 1;
  // 4 s composing over 2 steps, 1 s uploading over 1: 8 steps x 2 + 9 x 1.
  EXPECT_EQ(t.Estimate(5, 1, p), 25);
  p.compDone = 4;
  p.sendDone = 2;
  EXPECT_EQ(t.Estimate(5.5, 1, p), 6 * 2 + 8 * 1);  // faster now, but the maxima hold
  p.sendDone = 10;
  p.compDone = 10;
  EXPECT_EQ(t.Estimate(9, 2, p), 0);
}

namespace {
// Draws every unit white, so that only the cover's own marks show.
class WhiteAlbum : public IOrderAlbum {
public:
  int UnitCount() const override { return 3; }
  std::unique_ptr<IUnitPictures> LoadAhead(int) const override { return nullptr; }
  bool DrawUnit(int, QPainter& painter, QSize size, IUnitPictures*) const override {
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    return true;
  }
};
}  // namespace

TEST_F(ComposeTest, CoverBandsSpineAndLabel) {
  {
    CompositionJob job = Job(kSoftCover, 1, std::make_shared<WhiteAlbum>());
    QImage art;
    QString error;
    const QImage canvas = DrawCoverCanvas(job, [&art](const QImage& a) { art = a.copy(); }, &error);
    ASSERT_FALSE(canvas.isNull()) << error.toStdString();
    EXPECT_EQ(canvas.size(), QSize(6 + 240 + 10 + 20, 8 + 120 + 12));
    EXPECT_EQ(art.size(), QSize(252, 120));
    // No black ground left: not in the margins, not in the spine room the book does not use.
    for (int x = 0; x < canvas.width(); ++x)
      ASSERT_EQ(canvas.pixelColor(x, canvas.height() / 2), QColor(Qt::white)) << x;
    for (int y = 0; y < canvas.height(); ++y)
      ASSERT_EQ(canvas.pixelColor(canvas.width() - 1, y), QColor(Qt::white)) << y;
    EXPECT_EQ(canvas.pixelColor(6 + 125, 8 + 10), QColor(10, 20, 30));  // the spine part of the top band
    EXPECT_EQ(canvas.pixelColor(6 + 125, 8 + 30), QColor(Qt::white));   // below the band: the artwork
    job.decor.color.clear();
    EXPECT_EQ(DrawCoverCanvas(job, {}, &error).pixelColor(6 + 125, 8 + 10), QColor(Qt::white));
  }
  {
    CompositionJob job = Job(kHardCover, 1, std::make_shared<WhiteAlbum>());
    job.decor.pageCount = 6;  // the first spine row reaching six pages: 1,2,3
    QString error;
    const QImage canvas = DrawCoverCanvas(job, {}, &error);
    ASSERT_FALSE(canvas.isNull()) << error.toStdString();
    EXPECT_EQ(canvas.pixelColor(0, 30), QColor(Qt::white));  // the edges stretched over the margins
    EXPECT_EQ(canvas.pixelColor(canvas.width() - 1, 30), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(6 + 130 + 5, 10), QColor(1, 2, 3));
    // The label: black text on its white box in the lower band of the back.
    int dark = 0;
    for (int y = canvas.height() - 118; y < canvas.height(); ++y)
      for (int x = 6 + 130; x < canvas.width(); ++x)
        if (qGray(canvas.pixel(x, y)) < 64) ++dark;
    EXPECT_GT(dark, 50);
    job.decor.spineRows.clear();
    EXPECT_FALSE(DrawCoverCanvas(job, {}, &error).isNull());
  }
  {
    CompositionJob job = Job(kSoftCover, 1, std::make_shared<WhiteAlbum>());
    job.plan.units.front().spineWidth = 21;  // wider than the limit
    QString error;
    EXPECT_TRUE(DrawCoverCanvas(job, {}, &error).isNull());
    job.plan.units.front().spineWidth = 0;
    EXPECT_TRUE(DrawCoverCanvas(job, {}, &error).isNull());
  }
}

namespace {
struct AtExit {
  std::function<void()> f;
  ~AtExit() { f(); }
};

// Paints every unit in one saturated colour, so that grey markings stand out.
const QColor kPlain(40, 150, 230);
class PlainAlbum : public IOrderAlbum {
public:
  explicit PlainAlbum(int units) : m_units(units) {}
  int UnitCount() const override { return m_units; }
  std::unique_ptr<IUnitPictures> LoadAhead(int) const override { return nullptr; }
  bool DrawUnit(int, QPainter& painter, QSize size, IUnitPictures*) const override {
    painter.fillRect(QRect(QPoint(0, 0), size), kPlain);
    return true;
  }

private:
  int m_units;
};

int DistanceFromPlain(QRgb c) {
  return std::max({std::abs(qRed(c) - kPlain.red()), std::abs(qGreen(c) - kPlain.green()),
                   std::abs(qBlue(c) - kPlain.blue())});
}
int Spread(QRgb c) {
  return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
}
// Marked by a grey line: away from the plain colour and nearer to grey.
bool Greyed(QRgb c) { return DistanceFromPlain(c) > 20 && Spread(c) < Spread(kPlain.rgb()) - 30; }

// Centres of the runs of greyed pixels along row y from x0 to x1.
std::vector<double> GreyRuns(const QImage& picture, int y, int x0, int x1) {
  std::vector<double> centres;
  for (int x = x0; x < x1; ++x) {
    if (!Greyed(picture.pixel(x, y))) continue;
    const int start = x;
    while (x + 1 < x1 && Greyed(picture.pixel(x + 1, y))) ++x;
    centres.push_back((start + x) / 2.0);
  }
  return centres;
}

// Every pixel of rect within a JPEG's noise of the plain colour.
bool PlainIn(const QImage& picture, const QRect& rect) {
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (DistanceFromPlain(picture.pixel(x, y)) > 10) return false;
  return true;
}

// The hatching reaches all along each side of the bleed band: every
// stretch of three band widths along a side holds greyed pixels.
void ExpectHatchedBand(const QImage& picture, const RECT& bleed) {
  ASSERT_GT(std::min({bleed.left, bleed.top, bleed.right, bleed.bottom}), 1);
  const int w = picture.width(), h = picture.height();
  // (the band's inner edge left out: the clip's edge may blend it)
  const QRect sides[] = {QRect(0, 0, bleed.left - 1, h), QRect(w - bleed.right + 1, 0, bleed.right - 1, h),
                         QRect(0, 0, w, bleed.top - 1), QRect(0, h - bleed.bottom + 1, w, bleed.bottom - 1)};
  for (const QRect& side : sides) {
    const bool vertical = side.height() > side.width();
    const int length = vertical ? side.height() : side.width();
    const int stretch = 3 * int(std::max({bleed.left, bleed.top, bleed.right, bleed.bottom}));
    for (int from = 0; from + stretch <= length; from += stretch) {
      const QRect part = vertical ? QRect(side.left(), from, side.width(), stretch)
                                  : QRect(from, side.top(), stretch, side.height());
      int grey = 0;
      for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) grey += Greyed(picture.pixel(x, y)) ? 1 : 0;
      EXPECT_GT(grey, 0) << "no hatching in " << part.x() << "," << part.y() << " " << part.width() << "x"
                         << part.height();
    }
  }
}
}  // namespace

// The previews the composition hands on carry the guide markings (the
// hatched bleed band, the fold lines scaled from print pixels); the files
// written and uploaded, taken from the same pictures, carry none.
TEST_F(ComposeTest, PreviewsCarryTheGuideMarkingsAndTheFilesDoNot) {
  struct Case {
    int coverType;
    std::vector<int> coverFolds;  // print x of the cover's fold lines
  };
  // Wc 2400 and a spine of 200: the halves meet at 1200, the spine ends at
  // 1400, a hard cover's hinges lie 213 outside.
  // The hard cover's bleed comes from its guide row: 3 mm at the sides, 5 mm
  // at top and bottom.
  CGuideTables tables;
  tables.m_HardCover[6].m_fGuideLine = {3, 5, 3, 5};
  SetAppGuideTables(&tables);
  const AtExit noTables{[] { SetAppGuideTables(nullptr); }};
  for (const Case& c : {Case{kSoftCover, {1200, 1400}}, Case{kHardCover, {987, 1200, 1400, 1613}}}) {
    SCOPED_TRACE(c.coverType);
    m_service.ClearRequests();
    CompositionJob job = Job(c.coverType, 2);
    OrderPlanInput& in = job.plan;
    in.page = QSize(2400, 1200);
    in.cover = QSize(2400, 1200);
    in.spineLimit = 240;
    in.units.front().spineWidth = 200;
    job.album = std::make_shared<PlainAlbum>(int(in.units.size()));
    std::vector<std::pair<int, QImage>> previews;
    std::mutex m;
    CompositionWorker worker(job, {nullptr,
                                   [&](int kind, const QImage& img) {
                                     std::lock_guard lock(m);
                                     previews.emplace_back(kind, img.convertToFormat(QImage::Format_RGB32));
                                   },
                                   nullptr});
    const CompositionResult r = RunToEnd(worker);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_EQ(previews.size(), in.units.size());

    // The cover: Wc + spine print pixels wide.
    ASSERT_EQ(previews.front().first, 6);
    const QImage& cover = previews.front().second;
    ASSERT_FALSE(cover.isNull());
    const double coverScale = cover.width() / 2600.0;
    RECT bleed;
    GetBleedRect(in.bookType, kCover, in.coverType, float(coverScale), &bleed);
    ExpectHatchedBand(cover, bleed);
    std::vector<double> expected;
    for (int x : c.coverFolds) expected.push_back(x * coverScale);
    const std::vector<double> folds =
        GreyRuns(cover, cover.height() / 2, bleed.left + 2, cover.width() - bleed.right - 2);
    ASSERT_EQ(folds.size(), expected.size());
    for (size_t i = 0; i < folds.size(); ++i) EXPECT_NEAR(folds[i], expected[i], 1.5) << i;
    EXPECT_TRUE(PlainIn(cover, QRect(QPoint(bleed.left + 3, bleed.top + 3),
                                     QPoint(int(expected.front()) - 4, int(800 * coverScale)))));
    // The barcode's place on the back (x 641 to 980, ending 207 above the
    // bottom, higher by the bleed on a hard cover) shows on the cover's
    // preview and reduced pictures, never in its print file.
    const QRect barcode(641, 900, 339, 250);
    const auto scaled = [](const QRect& r, double k) {
      return QRect(int(r.x() * k), int(r.y() * k), std::max(1, int(r.width() * k)), std::max(1, int(r.height() * k)));
    };
    EXPECT_FALSE(PlainIn(cover, scaled(barcode, coverScale)));
    for (const char* name : {"slide_cover_S77.jpg", "thum_cover_S77.jpg"}) {
      const QImage reduced(QDir(job.folder).filePath(name));
      ASSERT_FALSE(reduced.isNull()) << name;
      EXPECT_FALSE(PlainIn(reduced, scaled(barcode, reduced.width() / 2600.0))) << name;
    }
    const QImage print(QDir(job.folder).filePath("cover_S77.jpg"));
    ASSERT_FALSE(print.isNull());
    EXPECT_TRUE(PlainIn(print, barcode.translated(in.margins.left, in.margins.top)));

    // Each spread or inside cover: one fold line in the middle.
    for (size_t u = 1; u < previews.size(); ++u) {
      SCOPED_TRACE(u);
      const QImage& page = previews[u].second;
      ASSERT_FALSE(page.isNull());
      ASSERT_LE(page.width(), 1200);
      const double scale = page.width() / 2400.0;
      GetBleedRect(in.bookType, in.units[u].pageType, in.coverType, float(scale), &bleed);
      ExpectHatchedBand(page, bleed);
      const std::vector<double> fold =
          GreyRuns(page, page.height() / 2, bleed.left + 2, page.width() - bleed.right - 2);
      ASSERT_EQ(fold.size(), 1u);
      EXPECT_NEAR(fold.front(), 1200 * scale, 1.5);
      const int top = bleed.top + 3, bottom = page.height() - bleed.bottom - 4, middle = page.width() / 2;
      EXPECT_TRUE(PlainIn(page, QRect(QPoint(bleed.left + 3, top), QPoint(middle - 4, bottom))));
      EXPECT_TRUE(PlainIn(page, QRect(QPoint(middle + 4, top), QPoint(page.width() - bleed.right - 4, bottom))));
    }

    // The files: no hatching, no fold line across any of them.
    std::vector<PlannedFile> files = PlanCoverFiles(in);
    const auto pages = PlanPageFiles(in);
    files.insert(files.end(), pages.begin(), pages.end());
    for (const PlannedFile& f : files) {
      const QImage picture(QDir(job.folder).filePath(f.name));
      ASSERT_FALSE(picture.isNull()) << f.name.toStdString();
      EXPECT_TRUE(PlainIn(picture, QRect(0, picture.height() / 2, picture.width(), 1))) << f.name.toStdString();
      EXPECT_TRUE(PlainIn(picture, QRect(0, 0, 1, picture.height()))) << f.name.toStdString();
    }
    // Nor the index sheet's thumbnails, which come from the pages' checks.
    const std::vector<QString> pageFiles(r.pageFiles.begin(), r.pageFiles.end());
    const auto layout = LayoutIndexSheet(in.bookType, in.coverType, in.page, pageFiles);
    ASSERT_TRUE(layout);
    const QImage sheet(QDir(job.folder).filePath("S77.jpg"));
    ASSERT_FALSE(sheet.isNull());
    const QSize thumb = layout->thumb;
    for (const QPoint& at : layout->places)
      EXPECT_TRUE(PlainIn(sheet, QRect(at.x() + 2, at.y() + thumb.height() / 2, thumb.width() - 4, 1)));
    QDir(job.folder).removeRecursively();
  }
}

TEST_F(ComposeTest, RegistrationAtTheEndOffTheGuiThread) {
  m_service.SetCanned("/photobook/dbupdate.php", Canned{200, "TRANSRES=1"});
  CompositionJob job = Job(kSoftCover, 3);
  OrderRegistration reg = Registration();
  job.registration = reg;
  CompositionWorker worker(job, {});
  const CompositionResult r = RunToEnd(worker);
  ASSERT_TRUE(r.ok);
  ASSERT_TRUE(r.registration);
  EXPECT_EQ(*r.registration, RegistrationOutcome::kRegistered);
  const auto posts = Posts("/photobook/dbupdate.php");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(standin::FormField(posts[0], "TransNum").value_or(""), "3");

  // A repeat order whose index copy fails is registered all the same.
  for (int status : {404, 500}) {
    SCOPED_TRACE(status);
    m_service.ClearRequests();
    m_service.SetCanned("/photobook/index_copy.php", Canned{status, "no"});
    CompositionJob repeat = Job(kSoftCover, 3);
    repeat.plan.repeatOrder = true;
    reg.repeatOrder = true;
    reg.oldSessionId = "OLD";
    repeat.registration = reg;
    CompositionWorker again(repeat, {});
    const CompositionResult rr = RunToEnd(again);
    ASSERT_TRUE(rr.registration);
    EXPECT_EQ(*rr.registration, RegistrationOutcome::kRegistered);
    EXPECT_TRUE(rr.ok);
    EXPECT_EQ(Posts("/photobook/index_copy.php").size(), 1u);
    EXPECT_EQ(Posts("/photobook/dbupdate.php").size(), 1u);
    EXPECT_EQ(Uploaded(), (QStringList{"front_cover_S77.jpg", "slide_cover_S77.jpg", "thum_cover_S77.jpg", "cover_S77.jpg"}));
    EXPECT_TRUE(QDir(repeat.folder).exists());
  }

  // A registration answered with an error status: the service could not
  // take the order now, which the customer reads in our own words.
  m_service.SetCanned("/photobook/dbupdate.php", Canned{503, "busy"});
  CompositionJob busy = Job(kSoftCover, 1);
  busy.registration = Registration();
  CompositionWorker third(busy, {});
  const CompositionResult rb = RunToEnd(third);
  ASSERT_TRUE(rb.registration);
  EXPECT_EQ(*rb.registration, RegistrationOutcome::kNotTaken);
  EXPECT_EQ(RegistrationErrorTexts(*rb.registration), QStringList{LoadStringResource(64021)});
}

// The used-material report goes to the service once the registration was
// accepted, and never after a refused one.
TEST_F(ComposeTest, UsedMaterialsAreReportedAfterTheRegistration) {
  struct Materials : IUsedMaterialAlbum {
    int PageCount() const override { return 1; }
    UsedMaterialPage Page(int) const override { return {{{"frame_rose.png", kImageTypeServerMaterial, 3}}, {"a/star.emf"}, {}, {}}; }
    QString NewSessionID() const override { return "S77"; }
  };
  SetServiceBase(BaseUrl());
  ResetConnectivityState();
  const std::string kReport = "/photobook/basket/sticker_used_list.php";
  OrderRegistration reg;
  reg.server = BaseUrl();
  reg.dbUpdateUrl = BaseUrl() + "/photobook/dbupdate.php";
  reg.record = {"M", "U", "S77", 1, 0, 24, 8, false, {}, {}, {}};
  reg.usedMaterials = std::make_shared<Materials>();
  for (const char* reply : {"TRANSRES=1", "TRANSRES=0"}) {
    SCOPED_TRACE(reply);
    m_service.ClearRequests();
    m_service.SetCanned("/photobook/dbupdate.php", Canned{200, reply});
    CompositionJob job = Job(kSoftCover, 1);
    job.registration = reg;
    CompositionWorker worker(job, {});
    const CompositionResult r = RunToEnd(worker);
    ASSERT_TRUE(r.registration);
    const bool accepted = *r.registration == RegistrationOutcome::kRegistered;
    EXPECT_EQ(accepted, reply[9] == '1');
    const auto reports = Posts(kReport);
    ASSERT_EQ(reports.size(), accepted ? 1u : 0u);
    if (!accepted) continue;
    EXPECT_EQ(reports[0].query, "sid=S77");
    EXPECT_EQ(standin::FormField(reports[0], "post_value[0]").value_or(""), "f,rose");
    EXPECT_EQ(standin::FormField(reports[0], "post_value[1]").value_or(""), "m,3");
    EXPECT_EQ(QString::fromStdString(standin::FormField(reports[0], "post_value[2]").value_or("")).trimmed(), "s,star");
    // after the registration
    const auto all = m_service.Requests();
    EXPECT_EQ(all.back().path, kReport);
  }
  SetServiceBase({});
  ResetConnectivityState();
}

// The index sheet drawn from the thumbnails the pages' checks keep is the
// sheet drawn from the page files themselves.
TEST(IndexSheet, ThumbnailsFromTheChecksDrawTheFilesSheet) {
  ac::test::TempFolder tmp;
  CompositionJob job;
  job.plan.bookType = 6;
  job.plan.coverType = kSoftCover;
  job.plan.page = QSize(1940, 668);
  QStringList files;
  std::vector<QImage> thumbnails;
  const auto layout = LayoutIndexSheet(6, kSoftCover, job.plan.page, std::vector<QString>(4));
  ASSERT_TRUE(layout);
  for (int i = 0; i < 4; ++i) {
    QImage page(job.plan.page, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(page.scanLine(y));
      for (int x = 0; x < page.width(); ++x) line[x] = qRgb((x * 7 + i * 50) & 255, (y * 5) & 255, ((x ^ y) + i * 30) & 255);
    }
    files << tmp.File(QStringLiteral("page%1.jpg").arg(i));
    ASSERT_TRUE(ac::test::WriteFile(files.back(), EncodeJpeg(page, 100)));
    QString report;
    QImage reduced;
    ASSERT_EQ(CheckJpeg(files.back(), &report, 1023, &reduced), 1);
    thumbnails.push_back(IndexThumbnail(reduced, layout->thumb));
    ASSERT_EQ(thumbnails.back().size(), layout->thumb);
  }
  thumbnails[2] = QImage();  // a page without one is decoded from its file
  const std::atomic<bool> stop{false};
  QString error;
  const QImage fromFiles = DrawIndexSheet(job, files, stop, &error);
  ASSERT_FALSE(fromFiles.isNull()) << error.toStdString();
  const QImage fromChecks = DrawIndexSheet(job, files, stop, &error, &thumbnails);
  ASSERT_FALSE(fromChecks.isNull()) << error.toStdString();
  EXPECT_TRUE(fromChecks == fromFiles);
  // And both are the sheet the pages give when scaled straight onto it.
  QImage direct = fromFiles.copy();
  {
    QPainter p(&direct);
    for (size_t k = 0; k < layout->places.size(); ++k)
      p.drawImage(QRect(layout->places[k], layout->thumb),
                  DecodeJpeg(ac::test::ReadFile(files[layout->drawn[k]]), layout->thumb));
  }
  EXPECT_TRUE(direct == fromFiles);
}

namespace {

// A page unit is drawn on a canvas that still holds the unit drawn before:
// it comes out as on a fresh white canvas, also the column an odd width
// leaves beside the two halves' background colours.
TEST(CartItemAlbumDrawing, AUsedCanvasGivesThePageOfAFreshOne) {
  CPageEditorData editor;
  auto page = std::make_shared<CCartItem>(&editor);
  page->m_PageType = PAGETYPE_SPREAD;
  page->SetBgColor(true, 0x2040C0);
  page->SetBgColor(false, 0xC08020);
  const CartItemAlbum album(&editor, {page});
  for (const int width : {100, 101}) {
    const QSize size(width, 40);
    auto drawOn = [&](QColor before) {
      QImage canvas(size, QImage::Format_RGB32);
      canvas.fill(before);
      QPainter p(&canvas);
      EXPECT_TRUE(album.DrawUnit(0, p, size, nullptr));
      p.end();
      return canvas;
    };
    const QImage fresh = drawOn(Qt::white), used = drawOn(Qt::black);
    EXPECT_EQ(used, fresh) << width;
    EXPECT_EQ(used.pixel(5, 20), qRgb(0xC0, 0x40, 0x20)) << width;
    EXPECT_EQ(used.pixel(width - 1, 20), width % 2 ? qRgb(255, 255, 255) : qRgb(0x20, 0x80, 0xC0)) << width;
  }
}

}  // namespace

// The order's customer-facing text never carries a library's words: no
// run of ASCII letters longer than a file name's extension or "Error".
static bool HoldsForeignWords(const QString& text, const QString& allowedName = {}) {
  QString rest = text;
  if (!allowedName.isEmpty()) rest.remove(allowedName);
  rest.remove(QStringLiteral("Error"));
  int run = 0;
  for (const QChar c : rest) {
    run = (c.unicode() < 128 && c.isLetter()) ? run + 1 : 0;
    if (run > 3) return true;
  }
  return false;
}

// Every file of the plan goes up, or the order is neither registered nor
// reported sent: a refused thumbnail, slide or index sheet stops it as a
// refused page does, and the customer is told which file in our own words.
TEST_F(ComposeTest, AnOrderIsSentOnlyWhenEveryFileOfItsPlanWentUp) {
  m_service.SetCanned("/photobook/dbupdate.php", Canned{200, "TRANSRES=1"});
  struct Case {
    const char* refused;
    int failure;
  };
  const Case cases[] = {
      {"front_cover_S77.jpg", kCompCover}, {"slide_cover_S77.jpg", kCompCover}, {"thum_cover_S77.jpg", kCompCover},
      {"slide_Keepsake3.jpg", kCompPage},  {"S77.jpg", kCompIndex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    m_service.ClearRequests();
    const std::string marker = std::string("filename=\"") + c.refused + "\"";
    m_service.SetHandler(kUploadPath, [marker](const standin::RecordedRequest& rq) {
      return rq.body.find(marker) != std::string::npos ? Canned{500, "down"} : Canned{200, "TRANSRES=1"};
    });
    CompositionJob job = Job(kSoftCover, 3);
    job.registration = Registration();
    CompositionWorker worker(job, {});
    const CompositionResult r = RunToEnd(worker);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, c.failure);
    EXPECT_EQ(r.fileName, c.refused);
    EXPECT_FALSE(r.registration) << "never registered";
    EXPECT_TRUE(Posts("/photobook/dbupdate.php").empty());
    EXPECT_FALSE(QDir(job.folder).exists());
    // Every file gets its second attempt before the order stops.
    int tries = 0;
    for (const auto& rq : Posts(kUploadPath)) tries += rq.body.find(marker) != std::string::npos ? 1 : 0;
    EXPECT_EQ(tries, 2);
    // The service would not take it: the customer reads that, that the book
    // is kept and to order later, never the file's name or support twice.
    EXPECT_EQ(r.uploadCode, kUploadRefused);
    const QString text = CompositionErrorText(r);
    EXPECT_EQ(text, LoadStringResource(64020));
    EXPECT_FALSE(text.contains(c.refused)) << text.toStdString();
    EXPECT_FALSE(HoldsForeignWords(text)) << text.toStdString();
  }
}

// The log's copy is no file of the print: a log that cannot be copied
// (removed while the program ran, something else at its name) or a copy the
// service does not take is passed over, logged, and the order goes through,
// registered and sent whole but for the copy.
TEST_F(ComposeTest, ALogThatCannotBeCopiedOrSentIsPassedOver) {
  m_service.SetCanned("/photobook/dbupdate.php", Canned{200, "TRANSRES=1"});
  const QString log = m_dir.File("albumcraft.log");
  const std::string marker = "filename=\"albumcraft_S77.log\"";
  struct Case {
    const char* what;
    std::function<void()> make;
    bool refused;  // the service refuses the copy
    int posts;     // the copy's posts
  };
  const Case cases[] = {
      {"the log removed", [&] { ASSERT_TRUE(QFile::remove(log)); }, false, 0},
      {"a folder at the log's name", [&] { ASSERT_TRUE(QFile::remove(log) && QDir().mkpath(log)); }, false, 0},
      {"the copy refused", [] {}, true, 2},
      {"the log as it is", [] {}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(log).removeRecursively();
    QFile::remove(log);
    ASSERT_TRUE(ac::test::WriteFile(log, "start member M-SECRET-1\nend\n"));
    ASSERT_NO_FATAL_FAILURE(c.make());
    m_service.ClearRequests();
    m_service.SetHandler(kUploadPath, [marker, refused = c.refused](const standin::RecordedRequest& rq) {
      return refused && rq.body.find(marker) != std::string::npos ? Canned{500, "down"} : Canned{200, "TRANSRES=1"};
    });
    CompositionJob job = Job(kSoftCover, 3);
    job.registration = Registration();
    std::vector<CompositionProgress> seen;
    std::mutex seenMutex;
    CompositionCallbacks cb;
    cb.progress = [&](const CompositionProgress& p) {
      std::lock_guard lock(seenMutex);
      seen.push_back(p);
    };
    CompositionWorker worker(job, cb);
    const CompositionResult r = RunToEnd(worker);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_TRUE(r.registration);
    EXPECT_EQ(*r.registration, RegistrationOutcome::kRegistered);
    EXPECT_EQ(Posts("/photobook/dbupdate.php").size(), 1u);
    int posts = 0;
    for (const auto& rq : Posts(kUploadPath)) posts += rq.body.find(marker) != std::string::npos ? 1 : 0;
    EXPECT_EQ(posts, c.posts);
    EXPECT_TRUE(Uploaded().contains("albumcraft_S77.xml"));
    EXPECT_TRUE(Uploaded().contains("S77.jpg"));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().sendDone, seen.back().sendTotal) << "the uploads' count ends full";
  }
}

// The plan of an ordinary order always holds every page unit; only a cover
// order of a soft cover or a book without cover sends none, and the book of
// a hard cover's cover order (built without spreads) sends its inside covers.
TEST(OrderPlan, AnOrdinaryPlanHoldsEveryPage) {
  struct Case {
    int coverType;
    bool repeat;
    std::vector<int> types;
    bool holds;
    size_t pageFiles;
  };
  const Case cases[] = {
      {kSoftCover, false, {kCover, kSpread, kSpread}, true, 4},
      {kHardCover, false, {kCover, kInsideFront, kSpread, kInsideBack}, true, 6},
      {kNoCover, false, {kSpread, kSpread, kSpread}, true, 6},
      {kSoftCover, true, {kCover, kSpread, kSpread}, true, 0},
      {kHardCover, true, {kCover, kInsideFront, kSpread, kInsideBack}, true, 6},
      {kSoftCover, false, {kCover}, false, 0},                      // no spread: nothing to print
      {kHardCover, false, {kCover, kInsideFront, kInsideBack}, false, 4},
      {kHardCover, true, {kCover, kInsideFront, kInsideBack}, true, 4},  // a cover order's book
      {kNoCover, true, {kCover}, true, 0},
      {kHardCover, true, {kCover}, false, 0},                       // the inside covers are missing
  };
  for (const Case& c : cases) {
    OrderPlanInput in;
    in.bookType = 6;
    in.coverType = c.coverType;
    in.sessionId = "S1";
    in.page = QSize(240, 120);
    in.cover = QSize(240, 120);
    in.repeatOrder = c.repeat;
    for (int t : c.types) in.units.push_back({t, 1, t == kCover ? 10 : 0});
    SCOPED_TRACE(testing::Message() << c.coverType << " repeat " << c.repeat << " units " << c.types.size());
    EXPECT_EQ(PlanHoldsEveryPage(in), c.holds);
    EXPECT_EQ(PlanPageFiles(in).size(), c.pageFiles);
  }
}

// While the system reports itself offline no upload, index copy or
// registration sends a request, and the customer is shown text 359.
TEST_F(ComposeTest, OfflineNothingIsSentAndTheCustomerIsToldSo) {
  m_service.SetCanned("/photobook/dbupdate.php", Canned{200, "TRANSRES=1"});
  SetOffline(true);
  CompositionJob job = Job(kSoftCover, 2);
  CompositionWorker worker(job, {});
  const CompositionResult r = RunToEnd(worker);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.offline);
  EXPECT_EQ(CompositionErrorText(r), LoadStringResource(359));
  EXPECT_TRUE(m_service.Requests().empty());

  OrderRegistration order;
  order.repeatOrder = true;
  order.server = BaseUrl();
  order.dbUpdateUrl = BaseUrl() + "/photobook/dbupdate.php";
  order.oldSessionId = "OLD";
  order.record = {"M", "U", "S77", 0, 0, 0, 0, false, {}, {}, {}};
  QString message;
  EXPECT_EQ(RegisterOrder(order, &message), RegistrationOutcome::kOffline);
  EXPECT_TRUE(m_service.Requests().empty());
  EXPECT_EQ(RegistrationErrorTexts(RegistrationOutcome::kOffline),
            (QStringList{LoadStringResource(359), LoadStringResource(313)}));
  SetOffline(false);
}

// A connection that fails during the order (nothing listens, or the reply
// is cut) is told in our own words: the connection failed, the book is
// kept, order again. curl's words go to the log only.
TEST_F(ComposeTest, ALostConnectionIsToldInOurOwnWords) {
  const QString lost = LoadStringResource(64000);
  ASSERT_FALSE(lost.isEmpty());
  {
    CompositionJob job = Job(kNoCover, 2);
    job.target.server = RefusingAddress();
    CompositionWorker worker(job, {});
    const CompositionResult r = RunToEnd(worker);
    EXPECT_TRUE(r.connectionLost);
    EXPECT_FALSE(r.message.isEmpty()) << "the library's words stay for the log";
    EXPECT_EQ(CompositionErrorText(r), lost);
  }
  {
    m_service.Script(kUploadPath, Failure{.dropAfterBytes = 3}, -1);
    CompositionJob job = Job(kSoftCover, 1);
    CompositionWorker worker(job, {});
    const CompositionResult r = RunToEnd(worker);
    EXPECT_EQ(CompositionErrorText(r), lost);
    m_service.ClearScripts();
  }
  m_service.SetCanned(kUploadPath, Canned{200, "TRANSRES=1"});
  OrderRegistration order;
  order.server = BaseUrl();
  order.dbUpdateUrl = RefusingAddress() + "/photobook/dbupdate.php";
  order.record = {"M", "U", "S77", 0, 0, 0, 0, false, {}, {}, {}};
  QString message;
  EXPECT_EQ(RegisterOrder(order, &message), RegistrationOutcome::kUnreachable);
  const QStringList texts = RegistrationErrorTexts(RegistrationOutcome::kUnreachable);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_FALSE(HoldsForeignWords(texts.front()));
  EXPECT_FALSE(texts.front().contains(QStringLiteral("サポートセンター")));
}
