#include "services/net/HttpTransfer.h"

#include "services/core/StringTable.h"
#include "services/net/UrlEncode.h"
#include "platform/CodePage.h"
#include "platform/Constants.h"
#include "platform/Log.h"

#include <curl/curl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <mutex>

namespace ac::http {
namespace {

std::atomic<int> g_timeLimitMs{0};

// The run's one cookie store (and DNS cache), shared by every easy handle.
struct Share {
  CURLSH* handle = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<Share*>(user)->locks[size_t(data)].lock();
}
void unlockShare(CURL*, curl_lock_data data, void* user) {
  static_cast<Share*>(user)->locks[size_t(data)].unlock();
}

CURLcode globalInit() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  return code;
}

Share* share() {
  // Lives for the process: handles of worker threads may still use it while
  // static destructors run.
  static Share* s = [] {
    globalInit();
    auto* sh = new Share;
    sh->handle = curl_share_init();
    if (sh->handle) {
      curl_share_setopt(sh->handle, CURLSHOPT_LOCKFUNC, lockShare);
      curl_share_setopt(sh->handle, CURLSHOPT_UNLOCKFUNC, unlockShare);
      curl_share_setopt(sh->handle, CURLSHOPT_USERDATA, sh);
      curl_share_setopt(sh->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
      curl_share_setopt(sh->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
      curl_share_setopt(sh->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    return sh;
  }();
  return s;
}

using Clock = std::chrono::steady_clock;

constexpr int kMaxRedirects = 10;

bool isRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

struct Context {
  const Request* rq = nullptr;
  Result* result = nullptr;
  CURL* curl = nullptr;
  bool followable = false;  // a redirect of this hop may be followed
  bool statusKnown = false;
  bool discard = false;     // the body of a redirect to follow is nobody's
  // The receive time-out: no byte in either direction for this long, once
  // the connection stands, ends the transfer.
  std::chrono::milliseconds stallLimit{0};
  Clock::time_point lastActivity = Clock::now();
  curl_off_t lastDown = 0, lastUp = 0;
  bool stalled = false;
  int64_t sent = 0;  // bytes taken from the request's bodySource
  // A request with a body is timed in two parts. While the body goes out,
  // only a stall ends it (progress counts bytes the peer acknowledged, not
  // bytes handed to the socket, whose buffer may take a whole page at once),
  // with a floor rate as the outer bound. Once the peer has every byte, the
  // reply has its own deadline.
  bool bodied = false;
  int64_t bodySize = 0;
  long lastUnacked = -1;
  bool bodyDelivered = false;
  Clock::time_point sendDeadline{};   // the floor rate's bound of the sending
  std::chrono::milliseconds replyLimit{0};  // the reply's deadline, from delivery; 0: none
  Clock::time_point replyDeadline{};
  Clock::time_point delivered{};
  bool late = false;
  curl_socket_t socket = CURL_SOCKET_BAD;
  // The Content-Length values of the reply being read (reset by each status
  // line: a redirect or an interim reply has its own).
  QByteArray contentLength;
  bool lengthConflict = false;  // the reply named two different lengths
};

// Watches the reply's headers: a reply that names two different lengths
// (in two Content-Length headers or a list in one) cannot be read safely;
// the transfer stops at once.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* cx = static_cast<Context*>(user);
  const size_t n = size * count;
  const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
  if (line.startsWith("HTTP/")) {
    cx->contentLength.clear();
    return n;
  }
  const qsizetype colon = line.indexOf(':');
  if (colon <= 0 || line.left(colon).trimmed().toLower() != "content-length") return n;
  for (const QByteArray& part : line.mid(colon + 1).split(',')) {
    const QByteArray value = part.trimmed();
    if (cx->contentLength.isEmpty()) {
      cx->contentLength = value;
    } else if (value != cx->contentLength) {
      cx->lengthConflict = true;
      return 0;  // ends the transfer
    }
  }
  return n;
}

// Bytes written to the socket that the peer has not acknowledged yet (-1
// when unknown).
long unacknowledged(curl_socket_t sock) {
  int pending = 0;
  if (sock == CURL_SOCKET_BAD || ::ioctl(sock, SIOCOUTQ, &pending) != 0) return -1;
  return pending;
}

// Notes the transfer's socket (libcurl tells it only once the transfer ended).
int onSocket(void* user, curl_socket_t sock, curlsocktype purpose) {
  if (purpose == CURLSOCKTYPE_IPCXN) static_cast<Context*>(user)->socket = sock;
  return CURL_SOCKOPT_OK;
}

// The slowest sending of a body that still counts as progress for the outer bound.
constexpr int64_t kFloorBytesPerSecond = 1024;

size_t onWrite(char* data, size_t size, size_t count, void* user) {
  auto* cx = static_cast<Context*>(user);
  const size_t n = size * count;
  if (!cx->statusKnown) {
    long status = 0;
    curl_easy_getinfo(cx->curl, CURLINFO_RESPONSE_CODE, &status);
    cx->result->status = status;
    cx->statusKnown = true;
    cx->discard = cx->followable && isRedirect(status);
  }
  cx->result->received += int64_t(n);
  if (cx->discard) return n;
  // Replies without a length (or with a false one) are counted as they come.
  if (cx->result->received > cx->rq->maxBodyBytes) {
    cx->result->tooLarge = true;
    return CURL_WRITEFUNC_ERROR;
  }
  if (cx->rq->sink) {
    if (!cx->rq->sink(cx->result->status, data, n)) {
      cx->result->stoppedBySink = true;
      return CURL_WRITEFUNC_ERROR;
    }
    return n;
  }
  cx->result->body.append(data, qsizetype(n));
  return n;
}

size_t onRead(char* buf, size_t size, size_t count, void* user) {
  auto* cx = static_cast<Context*>(user);
  const int64_t left = cx->rq->bodySize - cx->sent;
  if (left <= 0) return 0;
  const size_t want = size_t(std::min<int64_t>(left, int64_t(size * count)));
  const int64_t n = cx->rq->bodySource(buf, want);
  if (n <= 0 || size_t(n) > want) {
    cx->result->bodySourceFailed = true;
    return CURL_READFUNC_ABORT;
  }
  cx->sent += n;
  return size_t(n);
}

int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto* cx = static_cast<Context*>(user);
  if (cx->rq->cancel && cx->rq->cancel->load(std::memory_order_relaxed)) return 1;
  if (cx->stallLimit.count() <= 0) return 0;
  const Clock::time_point now = Clock::now();
  curl_off_t ready = 0;  // time until the request could go out (connect and TLS done)
  curl_easy_getinfo(cx->curl, CURLINFO_PRETRANSFER_TIME_T, &ready);
  long unacked = -1;
  if (cx->bodied && ready != 0) {
    unacked = unacknowledged(cx->socket);
    if (!cx->bodyDelivered && up >= cx->bodySize && unacked <= 0) {
      cx->bodyDelivered = true;
      cx->delivered = now;
      cx->replyDeadline = now + cx->replyLimit;
    }
    if (cx->replyLimit.count() > 0 && (cx->bodyDelivered ? now >= cx->replyDeadline : now >= cx->sendDeadline)) {
      cx->late = true;
      return 1;
    }
  }
  if (ready == 0 || down != cx->lastDown || up != cx->lastUp || unacked != cx->lastUnacked) {
    cx->lastActivity = now;
    cx->lastDown = down;
    cx->lastUp = up;
    cx->lastUnacked = unacked;
    return 0;
  }
  if (now - cx->lastActivity >= cx->stallLimit) {
    cx->stalled = true;
    return 1;
  }
  return 0;
}

int mapError(CURLcode code) {
  switch (code) {
    case CURLE_OK: return kOk;
    case CURLE_OPERATION_TIMEDOUT: return kErrTimeout;
    case CURLE_UNSUPPORTED_PROTOCOL: return kErrUnsupportedScheme;
    case CURLE_URL_MALFORMAT: return kErrBadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kErrNameNotResolved;
    case CURLE_COULDNT_CONNECT: return kErrCannotConnect;
    case CURLE_ABORTED_BY_CALLBACK: return kErrCancelled;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_BAD_CONTENT_ENCODING: return kErrInvalidServerResponse;
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED: return kErrWrite;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return kErrConnectionAborted;
    default: return kErrInternal;
  }
}

struct EasyCloser {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListCloser {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

void SetTimeLimitForTesting(int ms) { g_timeLimitMs.store(std::max(0, ms)); }

int ApplyTimeLimit(int ms) {
  const int limit = g_timeLimitMs.load();
  return limit > 0 && (ms <= 0 || ms > limit) ? limit : ms;
}

bool InitTransfers(QString* message) {
  const CURLcode code = globalInit();
  if (code != CURLE_OK && message) *message = QString::fromUtf8(curl_easy_strerror(code));
  return code == CURLE_OK;
}

namespace {

// What one request of an exchange sends.
struct Hop {
  QString url;
  QByteArray method;
  bool withBody = false;
};

// One request and its reply. *redirect gets the address to go on to when
// the reply is a redirect the caller lets us follow. timeoutMs bounds the
// exchange; for a request with a body it bounds the reply from the moment
// the peer has the whole body, and *sending gets how long that took.
Result performHop(const Request& rq, const Hop& hop, long timeoutMs, QString* redirect, Clock::duration* sending) {
  Result result;
  Share* sh = share();
  std::unique_ptr<CURL, EasyCloser> curl(curl_easy_init());
  if (!curl) {
    result.error = kErrInternal;
    result.message = QStringLiteral("cannot create a transfer");
    return result;
  }
  CURL* c = curl.get();
  Context cx;
  cx.rq = &rq;
  cx.result = &result;
  cx.curl = c;
  cx.followable = rq.followRedirects;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  const QByteArray url = hop.url.toUtf8();

  curl_easy_setopt(c, CURLOPT_URL, url.constData());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are checked and followed by Perform
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 128L * 1024);
  if (sh->handle) curl_easy_setopt(c, CURLOPT_SHARE, sh->handle);
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // cookie engine on, no file
  if (!rq.userAgent.isEmpty()) curl_easy_setopt(c, CURLOPT_USERAGENT, rq.userAgent.constData());
  const int connectMs = ApplyTimeLimit(rq.connectTimeoutMs);
  if (connectMs > 0) curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectMs));
  const bool bodied = hop.method == "POST" && hop.withBody && (rq.bodySource ? rq.bodySize > 0 : !rq.body.isEmpty());
  const Clock::time_point hopStart = Clock::now();
  if (bodied) {
    cx.bodied = true;
    cx.bodySize = rq.bodySource ? rq.bodySize : int64_t(rq.body.size());
    cx.replyLimit = std::chrono::milliseconds(timeoutMs);
    cx.sendDeadline = hopStart + std::chrono::milliseconds(timeoutMs) +
                      std::chrono::milliseconds(cx.bodySize * 1000 / kFloorBytesPerSecond);
  } else if (timeoutMs > 0) {
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
  }
  // An announced length above the limit is refused before any byte is taken.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(rq.maxBodyBytes));
  cx.stallLimit = std::chrono::milliseconds(ApplyTimeLimit(rq.receiveTimeoutMs));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onWrite);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &cx);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &cx);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &cx);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, onSocket);
  curl_easy_setopt(c, CURLOPT_SOCKOPTDATA, &cx);

  std::unique_ptr<curl_slist, ListCloser> headers;
  auto addHeader = [&](const char* line) {
    curl_slist* l = curl_slist_append(headers.get(), line);
    if (l) {
      (void)headers.release();
      headers.reset(l);
    }
  };
  for (const QByteArray& h : rq.headers) addHeader(h.constData());
  const QByteArray body = hop.withBody ? rq.body : QByteArray();  // lives through the transfer
  if (hop.method == "POST") {
    addHeader("Expect:");  // the body goes at once, no 100-continue round
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    if (rq.bodySource && hop.withBody) {
      cx.sent = 0;
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(rq.bodySize));
      curl_easy_setopt(c, CURLOPT_READFUNCTION, onRead);
      curl_easy_setopt(c, CURLOPT_READDATA, &cx);
      // The source is asked for large pieces (a file read each), not curl's 64 KiB.
      curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, long(kBodySourcePiece));
    } else {
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    }
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = curl_easy_perform(c);

  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
  curl_off_t length = -1;
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) result.contentLength = length;
  if (cx.lengthConflict) {
    result.error = kErrInvalidServerResponse;
    result.message = QStringLiteral("the reply names two different lengths");
  } else if (code == CURLE_WRITE_ERROR && result.stoppedBySink) {
    result.error = kOk;  // the caller had what it wanted
  } else if ((code == CURLE_WRITE_ERROR && result.tooLarge) || code == CURLE_FILESIZE_EXCEEDED) {
    result.tooLarge = true;
    result.error = kErrWrite;
    result.message = QStringLiteral("reply larger than %1 bytes").arg(rq.maxBodyBytes);
  } else if (code == CURLE_ABORTED_BY_CALLBACK && cx.stalled) {
    result.error = kErrTimeout;
    result.message = cx.bodyDelivered ? QStringLiteral("no data for %1 ms after the request was sent").arg(cx.stallLimit.count())
                    : cx.bodied      ? QStringLiteral("the request's body made no progress for %1 ms").arg(cx.stallLimit.count())
                                     : QStringLiteral("no data for %1 ms").arg(cx.stallLimit.count());
  } else if (code == CURLE_ABORTED_BY_CALLBACK && cx.late) {
    result.error = kErrTimeout;
    result.message = cx.bodyDelivered ? QStringLiteral("no complete reply within %1 ms after the request was sent").arg(timeoutMs)
                                      : QStringLiteral("the request was sent slower than %1 bytes a second").arg(kFloorBytesPerSecond);
  } else {
    result.error = mapError(code);
    if (code != CURLE_OK)
      result.message = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
  }
  // A body shorter than its Content-Length is never a complete reply.
  if (result.ok() && !result.stoppedBySink && result.contentLength >= 0 && result.received != result.contentLength &&
      result.status != 0) {
    result.error = kErrConnectionAborted;
    result.message = QStringLiteral("reply ended after %1 of %2 bytes").arg(result.received).arg(result.contentLength);
  }
  if (sending) *sending = cx.bodied ? (cx.bodyDelivered ? cx.delivered : Clock::now()) - hopStart : Clock::duration{};
  if (result.ok() && cx.discard) {
    char* location = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location && *location)
      *redirect = QString::fromUtf8(location);
  }
  return result;
}

