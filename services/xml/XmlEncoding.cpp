/*
 * Takes the encoding name from the raw bytes of an XML declaration and recognises the Shift_JIS
 * names, so that CXML::LoadDocument can convert such a file to UTF-8 before parsing.
 */
#include "services/xml/XmlEncoding.h"

namespace ac {

QByteArray XmlDeclaredEncoding(const QByteArray& bytes) {
  // The declaration must start at the first byte; after a byte order mark or a blank the result is
  // empty.
  if (!bytes.startsWith("<?xml")) return {};
  const qsizetype end = bytes.indexOf("?>");
  if (end < 0) return {};
  const QByteArray decl = bytes.left(end);
  const qsizetype at = decl.indexOf("encoding");
  if (at < 0) return {};
  // Skips the 8 letters of "encoding"; from encoding="Shift_JIS" the result is shift_jis.
  qsizetype i = at + 8;
  while (i < decl.size() && (decl[i] == ' ' || decl[i] == '=' || decl[i] == '\t')) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
  const char quote = decl[i];
  const qsizetype close = decl.indexOf(quote, i + 1);
  if (close < 0) return {};
  return decl.mid(i + 1, close - i - 1).toLower();
}

bool IsShiftJisEncoding(const QByteArray& encoding) {
  // The comparison is exact, so the name must already be lower case, as XmlDeclaredEncoding
  // returns it.
  return encoding == "shift_jis" || encoding == "shift-jis" || encoding == "sjis" || encoding == "x-sjis" ||
         encoding == "windows-31j" || encoding == "cp932" || encoding == "ms_kanji";
}

}  // namespace ac
