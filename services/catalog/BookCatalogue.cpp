// The twelve book kinds and the questions asked of them.
#include "services/catalog/BookCatalogue.h"

namespace ac {
namespace {

constexpr BookShape kL = BookShape::kLandscape;
constexpr BookShape kP = BookShape::kPortrait;
constexpr BookShape kS = BookShape::kSquare;

// type, letter, size, shape, spread width, height, hard-cover row,
// page panel text, size label, index sheet divisor, first column, narrow thumbnails
constexpr std::array<BookKind, kBookTypeCount> kKinds = {{
    {0, 'h', "4x6", kL, 3600, 1200, false, 259, 533, 10.0f, 65, true},
    {1, 'v', "4x6", kP, 2400, 1800, false, 261, 534, 9.7f, 65, false},
    {2, 'h', "5x7", kL, 4500, 1500, false, 260, 535, 10.0f, 95, true},
    {3, 'v', "5x7", kP, 3000, 2250, false, 262, 536, 9.0f, 65, false},
    {4, 'r', "6x6", kS, 3600, 1800, true, 263, 537, 9.0f, 65, false},
    {5, 'r', "8x8", kS, 4800, 2400, true, 264, 538, 11.0f, 95, false},
    {6, 'h', "A4", kL, 7204, 2480, true, 338, 542, 9.7f, 95, false},
    {7, 'v', "A4", kP, 4960, 3602, true, 337, 543, 10.1f, 95, false},
    {8, 'r', "10x10", kS, 6000, 3000, true, 374, 539, 10.4f, 95, false},
    {9, 'h', "B5", kL, 6072, 2268, false, 438, 540, 10.0f, 65, false},
    {10, 'v', "B5", kP, 4536, 3036, true, 439, 541, 10.7f, 95, false},
    {11, 'v', "6x8", kP, 3600, 2480, true, 261, 534, 10.7f, 95, false},
}};

constexpr bool RowsInTypeOrder() {
  for (int i = 0; i < kBookTypeCount; ++i)
    if (kKinds[size_t(i)].type != i) return false;
  return true;
}
static_assert(RowsInTypeOrder(), "the row of a type stands at its number");

}  // namespace

const std::array<BookKind, kBookTypeCount>& BookKinds() { return kKinds; }

const BookKind* FindBookKind(int type) {
  return type >= 0 && type < kBookTypeCount ? &kKinds[size_t(type)] : nullptr;
}

std::optional<int> BookTypeOfChoice(QChar letter, const QString& size) {
  // A size of one orientation is that kind whatever the letter; a size of two
  // takes 'h' as landscape and every other letter as portrait.
  const bool landscape = letter == u'h';
  std::optional<int> found;
  for (const BookKind& k : kKinds) {
    if (size != QLatin1String(k.size)) continue;
    if (!found || (k.shape == BookShape::kLandscape) == landscape) found = k.type;
  }
  return found;
}

QSize BookSpreadSize(int type) {
  const BookKind* k = FindBookKind(type);
  return k ? QSize(k->width, k->height) : QSize();
}

int BookShapeClass(int type) {
  const BookKind* k = FindBookKind(type);
  return k ? int(k->shape) : -1;
}

QString BookShapeSuffix(int type) {
  switch (BookShapeClass(type)) {
    case int(BookShape::kLandscape): return QStringLiteral("_h");
    case int(BookShape::kPortrait): return QStringLiteral("_v");
    case int(BookShape::kSquare): return QStringLiteral("_r");
    default: return {};
  }
}

bool IsLandscapeBook(int type) { return BookShapeClass(type) == int(BookShape::kLandscape); }

bool IsPortraitBook(int type) { return BookShapeClass(type) == int(BookShape::kPortrait); }

QString BookParameterQuery(int type) {
  const BookKind* k = FindBookKind(type);
  if (!k) return {};
  return QStringLiteral("std=%1&type=%2").arg(QLatin1String(k->size), QChar::fromLatin1(k->letter).toUpper());
}

}  // namespace ac
