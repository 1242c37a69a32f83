// The book chooser's page in the real web engine: book.html with a small
// price.js, a click on a book card moves the page's fragment and OK takes
// that choice; the gallery's preview follows each album clicked. The engine runs under Xvfb in a child run of this program
// (its own display, no sandbox, no GPU). The test is skipped where it cannot
// mean anything: a build without the engine, a sanitizer build (the engine's
// own library trips AddressSanitizer), or a machine without xvfb-run.
#include "panels/BookDlg.h"
#include "panels/WebView.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandInService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#if ALBUMCRAFT_TEST_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr char kChildSwitch[] = "ALBUMCRAFT_WEBENGINE_CHILD";

bool SanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

TEST(WebEngineSmoke, ChooserPageRunsUnderXvfb) {
  if (qEnvironmentVariableIsSet(kChildSwitch)) GTEST_SKIP() << "the child run";
  if (SanitizerBuild()) GTEST_SKIP() << "no web engine under a sanitizer";
  if (!ac::WebEngineBuilt()) GTEST_SKIP() << "built without Qt WebEngine";
  const ac::test::XvfbRun run = ac::test::RunUnderXvfb(
      QStringLiteral("WebEngineChild.*"),
      {QString::fromLatin1(kChildSwitch) + QStringLiteral("=1"),
       QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu"), QStringLiteral("ALBUMCRAFT_NO_WEBENGINE")},
      180000);
  if (!run.found) GTEST_SKIP() << "xvfb-run is not installed";
  ASSERT_TRUE(run.started);
  const QByteArray& out = run.out;
  ASSERT_TRUE(run.ended) << out.toStdString();
  EXPECT_EQ(run.exitCode, 0) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ] 2 tests")) << out.toStdString();
}

#if ALBUMCRAFT_TEST_WEBENGINE
// Runs a script in the page and gives its value (invalid when none came).
QVariant RunScript(QWebEngineView* view, const QString& script) {
  QVariant result;
  bool done = false;
  view->page()->runJavaScript(script, [&](const QVariant& v) {
    result = v;
    done = true;
  });
  WaitFor([&] { return done; }, 10000);
  return result;
}
#endif

TEST(WebEngineChild, ChooserTakesTheBookClickedInThePage) {
  if (!qEnvironmentVariableIsSet(kChildSwitch)) GTEST_SKIP() << "runs only inside the Xvfb child";
#if !ALBUMCRAFT_TEST_WEBENGINE
  GTEST_SKIP() << "built without Qt WebEngine";
#else
  ac::test::TempFolder folder;
  // Two books of one kind, as the price list writes them.
  ASSERT_TRUE(ac::test::WriteFile(
      folder.File("price.js"),
      QStringLiteral("var item_arrs = {\"k01\": {"
                     "\"a\": [14, \"h\", \"4x6\", \"\", \"文庫\", \"1,000円\", \"\", \"ソフトカバー\"],"
                     "\"b\": [14, \"h\", \"A4\", \"\", \"A4横\", \"3,400円 ～\", \"\", \"ソフトカバー\"]}};\r\n")
          .toUtf8()));
  CBookDlg dlg(nullptr, ac::BookChoice{});
  dlg.m_bChangeBook = 0;
  dlg.m_strBookFolder = folder.Path();
  dlg.resize(1000, 700);
  dlg.show();
  ASSERT_TRUE(dlg.Browser()->Embedded()) << "the page is shown in the web engine";
  // The window stands at once with its loading state; the engine starts behind it.
  EXPECT_TRUE(dlg.Browser()->Loading());
  QWebEngineView* view = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (view = dlg.findChild<QWebEngineView*>()) != nullptr; }, 30000));
  ASSERT_TRUE(WaitFor([&] { return !dlg.Browser()->Loading(); }, 60000)) << "the page never replaced the loading state";
  ASSERT_TRUE(QFile::exists(folder.File("book.html")));
  // The page read price.js and drew one card a book.
  ASSERT_TRUE(WaitFor([&] { return RunScript(view, "document.querySelectorAll('.item').length").toInt() == 2; },
                      60000));
  EXPECT_EQ(RunScript(view, "document.querySelector('.label').textContent").toString(), QStringLiteral("文庫"));
  // A click on the second card moves the fragment; OK takes it.
  RunScript(view, "document.querySelectorAll('.item')[1].click(); 1");
  ASSERT_TRUE(WaitFor([&] { return dlg.Browser()->Address().endsWith(QStringLiteral("#14_h_A4_01")); }, 10000))
      << dlg.Browser()->Address().toStdString();
  dlg.OnBnClickedOk();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_Choice.kind, 14);
  EXPECT_EQ(dlg.m_Choice.letter, u'h');
  EXPECT_EQ(dlg.m_Choice.size, QStringLiteral("A4"));
  EXPECT_EQ(dlg.m_Choice.colorId, 1);
#endif
}

// The gallery's preview page reads the album's id from its fragment as it
// loads. A click on another album changes only the fragment: the view must
// load the page anew, or the preview keeps showing the first album.
TEST(WebEngineChild, GalleryPreviewFollowsEveryAlbumClicked) {
  if (!qEnvironmentVariableIsSet(kChildSwitch)) GTEST_SKIP() << "runs only inside the Xvfb child";
#if !ALBUMCRAFT_TEST_WEBENGINE
  GTEST_SKIP() << "built without Qt WebEngine";
#else
  ac::standin::StandInService service(ac::test::FixturePath(QStringLiteral("service")).toStdString());
  ASSERT_TRUE(service.Start());
  const QString page = QString::fromStdString(service.BaseUrl()) + QStringLiteral("/photobook/inner_editor.html#cid=");
  std::unique_ptr<CWebView> preview(ac::CreateWebView(nullptr));
  preview->resize(740, 460);
  preview->show();
  ASSERT_TRUE(preview->Embedded());
  ASSERT_TRUE(preview->Navigate(page + QStringLiteral("101")));
  QWebEngineView* view = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (view = preview->findChild<QWebEngineView*>()) != nullptr; }, 30000));
  auto title = [&] { return RunScript(view, "document.getElementById('title').textContent").toString(); };
  ASSERT_TRUE(WaitFor([&] { return title() == QStringLiteral("はじめての誕生日"); }, 60000)) << title().toStdString();
  for (const auto& [id, name] : {std::pair{"102", "春のお花見"}, std::pair{"103", "夏の海"}}) {
    ASSERT_TRUE(preview->Navigate(page + QLatin1String(id)));
    const QString expected = QString::fromUtf8(name);
    EXPECT_TRUE(WaitFor([&] { return !preview->Loading() && title() == expected; }, 20000))
        << title().toStdString();
    EXPECT_EQ(preview->Address(), page + QLatin1String(id));
  }
  service.Stop();
#endif
}

}  // namespace
