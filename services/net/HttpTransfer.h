#pragma once
// One HTTP exchange on libcurl: the ground of every call to the print
// service. Each call uses its own easy handle (nothing is kept between calls
// but the cookie store, which all calls of the run share). Time-outs map to
// libcurl's connect time-out, a stall limit checked in the progress callback
// (no byte in either direction for the receive time-out ends the transfer;
// a body going out counts the bytes the peer acknowledged, so a page that
// the socket's buffer took at once is not taken for a stall while the peer
// still reads it) and an overall deadline for the exchange, redirects
// included, so a reply trickling in a few bytes a second cannot hold a
// caller past it. For a request with a body the deadline runs from the
// moment the peer has the whole body: an upload that keeps making progress
// is never cut for its length (only a floor rate of 1 KiB a second bounds
// it). A caller's stop flag cancels through the same callback. Every body has a
// size limit (TransferLimits.h).
//
// Redirects are followed by our own loop, never by libcurl: only where the
// caller asks, only to the scheme, host and port of the address asked for
// (a user's own address may move to another host, never from https to
// http), at most ten times. 301, 302 and 303 go on as a GET without a
// body; 307 and 308 repeat the request, body included, which the same-origin
// rule keeps on the service. A redirect not followed is the reply itself.
#include "services/net/TransferLimits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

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

// The largest piece a request's bodySource is asked for at once (the
// transfer's send buffer).
inline constexpr size_t kBodySourcePiece = 512 * 1024;

struct Request {
  QString url;
  QByteArray method = "GET";        // "GET" or "POST"
  QByteArray body;                  // POST body, sent as it is
  // A POST body too large to hold: when set, it is read from here instead of
  // body, bodySize bytes in all (the declared length). The source fills buf
  // with up to max bytes and returns their number; 0 or fewer bytes before
  // bodySize are through ends the transfer (bodySourceFailed). max is at
  // most kBodySourcePiece.
  std::function<int64_t(char* buf, size_t max)> bodySource;
  int64_t bodySize = 0;
  QList<QByteArray> headers;        // "Name: value" lines, no CRLF
  QByteArray userAgent;             // empty: none
  bool followRedirects = false;     // to the same scheme, host and port only
  bool redirectToOtherHosts = false;  // with followRedirects: any http/https host, never https to http
  int connectTimeoutMs = 20000;
  int receiveTimeoutMs = 60000;     // longest wait for the next byte, either direction
  int totalTimeoutMs = 0;           // the whole exchange (with a body: the reply, once the body is through); 0: connect plus receive time-out
  const std::atomic<bool>* cancel = nullptr;
  // Gets the body as it arrives with the reply's status; returning false
  // stops the transfer (Result::stoppedBySink). Without it the body is
  // gathered in Result::body. Either way at most maxBodyBytes are taken.
  std::function<bool(long status, const char* data, size_t size)> sink;
  int64_t maxBodyBytes = kMaxReplyBytes;
};

struct Result {
  int error = kOk;             // a value of Error
  long status = 0;             // HTTP status of the (last) reply; 0 when none came
  int64_t contentLength = -1;  // Content-Length of the reply, -1 when not given
  int64_t received = 0;        // body bytes received
  bool stoppedBySink = false;
  bool tooLarge = false;       // the body passed maxBodyBytes (announced or received)
  bool bodySourceFailed = false;  // the request's bodySource gave up early
  QByteArray body;
  QString message;             // libcurl's description of a failure
  bool ok() const { return error == kOk; }
};

Result Perform(const Request& request);
// Starts the transfer library once for the process. False (with its reason
// in *message) when it cannot start; the program then cannot talk to the service.
bool InitTransfers(QString* message = nullptr);

// True when a redirect from the address asked for to another may be
// followed: same scheme, host and port, or with otherHosts any http/https
// address that does not go from https to http. Addresses are read by
// libcurl's own parser, as the transfer reads them.
bool RedirectAllowed(const QString& from, const QString& to, bool otherHosts);

// Scheme (lower case), host and port (the scheme's default when none is
// given) of an http or https address as libcurl reads it; nullopt for
// anything else.
struct Origin {
  QString scheme;
  QString host;
  int port = 0;
  bool operator==(const Origin& o) const {
    return scheme == o.scheme && port == o.port && host.compare(o.host, Qt::CaseInsensitive) == 0;
  }
};
std::optional<Origin> OriginOf(const QString& url);

// Tests: every time-out of every call (the overall deadline too) is cut to
// at most ms (0: each call's own limits).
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
