#pragma once
// Cutting texts to a length without breaking a character.
#include <QString>

namespace ac {

// At most n UTF-16 units of text from its start, one fewer where the cut
// would split a surrogate pair (a lone half becomes "?" on the way out).
inline QString LeftWhole(const QString& text, qsizetype n) {
  if (n <= 0) return {};
  if (text.size() <= n) return text;
  return text.left(text.at(n - 1).isHighSurrogate() && text.at(n).isLowSurrogate() ? n - 1 : n);
}

}  // namespace ac
