/*
 * Takes the value out of a plain-text reply and trims XML replies for storing. TransResValue finds
 * the value in its own upper-cased copy, so callers may pass the reply in either form, and
 * TransResNumber turns that value into a number.
 */
#include "services/net/ServiceReply.h"

#include "platform/CodePage.h"

namespace ac {

QString UpperReply(const QString& reply) {
  QString out = reply;
  for (QChar& c : out) c = c.toUpper();
  return out;
}

QString TransResValue(const QString& reply, int count) {
  const QString upper = UpperReply(reply);
  const qsizetype at = upper.indexOf(QLatin1String("TRANSRES"));
  // "TRANSRES=1" has 10 characters, so 0 + 9 is still inside and the value is "1"; "TRANSRES=" has
  // 9 and gives an empty text.
  if (at < 0 || at + 9 >= upper.size()) return {};
  return upper.mid(at + 9, count);
}

bool TransResAccepted(const QString& reply) { return TransResValue(reply, 1) == u"1"; }

int TransResNumber(const QString& value) {
  qsizetype i = 0;
  while (i < value.size() && (value[i] == u' ' || (value[i] >= u'\t' && value[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == u'+' || value[i] == u'-')) negative = value[i++] == u'-';
  long long n = 0;
  for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9' && n < 1000000000; ++i) n = n * 10 + (value[i].unicode() - u'0');
  return int(negative ? -n : n);
}

QString TrimXmlReply(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && text[start].isSpace()) ++start;
  const qsizetype last = text.lastIndexOf(u'>');
  // Without a '>' last is -1, which lies below every start.
  if (last < start) return {};
  return text.mid(start, last - start + 1);
}

QByteArray TrimXmlReplyBytes(const QByteArray& bytes, int codePage) {
  QByteArray name = codePage == 0 ? QByteArray(kAnsiCodePage) : CodePageName(codePage);
  // A number without a known name is treated like 0.
  if (name.isEmpty()) name = kAnsiCodePage;
  return ToCodePage(TrimXmlReply(FromCodePage(bytes, name.constData())), name.constData());
}

}  // namespace ac
