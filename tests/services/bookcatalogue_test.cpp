// The catalogue of book kinds: every fact of each of the twelve book types,
// the chooser's letter and size turned into a type, and the sizes of a book
// with and without a hard cover.
#include "services/catalog/BookCatalogue.h"
#include "services/catalog/BookGeometry.h"
#include "services/catalog/GuideTables.h"
#include "services/core/StringTable.h"

#include <gtest/gtest.h>

namespace {

using ac::BookShape;

// One row of expected facts, written out as literals so that a changed catalogue entry shows up as
// a difference. The shape describes a single page while width and height measure the two-page
// spread: type 1 is 2400 by 1800, wider than high, yet portrait because each half is 1200 by 1800.
struct KindCase {
  int type;
  char letter;
  const char* size;
  const char* query;
  int width, height;
  BookShape shape;
  bool hardCoverRow;
  const char* panelText;  // the page panel's size: its text up to the ideographic space
  const char* sizeLabel;  // the chooser's and the summary's size label
  float indexDivisor;
  int indexFirstColumn;
  bool indexNarrowThumbs;
};

constexpr BookShape L = BookShape::kLandscape, P = BookShape::kPortrait, S = BookShape::kSquare;

// The rows stand in type order and cover 0 to 11 without a gap. A new book type needs its row here
// as well, because the first test compares the number of rows with kBookTypeCount.
const KindCase kKinds[] = {
    {0, 'h', "4x6", "std=4x6&type=H", 3600, 1200, L, false, "はがき(KG)", "はがき(KG)/横/15X10cm", 10.0f, 65, true},
    {1, 'v', "4x6", "std=4x6&type=V", 2400, 1800, P, false, "A5縦", "A5/縦/21X15cm", 9.7f, 65, false},
    {2, 'h', "5x7", "std=5x7&type=H", 4500, 1500, L, false, "手帳(2L)", "手帳(2L)/横/19X12cm", 10.0f, 95, true},
    {3, 'v', "5x7", "std=5x7&type=V", 3000, 2250, P, false, "手帳(2L)", "手帳(2L)/縦/12X19cm", 9.0f, 65, false},
    {4, 'r', "6x6", "std=6x6&type=R", 3600, 1800, S, true, "SQ15", "SQ15/正方形/15X15cm", 9.0f, 65, false},
    {5, 'r', "8x8", "std=8x8&type=R", 4800, 2400, S, true, "SQ21", "SQ21/正方形/21X21cm", 11.0f, 95, false},
    {6, 'h', "A4", "std=A4&type=H", 7204, 2480, L, true, "A4", "A4/横/30X21cm", 9.7f, 95, false},
    {7, 'v', "A4", "std=A4&type=V", 4960, 3602, P, true, "A4", "A4/縦/21X30cm", 10.1f, 95, false},
    {8, 'r', "10x10", "std=10x10&type=R", 6000, 3000, S, true, "SQ25", "SQ25/正方形/25X25cm", 10.4f, 95, false},
    {9, 'h', "B5", "std=B5&type=H", 6072, 2268, L, false, "B5横", "B5/横/19X25cm", 10.0f, 65, false},
    {10, 'v', "B5", "std=B5&type=V", 4536, 3036, P, true, "B5縦", "B5/縦/25X19cm", 10.7f, 95, false},
    {11, 'v', "6x8", "std=6x8&type=V", 3600, 2480, P, true, "A5縦", "A5/縦/21X15cm", 10.7f, 95, false},
};

// Cuts the loaded string at its first U+3000, the ideographic space, which an ordinary space does
// not match. A string without one comes back whole.
QString PanelShown(unsigned text) {
  const QString whole = LoadFormatString(text);
  const qsizetype space = whole.indexOf(QChar(0x3000));
  return space < 0 ? whole : whole.left(space);
}

TEST(BookCatalogue, EveryKindHoldsItsFacts) {
  // ASSERT ends the test at once on a mismatch, so the loop never runs over a table that covers
  // the wrong number of types.
  ASSERT_EQ(std::size(kKinds), size_t(ac::kBookTypeCount));
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.type);
    const ac::BookKind* k = ac::FindBookKind(c.type);
    // Must stay an ASSERT: the lines below dereference k, and a missing kind would otherwise crash
    // the test instead of failing it.
    ASSERT_NE(k, nullptr);
    // Compares addresses, not contents: the lookup has to hand out the entry of the shared table
    // itself, and the type number has to be that entry's index.
    EXPECT_EQ(k, &ac::BookKinds()[size_t(c.type)]);
    EXPECT_EQ(k->type, c.type);
    EXPECT_EQ(k->letter, c.letter);
    EXPECT_EQ(QString::fromLatin1(k->size), QString::fromLatin1(c.size));
    EXPECT_EQ(ac::BookParameterQuery(c.type), QString::fromLatin1(c.query));
    EXPECT_EQ(ac::BookSpreadSize(c.type), QSize(c.width, c.height));
    EXPECT_EQ(k->shape, c.shape);
    EXPECT_EQ(ac::BookShapeClass(c.type), int(c.shape));
    // The suffix follows the shape, not the letter or the size. Square is the remaining case, so
    // type 4 expects "_r".
    EXPECT_EQ(ac::BookShapeSuffix(c.type), QLatin1String(c.shape == L ? "_h" : c.shape == P ? "_v" : "_r"));
    EXPECT_EQ(ac::IsLandscapeBook(c.type), c.shape == L);
    EXPECT_EQ(ac::IsPortraitBook(c.type), c.shape == P);
    EXPECT_EQ(k->hardCoverRow, c.hardCoverRow);
    EXPECT_EQ(PanelShown(k->sizeText), QString::fromUtf8(c.panelText));
    EXPECT_EQ(LoadFormatString(k->sizeLabel), QString::fromUtf8(c.sizeLabel));
    EXPECT_EQ(k->indexDivisor, c.indexDivisor);
    EXPECT_EQ(k->indexFirstColumn, c.indexFirstColumn);
    EXPECT_EQ(k->indexNarrowThumbs, c.indexNarrowThumbs);
    // the chooser's letter and size lead back to the type
    EXPECT_EQ(ac::BookTypeOfChoice(QChar::fromLatin1(c.letter), QString::fromLatin1(c.size)), c.type);
  }
}

