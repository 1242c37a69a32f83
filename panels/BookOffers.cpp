/*
 * Turns the service's price list into a flat list of offers, one for each sellable pair of cover
 * kind and size, and answers questions about it. SoldBooks does the filtering and wording once;
 * the other functions only search its result, matching a cover by kind and colour together. The
 * message texts name a choice through ChoiceWords, which copes with a choice that is not on offer.
 */
#include "panels/BookOffers.h"

#include "editor/PriceList.h"
#include "services/core/StringTable.h"

namespace ac {
namespace {
constexpr int kTextSalePrice = 64402;
}

BookOffers SoldBooks(const PriceKindList& list) {
  BookOffers offers;
  for (const auto& kindPtr : list) {
    // A null kind ends the whole list, while a null item below is only skipped.
    if (!kindPtr) break;
    const ST_XML_PRICE_KIND& kind = *kindPtr;
    // The page lists only the kinds offered for sale.
    if (kind.nActive != 1) continue;
    QString title = FixedToString(kind.szTitle).trimmed();
    const QString sub = FixedToString(kind.szSubTitle).trimmed();
    // The space goes in only between two non-empty parts, so a subtitle alone stands without a
    // leading blank.
    if (!sub.isEmpty()) title += (title.isEmpty() ? QString() : QStringLiteral(" ")) + sub;
    if (title.isEmpty()) title = FixedToString(kind.szName);
    for (const auto& itemPtr : kind.items) {
      if (!itemPtr) continue;
      const ST_XML_PRICE& item = *itemPtr;
      // A zero base or unit price means the item has no price to show, so it is no offer.
      if (item.fBase == 0 || item.fUnit == 0) continue;
      BookOffer o;
      o.kind = kind.nKindID;
      o.colorId = kind.nColorID;
      o.letter = QChar(item.cDirection);
      o.size = FixedToString(item.szSizeText);
      o.bookType = int(item.dwBookType);
      o.kindTitle = title;
      o.sizeLabel = GetSizeText(o.size, o.letter);
      if (o.sizeLabel.isEmpty() || o.letter.isNull()) continue;
      const QString usual = FormatPriceNumber(ItemPrice(item.fBase, item.fUnit));
      // The sale text takes the sale price first and the usual price second.
      o.price = item.nSaleFlag
                    ? LoadFormatString(kTextSalePrice, FormatPriceNumber(ItemPrice(item.fBaseSale, item.fUnitSale)), usual)
                    : QStringLiteral("%1円 ～").arg(usual);
      offers.push_back(std::move(o));
    }
  }
  return offers;
}

const BookOffer* FindOffer(const BookOffers& offers, const BookChoice& choice) {
  for (const BookOffer& o : offers)
    if (o.kind == choice.kind && o.colorId == choice.colorId && o.letter == choice.letter && o.size == choice.size)
      return &o;
  return nullptr;
}

BookOffers OfferedKinds(const BookOffers& offers) {
  BookOffers kinds;
  for (const BookOffer& o : offers) {
    bool seen = false;
    // The first offer of a pair stands for it, so its size and price fields are those of that
    // first size only.
    for (const BookOffer& k : kinds) seen = seen || (k.kind == o.kind && k.colorId == o.colorId);
    if (!seen) kinds.push_back(o);
  }
  return kinds;
}

namespace {
// Not sold / no price list, with the open book kept and where none is open.
constexpr unsigned kTextNotSoldBookKept = 64400;
constexpr unsigned kTextNoPriceListBookKept = 64401;
constexpr unsigned kTextNotSold = 64720;
constexpr unsigned kTextNoPriceList = 64721;
}  // namespace

QString NotSoldText(const BookOffers& offers, const BookChoice& choice, bool bookOpen) {
  return LoadFormatString(bookOpen ? kTextNotSoldBookKept : kTextNotSold, ChoiceWords(offers, choice));
}

QString NoPriceListText(bool bookOpen) {
  return LoadFormatString(bookOpen ? kTextNoPriceListBookKept : kTextNoPriceList);
}

QString ChoiceWords(const BookOffers& offers, const BookChoice& choice) {
  QString kind;
  for (const BookOffer& o : offers)
    if (o.kind == choice.kind && o.colorId == choice.colorId) kind = o.kindTitle;
  QString size = GetSizeText(choice.size, choice.letter);
  // A size without a label is named by its raw text, so the message is not left without a size.
  if (size.isEmpty()) size = choice.size;
  return kind.isEmpty() ? size : kind + QStringLiteral("・") + size;
}

}  // namespace ac
