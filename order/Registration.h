#pragma once
// Registering a composed order with the print service, and for a repeat
// order first asking it to copy the earlier order's index sheet. Both are
// plain calls meant for the composition worker or another thread: the
// dialog never blocks on them.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace ac {

// The registration record, read when the order is complete.
struct RegistrationRecord {
  QString memberId, uniqueId, newSessionId;
  int colorId = 0;
  int transNum = 0;      // page units uploaded in this run
  int imageCount = 0;    // photos of all page units
  int maxPageCount = 0;  // the largest photo count of any unit
  bool openFlag = false;
  QString coverId;       // sent only when not empty
  QString saveName;      // first 50 characters, only when not empty
  QString title;         // first 50 characters, only when not empty
};

// The form's fields in their order.
QList<QPair<QString, QString>> RegistrationFields(const RegistrationRecord& record);
// The whole body as UTF-8: "\r\n", the fields, the closing line. Empty when
// a value holds the boundary.
QByteArray BuildRegistrationBody(const RegistrationRecord& record);

struct ServiceCallResult {
  bool ok = false;
  bool offline = false;      // the system was offline: no request was made
  bool unreachable = false;  // the exchange failed on the way (no connection, cut, no reply in time)
  bool errorStatus = false;  // the service answered with an error status: it could not take the call now
  QString message;  // the reason when !ok, for the log only
};

// Posts the record to dbUpdateUrl (its scheme, host and port as written),
// only while the system is online; ok when the reply says TRANSRES 1.
ServiceCallResult CallDBUpdate(const QString& dbUpdateUrl, const RegistrationRecord& record);

// The index copy address on the service named by server, its values
// URL-encoded; empty when server names no host.
QString IndexCopyUrl(const QString& server, const QString& uniqueId, const QString& oldSessionId,
                     const QString& newSessionId);
// Asks the service to copy the earlier order's index sheet, only while the
// system is online; ok when it answered with a 2xx status.
ServiceCallResult CallIndexCopy(const QString& server, const QString& uniqueId, const QString& oldSessionId,
                                const QString& newSessionId);

class IUsedMaterialAlbum;

// A repeat order first asks for the copy of its index sheet; the order is
// registered whatever that answer (a failed copy is logged). After a
// registration the service accepted, the album's used materials are reported
// (PostInfo); that report's answer changes nothing.
struct OrderRegistration {
  bool repeatOrder = false;
  QString server;       // URL_Server
  QString dbUpdateUrl;  // URL_DBUpdate
  QString oldSessionId;
  RegistrationRecord record;
  std::shared_ptr<const IUsedMaterialAlbum> usedMaterials;  // null: nothing to report
};
enum class RegistrationOutcome {
  kRegistered,
  kRefused,      // the service did not accept it (its reply without TRANSRES 1)
  kOffline,      // the system was offline: nothing was asked
  kUnreachable,  // the connection failed on the way
  kNotTaken,     // the service answered with an error status: it could not take the order now
};
RegistrationOutcome RegisterOrder(const OrderRegistration& order, QString* message);

// The most of the log that goes up with an order: its newest lines, which
// hold the run that made the order (a run writes some hundreds of KB).
inline constexpr qint64 kLogCopyBytes = qint64(4) << 20;

// Writes a copy of the log at logPath to target with every registered
// secret and every id given masked, replacing target only when complete.
// The copy holds the log's newest whole lines, no more than kLogCopyBytes,
// from the log's earlier part (EarlierLogPart) as well when the part at
// logPath holds fewer; read a piece at a time, so a log of any size costs
// the same. The log is read only as a regular file: anything else at
// logPath is refused at once. The raw log never leaves the machine.
bool WriteMaskedLogCopy(const QString& logPath, const QString& target, const QStringList& identifiers,
                        QString* error = nullptr);

}  // namespace ac
