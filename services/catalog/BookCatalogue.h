#pragma once
// The catalogue of book kinds: the twelve book types the service sells, each
// with everything the program knows of it without asking the service. The
// book type number is what the parameters, the album file, the price list and
// the service's queries speak; the chooser speaks in an orientation letter and
// a size name. Every part of the program asks this catalogue for a type's
// facts; none spells the types out itself.
//
// What a kind does not fix: the hard cover's spread size (the guide file's
// hard-cover row of the type, GetBookPixelSizes of BookGeometry.h), the spine
// (the guide tables) and the page maximum, which the service names for a type
// and cover code (GetBookMaximumCount of services/queries/BookMaximum.h; the
// rule for a service that names none is kDefaultPageMaximum below).
#include <QChar>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

namespace ac {

inline constexpr int kBookTypeCount = 12;
// The page maximum of a book of any type when the service names none for
// its type and cover code.
inline constexpr unsigned kDefaultPageMaximum = 80;

// The shape of a book's pages. Its number is the type's class in the
// background list (the "horizon", "vertical" or "rectangle" flag a picture
// must carry, and its suffix "_h", "_v" or "_r").
enum class BookShape : int { kLandscape = 0, kPortrait = 1, kSquare = 2 };

struct BookKind {
  int type;              // the book type number (0..11)
  char letter;           // the chooser's orientation letter: 'h', 'v' or 'r'
  const char* size;      // the chooser's and the price list's size name: "4x6", "A4", ...
  BookShape shape;
  int width;             // a spread without the spine, in page pixels at print size
  int height;
  bool hardCoverRow;     // the guide file carries a hard-cover row for the type
  unsigned sizeText;     // string table: the page panel's size ("はがき(KG)　15X10cm")
  unsigned sizeLabel;    // string table: the chooser's and the summary's size ("はがき(KG)/横/15X10cm")
  float indexDivisor;    // index sheet: the page width over the thumbnail width
  int indexFirstColumn;  // index sheet: x of the first column of thumbnails
  bool indexNarrowThumbs;  // index sheet: thumbnails cut to 94 % of their width
};

// Every kind, in type order.
const std::array<BookKind, kBookTypeCount>& BookKinds();
// The kind of a type; null outside the catalogue.
const BookKind* FindBookKind(int type);
inline bool IsBookType(int type) { return FindBookKind(type) != nullptr; }

// The type of a chooser's letter and size name: "4x6", "5x7", "A4" and "B5"
// come in two orientations ('h' landscape, any other letter portrait), the
// square sizes and "6x8" in one whatever the letter. Nothing for a size the
// catalogue does not know (compared exactly).
std::optional<int> BookTypeOfChoice(QChar letter, const QString& size);

// The spread of a type in page pixels; an empty size outside the catalogue.
QSize BookSpreadSize(int type);
// The class of a type in the background list (0, 1 or 2); -1 outside.
int BookShapeClass(int type);
// The background pictures' shape suffix of a type ("_h", "_v", "_r"); empty outside.
QString BookShapeSuffix(int type);
// Landscape types: their page thumbnails are fitted to their width.
bool IsLandscapeBook(int type);
// Portrait types: the editing panels stand in the side column beside them,
// the index sheet lies across and the cover thumbnail is 100 pixels high.
bool IsPortraitBook(int type);
// The parameter service's query of a type ("std=4x6&type=H"); empty outside.
QString BookParameterQuery(int type);

}  // namespace ac
