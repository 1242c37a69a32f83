#pragma once
// The page maximum of a book as the service names it for a book type and
// cover code (its plain-text TRANSRES reply, services/net/ServiceReply.h),
// with the catalogue's rule for a service that names none
// (ac::kDefaultPageMaximum of services/catalog/BookCatalogue.h).
#include <QChar>

// *maximum is the catalogue's default unless the service names another
// positive number (at most two digits). Always 1.
int GetBookMaximumCount(unsigned* maximum, int bookType, QChar mainCode);
