#pragma once
// Reading the print service's replies.
//
// Plain-text replies carry their value after the keyword "TRANSRES": the
// reply is upper-cased, the first "TRANSRES" found, and the value begins 9
// characters after the start of the word (the 8 letters and one separator,
// as in "TRANSRES=1" or "transres:64").
//
// XML replies are stored trimmed: white space at the start removed, and
// everything after the last '>' cut off.
#include <QByteArray>
#include <QString>

namespace ac {

// The reply upper-cased character by character (positions never move).
QString UpperReply(const QString& reply);
// Up to `count` characters of the value after "TRANSRES"; empty when the
// word is missing or the reply ends before the value.
QString TransResValue(const QString& reply, int count);
// True when the first character of the value is "1" (a POST accepted).
bool TransResAccepted(const QString& reply);
// The value read as a decimal number the way the service writes it (leading
// blanks, an optional sign, then digits up to the first other character);
// 0 when there is none.
int TransResNumber(const QString& value);

// The stored form of an XML reply (see above). Empty when nothing is left.
QString TrimXmlReply(const QString& text);
// The reply bytes decoded from the code page (a Windows number: 65001 UTF-8,
// 932, 0 for the ANSI code page), trimmed and encoded again.
QByteArray TrimXmlReplyBytes(const QByteArray& bytes, int codePage);

}  // namespace ac
