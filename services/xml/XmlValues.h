#pragma once
// Typed values of the XML data files: the number conversions, the element
// and attribute readers and the element and attribute writers that every
// file format's reader and writer uses. They work on pugixml nodes of any
// document; the document itself is a CXML (services/xml/XML.h).
//
// Element text is read the way the program has always seen it: all
// descendant text joined and trimmed. Numbers are read and written
// independently of the locale.
#include "platform/Rect.h"

#include <pugixml.hpp>

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ac {

// Number conversions of the stored files, independent of the locale. They read
// leading blanks, an optional sign and digits (floats also a '.' fraction and
// an exponent) up to the first other character; no digits give 0.
int32_t XmlToInt(const char* text);     // saturates at the int range
uint32_t XmlToUInt(const char* text);   // base 10; "-1" wraps to 4294967295, overflow gives 4294967295
float XmlToFloat(const char* text);     // always finite: saturates at the float range

// Round half away from zero, saturated to the int range.
int32_t XmlRound(double value);
// A page coordinate: rounded half away from zero and limited to +-2^30, so
// that the difference of two coordinates always fits an int.
int32_t XmlRoundCoord(double value);
// Text forms written into files.
QByteArray XmlFromFloat(float value);   // shortest form that reads back the same float

// A fixed set of attribute names that a reader takes from an element, found
// in one pass over the element's attributes. Readers that take many
// attributes of many elements use it instead of a lookup per attribute.
class XmlAttributeSet {
public:
  // At most 254 names, none empty, each shorter than 256 bytes.
  XmlAttributeSet(std::initializer_list<const char*> names);
  size_t Size() const { return m_names.size(); }
  // texts[i] becomes the text of the i-th name, or null when the element has
  // no such attribute (of equal names the first counts); texts holds Size() entries.
  void Collect(pugi::xml_node element, const char** texts) const;
  // Collect of two elements at once, with the same results as one call for
  // each: the two walks over the library's attribute lists are interleaved,
  // so the processor overlaps them (each step of one walk waits on the last).
  void Collect(pugi::xml_node first, const char** firstTexts, pugi::xml_node second, const char** secondTexts) const;

private:
  struct Walk;
  // One attribute of a walk: false when the walk has ended.
  bool Step(Walk& walk) const;

  static constexpr uint8_t kNone = 0xFF;
  std::vector<const char*> m_names;
  std::vector<uint8_t> m_lengths;  // of each name
  std::vector<uint8_t> m_next;  // the next name with the same first byte
  uint8_t m_first[256];         // the first name starting with a byte
};

}  // namespace ac

namespace ac::xml {

using Node = pugi::xml_node;

// ---- Element text and child elements ---------------------------------
// Descendant text of a node, joined and trimmed.
QString NodeText(Node node);
// The child readers: 1 when the child exists and the value was stored, 0
// (target unchanged) otherwise.
int GetElementText(Node element, const char* child, QString* target);
int GetElementFloat(Node element, const char* child, float* target);
int GetElementUInt(Node element, const char* child, uint32_t* target);
int GetElementInt(Node element, const char* child, int32_t* target);
// The first character of the child's text (0 when the text is empty).
int GetElementChar(Node element, const char* child, QChar* target);

// ---- Attributes --------------------------------------------------------
// Text of an attribute: 1 when present (also when empty); 0 when absent, and
// the target is then emptied. No element or no target: 0, target untouched.
int GetAttributeData(Node element, const char* name, QString* target);
// Fixed-buffer form: count is the capacity in characters, terminator
// included. With count 1 only the first character is stored (0 for an
// empty text, no terminator); a longer text is cut to count - 1 characters.
// Absent: 0 and the buffer keeps what it held.
int GetAttributeData(Node element, const char* name, char16_t* buffer, size_t count);
// Present and not empty: 1. Otherwise the target is 0 and the result 0.
int GetAttributeInt(Node element, const char* name, int32_t* target);
// Present: 1 (an empty text gives 0). Absent: target unchanged, 0.
int GetAttributeUInt(Node element, const char* name, uint32_t* target);
// Present: 1 (an empty text gives 0.0). Absent: 0.0 and 0.
int GetAttributeFloat(Node element, const char* name, float* target);
// "l,t,r,b" divided by zoom; width and height are rounded on their own and
// added to the rounded corner. Rounding is half away from zero, so negative
// coordinates read back exactly. Coordinates are limited to +-2^30 so that
// differences of two still fit an int. Absent or empty: 0 and an empty rectangle.
int GetAttributeRect(Node element, const char* name, RECT* target, float zoom);
// Each present piece divided by factor and rounded; absent or empty: all 0 and 0.
int GetAttributeCropRect(Node element, const char* name, RECT* target, float factor);
// "YYYY-MM-DD[ hh:mm:ss]" as local time; anything unusable gives the
// current time. Always 1.
int GetAttributeDate(Node element, const char* name, int64_t* target);
// "a,b": present and not empty gives 1; otherwise both 0 and 0.
int GetAttributePair(Node element, const char* name, std::pair<int32_t, int32_t>* target);

// The same rules applied to an attribute's text already found (null when
// the attribute is absent).
int ReadAttributeData(const char* text, QString* target);
int ReadAttributeInt(const char* text, int32_t* target);
int ReadAttributeUInt(const char* text, uint32_t* target);
int ReadAttributeFloat(const char* text, float* target);
int ReadAttributeRect(const char* text, RECT* target, float zoom);
int ReadAttributeCropRect(const char* text, RECT* target, float factor);

// ---- Writers -------------------------------------------------------------
// Append <name>value</name> to parent. Nothing happens without a parent or a
// name. True when the element was appended.
bool AddElementText(const char* name, Node parent, const QString& value);
bool AddElementUInt(const char* name, Node parent, uint32_t value);
bool AddElementInt(const char* name, Node parent, int32_t value);
bool AddElementChar(const char* name, Node parent, QChar value);  // empty text for the character 0
// Attribute setters used by the file writers; true when set.
bool SetAttributeText(Node element, const char* name, const QString& value);
bool SetAttributeUInt(Node element, const char* name, uint32_t value);
bool SetAttributeInt(Node element, const char* name, int32_t value);
bool SetAttributeFloat(Node element, const char* name, float value);
bool SetAttributeRect(Node element, const char* name, const RECT& value);  // "%d,%d,%d,%d", left, top, right, bottom

}  // namespace ac::xml
