#pragma once
// The book chooser's logic without a window: the start address of the local
// page book.html with the current choice in its fragment
// (kid_orientation_size_colour, e.g. 14_h_4x6_01), the reading of the
// fragment of the address the page navigated to, and what OK does. The page
// controls the fragment, so every field is checked before it is taken: the
// size is at most 11 characters of letters and digits, the numbers decimal.
#include "services/catalog/BookCatalogue.h"

#include <QChar>
#include <QString>
#include <QUrl>
#include <optional>

namespace ac {

// The chooser's exchange fields: the tool bar fills them before the run and
// reads them after OK.
struct BookChoice {
  bool bookOpen = false;     // in: a book is open (the chooser starts on this choice)
  int kind = 14;             // fragment field 1: kind of the cover in the price list
  // fragment fields 2 and 3: the orientation letter ('h', 'v' or 'r') and the
  // size name ("4x6", "A4", ..., at most 11 characters); until a book is
  // chosen, those of the first kind of the catalogue
  QChar letter = QChar::fromLatin1(BookKinds().front().letter);
  QString size = QString::fromLatin1(BookKinds().front().size);
  int colorId = 0;           // fragment field 4
  bool bookInEditor = false;  // in: a book is in the editor, kept when a choice is refused (also for a new book)
};

inline constexpr int kMaxBookSizeChars = 11;

// "kid_o_size_cc" (the colour with at least two digits).
QString BookFragment(const BookChoice& choice);
// The page's address in bookFolder, with the choice when changeBook.
QUrl BookStartUrl(const QString& bookFolder, bool changeBook, const BookChoice& choice);
// Takes the fields of a fragment that are present and valid into choice;
// the others keep their values. False when nothing was taken.
bool ApplyBookFragment(const QString& fragment, BookChoice* choice);

// What the OK button does with the address the page shows.
enum class BookOk {
  kNoChoice,   // no fragment: text 528, the dialog stays
  kUnchanged,  // the start address again while changing a book: ends as cancelled
  kConfirm,    // a new choice while changing a book: ask text 518, then OK
  kAccept,     // a first choice: OK
};
// Decides and, except for kNoChoice and kUnchanged, takes the new address
// into *lastUrl and the fragment's fields into *choice.
BookOk DecideBookOk(const QUrl& shown, bool changeBook, QUrl* lastUrl, BookChoice* choice);

// The chooser's page (book.html) as the program ships it: it reads price.js
// beside it and the fragment, and navigates to its own address with the
// user's choice in the fragment.
QByteArray BookPageHtml();
// Writes book.html into bookFolder when it is missing or different; false
// when it could not be written.
bool InstallBookPage(const QString& bookFolder);

}  // namespace ac
