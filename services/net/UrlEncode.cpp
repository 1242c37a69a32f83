/*
 * Converts text to code-page bytes and back, and builds the encodings for addresses on top.
 * URLEncode gets its bytes from WideToMultiByte in the ANSI code page, while PathSegment encodes
 * UTF-8, so the two differ for text beyond ASCII and cannot replace each other.
 */
#include "services/net/UrlEncode.h"

#include "platform/CodePage.h"
#include "platform/Log.h"

#include <QFile>
#include <QUrl>
#include <string>

namespace {

QByteArray codePageName(int codePage) {
  return codePage == CP_ACP ? QByteArray(ac::kAnsiCodePage) : ac::CodePageName(codePage);
}

QString upToNul(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(0));
  return nul < 0 ? text : text.left(nul);
}

bool unsafe(unsigned char b) {
  static const char set[] = "\"<>%\\^[]`+$,@:;/!#?=&";
  // 0x7A is 'z', so the braces, the bar and the tilde above it are encoded as well as blanks and
  // control characters.
  return b < 0x21 || b > 0x7A || std::char_traits<char>::find(set, sizeof set - 1, char(b)) != nullptr;
}

}  // namespace

QString URLEncode(const QString& text) {
  static const char hex[] = "0123456789ABCDEF";
  QByteArray bytes;
  if (WideToMultiByte(text, bytes, CP_ACP) == 0) return {};
  QString out;
  out.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (unsafe(b)) {
      out += u'%';
      // The high half comes first: '/' is 0x2F and becomes "%2F".
      out += QLatin1Char(hex[b >> 4]);
      out += QLatin1Char(hex[b & 0xF]);
    } else {
      out += QLatin1Char(char(b));
    }
  }
  return out;
}

int WideToMultiByte(const QString& text, QByteArray& out, int codePage) {
  const QByteArray name = codePageName(codePage);
  if (name.isEmpty() || !ac::IsKnownCodePage(name.constData())) return 0;
  out = ac::ToCodePage(upToNul(text), name.constData());
  // An empty text returns 1, which keeps 0 free to mean an unknown code page. The extra byte is
  // counted but not stored in out.
  return int(out.size()) + 1;
}

int MultiByteToWide(const QByteArray& bytes, QString& out, int codePage) {
  const QByteArray name = codePageName(codePage);
  if (name.isEmpty() || !ac::IsKnownCodePage(name.constData())) return 0;
  const qsizetype nul = bytes.indexOf('\0');
  out = ac::FromCodePage(nul < 0 ? bytes : bytes.left(nul), name.constData());
  return int(out.size()) + 1;
}

int DeleteTempFile(QString& path, int mode) {
  const qsizetype dot = path.lastIndexOf(u'.');
  // For "a.tmp.bak" the last dot gives ".bak", so the call returns 1 with file and path untouched.
  if (dot < 0 || (mode != 0 && mode != 1) || path.mid(dot).toLower() != u".tmp") return 1;
  if (!QFile::remove(path)) {
    AC_LOG("cannot delete %s", path);
    return 0;
  }
  path.clear();
  return 1;
}

QString ac::PathSegment(const QString& name) { return QString::fromLatin1(QUrl::toPercentEncoding(name)); }

QString Base64Encode(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  // U+3042 is reduced to the byte 0x42.
  for (const QChar c : text) bytes += char(c.unicode() & 0xFF);
  return QString::fromLatin1(bytes.toBase64());
}
