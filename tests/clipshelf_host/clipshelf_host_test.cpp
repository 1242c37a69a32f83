// The picker library as a host uses it: loaded with dlopen, shown inside a
// small host widget against the stand-in service, an item clicked.
#include "clipshelf/Clipshelf.h"
#include "tests/support/EmfBuilder.h"
#include "tests/support/GuiTest.h"
#include "tools/standin/StandInService.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

namespace {

using ac::test::TempFolder;

ShowClipArtDialogFunc LoadLibrary() {
  // Being static, the handle is opened once for all tests and never closed, so the library's code
  // stays loaded. RTLD_NOW makes an unresolved symbol fail here and not at a later call.
  static void* handle = dlopen(ALBUMCRAFT_CLIPSHELF_SO, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return reinterpret_cast<ShowClipArtDialogFunc>(dlsym(handle, "ShowClipArtDialog"));
}

struct Chosen {
  int typeId;
  QString path;
};

class HostWidget : public QWidget {
public:
  std::vector<Chosen> chosen;

protected:
  bool event(QEvent* e) override {
    // The type number is what makes the cast below valid. Type and path are copied out, because
    // the event lasts only for this call.
    if (e->type() == WM_USER_SELECT_CLIPART) {
      const auto* select = static_cast<CSelectClipArtEvent*>(e);
      chosen.push_back({select->TypeId(), select->Path()});
      return true;
    }
    return QWidget::event(e);
  }
};

// Answers every message box the library shows and keeps its text.
class MessageWatcher {
public:
  // A modal box runs its own event loop inside the library's call, so the test cannot answer it
  // afterwards. The timer fires within that loop every 20 ms, notes the text of the active box and
  // accepts it, which lets the call go on.
  MessageWatcher() {
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts << box->text();
        box->accept();
      }
    });
    m_timer.start();
  }
  QStringList texts;

private:
  QTimer m_timer;
};

std::string Png(QColor colour, QSize size = {8, 8}) { return ac::test::PngBytes(colour, size).toStdString(); }

// The ellipse spans 10 to 90 of a 100 x 100 frame, so the middle of a cell shows the brush colour,
// well clear of the outline.
std::string Emf(uint8_t r, uint8_t g, uint8_t b) {
  ac::test::EmfBuilder emf(100, 100);
  emf.pen(1, 0, 6, 40, 40, 40).solidBrush(2, r, g, b).rec(42, {10, 10, 90, 90});  // an ellipse
  return emf.done().toStdString();
}

class ClipshelfHost : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_data.Path().size());
    // Set before a picker is made, so that the cache lands in the temporary folder and each test
    // starts with an empty one.
    setenv("XDG_DATA_HOME", m_data.Path().toLocal8Bit().constData(), 1);
    m_show = LoadLibrary();
    ASSERT_TRUE(m_show) << dlerror();
    ASSERT_TRUE(m_service.Start());
    m_host.setGeometry(0, 0, 900, 500);
    m_host.show();
  }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }

  std::string Url(const std::string& path) const { return m_service.BaseUrl() + path; }
  QString Cache() const { return m_data.Path() + QStringLiteral("/Corvela/albumcraft/ClipArts"); }
  // The last two numbers fit right and bottom edges: 606 - 300 = 306 is the width from which the
  // grid check below works out its cells.
  QWidget* Show(const std::string& catalogue) { return m_show(&m_host, 300, 100, 606, 345, Url(catalogue).c_str()); }

  // Buttons are found by object name, IDC_ and the number. The tests use 5002 and 5003 for the
  // folder before and after, and numbers from 6000 on for the cells.
  static QAbstractButton* Button(QWidget* picker, int id) {
    return picker->findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
  }
  // The picker shows the busy cursor while it fills a folder.
  static bool WaitFilled(QWidget* picker) {
    return QTest::qWaitFor([picker] { return picker->cursor().shape() != Qt::BusyCursor; }, 20000);
  }
  // The preview is a window of its own but still a child object of the picker, so it is recognised
  // by being a window of 200 x 200. The result is null if there is none.
  static QWidget* Preview(QWidget* picker) {
    for (QWidget* w : picker->findChildren<QWidget*>())
      if (w->isWindow() && w->size() == QSize(200, 200)) return w;
    return nullptr;
  }

  // Members are destroyed in reverse order, so the host widget goes before the service and the
  // data folder.
  TempFolder m_data;
  ac::standin::StandInService m_service;
  HostWidget m_host;
  ShowClipArtDialogFunc m_show = nullptr;
};

