#include "panels/WebView.h"

#include "platform/Log.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinCommon.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <unistd.h>

#if ALBUMCRAFT_WEBENGINE
#include <QWebEngineView>
#endif

namespace {

// The loading state: white, with the waiting text in the middle; tells its
// view once it has been painted.
class CLoadingPane : public QWidget {
public:
  explicit CLoadingPane(CWebView* view) : QWidget(view), m_view(view) {
    setObjectName(QStringLiteral("loading"));
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(80, 80, 80));
    p.setFont(ac::skin::UiFont(14));
    p.drawText(rect(), Qt::AlignCenter, LoadFormatString(kTextLoading));
    if (!m_painted) {
      m_painted = true;
      QMetaObject::invokeMethod(m_view, &CWebView::LoadingShown, Qt::QueuedConnection);
    }
  }

private:
  static constexpr int kTextLoading = 64508;  // "ページを読み込んでいます。…"
  CWebView* m_view;
  bool m_painted = false;
};

}  // namespace

CWebView::CWebView(QWidget* parent) : QWidget(parent) {}
CWebView::~CWebView() = default;

bool CWebView::Loading() const { return m_pLoading && !m_pLoading->isHidden(); }

void CWebView::ShowLoading(bool on) {
  if (on && !m_pLoading) {
    m_pLoading = new CLoadingPane(this);
    m_pLoading->setGeometry(rect());
  }
  if (!m_pLoading) return;
  m_pLoading->setVisible(on);
  if (on) m_pLoading->raise();
}

void CWebView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_pLoading) m_pLoading->setGeometry(rect());
}