// Valid types run from 0 to 11, so -1 and 12 probe the first number beyond either end. Each lookup
// has its own way to say "none": null, false, an empty value, -1 or an empty optional.
TEST(BookCatalogue, NumbersOutsideTheCatalogueHaveNoKind) {
  for (int type : {-1, 12, 13, 9999}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(ac::FindBookKind(type), nullptr);
    EXPECT_FALSE(ac::IsBookType(type));
    EXPECT_TRUE(ac::BookParameterQuery(type).isEmpty());
    EXPECT_TRUE(ac::BookSpreadSize(type).isEmpty());
    EXPECT_EQ(ac::BookShapeClass(type), -1);
    EXPECT_TRUE(ac::BookShapeSuffix(type).isEmpty());
    EXPECT_FALSE(ac::IsLandscapeBook(type));
    EXPECT_FALSE(ac::IsPortraitBook(type));
    EXPECT_FALSE(GetBookPixelSizes(nullptr, type, u'C').has_value());
  }
}

// The letter 'h' picks the landscape kind where the size has one, and other letters fall to the
// portrait kind: 'r' with 4x6 gives 1, 'x' with 5x7 gives 3. A size with a single kind ignores the
// letter, so 'h' with 6x6 still gives 4. The size must match exactly, including case and blanks,
// which is why "4X6" and " A4" give nothing.
TEST(BookCatalogue, ChoiceToType) {
  struct Case {
    char16_t letter;
    const char* size;
    std::optional<int> type;
  };
  const Case cases[] = {
      {u'h', "4x6", 0},   {u'v', "4x6", 1},    {u'r', "4x6", 1},   {u'x', "5x7", 3},  {u'h', "5x7", 2},
      {u'h', "A4", 6},    {u'v', "A4", 7},     {u'h', "B5", 9},    {u'r', "B5", 10},  {u'h', "6x6", 4},
      {u'v', "8x8", 5},   {u'h', "10x10", 8},  {u'h', "6x8", 11},  {u'v', "6x8", 11}, {u'h', "4X6", std::nullopt},
      {u'h', "", std::nullopt}, {u'h', "7x9", std::nullopt}, {u'v', " A4", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(ac::BookTypeOfChoice(QChar(c.letter), QString::fromLatin1(c.size)), c.type);
  }
}

TEST(BookCatalogue, HardCoverTakesItsSizeFromTheGuide) {
  CGuideTables tables;
  // The guide's hard cover rows are indexed by book type, here 7. The numbers differ from the 4960
  // by 3602 spread so that the result shows which source was used.
  tables.m_HardCover[7].m_nWidth = 5300;
  tables.m_HardCover[7].m_nHeight = 3800;
  struct Case {
    const CGuideTables* tables;
    char16_t code;
    QSize cover;
  };
  const Case cases[] = {
      {&tables, u'H', {5300, 3800}},  // the hard cover's own size
      {&tables, u'C', {4960, 3602}},  // a printed cover is the spread
      {&tables, u'L', {4960, 3602}},
      {nullptr, u'H', {4960, 3602}},  // no tables: the spread
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString(QChar(c.code)).toStdString());
    const auto sizes = GetBookPixelSizes(c.tables, 7, QChar(c.code));
    ASSERT_TRUE(sizes.has_value());
    // The book's own size stays the spread whatever the cover code. Only the cover's size may
    // change, and only for 'H' with tables at hand.
    EXPECT_EQ(QSize(sizes->bookWidth, sizes->bookHeight), QSize(4960, 3602));
    EXPECT_EQ(QSize(sizes->coverWidth, sizes->coverHeight), c.cover);
  }
}

}  // namespace
