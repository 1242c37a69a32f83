#include "panels/PagePanelCore.h"

#include "model/graphics/Geometry.h"
#include "platform/Log.h"
#include "services/catalog/BookCatalogue.h"
#include "services/catalog/CoverCatalogue.h"
#include "services/core/StringTable.h"

#include <cmath>

namespace ac {

QString PageBookSizeText(int bookType) {
  const BookKind* kind = FindBookKind(bookType);
  if (!kind) return {};
  const QString text = LoadFormatString(kind->sizeText);
  const qsizetype space = text.indexOf(QChar(0x3000));
  return space < 0 ? text : text.left(space);
}

QString PriceSizeKey(int bookType) {
  const BookKind* kind = FindBookKind(bookType);
  return kind ? QString::fromLatin1(kind->size) : QString();
}

CoverTexts CoverTextsFor(QChar coverCode, const QString& coverName, int bookType, int colorId,
                         const PriceKindList& kinds) {
  AC_LOG("chCoverCode : %c", coverCode.unicode() < 128 ? char(coverCode.unicode()) : '?');
  AC_LOG("strCoverName : %s", coverName);
  AC_LOG("nColorID : %d", colorId);
  // A cover the price list does not know shows no texts: the texts of the
  // book before a change would name another product.
  CoverTexts result;
  const bool own = IsPrintedCoverCode(coverCode);
  bool found = false;
  for (const auto& kind : kinds) {
    if (!kind || QChar(kind->cMainCode) != coverCode) continue;
    if (own) {
      result.cover = FixedToString(kind->szTitle);
      result.colour.clear();
      found = true;
      break;
    }
    if (FixedToString(kind->szName) != coverName || kind->nColorID != colorId) continue;
    for (const auto& item : kind->items) {
      if (item && int(item->dwBookType) == bookType) {
        result.cover = FixedToString(kind->szTitle);
        result.colour = FixedToString(kind->szSubTitle);
        break;
      }
    }
    break;  // the first kind of that name and colour ends the walk
  }
  if (own && (!found || result.cover.isEmpty())) {
    result.cover = LoadFormatString(429);
    result.colour.clear();
  }
  return result;
}

std::int64_t PriceHundredths(float value) {
  if (!std::isfinite(value)) return 0;
  return std::llround(double(value) * 100.0);
}

std::int64_t PriceYen(float base, float unit, int pages) {
  const std::int64_t hundredths = PriceHundredths(base) + PriceHundredths(unit) * std::int64_t(pages);
  return hundredths / 100;  // toward zero
}

QString FormatPriceText(std::int64_t yen) {
  const bool negative = yen < 0;
  QString digits = QString::number(negative ? -yen : yen);
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
  return negative ? QLatin1Char('-') + digits : digits;
}

PriceLine PriceLineFor(const QString& coverName, int pageCount, const PriceKindList& kinds, int bookType,
                       const PriceLine& current) {
  if (pageCount == 0) return {QString(), current.colour};
  const int pages = pageCount < 16 ? 16 : pageCount;
  const QString key = PriceSizeKey(bookType);
  AC_LOG("dwBookType : %ld", long(bookType));
  AC_LOG("strCoverName : %s", coverName);
  AC_LOG("dwPageCnt : %ld", long(pages));
  // Without a matching item the line is empty: the price of the book before
  // a change would be another product's.
  PriceLine result{QString(), current.colour};
  for (const auto& kind : kinds) {
    if (!kind || FixedToString(kind->szName).compare(coverName, Qt::CaseInsensitive) != 0) continue;
    // One size name may stand for two books (4x6: the postcard landscape and
    // A5 portrait), each with its own price: the item of the book's own type
    // first, else the first item of its size.
    const ST_XML_PRICE* priced = nullptr;
    for (const auto& item : kind->items) {
      if (!item || FixedToString(item->szSizeText).compare(key, Qt::CaseInsensitive) != 0) continue;
      if (int(item->dwBookType) == bookType) {
        priced = item.get();
        break;
      }
      if (!priced) priced = item.get();
    }
    if (!priced) continue;
    result.text = FormatPriceText(PriceYen(priced->fBaseSale, priced->fUnitSale, pages));
    result.colour = priced->crSaleTextColor;
    AC_LOG("%s", result.text);
  }
  return result;
}

QSize PageThumbSize(int pageWidth, int pageHeight, int bookType, QSize listClient) {
  if (pageWidth <= 0 || pageHeight <= 0) return {};
  const RECT fit = GetFitRect(0, 0, listClient.width(), listClient.height(), pageWidth, pageHeight);
  const bool landscape = IsLandscapeBook(bookType);
  const float scale = landscape ? float(fit.right - fit.left - 4) / float(pageWidth)
                                : float(fit.bottom - fit.top - 4) / float(pageHeight);
  return {int(float(pageWidth) * scale + 0.5f), int(float(pageHeight) * scale + 0.5f)};
}

}  // namespace ac
