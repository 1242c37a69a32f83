#pragma once
// A small question to the print service whose plain-text reply is read
// directly (TRANSRES convention, ServiceReply.h). The page maximum of a book
// is asked in services/queries/BookMaximum.h, beside the catalogue's rule.
#include <QString>

// The cover identifier of an order session: the service's reply as it came
// (line breaks included), or an empty text when offline or on failure.
QString GetCoverID(const QString& newSessionID);
