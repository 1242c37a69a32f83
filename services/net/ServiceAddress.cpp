#include "services/net/ServiceAddress.h"

#include "platform/Constants.h"
#include "platform/Log.h"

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

}  // namespace ac
