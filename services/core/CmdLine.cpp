#include "services/core/CmdLine.h"

#include "platform/Log.h"

#include <QCoreApplication>

namespace {

bool isOption(const QString& arg) { return arg.size() > 2 && arg.startsWith(u'-'); }

// The name of an option however it is spelled: without its leading dashes
// or slash, lower case, cut at an '=' or ':' that joins a value to it
// ("-sid", "--SID", "/sid", "-sid=X" and "-sid:X" all name "sid"). *value
// gets the joined value (empty when none), *joined whether there was one.
QString optionName(const QString& arg, QString* value, bool* joined) {
  qsizetype start = 0;
  while (start < arg.size() && (arg[start] == u'-' || arg[start] == u'/')) ++start;
  qsizetype cut = start;
  while (cut < arg.size() && arg[cut] != u'=' && arg[cut] != u':') ++cut;
  *joined = cut < arg.size();
  *value = *joined ? arg.mid(cut + 1) : QString();
  return start == 0 ? QString() : arg.mid(start, cut - start).trimmed().toLower();
}

bool isSecretName(const QString& name) {
  return name == QLatin1String("sid") || name == QLatin1String("mid") || name == QLatin1String("uid");
}

bool isQueryName(const QString& name) { return name == QLatin1String("scheme_param") || name == QLatin1String("url"); }

// Registers a value with the log's masking: as it stands and as
// GetOptionString gives it.
void addSecret(const QString& value) {
  CLog::AddSecret(value);
  CLog::AddSecret(value.trimmed());
}

// A key of a -scheme_param or -url query that names an identifier: sid,
// mid, uid and every key ending so, and the long names (SessionID=,
// MemberID=, UniqueID=), which the program does not read but the log shows.
bool isSecretKey(const QString& key) {
  return key.endsWith(QLatin1String("sid")) || key.endsWith(QLatin1String("mid")) || key.endsWith(QLatin1String("uid")) ||
         key.endsWith(QLatin1String("sessionid")) || key.endsWith(QLatin1String("memberid")) ||
         key.endsWith(QLatin1String("uniqueid"));
}

// Registers an option's value with the log's masking: the value of an
// identifier option and the identifier pairs of a -scheme_param or -url
// query, option names and keys in any case (masking too much is harmless).
void maskValue(const QString& name, const QString& value) {
  if (isSecretName(name)) {
    addSecret(value);
  } else if (isQueryName(name)) {
    const qsizetype q = value.indexOf(u'?');
    for (const QString& pair : value.mid(q + 1).split(u'&')) {
      const qsizetype eq = pair.indexOf(u'=');
      if (eq <= 0) continue;
      const QString key = pair.left(eq).trimmed().toLower();
      if (isSecretKey(key)) addSecret(pair.mid(eq + 1));
    }
  }
}

// Masks the parsed values and, by position, every word that follows an
// identifier option, even one the parsing drops because it looks like an
// option itself ("-sid -X"), and the values of every other spelling of an
// identifier option ("--sid X", "-sid=X", "-sid:X", "/sid X"), which the
// program does not read but the raw command line shows.
void maskIdentifiers(const QStringList& arguments, const QStringList& entries) {
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    QString joinedValue;
    bool joined = false;
    const QString name = optionName(arguments[i], &joinedValue, &joined);
    if (name.isEmpty()) continue;
    if (joined) maskValue(name, joinedValue);
    if ((!joined || joinedValue.trimmed().isEmpty()) && i + 1 < arguments.size()) maskValue(name, arguments[i + 1]);
  }
  for (const QString& entry : entries) {
    const qsizetype colon = entry.indexOf(u':');
    if (colon <= 0) continue;
    QString ignored;
    bool joined = false;
    maskValue(optionName(entry.left(colon), &ignored, &joined), entry.mid(colon + 1));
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
