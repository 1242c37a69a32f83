// The cover kinds and the questions asked of them.
#include "services/catalog/CoverCatalogue.h"

namespace ac {
namespace {

// Subtracting this turns a kind number into a table index: kind 4 is row 0 and kind 16 is row 12.
constexpr int kFirstKind = 4;

// kind, code, name, cover type, a kind of its code whatever the name
constexpr std::array<Cover, kCoverKindCount> kKinds = {{
    {4, 'S', "lime", kCoverLeather, false},
    {5, 'S', "black", kCoverLeather, false},
    {6, 'S', "brown", kCoverLeather, false},
    {7, 'F', "beige", kCoverLeather, false},
    {8, 'F', "oakbrown", kCoverLeather, false},
    {9, 'F', "gray", kCoverLeather, false},
    {10, 'C', "skin1", kCoverSoft, false},
    {11, 'C', "skin1", kCoverSoft, false},
    {12, 'C', "skin1", kCoverSoft, false},
    {13, 'C', "skin1", kCoverSoft, false},
    {14, 'C', "skin1", kCoverSoft, true},
    {15, 'H', "diy", kCoverHard, true},
    {16, 'L', "leather", kCoverLeather, true},
}};

// Row() indexes by kind number without searching, so a swapped or missing row would return the
// wrong cover. Evaluated in the static_assert below, this stops the build instead.
constexpr bool RowsInKindOrder() {
  for (int i = 0; i < kCoverKindCount; ++i)
    if (kKinds[size_t(i)].kind != kFirstKind + i) return false;
  return true;
}
static_assert(RowsInKindOrder(), "the row of a kind stands at its number");

// Does no range check; a kind from outside must go through FindCoverKind, which gives null for 3
// or 17.
constexpr const Cover& Row(int kind) { return kKinds[size_t(kind - kFirstKind)]; }
constexpr const Cover& kPrinted = Row(14);
constexpr const Cover& kHard = Row(15);
constexpr const Cover& kLeather = Row(16);

}  // namespace

const std::array<Cover, kCoverKindCount>& CoverKinds() { return kKinds; }

const Cover* FindCoverKind(int kind) {
  return kind >= kFirstKind && kind < kFirstKind + kCoverKindCount ? &Row(kind) : nullptr;
}

const Cover& PrintedCover() { return kPrinted; }
const Cover& HardCover() { return kHard; }
const Cover& LeatherCover() { return kLeather; }

bool IsPrintedCoverCode(QChar code) { return code == kPrinted.Code(); }
bool IsHardCoverCode(QChar code) { return code == kHard.Code(); }

// The byCode rows go first, so C, H and L give kinds 14, 15 and 16 whatever the name, and kinds 10
// to 13 are never returned here. S with "black" gives 5; S with "beige" matches no row and falls
// back to the printed cover.
const Cover& CoverKindOf(QChar code, const QString& name) {
  for (const Cover& k : kKinds)
    if (k.byCode && k.Code() == code) return k;
  for (const Cover& k : kKinds)
    if (k.Code() == code && name == QLatin1String(k.name)) return k;
  return kPrinted;
}

// The hard code is tested first, so it wins even with an empty name. The table is not searched for
// the name: one it does not hold still gives a material cover.
int CoverTypeOf(QChar code, const QString& name) {
  if (IsHardCoverCode(code)) return kCoverHard;
  if (name.isEmpty() || name == QLatin1String(kPrinted.name)) return kCoverSoft;
  return kCoverLeather;
}

const Cover* MaterialCoverNamed(const QString& name) {
  for (const Cover& k : kKinds)
    if (k.Material() && name == QLatin1String(k.name)) return &k;
  return nullptr;
}

std::optional<int> CoverTypeOfName(const QString& name) {
  // The first match is enough because the rows sharing a name, the five "skin1" ones, share a
  // cover type.
  for (const Cover& k : kKinds)
    if (name == QLatin1String(k.name)) return k.coverType;
  return std::nullopt;
}

SettledCover SettleCover(QChar code, const QString& name, bool materialAllowed) {
  int type = CoverTypeOf(code, name);
  // This must precede the switch, so that a refused material cover also takes the printed code and
  // name. S with "gray" settles as F, "gray"; with materialAllowed false it becomes C, "skin1".
  if (type == kCoverLeather && !materialAllowed) type = kCoverSoft;
  switch (type) {
    case kCoverSoft: return {kPrinted.Code(), kPrinted.Name(), type};
    case kCoverHard: return {kHard.Code(), kHard.Name(), type};
    default: {
      const Cover* material = MaterialCoverNamed(name);
      return {material ? material->Code() : code, name, type};
    }
  }
}

}  // namespace ac