// Of the five png items only red, tall and wide can be shown: gone.png has no reply set and the
// fourth name leads out of its folder. The folder named hidden has an empty title and must not be
// listed. Cell numbers, type IDs and request counts in the tests depend on this list, so change
// them together.
void ServeCatalogue(ac::standin::StandInService& service) {
  service.SetCanned("/clip/ClipArtList.xml", {200, R"(<?xml version="1.0" encoding="UTF-8"?>
<ClipArts>
  <Folder Name="png" Title="写真">
    <File TypeID="11">red.png</File>
    <File TypeID="12">gone.png</File>
    <File TypeID="13">tall.png</File>
    <File TypeID="14">../../escape.png</File>
    <File TypeID="15">wide.png</File>
  </Folder>
  <Folder Name="hidden" Title=""><File TypeID="20">h.png</File></Folder>
  <Folder Name="emf" Title="Metafiles">
    <File TypeID="31">blue.emf</File>
    <File TypeID="32">green.emf</File>
  </Folder>
</ClipArts>)", "text/xml"});
  service.SetCanned("/clip/png/red.png", {200, Png(QColor(220, 40, 40), {40, 40}), "image/png"});
  service.SetCanned("/clip/png/tall.png", {200, Png(QColor(40, 160, 60), {20, 60}), "image/png"});
  service.SetCanned("/clip/png/wide.png", {200, Png(QColor(230, 180, 20), {80, 30}), "image/png"});
  service.SetCanned("/clip/emf/blue.emf", {200, Emf(40, 80, 220), "image/x-emf"});
  service.SetCanned("/clip/emf/green.emf", {200, Emf(40, 200, 90), "image/x-emf"});
}

TEST_F(ClipshelfHost, ShowsTheCatalogueAndTellsTheHostTheClickedItem) {
  ServeCatalogue(m_service);
  // The picker deletes itself after closing; the QPointer turns null then, which is how the test
  // notices it.
  QPointer<QWidget> picker = Show("/clip/ClipArtList.xml");
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->isVisible());
  ASSERT_TRUE(WaitFilled(picker));
  auto* combo = picker->findChild<QComboBox*>();
  ASSERT_TRUE(combo);
  EXPECT_EQ(QStringList({"写真", "Metafiles"}), QStringList({combo->itemText(0), combo->itemText(1)}));
  EXPECT_EQ(2, combo->count());
  EXPECT_FALSE(Button(picker, 5002)->isEnabled());
  EXPECT_TRUE(Button(picker, 5003)->isEnabled());

  // The grid: (306 - 26) / 6 = 46 pixel cells, one pixel apart.
  EXPECT_EQ(QRect(8, 8, 46, 46), Button(picker, 6000)->geometry());
  // Cell 23 is 3 * 6 + 5, hence row 3 and column 5. With a step of 46 + 1 = 47 it starts at x = 8
  // + 235 = 243 and y = 8 + 141 = 149.
  EXPECT_EQ(QRect(8 + 47 * 5, 8 + 47 * 3, 46, 46), Button(picker, 6023)->geometry());

  // The missing item and the escaping name are left out; the rest move up.
  QTest::mouseClick(Button(picker, 6000), Qt::LeftButton);
  // The cells now hold red, tall and wide, so the third one must report type 15, not the 13 of the
  // catalogue's third item.
  QTest::mouseClick(Button(picker, 6002), Qt::LeftButton);
  QTest::mouseClick(Button(picker, 6003), Qt::LeftButton);  // empty: nothing
  ASSERT_EQ(2u, m_host.chosen.size());
  EXPECT_EQ(11, m_host.chosen[0].typeId);
  // The cache folder carries the folder's Title, while the address on the service is built from
  // its Name, png.
  EXPECT_EQ(Cache() + QStringLiteral("/写真/red.png"), m_host.chosen[0].path);
  EXPECT_EQ(15, m_host.chosen[1].typeId);
  EXPECT_EQ(Cache() + QStringLiteral("/写真/wide.png"), m_host.chosen[1].path);
  EXPECT_TRUE(QFileInfo(m_host.chosen[0].path).isFile());
  EXPECT_FALSE(QFileInfo::exists(m_data.Path() + QStringLiteral("/Corvela/escape.png")));
  EXPECT_FALSE(QFileInfo::exists(Cache() + QStringLiteral("/写真/gone.png")));

  // The preview stands left of the picker and shows the first item.
  QWidget* preview = Preview(picker);
  ASSERT_TRUE(preview);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(picker->frameGeometry().left() - 200, preview->x());
  const QImage shown = ac::test::GrabWidget(preview);
  EXPECT_TRUE(ac::test::SameColour(shown.pixel(100, 100), qRgb(220, 40, 40), 8));
  EXPECT_TRUE(ac::test::GrabToPng(picker, ac::test::ShotsFolder(), "clipshelf_picker_png"));
  EXPECT_TRUE(ac::test::GrabToPng(preview, ac::test::ShotsFolder(), "clipshelf_preview"));
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    // Under a real X server: the whole screen, host, picker and preview.
    QTest::qWait(300);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(screen.save(ac::test::ShotsFolder() + QStringLiteral("/clipshelf_screen.png")));
  }

  // Hovering another item moves the preview to it.
  QAbstractButton* second = Button(picker, 6001);
  QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), second->mapToGlobal(QPointF(20, 20)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  // sendEvent delivers the move before it returns, so the preview can be grabbed straight away. No
  // button is down: hovering alone has to be enough.
  QApplication::sendEvent(second, &move);
  EXPECT_TRUE(ac::test::SameColour(ac::test::GrabWidget(preview).pixel(100, 100), qRgb(40, 160, 60), 8));

  // "▶" opens the next folder with a title: the metafiles.
  QTest::mouseClick(Button(picker, 5003), Qt::LeftButton);
  ASSERT_TRUE(WaitFilled(picker));
  // The combo box lists titled folders only, so the third folder of the catalogue has index 1. It
  // is also the last, which is why the forward button is disabled now.
  EXPECT_EQ(1, combo->currentIndex());
  EXPECT_TRUE(Button(picker, 5002)->isEnabled());
  EXPECT_FALSE(Button(picker, 5003)->isEnabled());
  const QImage cell = ac::test::GrabWidget(Button(picker, 6001));
  EXPECT_TRUE(ac::test::SameColour(cell.pixel(23, 23), qRgb(40, 200, 90), 12));
  QTest::mouseClick(Button(picker, 6001), Qt::LeftButton);
  ASSERT_EQ(3u, m_host.chosen.size());
  EXPECT_EQ(32, m_host.chosen[2].typeId);
  EXPECT_EQ(Cache() + QStringLiteral("/Metafiles/green.emf"), m_host.chosen[2].path);
  EXPECT_TRUE(ac::test::GrabToPng(picker, ac::test::ShotsFolder(), "clipshelf_picker_emf"));

  picker->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return picker.isNull(); }, 5000));

  // A second picker takes the items from the cache; only the item that
  // failed is asked for again.
  m_service.ClearRequests();
  QPointer<QWidget> again = Show("/clip/ClipArtList.xml");
  ASSERT_TRUE(again);
  ASSERT_TRUE(WaitFilled(again));
  // The catalogue is fetched anew each time. Red, tall and wide come from their cached files,
  // gone.png left no file behind, and the escaping name is never requested.
  ASSERT_EQ(2u, m_service.Requests().size());
  EXPECT_EQ("/clip/ClipArtList.xml", m_service.Requests()[0].path);
  EXPECT_EQ("/clip/png/gone.png", m_service.Requests()[1].path);
  QTest::mouseClick(Button(again, 6000), Qt::LeftButton);
  EXPECT_EQ(11, m_host.chosen.back().typeId);
  delete again.data();
}

