#pragma once
// Command-line options as the service's web page passes them: "-sid ABC"
// becomes the entry "-sid:ABC". The first entry is the program path; words
// that are neither options nor option values are joined to the entry before
// them with one space. An option is an argument longer than two characters
// that begins with '-'; an option without a value is dropped.
#include <QString>
#include <QStringList>
#include <optional>

// The entries of the given arguments (argv order, program path first).
// Values of the session, member and unique identifiers are registered with
// the log's masking before anything is logged, whatever the case of their
// option names.
std::optional<QStringList> GetCmdLine(const QStringList& arguments);
// The same for the running process.
std::optional<QStringList> GetCmdLine();

// The value of the first entry whose option (the text before its first
// colon) is exactly `option` (case-sensitive, as the service writes its
// options), without leading white space; "bool" and a missing option give an
// empty string.
QString GetOptionString(const QStringList& entries, const QString& option);
