#pragma once
// One HTTP exchange on libcurl: the ground of every call to the print
// service. Each call uses its own easy handle (nothing is kept between calls
// but the cookie store, which all calls of the run share). Time-outs map to
// libcurl's connect time-out and a stall limit checked in the progress
// callback (no byte in either direction for the receive time-out ends the
// transfer); a caller's stop flag cancels through the same callback.
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

namespace ac::http {

// Failure values, numbered as the program reports them (the WinINet codes its
// messages and logs have always shown).
enum Error : int {
  kOk = 0,
  kErrTimeout = 12002,
  kErrInternal = 12004,
  kErrBadUrl = 12005,
  kErrUnsupportedScheme = 12006,
  kErrNameNotResolved = 12007,
  kErrCancelled = 12017,
  kErrCannotConnect = 12029,
  kErrConnectionAborted = 12030,
  kErrInvalidServerResponse = 12152,
  kErrWrite = 12038,  // the caller's sink could not take the data
};

struct Request {
  QString url;
  QByteArray method = "GET";        // "GET" or "POST"
  QByteArray body;                  // POST body, sent as it is
  QList<QByteArray> headers;        // "Name: value" lines, no CRLF
  QByteArray userAgent;             // empty: none
  bool followRedirects = false;
  int connectTimeoutMs = 20000;
  int receiveTimeoutMs = 60000;     // longest wait for the next byte, either direction
  const std::atomic<bool>* cancel = nullptr;
  // Gets the body as it arrives with the reply's status; returning false
  // stops the transfer (Result::stoppedBySink). Without it the body is
  // gathered in Result::body, at most maxBodyBytes.
  std::function<bool(long status, const char* data, size_t size)> sink;
  int64_t maxBodyBytes = int64_t(256) << 20;
};

struct Result {
  int error = kOk;             // a value of Error
  long status = 0;             // HTTP status of the (last) reply; 0 when none came
  int64_t contentLength = -1;  // Content-Length of the reply, -1 when not given
  int64_t received = 0;        // body bytes received
  bool stoppedBySink = false;
  bool tooLarge = false;       // the gathered body passed maxBodyBytes
  QByteArray body;
  QString message;             // libcurl's description of a failure
  bool ok() const { return error == kOk; }
};

Result Perform(const Request& request);
// Starts the transfer library once for the process. False (with its reason
// in *message) when it cannot start; the program then cannot talk to the service.
bool InitTransfers(QString* message = nullptr);

// Tests: every time-out of every call is cut to at most ms (0: as designed).
void SetTimeLimitForTesting(int ms);
int ApplyTimeLimit(int ms);

// Registers an identifier (and its URL-encoded form) as a secret, so that it
// is masked in every later log line.
void MaskIdentifier(const QString& id);

// The application's name as a session agent (the display title), in the ANSI
// code page as the service has always received it.
QByteArray ApplicationAgent();
// The fixed agent "albumcraft".
QByteArray ProgramAgent();

}  // namespace ac::http
