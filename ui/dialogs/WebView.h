#pragma once
// A web page inside a window of ours: Qt WebEngine where the program is
// built with it, else nothing (the caller then falls back to the desktop's
// browser or tells the user). The book chooser and the help window use it.
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

namespace ac {

class IWebPage {
public:
  virtual ~IWebPage() = default;
  virtual QWidget* Widget() = 0;
  virtual void Navigate(const QUrl& url) = 0;
  // The address the page shows now (after its own navigations).
  virtual QUrl Location() const = 0;
};

// True when the program is built with Qt WebEngine.
bool WebPagesAvailable();
// A page widget of parent; null without Qt WebEngine.
std::unique_ptr<IWebPage> CreateWebPage(QWidget* parent);
// Tests: pages come from here instead (null: the engine's).
using WebPageFactory = std::function<std::unique_ptr<IWebPage>(QWidget* parent)>;
void SetWebPageFactory(WebPageFactory factory);

}  // namespace ac
