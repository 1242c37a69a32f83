#pragma once
// The default parameters of the book being made (ST_DEFAULT_PARAM,
// services/xml/DefaultParam.h): their defaults, how the service's reply is
// taken over, how the cover type and code follow from the cover, the fetch at
// a start with run parameters and the refresh before an order.
#include "keepsake/shell/RunParams.h"
#include "services/xml/DefaultParam.h"

#include <QString>
#include <cstdint>
#include <functional>

// Every field to its default (page maximum 60, minimum 16, the printed cover
// of the cover catalogue, log period 5, everything else empty or 0).
void ReleaseDefaultParam(ST_DEFAULT_PARAM* param);
// Takes a record read from a file over into dest and settles its cover by the
// cover catalogue (ac::SettleCover; a start for one cover order takes the
// printed cover). runType is the application's m_dwRunType.
void TakeReadParams(const ST_DEFAULT_PARAM& read, ST_DEFAULT_PARAM* dest, uint32_t runType);
// True when the session and the server, upload and registration addresses are all set.
bool CheckDefaultParam(const ST_DEFAULT_PARAM& param);

namespace ac {

// The fetch at a start with run parameters: m_strURL with the session,
// cover, unique and member identifiers (each URL-encoded), stored as
// Parameter.xml in the documents folder and taken over into dest.
// 1 on success; 0 with one message: offline (text 359), without a session
// and cover or without a service address (text 120), a fetch that failed or
// a reply that cannot be read (text 64224; the detail is logged). dest is
// untouched on failure. waiting (may be empty) is called with true before
// the service is asked and with false once it answered or gave up, so that
// the customer sees a word while waiting.
int GetDefaultParam(const RunParams& run, ST_DEFAULT_PARAM* dest, const std::function<void(bool)>& waiting = {});

// The refresh of the service-dependent fields for the book type and cover
// of dest; the record is written to the work folder's Parameter.xml.
// paramURL is the application's m_strParamURL (filled from the version file
// when empty). 1 on success; 0 with nothing shown but text 359 offline when
// showOffline is set: the fetch's words and the step are logged, and the
// road that asked tells what the failure means for the customer.
int UpdateDefaultParam(bool showOffline, const RunParams& run, QString* paramURL, ST_DEFAULT_PARAM* dest);

// The service's parameters of the book dest names, taken into dest as the
// refresh takes them, without writing the work folder (the book road writes
// them with the book's album) and without a message (logged): 1 taken, -1
// offline, -2 the reply could not be stored for want of room (*fullFolder,
// when given, names its folder), 0 no usable answer (dest as it was in both).
int FetchBookParams(const RunParams& run, QString* paramURL, ST_DEFAULT_PARAM* dest,
                    QString* fullFolder = nullptr);

// The same refresh when the customer orders: every failure is one message in
// the order's words (what went wrong, that the book is kept and nothing was
// sent, what to do); the fetch's and the reader's own words and the step go to
// the log only. 1 on success.
int RefreshDefaultParamForOrder(const RunParams& run, QString* paramURL, ST_DEFAULT_PARAM* dest);

}  // namespace ac