QString originText(const QString& url) {
  const auto o = OriginOf(url);
  return o ? QStringLiteral("%1://%2:%3").arg(o->scheme, o->host).arg(o->port) : QStringLiteral("(no web address)");
}

}  // namespace

Result Perform(const Request& rq) {
  Clock::time_point start = Clock::now();
  const int totalMs = ApplyTimeLimit(rq.totalTimeoutMs > 0 ? rq.totalTimeoutMs
                                                           : std::max(0, rq.connectTimeoutMs) + std::max(0, rq.receiveTimeoutMs));
  Hop hop{rq.url, rq.method, rq.method == "POST"};
  for (int redirects = 0;; ++redirects) {
    long remainingMs = 0;  // 0: no deadline
    if (totalMs > 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      remainingMs = long(totalMs - spent);
      if (remainingMs <= 0) {
        Result late;
        late.error = kErrTimeout;
        late.message = QStringLiteral("no complete reply within %1 ms").arg(totalMs);
        return late;
      }
    }
    QString next;
    Clock::duration sending{};
    Result result = performHop(rq, hop, remainingMs, &next, &sending);
    start += sending;  // the deadline is the reply's: the time a body took to go out does not count
    if (next.isEmpty()) return result;
    if (!RedirectAllowed(hop.url, next, rq.redirectToOtherHosts)) {
      AC_LOG("redirect not followed: %s to %s", originText(hop.url), originText(next));
      return result;
    }
    if (redirects == kMaxRedirects) {
      result.error = kErrInvalidServerResponse;
      result.message = QStringLiteral("more than %1 redirects").arg(kMaxRedirects);
      return result;
    }
    // 307 and 308 repeat the request as it was; the others go on as a GET.
    if (result.status != 307 && result.status != 308) hop = Hop{next, "GET", false};
    else hop.url = next;
  }
}

