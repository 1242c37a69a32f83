#include "services/core/CmdLine.h"

#include "platform/Log.h"

#include <QCoreApplication>

namespace {

bool isOption(const QString& arg) { return arg.size() > 2 && arg.startsWith(u'-'); }

const QStringList& secretOptions() {
  static const QStringList names{QStringLiteral("-sid"), QStringLiteral("-mid"), QStringLiteral("-uid")};
  return names;
}

// Registers an option's value with the log's masking: the value of an
// identifier option and the sid/mid/uid pairs of a -scheme_param or -url
// query, option names and keys in any case (masking too much is harmless).
void maskValue(const QString& option, const QString& value) {
  if (secretOptions().contains(option, Qt::CaseInsensitive)) {
    CLog::AddSecret(value);
    CLog::AddSecret(value.trimmed());  // as GetOptionString gives it
  } else if (option.compare(QLatin1String("-scheme_param"), Qt::CaseInsensitive) == 0 ||
             option.compare(QLatin1String("-url"), Qt::CaseInsensitive) == 0) {
    const qsizetype q = value.indexOf(u'?');
    for (const QString& pair : value.mid(q + 1).split(u'&')) {
      const qsizetype eq = pair.indexOf(u'=');
      if (eq <= 0) continue;
      const QString key = pair.left(eq).trimmed().toLower();
      if (key.endsWith(QLatin1String("sid")) || key.endsWith(QLatin1String("mid")) || key.endsWith(QLatin1String("uid")))
        CLog::AddSecret(pair.mid(eq + 1));
    }
  }
}

// Masks the parsed values and, by position, every word that follows an
// identifier option, even one the parsing drops because it looks like an
// option itself ("-sid -X"): the raw command line is logged too.
void maskIdentifiers(const QStringList& arguments, const QStringList& entries) {
  for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
    if (isOption(arguments[i])) maskValue(arguments[i], arguments[i + 1]);
  for (const QString& entry : entries) {
    const qsizetype colon = entry.indexOf(u':');
    if (colon > 0) maskValue(entry.left(colon), entry.mid(colon + 1));
  }
}

}  // namespace

std::optional<QStringList> GetCmdLine(const QStringList& arguments) {
  if (arguments.isEmpty()) {
    AC_LOG("no command line");
    return std::nullopt;
  }
  QStringList entries;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    if (isOption(arg)) {
      if (i + 1 < arguments.size() && !isOption(arguments[i + 1])) {
        entries.append(arg + u':' + arguments[i + 1]);
        ++i;
      }
      continue;  // an option without a value is dropped
    }
    if (arg.isEmpty()) continue;
    if (entries.isEmpty()) entries.append(arg);
    else entries.back() += u' ' + arg;
  }
  maskIdentifiers(arguments, entries);
  AC_LOG("cmdLine: %s", arguments.join(u' '));
  for (qsizetype i = 0; i < entries.size(); ++i) AC_LOG("%d : %s", int(i), entries[i]);
  return entries;
}

std::optional<QStringList> GetCmdLine() { return GetCmdLine(QCoreApplication::arguments()); }

QString GetOptionString(const QStringList& entries, const QString& option) {
  if (entries.isEmpty() || option.isEmpty()) return {};
  QString value;
  for (const QString& entry : entries) {
    if (entry.isEmpty()) continue;
    if (entry == option) break;  // an option entry without a value
    if (!entry.startsWith(option + u':')) continue;
    const QStringView rest = QStringView(entry).mid(option.size() + 1);
    qsizetype i = 0;
    while (i < rest.size() && rest[i].isSpace()) ++i;
    value = rest.mid(i).toString();
    if (value == QLatin1String("bool")) value.clear();
    break;
  }
  AC_LOG("%s[%s]", option, value);
  return value;
}
