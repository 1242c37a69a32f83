/*
 * Expands a printf-style format in one pass from left to right. Plain text is copied, and a
 * placeholder is parsed into a Spec, matched with the next unread argument and turned into text by
 * the helper for its conversion. The helpers produce sign, prefix and digits without regard to
 * width; pad then brings the result to the field width as the last step. The argument's recorded
 * kind decides whether it fits the conversion, and a mismatch goes to the error callback while the
 * expansion carries on.
 */
#include "platform/Format.h"

namespace ac {
namespace {

// One parsed placeholder. A width or precision of -1 means none was given, which differs from a
// precision of 0.
struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = -1;
  int precision = -1;
  QChar conv;
};

// Widens body to the field width and never cuts it. The left flag is tested first, so it wins over
// zero. With width 6 and the zero flag, "-42" becomes "-00042".
QString pad(QString body, const Spec& sp, bool numeric) {
  if (sp.width < 0 || body.size() >= sp.width) return body;
  const qsizetype fill = sp.width - body.size();
  if (sp.left) return body + QString(fill, QLatin1Char(' '));
  if (sp.zero && numeric) {
    // zeros go after the sign or 0x prefix
    qsizetype at = 0;
    if (!body.isEmpty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) at = 1;
    if (body.mid(at, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) at += 2;
    return body.left(at) + QString(fill, QLatin1Char('0')) + body.mid(at);
  }
  return QString(fill, QLatin1Char(' ')) + body;
}

// Precision is the least number of digits here, and the prefix comes after that filling, so it
// isn't counted: 31 with "%#.4X" goes from "1F" to "001F" to "0X001F". Zero with precision 0 gives
// no digits at all.
QString formatUnsigned(uint64_t v, int base, bool upper, const Spec& sp) {
  QString digits = QString::number(v, base);
  if (upper) digits = digits.toUpper();
  if (sp.precision >= 0) {
    if (sp.precision == 0 && v == 0) digits.clear();
    while (digits.size() < sp.precision) digits.prepend(QLatin1Char('0'));
  }
  if (sp.alt && v != 0) {
    if (base == 16) digits.prepend(upper ? QStringLiteral("0X") : QStringLiteral("0x"));
    if (base == 8 && !digits.startsWith(u'0')) digits.prepend(QLatin1Char('0'));
  }
  return digits;
}

QString formatSigned(int64_t v, const Spec& sp) {
  const bool neg = v < 0;
  // Negating in unsigned arithmetic keeps the smallest int64_t well defined; its magnitude doesn't
  // fit the signed type.
  const uint64_t mag = neg ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  QString body = formatUnsigned(mag, 10, false, sp);
  if (neg) body.prepend(QLatin1Char('-'));
  else if (sp.plus) body.prepend(QLatin1Char('+'));
  else if (sp.space) body.prepend(QLatin1Char(' '));
  return body;
}

// Rebuilds a small format from the parsed flags, without width or the zero and left flags, because
// pad applies those to the result.
QString formatDouble(double v, const Spec& sp) {
  // QString::asprintf formats numbers in the C locale whatever the process locale is.
  QByteArray f = "%";
  if (sp.plus) f += '+';
  if (sp.space) f += ' ';
  if (sp.alt) f += '#';
  if (sp.precision >= 0) f += '.' + QByteArray::number(sp.precision);
  f += char(sp.conv.unicode());
  return QString::asprintf(f.constData(), v);
}

}  // namespace

QString FormatPrintfV(const QString& format, const std::vector<FormatArg>& args, FormatErrorFn onError) {
  QString out;
  out.reserve(format.size() + 16);
  // Index of the next unread argument; '*' widths and precisions draw from the same sequence as
  // the values.
  size_t next = 0;
  const qsizetype n = format.size();
  auto fail = [&](const QString& why) {
    if (onError) onError(format, why);
  };
  // Reads the argument for a '*'. One of the wrong kind is still used up, so later placeholders
  // keep their own arguments, and the target falls back to -1, not given.
  auto takeInt = [&](int& target) {
    if (next < args.size() && (args[next].kind == FormatArg::Int || args[next].kind == FormatArg::UInt)) {
      const auto& a = args[next++];
      target = a.kind == FormatArg::Int ? int(a.i) : int(a.u);
    } else {
      fail(QStringLiteral("'*' without an integer argument"));
      ++next;
      target = -1;
    }
  };

  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = format[i];
    if (c != u'%') {
      out += c;
      continue;
    }
    if (i + 1 < n && format[i + 1] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    const qsizetype start = i;
    Spec sp;
    ++i;
    for (; i < n; ++i) {
      const QChar f = format[i];
      if (f == u'-') sp.left = true;
      else if (f == u'+') sp.plus = true;
      else if (f == u' ') sp.space = true;
      else if (f == u'#') sp.alt = true;
      else if (f == u'0') sp.zero = true;
      else break;
    }
    if (i < n && format[i] == u'*') {
      takeInt(sp.width);
      // A negative '*' width means left alignment: -6 becomes 6 columns with the left flag. The -1
      // that takeInt leaves on failure must stay as no width.
      if (sp.width < -1) { sp.left = true; sp.width = -sp.width; }
      ++i;
    } else {
      int w = 0; bool any = false;
      // The cap keeps the multiplication from overflowing int on a long run of digits, while the
      // loop still consumes them all.
      while (i < n && format[i].isDigit()) { w = std::min(w * 10 + format[i].digitValue(), 100000); any = true; ++i; }
      if (any) sp.width = w;
    }
    if (i < n && format[i] == u'.') {
      ++i;
      if (i < n && format[i] == u'*') {
        takeInt(sp.precision);
        ++i;
      } else {
        // A '.' without digits counts as precision 0, so "%.s" yields empty text.
        int p = 0;
        while (i < n && format[i].isDigit()) { p = std::min(p * 10 + format[i].digitValue(), 100000); ++i; }
        sp.precision = p;
      }
    }
    // Length modifiers carry no meaning here: arguments know their own width.
    while (i < n) {
      const QChar m = format[i];
      if (m == u'h' || m == u'l' || m == u'L' || m == u'q' || m == u'j' || m == u'z' || m == u't' || m == u'w') { ++i; continue; }
      if (m == u'I') {
        // Tested before the lone 'I', as otherwise the '6' of "%I64d" would be taken for the
        // conversion letter.
        if (format.mid(i, 3) == QLatin1String("I64") || format.mid(i, 3) == QLatin1String("I32")) { i += 3; continue; }
        ++i; continue;
      }
      break;
    }
    if (i >= n) {
      out += format.mid(start);  // a lone '%' at the end stays as written
      break;
    }
    sp.conv = format[i];
    const char16_t conv = sp.conv.unicode();
    // An unlisted letter, such as 'n', leaves the placeholder in the output as written and takes
    // no value argument.
    const bool known = QStringLiteral("diuxXocCsSfFeEgGaAp").contains(sp.conv);
    if (!known) {
      out += format.mid(start, i - start + 1);
      continue;
    }
    if (next >= args.size()) {
      fail(QStringLiteral("missing argument for %1").arg(format.mid(start, i - start + 1)));
      ++next;
      continue;
    }
    // Advancing before the kind is checked uses up a mismatched argument too, and makes next the
    // argument's number counted from 1 in the messages below.
    const FormatArg& a = args[next++];
    switch (conv) {
      case u'd': case u'i':
        if (a.kind == FormatArg::Int) out += pad(formatSigned(a.i, sp), sp, true);
        else if (a.kind == FormatArg::UInt) out += pad(formatSigned(int64_t(a.u), sp), sp, true);
        else fail(QStringLiteral("argument %1 is not an integer").arg(next));
        break;
      case u'u': case u'x': case u'X': case u'o': {
        if (a.kind != FormatArg::Int && a.kind != FormatArg::UInt) { fail(QStringLiteral("argument %1 is not an integer").arg(next)); break; }
        // For example, -1 shows as ffffffff with "%x", but -2147483649 lies below the 32-bit range
        // and keeps all 64 bits: ffffffff7fffffff.
        uint64_t v = a.kind == FormatArg::UInt ? a.u : uint64_t(a.i);
        // a negative int shown in hex reads as the 32-bit value printf would print
        if (a.kind == FormatArg::Int && a.i < 0 && a.i >= INT32_MIN) v = uint32_t(int32_t(a.i));
        const int base = conv == u'u' ? 10 : (conv == u'o' ? 8 : 16);
        out += pad(formatUnsigned(v, base, conv == u'X', sp), sp, true);
        break;
      }
      case u'c': case u'C':
        if (a.kind == FormatArg::Int || a.kind == FormatArg::UInt) {
          // The value is taken as a whole code point, so one above U+FFFF becomes a surrogate
          // pair, which pad counts as two columns.
          const uint32_t cp = a.kind == FormatArg::Int ? uint32_t(a.i) : uint32_t(a.u);
          out += pad(QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1), sp, false);
        } else fail(QStringLiteral("argument %1 is not a character").arg(next));
        break;
      case u's': case u'S':
        if (a.kind == FormatArg::String) {
          QString s = a.s;
          // Precision is an upper limit for strings, counted in UTF-16 units.
          if (sp.precision >= 0 && s.size() > sp.precision) s.truncate(sp.precision);
          out += pad(s, sp, false);
        } else if (a.kind == FormatArg::Pointer && a.p == nullptr) {
          // Reached by an untyped null pointer; a null char pointer was captured as an empty
          // string and prints nothing.
          out += pad(QStringLiteral("(null)"), sp, false);
        } else fail(QStringLiteral("argument %1 is not a string").arg(next));
        break;
      case u'p':
        if (a.kind == FormatArg::Pointer) out += pad(QStringLiteral("0x") + QString::number(quintptr(a.p), 16), sp, false);
        else fail(QStringLiteral("argument %1 is not a pointer").arg(next));
        break;
      default:  // floating point
        if (a.kind == FormatArg::Double) out += pad(formatDouble(a.d, sp), sp, true);
        else fail(QStringLiteral("argument %1 is not a floating-point number").arg(next));
        break;
    }
  }
  // Missing arguments can push next past the end, so the comparison also keeps the unsigned
  // subtraction from wrapping.
  if (next < args.size() && onError) onError(format, QStringLiteral("%1 unused argument(s)").arg(args.size() - next));
  return out;
}

}  // namespace ac
