#pragma once
// The print service's base address: scheme, host, port (and an optional path
// prefix), e.g. "http://albumcraft.corvela.example" or "https://host:8443".
//
// Where it comes from, first match wins:
//  1. the environment variable ALBUMCRAFT_SERVICE (scripts/run.sh points it at
//     the local stand-in service);
//  2. the value the settings file gives (SetServiceBase);
//  3. the service's own host on port 80 (ac::names::kDefaultServiceBase).
// A value that is not an http or https address with a host is ignored (and
// logged), so a broken setting never sends requests somewhere odd.
#include <QString>

namespace ac {

struct ServiceEndpoint {
  QString scheme;  // "http" or "https"
  QString host;
  int port = 80;   // the address's port, or the scheme's default
};

// The base address without a trailing slash.
QString GetServiceBase();
// The settings file's value; an empty text falls back to the default.
void SetServiceBase(const QString& base);
// Scheme, host and port of GetServiceBase().
ServiceEndpoint GetServiceEndpoint();
// The base address joined with an absolute path ("/photobook/...").
QString ServiceUrl(const QString& path);
// A service address as the string table holds it ("http://<the service's
// own host>/photobook/...") moved onto the configured base address: its scheme,
// host and port are replaced, its path and query kept. A text without a
// scheme is taken as a path.
QString RebaseServiceUrl(const QString& address);
// True when url is an http or https address on the configured service's
// scheme, host and port, without a user name (where an outside address may
// be opened or kept only on the service).
bool IsOnServiceHost(const QString& url);
// True when text is a usable base address (http/https, a host, no user
// name, query or fragment).
bool IsValidServiceBase(const QString& text);

}  // namespace ac
