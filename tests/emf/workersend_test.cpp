// The program's end stops the pool's workers (ac::ShutDownWorkers): a
// metafile record's decode that a drawing gave up on, left to finish beside
// it, is stopped between two of its rows instead of running to its own time
// limit while the program waits to end. A program of its own: the pool is
// stopped once for the process.
#include "model/emf/CSCEMFdcRenderer.h"
#include "model/emf/DrawEMF.h"
#include "services/core/WorkerPool.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/HostilePictures.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

bool Near(QRgb a, QColor b) {
  return std::abs(qRed(a) - b.red()) <= 8 && std::abs(qGreen(a) - b.green()) <= 8 && std::abs(qBlue(a) - b.blue()) <= 8;
}

// The metafile drawn on a 100 x 100 page; its centre (*result: the drawing's).
QRgb Drawn(const QByteArray& emf, int* result, bool* outOfTime) {
  QImage page(100, 100, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::magenta);
  QPainter p(&page);
  *result = DrawEMFData(&p, emf, 0, QRectF(0, 0, 100, 100), nullptr, outOfTime);
  p.end();
  return page.pixel(50, 50);
}

TEST(WorkersEnd, ARecordDecodeADrawingGaveUpOnIsStopped) {
  if (ac::WorkerCount() < 2) GTEST_SKIP() << "no worker decodes beside the drawing on one core";
  const QColor green(40, 180, 60);
  ac::test::EmfBuilder b(100, 100);
  b.stretchPictureFile(0, 0, 100, 100, 3000, 3000, 5, ac::test::FlatPng(3000, 3000, green, true));
  const QByteArray emf = b.done();
  ClearDibCache();
  SetMetafilePlayTimeForTesting(300);
  // The first decode is held until the workers are being stopped (as a
  // decode on a busy machine outlives its drawing); later ones run at once.
  std::atomic<int> decodes{0};
  std::atomic<bool> heldUntilTheEnd{false};
  SetRecordDecodeHookForTesting([&] {
    if (decodes++ > 0) return;
    const QDeadlineTimer guard(60000);  // against a hang only: the test judges no time
    while (!ac::TaskStopping() && !guard.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    heldUntilTheEnd = ac::TaskStopping();
  });

  int result = -1;
  bool outOfTime = false;
  const QRgb cut = Drawn(emf, &result, &outOfTime);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(outOfTime) << "the drawing gave up on the decode";
  EXPECT_FALSE(Near(cut, green));

  ac::ShutDownWorkers();  // returns once the decode has ended
  EXPECT_TRUE(heldUntilTheEnd.load());
  EXPECT_EQ(ac::WorkerCount(), 1u) << "work runs on its caller from now on";

  // Stopped, not finished: nothing is kept for the record (neither its
  // picture nor a refusal), so the next drawing decodes it again, on its own
  // thread now, and draws it whole.
  SetMetafilePlayTimeForTesting(0);
  const QRgb whole = Drawn(emf, &result, &outOfTime);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(outOfTime);
  EXPECT_TRUE(Near(whole, green)) << std::hex << whole;
  EXPECT_EQ(decodes.load(), 2) << "the stopped decode left no picture behind";
  SetRecordDecodeHookForTesting({});
  ClearDibCache();
}

}  // namespace