TEST_F(ClipshelfHost, APickerThatCannotBeMadeIsNull) {
  m_service.SetCanned("/clip/empty.xml", {200, "<ClipArts/>", "text/xml"});
  m_service.SetCanned("/clip/untitled.xml", {200, R"(<ClipArts><Folder Name="a" Title=""/></ClipArts>)", "text/xml"});
  m_service.SetCanned("/clip/notitle.xml", {200, R"(<ClipArts><Folder Name="a"/></ClipArts>)", "text/xml"});
  m_service.SetCanned("/clip/broken.xml", {200, "<ClipArts><Folder", "text/xml"});
  struct Case {
    const char* path;
    QStringList starts;  // the messages shown, by their beginnings
  };
  // An empty title and a missing one differ: the empty one only leaves nothing to show, while the
  // missing one first makes GetClipArtData fail and so brings two messages, in this order.
  const Case cases[] = {
      {"/clip/missing.xml", {"[Failed to load]\n"}},
      {"/clip/broken.xml", {"[Failed to load]\n"}},
      {"/clip/empty.xml", {"デコ素材リスト取得に失敗しました。"}},
      {"/clip/untitled.xml", {"Error255　デコ素材ファイルがありません。"}},
      {"/clip/notitle.xml", {"ERROR! GetClipArtData", "Error255　デコ素材ファイルがありません。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    MessageWatcher watcher;
    EXPECT_EQ(nullptr, Show(c.path));
    // ASSERT, because the loop below indexes texts by the expected count and would run past its
    // end if a message were lacking.
    ASSERT_EQ(c.starts.size(), watcher.texts.size()) << watcher.texts.join(u'|').toStdString();
    for (qsizetype i = 0; i < c.starts.size(); ++i) EXPECT_TRUE(watcher.texts[i].startsWith(c.starts[i]));
  }
  // No address: nothing to show and nothing said.
  MessageWatcher watcher;
  EXPECT_EQ(nullptr, m_show(&m_host, 0, 0, 306, 245, ""));
  EXPECT_EQ(nullptr, m_show(&m_host, 0, 0, 306, 245, nullptr));
  EXPECT_TRUE(watcher.texts.isEmpty());
  QApplication::processEvents();
  // A picker that could not be made must not leave a window behind; only the host may still be
  // visible.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible() && w != &m_host) << w->objectName().toStdString();
}

TEST_F(ClipshelfHost, ClosingWhileAFolderIsFillingStopsTheDownload) {
  ServeCatalogue(m_service);
  // The 200000 added bytes at 1000 a second would take over three minutes, so the picker can be
  // gone within 5 seconds only if closing breaks the transfer off. As red.png is the first item,
  // the filling is still held up there.
  m_service.SetCanned("/clip/png/red.png", {200, Png(QColor(220, 40, 40), {400, 400}) + std::string(200000, '\0'), "image/png"});
  m_service.Script("/clip/png/red.png", {.trickleBytesPerSec = 1000});
  QPointer<QWidget> picker = Show("/clip/ClipArtList.xml");
  ASSERT_TRUE(picker);
  QTest::qWait(200);
  EXPECT_EQ(Qt::BusyCursor, picker->cursor().shape());
  QElapsedTimer timer;
  timer.start();
  picker->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return picker.isNull(); }, 5000));
  EXPECT_LT(timer.elapsed(), 5000);
  const QDir folder(Cache() + QStringLiteral("/写真"));
  // Hidden files are listed too, so a partly written file under a dotted name would also be
  // caught. A folder that was never created passes as empty.
  EXPECT_TRUE(folder.entryList(QDir::Files | QDir::Hidden).isEmpty()) << folder.entryList().join(u' ').toStdString();
}

}  // namespace
