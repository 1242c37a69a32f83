#pragma once
// A web view for the tests: it records where it was sent and can pretend
// that the page moved by itself.
#include "panels/WebView.h"

class FakeWebView : public CWebView {
public:
  explicit FakeWebView(QWidget* parent) : CWebView(parent) {}
  bool Navigate(const QString& address) override {
    if (!ac::IsShowableAddress(address)) return false;
    m_address = address;
    return true;
  }
  bool NavigateLocal(const QUrl& url) override {
    if (!url.isLocalFile()) return false;
    m_address = url.toString();
    return true;
  }
  QString Address() const override { return m_address; }
  bool Embedded() const override { return m_embedded; }
  // The page went to an address by itself (a link).
  void Follow(const QString& address) {
    m_address = address;
    emit AddressChanged(address);
  }
  QString m_address;
  bool m_embedded = false;  // shown inside the program (a web engine)
};