std::optional<Origin> OriginOf(const QString& url) {
  CURLU* h = curl_url();
  if (!h) return std::nullopt;
  const QByteArray bytes = url.toUtf8();
  std::optional<Origin> out;
  char *scheme = nullptr, *host = nullptr, *port = nullptr;
  if (curl_url_set(h, CURLUPART_URL, bytes.constData(), 0) == CURLUE_OK &&
      curl_url_get(h, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(h, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(h, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    const QString s = QString::fromUtf8(scheme).toLower();
    if ((s == u"http" || s == u"https") && host && *host) out = Origin{s, QString::fromUtf8(host), QByteArray(port).toInt()};
  }
  curl_free(scheme);
  curl_free(host);
  curl_free(port);
  curl_url_cleanup(h);
  return out;
}

bool RedirectAllowed(const QString& from, const QString& to, bool otherHosts) {
  const auto a = OriginOf(from), b = OriginOf(to);
  if (!a || !b) return false;
  if (!otherHosts) return *a == *b;
  return !(a->scheme == u"https" && b->scheme == u"http");
}

void MaskIdentifier(const QString& id) {
  if (id.isEmpty()) return;
  CLog::AddSecret(id);
  const QString encoded = URLEncode(id);
  if (encoded != id) CLog::AddSecret(encoded);
}

QByteArray ApplicationAgent() {
  QString name = LoadFormatString(57344);
  if (name.isEmpty()) name = QString::fromUtf16(names::kProduct);
  return ToCodePage(name);
}

QByteArray ProgramAgent() { return QString::fromUtf16(names::kUserAgent).toLatin1(); }

}  // namespace ac::http
