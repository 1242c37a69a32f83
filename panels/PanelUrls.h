#pragma once
// Addresses of the panels' catalogues and pictures on the service.
#include <QString>

namespace ac {

// Joins an address and a name with one "/" whatever the address ends with
// (the images address of the parameters ends with one).
inline QString JoinUrl(const QString& base, const QString& name) {
  QString b = base;
  while (b.endsWith(QLatin1Char('/'))) b.chop(1);
  QString n = name;
  while (n.startsWith(QLatin1Char('/'))) n.remove(0, 1);
  return b + QLatin1Char('/') + n;
}

}  // namespace ac
