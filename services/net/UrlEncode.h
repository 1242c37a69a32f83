#pragma once
// Percent-encoding for URLs, conversions between text and code-page bytes,
// the Base64 of the login query and the removal of temporary files.
#include <QByteArray>
#include <QString>

// Code-page numbers as the callers give them.
inline constexpr int CP_ACP = 0;  // the program's "ANSI" code page: cp932
inline constexpr int CP_UTF8 = 65001;

// The text in the ANSI code page, percent-encoded: bytes 0x21..0x7A stay
// unless they are one of "<>%\^[]`+$,@:;/!#?=& or the double quote; every
// other byte becomes %XX with upper-case digits. Empty for an empty text.
QString URLEncode(const QString& text);

// The text (up to its first NUL) as bytes of the code page. Returns the number
// of bytes with one more for a terminating zero (callers size buffers by it),
// or 0 (out untouched) for an unknown code page. Characters the code page lacks become '?'.
int WideToMultiByte(const QString& text, QByteArray& out, int codePage);
// The bytes (up to the first NUL) of the code page as text. Returns the number
// of UTF-16 units including the terminator, or 0 for an unknown code page.
int MultiByteToWide(const QByteArray& bytes, QString& out, int codePage);

// Removes the file when mode is 0 or 1 and its extension is ".tmp" (any
// case); on success the path is emptied. Returns 1 on success or when there
// is nothing to do, 0 when the file could not be removed.
int DeleteTempFile(QString& path, int mode);

namespace ac {
// A name as one path segment of an address: its UTF-8 bytes percent-encoded,
// all but letters, digits and "-._~", so that blanks, '/', '#', '?' and '%'
// stay part of the name.
QString PathSegment(const QString& name);

// Joins an address and a name with one "/" whatever the address ends with
// (the images address of the parameters ends with one) or the name starts with.
inline QString JoinUrl(const QString& base, const QString& name) {
  QString b = base;
  while (b.endsWith(QLatin1Char('/'))) b.chop(1);
  QString n = name;
  while (n.startsWith(QLatin1Char('/'))) n.remove(0, 1);
  return b + QLatin1Char('/') + n;
}
}  // namespace ac

// Base64 (RFC 4648, with padding, no line breaks) of the low byte of each
// UTF-16 unit, as the service's login page decodes it.
QString Base64Encode(const QString& text);