namespace ac {

bool IsShowableAddress(const QString& address) {
  if (address == u"about:blank") return true;
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool MovesWithinPage(const QUrl& shown, const QUrl& next) {
  return !shown.isEmpty() && shown != next && next.hasFragment() &&
         shown.adjusted(QUrl::RemoveFragment) == next.adjusted(QUrl::RemoveFragment);
}

namespace {

WebViewFactory& Factory() {
  static WebViewFactory factory;
  return factory;
}

// Without WebEngine: a word of what to do, the button that opens the page
// in the user's browser and, small below it, the page's address.
class CBrowserLinkView : public CWebView {
public:
  static constexpr unsigned kTextInBrowser = 64682;  // "…「ブラウザで開く」を押すと…"

  explicit CBrowserLinkView(QWidget* parent) : CWebView(parent) {
    setObjectName(QStringLiteral("CBrowserLinkView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    m_words = new QLabel(this);
    m_words->setObjectName(QStringLiteral("inBrowserWords"));
    m_words->setWordWrap(true);
    m_words->setAlignment(Qt::AlignCenter);
    m_words->setFont(ac::skin::UiFont(14));
    m_words->setText(LoadFormatString(kTextInBrowser));
    m_words->hide();
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette grey = m_label->palette();
    grey.setColor(QPalette::WindowText, QColor(110, 110, 110));
    m_label->setPalette(grey);
    m_open = new QPushButton(QStringLiteral("ブラウザで開く"), this);
    m_open->setObjectName(QStringLiteral("openInBrowser"));
    layout->addStretch(1);
    layout->addWidget(m_words);
    layout->addSpacing(12);
    layout->addWidget(m_open, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(m_label);
    layout->addStretch(1);
    connect(m_open, &QPushButton::clicked, this, [this] {
      const QUrl url(m_address);
      if ((IsShowableAddress(m_address) && m_address != u"about:blank") || url.isLocalFile())
        QDesktopServices::openUrl(url);
    });
    m_open->setEnabled(false);
  }
  bool Navigate(const QString& address) override {
    if (!IsShowableAddress(address)) return false;
    m_address = address;
    const bool blank = address == u"about:blank";
    m_label->setText(blank ? QString() : address.toHtmlEscaped());
    m_words->setVisible(!blank);
    m_open->setEnabled(!blank);
    return true;
  }
  bool NavigateLocal(const QUrl& url) override {
    if (!url.isLocalFile()) return false;
    m_address = url.toString();
    m_label->setText(url.toLocalFile().toHtmlEscaped());
    m_words->setVisible(true);
    m_open->setEnabled(true);
    return true;
  }
  QString Address() const override { return m_address; }
  bool Embedded() const override { return false; }

private:
  QLabel* m_words;
  QLabel* m_label;
  QPushButton* m_open;
  QString m_address;
};

#if ALBUMCRAFT_WEBENGINE
// The engine's view is made only once the loading state has been painted:
// the engine's first start holds the window for seconds, and the customer
// sees the loading state meanwhile instead of a black window. The loading
// state stays until the first page has loaded.
class CWebEngineView : public CWebView {
public:
  explicit CWebEngineView(QWidget* parent) : CWebView(parent) {
    setObjectName(QStringLiteral("CWebEngineView"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    ShowLoading(true);
    connect(this, &CWebView::LoadingShown, this, [this] { MakeEngine(); });
  }
  bool Navigate(const QString& address) override {
    if (!IsShowableAddress(address)) return false;
    m_address = address;
    if (m_view) Load(QUrl(address));
    return true;
  }
  bool NavigateLocal(const QUrl& url) override {
    if (!url.isLocalFile()) return false;
    m_address = url.toString();
    m_next.clear();
    if (m_view) m_view->setUrl(url);
    return true;
  }
  // Where the page is now: it may have moved within itself (a fragment).
  QString Address() const override {
    return !m_view || m_view->url().isEmpty() || !m_next.isEmpty() ? m_address : m_view->url().toString();
  }
  bool Embedded() const override { return true; }

private:
  void MakeEngine() {
    if (m_view) return;
    m_view = new QWebEngineView(this);
    m_layout->addWidget(m_view);
    ShowLoading(true);  // above the new view until its page is there
    connect(m_view, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
      if (!m_next.isEmpty()) return;  // the empty page on the way to the next one
      m_address = url.toString();
      emit AddressChanged(m_address);
    });
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
      if (!m_next.isEmpty() && m_view->url() == QUrl(QStringLiteral("about:blank"))) {
        const QUrl next = m_next;
        m_next.clear();
        m_view->setUrl(next);
        return;
      }
      if (!ok) AC_LOG("the page did not load: %s", m_address);
      ShowLoading(false);
    });
    if (!m_address.isEmpty()) m_view->setUrl(QUrl(m_address));
  }

  void Load(const QUrl& url) {
    if (MovesWithinPage(m_view->url(), url)) {
      // loaded anew: the empty page first, the loading state over both
      m_next = url;
      ShowLoading(true);
      m_view->setUrl(QUrl(QStringLiteral("about:blank")));
      return;
    }
    m_next.clear();
    m_view->setUrl(url);
  }

  QVBoxLayout* m_layout;
  QWebEngineView* m_view = nullptr;
  QString m_address;
  QUrl m_next;  // the page to load once the empty page is there
};
#endif

}  // namespace

void SetWebViewFactory(WebViewFactory factory) { Factory() = std::move(factory); }

bool WebEngineBuilt() { return ALBUMCRAFT_WEBENGINE != 0; }

CWebView* CreateWebView(QWidget* parent) {
  if (Factory()) return Factory()(parent);
#if ALBUMCRAFT_WEBENGINE
  // ALBUMCRAFT_NO_WEBENGINE=1 keeps pages in the user's browser. The web
  // engine refuses to start as root unless its sandbox is switched off by
  // whoever runs it; the program never switches it off itself.
  const bool rootWithSandbox = geteuid() == 0 && qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") == 0 &&
                               !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
  if (rootWithSandbox) AC_LOG("web pages open in the browser: the web engine does not run as root with its sandbox");
  if (qEnvironmentVariableIntValue("ALBUMCRAFT_NO_WEBENGINE") == 0 && !rootWithSandbox) return new CWebEngineView(parent);
#endif
  return new CBrowserLinkView(parent);
}

}  // namespace ac
