/*
 * Gives callers a web page from the factory if one is set, else from the engine; the build flag
 * picks which EnginePageOf and WebPagesAvailable are compiled.
 */
#include "ui/dialogs/WebView.h"

#ifdef ALBUMCRAFT_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

namespace ac {
namespace {
// Built on first use, so it is ready whatever order static objects start in.
WebPageFactory& Factory() {
  static WebPageFactory factory;
  return factory;
}
std::unique_ptr<IWebPage> EnginePageOf(QWidget* parent);
}  // namespace

void SetWebPageFactory(WebPageFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<IWebPage> CreateWebPage(QWidget* parent) {
  if (Factory()) return Factory()(parent);
  return EnginePageOf(parent);
}

#ifdef ALBUMCRAFT_HAVE_WEBENGINE
namespace {

class EnginePage : public IWebPage {
public:
  // The parent must not be null, since it alone deletes the view; this object must not be used
  // after the parent has gone.
  explicit EnginePage(QWidget* parent) : m_view(new QWebEngineView(parent)) {}
  QWidget* Widget() override { return m_view; }
  void Navigate(const QUrl& url) override { m_view->load(url); }
  QUrl Location() const override { return m_view->url(); }

private:
  QWebEngineView* m_view;  // owned by its parent widget
};

}  // namespace

namespace {
std::unique_ptr<IWebPage> EnginePageOf(QWidget* parent) { return std::make_unique<EnginePage>(parent); }
}  // namespace
bool WebPagesAvailable() { return true; }
#else
namespace {
std::unique_ptr<IWebPage> EnginePageOf(QWidget*) { return nullptr; }
}  // namespace
bool WebPagesAvailable() { return false; }
#endif

}  // namespace ac
