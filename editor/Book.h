#pragma once
// The book the album belongs to: the product the customer chose, the
// service's parameters of it (the record of the work folder's
// Parameter.xml: the session, the addresses of the materials and of the
// order, the page limits) and the book's size in print pixels. The editor
// state holds the open book beside the open album; a road that puts
// another book into the editor builds the new book and its album beside the
// open ones (BookAlbum) and swaps both in at once (EditorState::StandBook).
// Outside editor/ the book is only read.
#include "services/xml/DefaultParam.h"

#include <QChar>
#include <QString>

namespace ac {

// The book's sizes (page pixels at print size).
struct BookSize {
  int nBookWidth = 0;   // a spread without the spine
  int nBookHeight = 0;
  int nCoverWidth = 0;  // the hard-cover spread
  int nCoverHeight = 0;
  bool operator==(const BookSize&) const = default;
};

// The product of a book, as the book chooser names it.
struct BookProduct {
  std::uint32_t pageMax = 0;
  std::uint32_t bookType = 0;
  std::uint32_t coverType = 0;
  QChar mainCode;
  QString coverName;
  int colorId = 0;
};

struct Book {
  ST_DEFAULT_PARAM params;
  BookSize size;
};

// The parameters with the product put in: book type, cover type, code and
// name, colour and (when it names one) the page maximum.
void PutProduct(ST_DEFAULT_PARAM& params, const BookProduct& product);

}  // namespace ac
