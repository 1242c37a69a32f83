#include "platform/SafePath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace ac {

QString toSlashes(const QString& name) {
  QString s = name;
  s.replace(u'\\', u'/');
  return s;
}

QString toBackslashes(const QString& name) {
  QString s = name;
  s.replace(u'/', u'\\');
  return s;
}

std::optional<QString> safeChildPath(const QString& folder, const QString& name) {
  if (folder.isEmpty() || name.isEmpty()) return std::nullopt;
  const QString rel = toSlashes(name);
  if (rel.startsWith(u'/')) return std::nullopt;
  // drive letters and any other colon (Windows streams "a:b") are refused
  if (rel.contains(u':')) return std::nullopt;
  for (const QChar c : rel) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
  }
  const QStringList parts = rel.split(u'/');
  for (const QString& p : parts) {
    if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..")) return std::nullopt;
  }
  QString base = QDir::cleanPath(toSlashes(folder));
  if (base.isEmpty()) return std::nullopt;
  QString joined = base == QLatin1String("/") ? base + parts.join(u'/') : base + u'/' + parts.join(u'/');
  const QString clean = QDir::cleanPath(joined);
  const QString prefix = base.endsWith(u'/') ? base : base + u'/';
  if (!clean.startsWith(prefix)) return std::nullopt;
  return clean;
}

std::optional<QString> findCaseInsensitive(const QString& folder, const QString& name) {
  auto exact = safeChildPath(folder, name);
  if (!exact) return std::nullopt;
  if (QFileInfo::exists(*exact)) return exact;
  // walk component by component
  QString cur = QDir::cleanPath(toSlashes(folder));
  const QStringList parts = toSlashes(name).split(u'/');
  for (const QString& p : parts) {
    QDir d(cur);
    const QStringList entries = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString hit;
    for (const QString& e : entries) {
      if (e.compare(p, Qt::CaseInsensitive) == 0) { hit = e; break; }
    }
    if (hit.isEmpty()) return std::nullopt;
    cur += u'/' + hit;
  }
  return cur;
}

}  // namespace ac
