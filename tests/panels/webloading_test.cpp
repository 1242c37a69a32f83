// A page that takes its time (the web engine's first start) is preceded by
// the view's loading state: the book chooser stands at once, white with the
// waiting text, never black, and the page replaces it when it is there.
#include "panels/BookDlg.h"
#include "panels/WebView.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A view whose page arrives only when the test says so, after its loading
// state was painted (as the engine's view is made).
class SlowPage : public CWebView {
public:
  explicit SlowPage(QWidget* parent) : CWebView(parent) { ShowLoading(true); }
  bool Navigate(const QString& address) override {
    m_address = address;
    return true;
  }
  bool NavigateLocal(const QUrl& url) override {
    m_address = url.toString();
    return true;
  }
  QString Address() const override { return m_address; }
  bool Embedded() const override { return true; }
  void Arrive() { ShowLoading(false); }

private:
  QString m_address;
};

TEST(WebLoading, TheChooserStandsAtOnceWithItsLoadingState) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  SlowPage* page = nullptr;
  ac::SetWebViewFactory([&page](QWidget* parent) { return page = new SlowPage(parent); });
  QTemporaryDir dir;
  {
    CBookDlg dlg;
    dlg.m_strBookFolder = dir.filePath(QStringLiteral("Book"));
    dlg.resize(1000, 700);
    ASSERT_NE(page, nullptr);
    QSignalSpy painted(page, &CWebView::LoadingShown);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_TRUE(page->Loading());
    ASSERT_TRUE(painted.count() > 0 || painted.wait(5000)) << "the loading state was never painted";
    EXPECT_EQ(painted.count(), 1);
    // What the customer sees: the white pane and its text, not a black window.
    const QImage seen = page->grab().toImage();
    ASSERT_FALSE(seen.isNull());
    int dark = 0, white = 0;
    for (int y = 0; y < seen.height(); ++y)
      for (int x = 0; x < seen.width(); ++x) {
        const int g = qGray(seen.pixel(x, y));
        dark += g < 128;
        white += g > 240;
      }
    const int all = seen.height() * seen.width();
    EXPECT_GT(white, all * 8 / 10) << "a white pane";
    EXPECT_GT(dark, 0) << "with its text";
    EXPECT_LT(dark, all / 10);
    page->Arrive();
    EXPECT_FALSE(page->Loading());
  }
  ac::SetWebViewFactory(nullptr);
  ac::SetPrompter(nullptr);
}

}  // namespace

// Which addresses the web engine would only move within the page shown: those
// the view loads anew (another album of the gallery's preview page).
TEST(WebLoading, AnotherFragmentOfThePageShownIsLoadedAnew) {
  struct Case {
    const char* shown;
    const char* next;
    bool anew;
  };
  const Case cases[] = {
      {"http://h/p/inner_editor.html#cid=101", "http://h/p/inner_editor.html#cid=102", true},
      {"http://h/p/inner_editor.html", "http://h/p/inner_editor.html#cid=102", true},
      {"http://h/p/inner_editor.html#cid=101", "http://h/p/inner_editor.html#cid=101", false},
      {"http://h/p/inner_editor.html#cid=101", "http://h/p/other.html#cid=102", false},
      {"http://h/p/a.html?x=1#cid=1", "http://h/p/a.html?x=2#cid=1", false},
      {"about:blank", "http://h/p/inner_editor.html#cid=102", false},
      {"", "http://h/p/inner_editor.html#cid=102", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shown) + " -> " + c.next);
    EXPECT_EQ(ac::MovesWithinPage(QUrl(QString::fromLatin1(c.shown)), QUrl(QString::fromLatin1(c.next))), c.anew);
  }
}
