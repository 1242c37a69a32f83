// The records' helpers of the catalogue readers and the program-wide font table.
#include "services/catalog/Catalog.h"

#include <algorithm>

// Copies texts into and out of fixed buffers, empties owned lists and holds the one font table.
void CopyToFixed(char16_t* buffer, size_t count, const QString& text) {
  if (!buffer || count == 0) return;
  size_t n = std::min(size_t(text.size()), count - 1);
  // A cut must not split a surrogate pair: with count 4, two letters and a pair keep only the
  // letters.
  if (n < size_t(text.size()) && n > 0 && text.at(qsizetype(n) - 1).isHighSurrogate()) --n;
  std::copy_n(text.utf16(), n, buffer);
  buffer[n] = u'\0';
}

// Stops at count too, so an unterminated buffer isn't overrun.
QString FixedToString(const char16_t* buffer, size_t count) {
  size_t n = 0;
  while (n < count && buffer[n]) ++n;
  return QString::fromUtf16(buffer, qsizetype(n));
}

void DestroyGroupItems(ST_XML_BG_GROUP* group) {
  if (group) group->items.clear();
}

void FreeOpenAlbumData(std::unique_ptr<ST_XML_OPENALBUM_DATA> entry) { entry.reset(); }

FontInfoList& FontTable() {
  static FontInfoList table;
  return table;
}

void ClearFontList() { FontTable().clear(); }
