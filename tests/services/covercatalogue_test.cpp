// The catalogue of covers: every fact of each cover kind the chooser and the
// price list speak of, the kind a cover code and name lead back to, and the one
// rule from a code and a name to a cover type.
#include "services/catalog/CoverCatalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KindCase {
  int kind;
  char code;
  const char* name;
  int type;
};

// The chooser's kinds: kind to code, kind to name, code to type.
const KindCase kKinds[] = {
    {4, 'S', "lime", 1},      {5, 'S', "black", 1}, {6, 'S', "brown", 1},  {7, 'F', "beige", 1},
    {8, 'F', "oakbrown", 1},  {9, 'F', "gray", 1},  {10, 'C', "skin1", 0}, {11, 'C', "skin1", 0},
    {12, 'C', "skin1", 0},    {13, 'C', "skin1", 0}, {14, 'C', "skin1", 0}, {15, 'H', "diy", 2},
    {16, 'L', "leather", 1},
};

// The chooser's rule from a code alone to a cover type.
int TypeOfCodeAlone(char code) {
  if (code == 'F' || code == 'L' || code == 'S') return 1;
  return code == 'H' ? 2 : 0;
}

TEST(CoverCatalogue, EveryKindHoldsItsFacts) {
  ASSERT_EQ(std::size(kKinds), size_t(ac::kCoverKindCount));
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.kind);
    const ac::Cover* k = ac::FindCoverKind(c.kind);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(ac::IsCoverKind(c.kind));
    EXPECT_EQ(k, &ac::CoverKinds()[size_t(c.kind - 4)]);
    EXPECT_EQ(k->kind, c.kind);
    EXPECT_EQ(k->Code(), QChar::fromLatin1(c.code));
    EXPECT_EQ(k->Name(), QString::fromLatin1(c.name));
    EXPECT_EQ(k->coverType, c.type);
    EXPECT_EQ(k->Hard(), c.type == 2);
    EXPECT_EQ(k->Material(), c.type == 1);
    EXPECT_EQ(ac::CoverTypeOfName(k->Name()), c.type);
    // The one rule gives every kind the type the chooser's rule by code alone
    // gives it: the two agree on every cover the chooser can make.
    EXPECT_EQ(ac::CoverTypeOf(k->Code(), k->Name()), c.type);
    EXPECT_EQ(TypeOfCodeAlone(c.code), c.type);
    // A kind's code and name lead back to it; the printed kinds lead to 14.
    EXPECT_EQ(ac::CoverKindOf(k->Code(), k->Name()).kind, c.code == 'C' ? 14 : c.kind);
    // A kind's own cover is already settled.
    const ac::SettledCover settled = ac::SettleCover(k->Code(), k->Name());
    EXPECT_EQ(settled.code, k->Code());
    EXPECT_EQ(settled.name, k->Name());
    EXPECT_EQ(settled.coverType, c.type);
  }
  EXPECT_EQ(ac::PrintedCover().kind, 14);
  EXPECT_EQ(ac::HardCover().kind, 15);
  EXPECT_EQ(ac::LeatherCover().kind, 16);
  EXPECT_TRUE(ac::IsPrintedCoverCode(u'C'));
  EXPECT_FALSE(ac::IsPrintedCoverCode(u'c'));
  EXPECT_TRUE(ac::IsHardCoverCode(u'H'));
  EXPECT_FALSE(ac::IsHardCoverCode(u'L'));
}

TEST(CoverCatalogue, NumbersOutsideTheCatalogueHaveNoKind) {
  for (int kind : {-1, 0, 3, 17, 99}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(ac::FindCoverKind(kind), nullptr);
    EXPECT_FALSE(ac::IsCoverKind(kind));
  }
}

// Covers read from a file or fetched from the service need not be a kind of
// the catalogue: they lead back to a kind by the code first (the fabric codes
// with their colour's name), and take their type by the hard cover's code
// first, then by the name.
TEST(CoverCatalogue, AnyCodeAndName) {
  struct Case {
    char16_t code;
    const char* name;
    int kind;
    int type;
  };
  const Case cases[] = {
      {u'C', "anything", 14, 1}, {u'C', "leather", 14, 1}, {u'F', "oakbrown", 8, 1}, {u'F', "lime", 14, 1},
      {u'S', "brown", 6, 1},     {u'S', "lime", 4, 1},     {u'F', "beige", 7, 1},    {u'H', "", 15, 2},
      {u'H', "black", 15, 2},    {u'L', "", 16, 0},        {u'X', "gray", 14, 1},    {u'S', "", 14, 0},
      {u'X', "oakbrown", 14, 1}, {u'S', "skin1", 14, 0},   {u'C', "diy", 14, 1},     {u'C', "Skin1", 14, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, char(c.code)) + " " + c.name);
    EXPECT_EQ(ac::CoverKindOf(QChar(c.code), QString::fromLatin1(c.name)).kind, c.kind);
    EXPECT_EQ(ac::CoverTypeOf(QChar(c.code), QString::fromLatin1(c.name)), c.type);
  }
  EXPECT_EQ(ac::CoverTypeOfName(QStringLiteral("velvet")), std::nullopt);
  EXPECT_EQ(ac::MaterialCoverNamed(QStringLiteral("diy")), nullptr);
  EXPECT_EQ(ac::MaterialCoverNamed(QStringLiteral("skin1")), nullptr);
  ASSERT_NE(ac::MaterialCoverNamed(QStringLiteral("gray")), nullptr);
  EXPECT_EQ(ac::MaterialCoverNamed(QStringLiteral("gray"))->kind, 9);
}

}  // namespace
