#pragma once
// The page panel's order summary without widgets: the book size text, the
// cover and colour texts from the price list, and the price. Prices are
// worked out in whole hundredths of a yen, so that base + unit x pages is
// exact and only the final cut to whole yen drops the fraction.
#include "services/catalog/Catalog.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace ac {

// The shown book size of a book type (the string-table text up to its
// first ideographic space); empty outside the catalogue.
QString PageBookSizeText(int bookType);
// The price list's size key of a book type ("4x6", ...); empty outside the catalogue.
QString PriceSizeKey(int bookType);

struct CoverTexts {
  QString cover;
  QString colour;
};
// The cover and colour texts for a cover code, name, book type and colour
// id; both empty when nothing in the list matches.
CoverTexts CoverTextsFor(QChar coverCode, const QString& coverName, int bookType, int colorId,
                         const PriceKindList& kinds);

// A price of the list as whole hundredths (the stored single-precision
// value rounded to two decimals, which is how the list writes prices).
std::int64_t PriceHundredths(float value);
// base + unit x pages in whole yen, cut toward zero.
std::int64_t PriceYen(float base, float unit, int pages);
// Digits grouped by three with ","; a minus sign in front.
QString FormatPriceText(std::int64_t yen);

struct PriceLine {
  QString text;             // formatted, empty for a page count of 0
  std::uint32_t colour = 0; // COLORREF of the price line
};
// The price line for a cover name and page count (below 16 counts as 16),
// from the item of the book type (else the first of its size name); an empty
// text (the colour of `current`) when no kind and size match.
PriceLine PriceLineFor(const QString& coverName, int pageCount, const PriceKindList& kinds, int bookType,
                       const PriceLine& current);

// The page thumbnails' size for a page of width x height inside a list of
// the given client size.
QSize PageThumbSize(int pageWidth, int pageHeight, int bookType, QSize listClient);

}  // namespace ac
