/*
 * Settles which base address requests to the service use, joins paths to it and tests whether an
 * address belongs to it. GetServiceBase reads the environment variable anew on each call and puts
 * it ahead of the stored setting, with the built-in default last. ServiceUrl, RebaseServiceUrl,
 * GetServiceEndpoint and IsOnServiceHost go through it, so a later SetServiceBase changes their
 * answers at once unless the environment variable wins.
 */
#include "services/net/ServiceAddress.h"

#include "platform/Constants.h"
#include "platform/Log.h"
#include "services/net/HttpTransfer.h"

#include <QUrl>
#include <mutex>

namespace ac {
namespace {
std::mutex g_mutex;
QString g_configured;

QString trimmedBase(const QString& text) {
  QString s = text.trimmed();
  while (s.endsWith(u'/')) s.chop(1);
  return s;
}
}  // namespace

bool IsValidServiceBase(const QString& text) {
  const QUrl url(trimmedBase(text), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme != u"http" && scheme != u"https") return false;
  return !url.host().isEmpty() && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

void SetServiceBase(const QString& base) {
  QString value = trimmedBase(base);
  // A refused value is emptied rather than skipped, so like an empty one it replaces an earlier
  // setting and lets the default apply.
  if (!value.isEmpty() && !IsValidServiceBase(value)) {
    AC_LOG("service address ignored (not an http/https address): %s", value);
    value.clear();
  }
  std::lock_guard lock(g_mutex);
  g_configured = value;
}

QString GetServiceBase() {
  const QString env = trimmedBase(qEnvironmentVariable("ALBUMCRAFT_SERVICE"));
  if (!env.isEmpty()) {
    if (IsValidServiceBase(env)) return env;
    static std::once_flag warned;
    std::call_once(warned, [&] { AC_LOG("ALBUMCRAFT_SERVICE ignored (not an http/https address): %s", env); });
  }
  {
    std::lock_guard lock(g_mutex);
    if (!g_configured.isEmpty()) return g_configured;
  }
  return QString::fromUtf16(names::kDefaultServiceBase);
}

ServiceEndpoint GetServiceEndpoint() {
  const QUrl url(GetServiceBase());
  ServiceEndpoint e;
  e.scheme = url.scheme().toLower();
  e.host = url.host();
  e.port = url.port(e.scheme == u"https" ? 443 : 80);
  return e;
}

QString ServiceUrl(const QString& path) {
  if (path.startsWith(u'/')) return GetServiceBase() + path;
  return GetServiceBase() + u'/' + path;
}

QString RebaseServiceUrl(const QString& address) {
  const qsizetype scheme = address.indexOf(QLatin1String("://"));
  if (scheme < 0) return ServiceUrl(address);
  const qsizetype path = address.indexOf(u'/', scheme + 3);
  return ServiceUrl(path < 0 ? QStringLiteral("/") : address.mid(path));
}

bool IsOnServiceHost(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  // The transfer layer must read the same host out of it.
  const std::optional<http::Origin> origin = http::OriginOf(url);
  const ServiceEndpoint service = GetServiceEndpoint();
  // An address without a port gets its scheme's default, so with an http service on port 80 ":80"
  // written out and left out both match.
  return origin && origin->host.compare(service.host, Qt::CaseInsensitive) == 0 &&
         scheme == service.scheme.toLower() && parsed.host().compare(service.host, Qt::CaseInsensitive) == 0 &&
         parsed.port(scheme == QLatin1String("https") ? 443 : 80) == service.port;
}

}  // namespace ac
