/*
 * Fills a map from number to text out of the .tsv resources on first use and answers lookups from
 * it. The load runs under call_once and the map is not changed afterwards, so threads read it
 * without a lock. Formatting looks its text up the same way and passes formatError along to log
 * problems.
 */
#include "services/core/StringTable.h"

#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <map>
#include <mutex>

namespace ac {
namespace {

// Works in one pass, so an escaped backslash followed by n gives a backslash and an n, not a line
// break. An unknown escape or a lone backslash at the end keeps its backslash.
QString unescape(QStringView s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'\\' && i + 1 < s.size()) {
      const QChar n = s[++i];
      if (n == u'n') out += u'\n';
      else if (n == u'r') out += u'\r';
      else if (n == u't') out += u'\t';
      else if (n == u'\\') out += u'\\';
      else { out += u'\\'; out += n; }
    } else {
      out += s[i];
    }
  }
  return out;
}

const std::map<unsigned, QString>& table() {
  static std::map<unsigned, QString> t;
  static std::once_flag once;
  std::call_once(once, [] {
    QDir dir(QStringLiteral(":/strings"));
    // Sorting by name fixes which file's text wins when two define the same number.
    const QStringList files = dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
      QFile f(dir.filePath(name));
      if (!f.open(QIODevice::ReadOnly)) continue;
      const QString all = QString::fromUtf8(f.readAll());
      for (QStringView line : QStringView(all).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype tab = line.indexOf(u'\t');
        // Skips a line with no tab or with nothing before it.
        if (tab <= 0) continue;
        bool ok = false;
        const unsigned n = line.left(tab).toUInt(&ok);
        if (!ok) continue;
        // A number stands in one file only; the first text wins and the clash is logged.
        if (!t.emplace(n, unescape(line.mid(tab + 1))).second)
          AC_LOG(QStringLiteral("string table: number %u defined again in %s"), n, name);
      }
    }
  });
  return t;
}

void formatError(const QString& format, const QString& problem) {
  AC_LOG(QStringLiteral("string table text \"%s\": %s"), format, problem);
}

}  // namespace

QString LoadStringResource(unsigned number) {
  const auto& t = table();
  auto it = t.find(number);
  return it == t.end() ? QString() : it->second;
}

std::vector<unsigned> StringTableNumbers() {
  std::vector<unsigned> v;
  for (const auto& [n, s] : table()) v.push_back(n);
  return v;
}

QString LoadFormatStringV(unsigned number, const std::vector<FormatArg>& args) {
  const QString text = LoadStringResource(number);
  if (text.isEmpty()) return {};
  return FormatPrintfV(text, args, &formatError);
}

}  // namespace ac
