#pragma once
// The catalogue of covers: the cover kinds the book chooser and the price list
// speak of (kind numbers 4 to 16), each with its cover code letter (the
// parameters' MainCode), its cover name (CoverName) and its cover type
// (CoverType). Every part of the program asks this catalogue for a cover's
// facts and for the one rule that gives a cover type from a code and a name;
// none spells the codes or names out itself.
//
// Three covers stand for their cover type: the printed cover (the cover of any
// kind, code or name the catalogue does not know), the hard cover and the
// leather cover. The fabric covers (two codes of three colours each) are
// material covers like the leather one.
#include <QChar>
#include <QString>

#include <array>
#include <optional>

namespace ac {

// The cover types of the parameters: a printed cover, a material cover (fabric
// or leather: its front is the material's picture and takes nothing of the
// customer's) and a hard cover (a cover spread of its own size with the
// inside covers as pages).
inline constexpr int kCoverSoft = 0;
inline constexpr int kCoverLeather = 1;
inline constexpr int kCoverHard = 2;

inline constexpr int kCoverKindCount = 13;

struct Cover {
  int kind;          // the chooser's and the price list's kind number ("kid")
  char code;         // the cover code letter (MainCode)
  const char* name;  // the cover name (CoverName)
  int coverType;     // kCoverSoft, kCoverLeather or kCoverHard
  bool byCode;       // a cover of this code is this kind whatever its name

  QChar Code() const { return QChar::fromLatin1(code); }
  QString Name() const { return QString::fromLatin1(name); }
  bool Hard() const { return coverType == kCoverHard; }
  bool Material() const { return coverType == kCoverLeather; }
};

// Every kind, in kind order.
const std::array<Cover, kCoverKindCount>& CoverKinds();
// The kind of a kind number; null outside the catalogue.
const Cover* FindCoverKind(int kind);
inline bool IsCoverKind(int kind) { return FindCoverKind(kind) != nullptr; }

// The printed cover, the hard cover and the leather cover (the one material
// sold in several colours).
const Cover& PrintedCover();
const Cover& HardCover();
const Cover& LeatherCover();
bool IsPrintedCoverCode(QChar code);
bool IsHardCoverCode(QChar code);

// The kind a cover code and name lead back to: the kind of a code that names
// one kind alone, else the kind of that code and name, else the printed cover.
const Cover& CoverKindOf(QChar code, const QString& name);

// The cover type of a cover code and name, the one rule for every cover the
// program meets (chosen, fetched or read from a file): the hard cover's code
// gives a hard cover; else no name or the printed cover's name a printed
// cover; else a material cover. Every kind of the catalogue has the type this
// rule gives its code and name.
int CoverTypeOf(QChar code, const QString& name);
// The material cover (fabric or leather) of a name; null for any other name.
const Cover* MaterialCoverNamed(const QString& name);
// The cover type of the kinds of a name; nothing for a name the catalogue does not know.
std::optional<int> CoverTypeOfName(const QString& name);

// A cover put in line with its type, as the parameters hold it: the type from
// code and name (a material cover counts as printed when the run does not
// allow one); a printed or hard cover takes that cover's code and name, a
// material cover the code of its name (an unknown name keeps its code).
struct SettledCover {
  QChar code;
  QString name;
  int coverType;
};
SettledCover SettleCover(QChar code, const QString& name, bool materialAllowed = true);

}  // namespace ac
