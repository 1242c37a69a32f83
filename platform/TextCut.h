#pragma once
// Cutting texts to a length without breaking a character.
#include <QString>

namespace ac {

// The text's first n characters, counted as Unicode characters (code
// points): a character outside the basic plane (an emoji) counts as one and
// is kept or dropped whole, never halved (a lone half would go out as "?").
inline QString LeftWhole(const QString& text, qsizetype n) {
  if (n <= 0) return {};
  qsizetype units = 0;
  for (qsizetype count = 0; count < n && units < text.size(); ++count) {
    const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate();
    units += pair ? 2 : 1;
  }
  return text.left(units);
}

}  // namespace ac
