#pragma once
// Two small questions to the print service whose plain-text replies are read
// directly (TRANSRES convention, ServiceReply.h).
#include <QChar>
#include <QString>

// The page maximum of a book type and cover code: *maximum is 80 unless the
// service names another positive number (at most two digits). Always 1.
int GetBookMaximumCount(unsigned* maximum, int bookType, QChar mainCode);

// The cover identifier of an order session: the service's reply as it came
// (line breaks included), or an empty text when offline or on failure.
QString GetCoverID(const QString& newSessionID);
