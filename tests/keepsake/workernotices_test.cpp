// What the layers without windows meet on a worker thread and the customer
// must hear -- an XML file that cannot be read, a service reply that cannot
// be stored, a photo's work copy the disk has no room for -- shown by the
// program's own boxes over the real main window: the worker goes on without
// waiting for the application's thread (which here does not turn its loop
// until the worker has ended), then one box each stands in front on the
// application's thread and takes a click on its OK.
#include "editor/NoticeTeller.h"
#include "services/core/StringTable.h"
#include "services/image/ImageFile.h"
#include "services/net/HttpClient.h"
#include "services/xml/XML.h"
#include "tests/keepsake/MainWindowFixture.h"
#include "tests/support/JpegFixtures.h"
#include "ui/dialogs/WidgetPrompter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <future>

namespace {

using ac::test::WriteFile;

// A box seen standing: its text, and whether it stood in front (the active
// modal window, taking the click).
struct BoxSeen {
  QString text;
  bool inFront = false;
};

class WorkerNotices : public ac::test::MainWindowTest {
protected:
  void SetUp() override {
    ac::SetPrompter(&m_prompter);
    OpenSmallBookFrame();
    ac::InstallNoticeTeller();  // as the program does
    m_boxes = std::make_unique<ac::WidgetPrompter>(m_frame.get());
    ac::SetPrompter(m_boxes.get());
  }
  void TearDown() override {
    ac::SetPrompter(nullptr);
    ac::test::MainWindowTest::TearDown();
    m_boxes.reset();
  }
  // Runs work on a thread of its own while this thread waits for it without
  // turning its loop; then turns the loop, a click on OK answering every box
  // that stands (inside the box's own loop), until none has come for a
  // while. The boxes seen, in order.
  std::vector<BoxSeen> RunAside(const std::function<void()>& work, bool* workerWaited) {
    auto done = std::async(std::launch::async, work);
    *workerWaited = done.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
    std::vector<BoxSeen> seen;
    QElapsedTimer quiet;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible() || box->buttons().isEmpty()) continue;
        seen.push_back({box->text(), QApplication::activeModalWidget() == box});
        QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
        quiet.restart();
        return;
      }
    });
    clicker.start(20);
    quiet.start();
    while (quiet.elapsed() < 1500) QApplication::processEvents(QEventLoop::AllEvents, 20);
    done.get();
    return seen;
  }
  std::unique_ptr<ac::WidgetPrompter> m_boxes;
  ac::test::TempFolder m_files;
};

TEST_F(WorkerNotices, AreShownOnceInFrontWithoutTheWorkerWaiting) {
  // an XML file whose markup breaks off
  const QString broken = m_files.File(QStringLiteral("broken.xml"));
  ASSERT_TRUE(WriteFile(broken, "<?xml version=\"1.0\"?><Data><Item>"));
  // a reply to store below a file standing where its folder should be
  ASSERT_TRUE(WriteFile(m_files.File(QStringLiteral("blocked")), "a file"));
  const QString replyPath = m_files.File(QStringLiteral("blocked/reply.xml"));
  ac::http::Result reply;
  reply.status = 200;
  reply.body = "<?xml version=\"1.0\"?><Data/>";
  // a photo and a work folder on a disk without room
  const QString photo = m_files.File(QStringLiteral("in/photo.jpg"));
  ASSERT_TRUE(WriteFile(photo, ac::test::MakeJpeg({.width = 800, .height = 600})));
  const QString work = m_files.File(QStringLiteral("work"));
  ASSERT_TRUE(QDir().mkpath(work));
  ac::test::SmallDisk disk(work, 1 << 20);
  struct Case {
    const char* name;
    std::function<void()> work;
    std::function<bool(const QString&)> told;
  };
  const Case cases[] = {
      {"an XML file that cannot be read", [&] { CXML xml(broken, 1); },
       [](const QString& t) { return t.startsWith(QStringLiteral("Error249")) && t.contains(u"broken.xml"); }},
      {"a reply that cannot be stored", [&] { EXPECT_EQ(ac::StoreXmlReply(reply, replyPath, 65001), 0); },
       [&](const QString& t) {
         return t == LoadFormatString(64006, QDir::toNativeSeparators(QFileInfo(replyPath).absolutePath()));
       }},
      {"a work copy without room",
       [&] {
         QString dst = work + QStringLiteral("/photo.jpg");
         EXPECT_FALSE(FileCopyToResize(photo, dst, nullptr));
       },
       [&](const QString& t) { return t == ac::WorkCopyDiskFullText(QFileInfo(work).absoluteFilePath()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (QByteArray(c.name).contains("room")) {
      if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
      ASSERT_TRUE(disk.FillLeaving(0));
    }
    bool workerWaited = false;
    const std::vector<BoxSeen> seen = RunAside(c.work, &workerWaited);
    EXPECT_FALSE(workerWaited) << "the worker waited for the application's thread";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(c.told(seen[0].text)) << seen[0].text.toStdString();
    EXPECT_TRUE(seen[0].inFront);
  }
  EXPECT_EQ(QDir(work).entryList({QStringLiteral("photo*")}, QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace
