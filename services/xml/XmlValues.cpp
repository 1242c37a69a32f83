// Typed values of the XML data files: number conversions, readers and writers.
#include "services/xml/XmlValues.h"

#include "platform/Log.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <new>
#include <string>

namespace ac {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Leading blanks and an optional sign; returns true for '-'.
const char* skipSign(const char* p, bool* negative) {
  while (isBlank(*p)) ++p;
  *negative = false;
  if (*p == '+' || *p == '-') {
    *negative = *p == '-';
    ++p;
  }
  return p;
}

double usableZoom(float zoom) { return std::isfinite(zoom) && zoom > 0 ? double(zoom) : 1.0; }

// The attribute's text, or null when the attribute is absent.
const char* attributeText(pugi::xml_node element, const char* name) {
  if (!element || !name) return nullptr;
  const pugi::xml_attribute a = element.attribute(name);
  return a ? a.value() : nullptr;
}

// The text after the next comma, or null.
const char* nextPiece(const char* p) {
  if (!p) return nullptr;
  const char* comma = std::strchr(p, ',');
  return comma ? comma + 1 : nullptr;
}

QString trimmedUtf8(const char* begin, const char* end) {
  while (begin < end && isXmlSpace(*begin)) ++begin;
  while (end > begin && isXmlSpace(end[-1])) --end;
  return QString::fromUtf8(begin, end - begin);
}

bool isText(pugi::xml_node n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

// The n bytes of UTF-8 text as UTF-16 into target when they hold only
// ASCII and well-formed two- and three-byte sequences of characters (file
// names in Japanese): one pass without Qt's general decoder. Anything else
// (a byte order mark, a malformed or four-byte sequence, a noncharacter)
// gives false and leaves target as it was, for Qt's decoder.
bool decodePlainUtf8(const char* text, size_t n, QString* target) {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  const uint8_t* const end = p + n;
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return false;
  QString out(qsizetype(n), Qt::Uninitialized);
  char16_t* const start = reinterpret_cast<char16_t*>(out.data());
  char16_t* d = start;
  while (p < end) {
    if (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (!(word & 0x8080808080808080ull)) {  // eight ASCII bytes widened at once
        for (int k = 0; k < 8; ++k) d[k] = p[k];
        d += 8;
        p += 8;
        continue;
      }
    }
    const uint8_t c = *p;
    if (c < 0x80) {
      *d++ = c;
      ++p;
    } else if (c >= 0xC2 && c < 0xE0) {
      if (end - p < 2 || (p[1] & 0xC0) != 0x80) return false;
      *d++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if (c >= 0xE0 && c < 0xF0) {
      if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
      const unsigned u = unsigned(c & 0x0F) << 12 | unsigned(p[1] & 0x3F) << 6 | unsigned(p[2] & 0x3F);
      if (u < 0x800 || (u >= 0xD800 && u < 0xE000) || (u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFFE) return false;
      *d++ = char16_t(u);
      p += 3;
    } else {
      return false;
    }
  }
  out.truncate(qsizetype(d - start));
  *target = std::move(out);
  return true;
}

}  // namespace

XmlAttributeSet::XmlAttributeSet(std::initializer_list<const char*> names) : m_names(names) {
  std::fill(std::begin(m_first), std::end(m_first), kNone);
  m_next.assign(m_names.size(), kNone);
  for (const char* name : m_names) m_lengths.push_back(uint8_t(std::strlen(name)));
  // Chains of the names by first byte, each in the order of the list.
  for (size_t i = m_names.size(); i-- > 0;) {
    const uint8_t c = uint8_t(m_names[i][0]);
    m_next[i] = m_first[c];
    m_first[c] = uint8_t(i);
  }
}

namespace {
// Whether the n bytes at a and b are equal (both hold n bytes): loads of
// eight or four bytes from both ends instead of a loop over the bytes.
inline bool sameBytes(const char* a, const char* b, size_t n) {
  const auto load8 = [](const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  const auto load4 = [](const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (load8(a + i) != load8(b + i)) return false;
    return load8(a + n - 8) == load8(b + n - 8);
  }
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}
}  // namespace

struct XmlAttributeSet::Walk {
  Walk(pugi::xml_node element, const char** texts) : attribute(element.first_attribute()), texts(texts) {}
  pugi::xml_attribute attribute;
  const char** texts;
  size_t expected = 0;  // the name looked for first
};

inline bool XmlAttributeSet::Step(Walk& walk) const {
  // Files written by the program hold the attributes in the order of the
  // set: the name after the last one found is tried first. A name is
  // measured once and compared only with names of its length.
  const size_t count = m_names.size();
  pugi::xml_attribute& a = walk.attribute;
  // The name of no attribute is empty: the one test per attribute of the
  // walk's end (an empty name of a real attribute matches no name of the set).
  const char* name = a.name();
  if (!*name) {
    if (!a) return false;
    a = a.next_attribute();
    return true;
  }
  const size_t length = std::strlen(name);
  size_t found = count;
  const size_t expected = walk.expected;
  if (expected < count && m_lengths[expected] == length && sameBytes(m_names[expected], name, length)) {
    found = expected;
  } else {
    for (uint8_t i = m_first[uint8_t(name[0])]; i != kNone; i = m_next[i]) {
      if (m_lengths[i] == length && sameBytes(m_names[i], name, length)) {
        found = i;
        break;
      }
    }
  }
  if (found != count) {
    if (!walk.texts[found]) walk.texts[found] = a.value();
    walk.expected = found + 1;
  }
  a = a.next_attribute();
  return true;
}

void XmlAttributeSet::Collect(pugi::xml_node element, const char** texts) const {
  std::fill_n(texts, m_names.size(), nullptr);
  Walk walk(element, texts);
  while (Step(walk)) {
  }
}

void XmlAttributeSet::Collect(pugi::xml_node first, const char** firstTexts, pugi::xml_node second,
                              const char** secondTexts) const {
  std::fill_n(firstTexts, m_names.size(), nullptr);
  std::fill_n(secondTexts, m_names.size(), nullptr);
  Walk one(first, firstTexts), two(second, secondTexts);
  bool more = true, moreTwo = true;
  while (more && moreTwo) {
    more = Step(one);
    moreTwo = Step(two);
  }
  while (more) more = Step(one);
  while (moreTwo) moreTwo = Step(two);
}

namespace {
// The digit at p as a number; 10 or more when there is no digit.
inline unsigned digitAt(const char* p) { return unsigned(uint8_t(*p)) - unsigned('0'); }

// The value of the digits at p, saturated at limit (at most 2^32), and p
// moved past them.
inline uint64_t readDigits(const char*& p, uint64_t limit) {
  // Stored numbers have a few digits: up to nine cannot pass any limit
  // (2^31 at least), so those are taken without the saturation.
  uint64_t v = 0;
  const char* const plain = p + 9;
  for (unsigned d; (d = digitAt(p)) < 10u; ++p) {
    if (p == plain) {
      for (; (d = digitAt(p)) < 10u; ++p) v = std::min(v * 10 + d, limit);
      break;
    }
    v = v * 10 + d;
  }
  return v;
}

// Where the number of text begins: past leading blanks and a sign, which
// most stored numbers do not have.
inline const char* numberStart(const char* text, bool* negative) {
  *negative = false;
  return isDigit(*text) ? text : skipSign(text, negative);
}

// XmlToInt of text, and where its number ends (*end).
inline int32_t toInt(const char* text, const char** end) {
  bool negative = false;
  const char* p = numberStart(text, &negative);
  const uint64_t v = readDigits(p, uint64_t(INT_MAX) + 1);
  *end = p;
  if (negative) return int32_t(-int64_t(v));
  return int32_t(std::min<uint64_t>(v, INT_MAX));
}

// The number of a piece of a comma-separated list, and the next piece (null
// after the last). A number holds no comma, so the comma is looked for after
// it, and only when the number is not followed by the comma or the text's end.
inline int32_t toIntPiece(const char* piece, const char** next) {
  const char* end = piece;
  const int32_t v = toInt(piece, &end);
  *next = *end == ',' ? end + 1 : *end ? nextPiece(end) : nullptr;
  return v;
}
}  // namespace

int32_t XmlToInt(const char* text) {
  if (!text) return 0;
  const char* end = text;
  return toInt(text, &end);
}

namespace {
// XmlToUInt of a text.
inline uint32_t toUInt(const char* text) {
  bool negative = false;
  const char* p = numberStart(text, &negative);
  const uint64_t v = readDigits(p, uint64_t(UINT32_MAX) + 1);
  if (v > UINT32_MAX) return UINT32_MAX;
  return negative ? uint32_t(0u - uint32_t(v)) : uint32_t(v);
}
}  // namespace

uint32_t XmlToUInt(const char* text) { return text ? toUInt(text) : 0; }

float XmlToFloat(const char* text) {
  if (!text) return 0.0f;
  bool negative = false;
  const char* start = skipSign(text, &negative);
  const char* p = start;
  // The digits are gathered as they are passed: short plain decimals are
  // exact in double arithmetic, the digits as an integer divided by a power
  // of ten giving the correctly rounded value.
  uint64_t mantissa = 0;
  int fraction = 0;
  for (unsigned d; (d = digitAt(p)) < 10u; ++p) mantissa = mantissa * 10 + d;
  bool digits = p != start;
  if (*p == '.') {
    const char* const point = ++p;
    for (unsigned d; (d = digitAt(p)) < 10u; ++p) mantissa = mantissa * 10 + d;
    fraction = int(p - point);
    digits = digits || fraction > 0;
  }
  if (!digits) return 0.0f;
  const char* mantissaEnd = p;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (isDigit(*e)) {
      while (isDigit(*e)) ++e;
      p = e;
    }
  }
  if (p == mantissaEnd && p - start <= 15) {
    static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = double(mantissa) / kPow10[fraction];
    return float(negative ? -v : v);
  }
  // strtod in the C locale, whatever the program's locale is.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string number(start, p);
  double v = strtod_l(number.c_str(), nullptr, cLocale);
  if (!std::isfinite(v)) v = DBL_MAX;
  v = std::clamp(v, -double(FLT_MAX), double(FLT_MAX));
  return float(negative ? -v : v);
}

int32_t XmlRound(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);
  if (r >= double(INT_MAX)) return INT_MAX;
  if (r <= double(INT_MIN)) return INT_MIN;
  return int32_t(r);
}

int32_t XmlRoundCoord(double value) {
  constexpr double limit = double(1 << 30);
  if (std::isnan(value)) return 0;
  return XmlRound(std::clamp(value, -limit, limit));
}

QByteArray XmlFromFloat(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QByteArray(buffer, qsizetype(result.ptr - buffer));
}

}  // namespace ac

namespace ac::xml {

// ---- Element text and child elements ------------------------------------------

QString NodeText(Node node) {
  if (!node) return {};
  if (ac::isText(node)) return ac::trimmedUtf8(node.value(), node.value() + std::strlen(node.value()));
  const Node only = node.first_child();
  if (only && only == node.last_child() && ac::isText(only)) {
    const char* v = only.value();
    return ac::trimmedUtf8(v, v + std::strlen(v));
  }
  std::string all;
  for (Node n = node.first_child(); n;) {
    if (ac::isText(n)) all += n.value();
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != node && !n.next_sibling()) n = n.parent();
    if (n == node) break;
    n = n.next_sibling();
  }
  return ac::trimmedUtf8(all.data(), all.data() + all.size());
}

namespace {
// The text of element's first child named child, converted into target.
template <class T, class Convert>
int readChild(Node element, const char* child, T* target, Convert convert) {
  const Node c = element && child ? element.child(child) : Node();
  if (!c || !target) return 0;
  *target = convert(NodeText(c));
  return 1;
}
}  // namespace

int GetElementText(Node element, const char* child, QString* target) {
  return readChild(element, child, target, [](const QString& text) { return text; });
}

int GetElementFloat(Node element, const char* child, float* target) {
  return readChild(element, child, target, [](const QString& text) { return ac::XmlToFloat(text.toUtf8().constData()); });
}

int GetElementUInt(Node element, const char* child, uint32_t* target) {
  return readChild(element, child, target, [](const QString& text) { return ac::XmlToUInt(text.toUtf8().constData()); });
}

int GetElementInt(Node element, const char* child, int32_t* target) {
  return readChild(element, child, target, [](const QString& text) { return ac::XmlToInt(text.toUtf8().constData()); });
}

int GetElementChar(Node element, const char* child, QChar* target) {
  return readChild(element, child, target, [](const QString& text) { return text.isEmpty() ? QChar(0) : text.front(); });
}

// ---- Attributes ---------------------------------------------------------------------

int GetAttributeData(Node element, const char* name, QString* target) {
  if (!element || !target) return 0;
  return ReadAttributeData(ac::attributeText(element, name), target);
}

int ReadAttributeData(const char* text, QString* target) {
  if (!target) return 0;
  if (!text) {
    target->clear();
    return 0;
  }
  // Most texts are ASCII (numbers, names of the service's files): those are
  // widened as they stand, without the decoder. The text is measured once
  // and looked at eight bytes at a time.
  const size_t n = std::strlen(text);
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, 8);
    high |= word;
  }
  for (; i < n; ++i) high |= uint8_t(text[i]);
  const qsizetype size = qsizetype(n);
  if (!(high & 0x8080808080808080ull))
    *target = QString::fromLatin1(text, size);
  else if (!ac::decodePlainUtf8(text, n, target))
    *target = QString::fromUtf8(text, size);
  return 1;
}

int GetAttributeData(Node element, const char* name, char16_t* buffer, size_t count) {
  if (!element || !buffer || count == 0) return 0;
  const char* text = ac::attributeText(element, name);
  if (!text) return 0;
  const QString value = QString::fromUtf8(text);
  if (count == 1) {
    buffer[0] = value.isEmpty() ? u'\0' : value.front().unicode();
    return 1;
  }
  size_t n = std::min(size_t(value.size()), count - 1);
  // Never leave half of a surrogate pair at the cut.
  if (n < size_t(value.size()) && n > 0 && value.at(qsizetype(n) - 1).isHighSurrogate()) --n;
  std::copy_n(value.utf16(), n, buffer);
  buffer[n] = u'\0';
  return 1;
}

int GetAttributeInt(Node element, const char* name, int32_t* target) {
  return ReadAttributeInt(ac::attributeText(element, name), target);
}

int ReadAttributeInt(const char* text, int32_t* target) {
  if (!target) return 0;
  if (!text || !*text) {
    *target = 0;
    return 0;
  }
  const char* end = text;
  *target = ac::toInt(text, &end);
  return 1;
}

int GetAttributeUInt(Node element, const char* name, uint32_t* target) {
  return ReadAttributeUInt(ac::attributeText(element, name), target);
}

int ReadAttributeUInt(const char* text, uint32_t* target) {
  if (!target || !text) return 0;
  *target = ac::toUInt(text);
  return 1;
}

int GetAttributeFloat(Node element, const char* name, float* target) {
  return ReadAttributeFloat(ac::attributeText(element, name), target);
}

int ReadAttributeFloat(const char* text, float* target) {
  if (!target) return 0;
  if (!text) {
    *target = 0.0f;
    return 0;
  }
  *target = ac::XmlToFloat(text);
  return 1;
}

int GetAttributeRect(Node element, const char* name, RECT* target, float zoom) {
  return ReadAttributeRect(ac::attributeText(element, name), target, zoom);
}

int ReadAttributeRect(const char* a, RECT* target, float zoom) {
  if (!target) return 0;
  if (!a || !*a) {
    *target = {};
    return 0;
  }
  // Each piece read once; a missing piece reads as 0.
  const char* b = nullptr;
  const char* c = nullptr;
  const char* d = nullptr;
  const char* after = nullptr;
  const double va = ac::toIntPiece(a, &b);
  const double vb = b ? ac::toIntPiece(b, &c) : 0.0;
  const double vc = c ? ac::toIntPiece(c, &d) : 0.0;
  const double vd = d ? ac::toIntPiece(d, &after) : 0.0;
  const double z = ac::usableZoom(zoom);
  if (z == 1.0) {
    // Whole numbers need no rounding: only the limits apply.
    constexpr double limit = double(1 << 30);
    auto coord = [limit](double v) { return int32_t(std::clamp(v, -limit, limit)); };
    const int32_t left = coord(va), top = coord(vb);
    target->left = left;
    target->top = top;
    target->right = coord((vc - va) + left);
    target->bottom = coord((vd - vb) + top);
    return 1;
  }
  const int32_t left = ac::XmlRoundCoord(va / z);
  const int32_t top = ac::XmlRoundCoord(vb / z);
  target->left = left;
  target->top = top;
  target->right = ac::XmlRoundCoord((vc - va) / z + left);
  target->bottom = ac::XmlRoundCoord((vd - vb) / z + top);
  return 1;
}

int GetAttributeCropRect(Node element, const char* name, RECT* target, float factor) {
  return ReadAttributeCropRect(ac::attributeText(element, name), target, factor);
}

int ReadAttributeCropRect(const char* p, RECT* target, float factor) {
  if (!target) return 0;
  if (!p || !*p) {
    *target = {};
    return 0;
  }
  const double f = ac::usableZoom(factor);
  int32_t* parts[] = {&target->left, &target->top, &target->right, &target->bottom};
  for (int32_t* part : parts) {
    if (!p) break;  // a missing piece leaves its component as it was
    const int32_t v = ac::toIntPiece(p, &p);
    // Whole numbers need no rounding: only the limits apply.
    *part = f == 1.0 ? std::clamp(v, -(1 << 30), 1 << 30) : ac::XmlRoundCoord(v / f);
  }
  return 1;
}

int GetAttributeDate(Node element, const char* name, int64_t* target) {
  if (!target) return 1;
  *target = int64_t(std::time(nullptr));
  const char* text = ac::attributeText(element, name);
  if (!text) return 1;
  std::string digits;
  for (const char* p = text; *p; ++p)
    if (*p != '-' && *p != ':' && *p != ' ' && *p != '\t') digits += *p;
  if (digits.size() < 8) return 1;
  auto field = [&digits](size_t at, size_t n) { return ac::XmlToInt(digits.substr(at, n).c_str()); };
  const int year = field(0, 4), month = field(4, 2), day = field(6, 2);
  int hour = 0, minute = 0, second = 0;
  if (digits.size() == 14) {
    hour = field(8, 2);
    minute = field(10, 2);
    second = field(12, 2);
  }
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59)
    return 1;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;  // the C runtime decides about daylight saving
  const std::time_t t = std::mktime(&tm);
  if (t != std::time_t(-1)) *target = int64_t(t);
  return 1;
}

int GetAttributePair(Node element, const char* name, std::pair<int32_t, int32_t>* target) {
  if (!target) return 0;
  const char* text = ac::attributeText(element, name);
  if (!text || !*text) {
    *target = {0, 0};
    return 0;
  }
  const char* second = ac::nextPiece(text);
  *target = {ac::XmlToInt(text), second ? ac::XmlToInt(second) : 0};
  return 1;
}

// ---- Writers -------------------------------------------------------------------------

bool AddElementText(const char* name, Node parent, const QString& value) {
  if (!parent || !name || !*name) return false;
  try {
    Node e = parent.append_child(name);
    if (!e) return false;
    return value.isEmpty() || e.text().set(value.toUtf8().constData());
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool AddElementUInt(const char* name, Node parent, uint32_t value) {
  return AddElementText(name, parent, QString::number(value));
}

bool AddElementInt(const char* name, Node parent, int32_t value) {
  return AddElementText(name, parent, QString::number(value));
}

bool AddElementChar(const char* name, Node parent, QChar value) {
  return AddElementText(name, parent, value.isNull() ? QString() : QString(value));
}

bool SetAttributeText(Node element, const char* name, const QString& value) {
  if (!element || !name || !*name) return false;
  try {
    pugi::xml_attribute a = element.append_attribute(name);
    return a && a.set_value(value.toUtf8().constData());
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool SetAttributeUInt(Node element, const char* name, uint32_t value) {
  if (!element || !name || !*name) return false;
  pugi::xml_attribute a = element.append_attribute(name);
  return a && a.set_value(static_cast<unsigned int>(value));
}

bool SetAttributeInt(Node element, const char* name, int32_t value) {
  if (!element || !name || !*name) return false;
  pugi::xml_attribute a = element.append_attribute(name);
  return a && a.set_value(static_cast<int>(value));
}

bool SetAttributeFloat(Node element, const char* name, float value) {
  if (!element || !name || !*name) return false;
  pugi::xml_attribute a = element.append_attribute(name);
  return a && a.set_value(ac::XmlFromFloat(value).constData());
}

bool SetAttributeRect(Node element, const char* name, const RECT& r) {
  if (!element || !name || !*name) return false;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", int(r.left), int(r.top), int(r.right), int(r.bottom));
  pugi::xml_attribute a = element.append_attribute(name);
  return a && a.set_value(buffer);
}

}  // namespace ac::xml
