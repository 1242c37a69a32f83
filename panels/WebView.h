#pragma once
// The embedded web page of the notice, the gallery's preview, the help and
// the book chooser: Qt WebEngine where the build has it, else a plain pane
// that names the page and opens it in the user's browser. Only http, https
// and about:blank are ever shown from an address; a page of the program's
// own (the book chooser's book.html) is shown from a local file through
// NavigateLocal. A page that takes a while (the web engine's first start
// takes seconds) is preceded by a loading state, shown at once.
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class CWebView : public QWidget {
  Q_OBJECT
public:
  explicit CWebView(QWidget* parent = nullptr);
  ~CWebView() override;
  // Asks the view to show the address; false when the address is refused
  // (not http, https or about:blank) or the view cannot navigate.
  virtual bool Navigate(const QString& address) = 0;
  // Shows a page of the program's own from a local file (url: file://...,
  // a fragment allowed); false for anything that is not a local file.
  virtual bool NavigateLocal(const QUrl& url) = 0;
  // The address last navigated to (or where the page went since).
  virtual QString Address() const = 0;
  // True when the page is shown inside the program.
  virtual bool Embedded() const = 0;

  // True while the view shows its loading state instead of the page.
  bool Loading() const;

signals:
  // The page moved to another address by itself (a link, a script).
  void AddressChanged(const QString& address);
  // The loading state was painted for the first time.
  void LoadingShown();

protected:
  // Covers the view with the loading state (a white pane that says the page
  // is on its way) until the page can be seen, or takes it away.
  void ShowLoading(bool on);
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* m_pLoading = nullptr;
};

namespace ac {
// True for http and https addresses with a host, and for about:blank.
bool IsShowableAddress(const QString& address);
// True when next differs from the page shown only in its fragment: the web
// engine would only move within the page, and a page that reads its fragment
// as it loads (the gallery's preview of a model album) would go on showing
// what it showed. The view loads such a page anew, through an empty page.
bool MovesWithinPage(const QUrl& shown, const QUrl& next);
// A new view (WebEngine when built in and not switched off).
CWebView* CreateWebView(QWidget* parent);
// Tests: the views made from now on (null: the built-in choice).
using WebViewFactory = std::function<CWebView*(QWidget* parent)>;
void SetWebViewFactory(WebViewFactory factory);
// Whether this build has WebEngine.
bool WebEngineBuilt();
}  // namespace ac
