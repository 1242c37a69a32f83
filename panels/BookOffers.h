#pragma once
// The books the service's price list sells, as the book chooser offers them
// when it cannot show the service's page: each a cover kind of the list
// (listed for sale) with one of its sizes, named and priced as the page names
// and prices them. Nothing else may be chosen: a cover the list does not sell
// for a size has no cover picture, no price and cannot be ordered.
#include "editor/BookChoice.h"
#include "services/catalog/Catalog.h"

#include <QChar>
#include <QString>

#include <vector>

namespace ac {

struct BookOffer {
  int kind = 0;         // the kind's kid (the chooser's cover kind)
  int colorId = 0;      // the kind's colour
  QChar letter;         // 'h', 'v' or 'r'
  QString size;         // "4x6", "A4", ...
  int bookType = -1;    // the item's book type
  QString kindTitle;    // "レザー表紙 ブラウン": the kind's title and subtitle
  QString sizeLabel;    // "A5/縦/21X15cm"
  QString price;        // "4,780円 ～" (a sale price with the usual one)
};
using BookOffers = std::vector<BookOffer>;

// Every item with a price of every kind listed for sale (act 1), in the
// list's order; items without a size label are left out.
BookOffers SoldBooks(const PriceKindList& list);
// The offer the choice names (kind, colour, direction and size), or null.
const BookOffer* FindOffer(const BookOffers& offers, const BookChoice& choice);
// The offers' cover kinds, each (kind, colour) once, in the list's order.
BookOffers OfferedKinds(const BookOffers& offers);
// The words of a choice for a message: the kind's title (when the list has
// the kind) and the size label.
QString ChoiceWords(const BookOffers& offers, const BookChoice& choice);
// What the customer reads when the choice is not sold, or when no price list
// could be had: that the open book is unchanged only where a book is open
// (not at the start, nor for a new book with none open).
QString NotSoldText(const BookOffers& offers, const BookChoice& choice, bool bookOpen);
QString NoPriceListText(bool bookOpen);

}  // namespace ac
