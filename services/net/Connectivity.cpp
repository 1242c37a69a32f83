/*
 * Answers whether the service can be reached, from an installed query or else a TCP connect, and
 * passes the answer to a listener. One mutex-guarded state holds the query, the listener and the
 * last probe's outcome. The lock is released before the query, the network or the listener is
 * called, so a slow connect holds up no other thread. A successful probe is reused until its
 * lifetime ends or the service base changes; after a failed one the next call probes again.
 */
#include "services/net/Connectivity.h"

#include "services/core/AppThread.h"
#include "services/core/OsHelpers.h"
#include "services/net/ServiceAddress.h"
#include "services/core/StringTable.h"
#include "platform/Log.h"
#include "platform/System.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ac {
namespace {

using Clock = std::chrono::steady_clock;

// How long the probe's connect may take.
constexpr std::chrono::milliseconds kProbeTimeout{5000};

struct State {
  std::mutex mutex;
  SystemConnectionQuery query;
  // The last successful probe: when, and for which service address.
  bool probeOk = false;
  // Read only when probeOk is true, so its initial value never counts.
  Clock::time_point probeTime;
  QString probeBase;
  bool flagsLogged = false;
  std::chrono::milliseconds lifetime{60000};
  int probes = 0;
  ConnectivityListener listener;
};

State& state() {
  static State s;
  return s;
}

// Tells the listener the answer on the application's main thread.
void notify(int online) {
  ConnectivityListener listener;
  {
    std::lock_guard lock(state().mutex);
    // The call made below holds its own copy, so a listener replaced in the meantime can still
    // hear this answer.
    listener = state().listener;
  }
  if (!listener || !QCoreApplication::instance()) return;
  RunOnAppThread([listener, online] { listener(online); });
}

// Connects fd to addr within timeout; 0 or an errno value.
int connectWithin(int fd, const sockaddr* addr, socklen_t len, std::chrono::milliseconds timeout) {
  const int flags = fcntl(fd, F_GETFL, 0);
  // Non-blocking mode lets poll set the wait; a blocking connect would, on Linux, give up after
  // the 10 ms send time-out the caller has put on the socket.
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return errno;
  if (::connect(fd, addr, len) == 0) return 0;
  if (errno != EINPROGRESS) return errno;
  pollfd p{fd, POLLOUT, 0};
  int r;
  do r = ::poll(&p, 1, int(timeout.count()));
  while (r < 0 && errno == EINTR);
  if (r == 0) return ETIMEDOUT;
  if (r < 0) return errno;
  int err = 0;
  socklen_t n = sizeof err;
  // POLLOUT tells only that the attempt has ended; SO_ERROR tells how: 0 for connected, else a
  // value such as ECONNREFUSED.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &n) < 0) return errno;
  // The caller's recv needs blocking mode again, as SO_RCVTIMEO has no effect on a non-blocking
  // socket.
  if (err == 0) fcntl(fd, F_SETFL, flags);
  return err;
}

}  // namespace

void SetSystemConnectionQuery(SystemConnectionQuery query) {
  std::lock_guard lock(state().mutex);
  state().query = std::move(query);
}

void ResetConnectivityState() {
  std::lock_guard lock(state().mutex);
  state().probeOk = false;
  state().probeBase.clear();
  state().flagsLogged = false;
  state().probes = 0;
}

void SetProbeLifetime(std::chrono::milliseconds lifetime) {
  std::lock_guard lock(state().mutex);
  // Zero makes each call without a system answer probe, as no elapsed time is below it.
  state().lifetime = lifetime;
}

int ProbeCount() {
  std::lock_guard lock(state().mutex);
  return state().probes;
}

void SetConnectivityListener(ConnectivityListener listener) {
  std::lock_guard lock(state().mutex);
  state().listener = std::move(listener);
}

QString ConnectionTitle(int online) {
  const QString title = LoadFormatString(57344);
  return online ? title : title + ac::FormatPrintf(QStringLiteral(" - %s"), LoadFormatString(362));
}

}  // namespace ac

// Go by the return value: message stays untouched when the name is not resolved, and may hold an
// earlier address's error when a later one connects.
int PingConnective(QString& message) {
  using namespace ac;
  const std::chrono::milliseconds timeout = kProbeTimeout;
  const ServiceEndpoint ep = GetServiceEndpoint();
  char buffer[256] = "NOOP";

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const QByteArray host = ep.host.toUtf8();
  const QByteArray port = QByteArray::number(ep.port);
  if (const int gai = getaddrinfo(host.constData(), port.constData(), &hints, &found); gai != 0 || !found) {
    AC_LOG("host not found : %s (%s)", ep.host, ErrorText(gai < 0 ? gai : 0));
    return 0;
  }
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(found, freeaddrinfo);

  // The first address that takes the connection wins (a name may stand for
  // an IPv6 and an IPv4 address, and the service may listen on one only).
  int fd = -1;
  for (addrinfo* a = found; a; a = a->ai_next) {
    fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A system without IPv6, for one, fails here for an IPv6 address; the next address may still
    // do.
    if (fd < 0) {
      const int err = errno;
      AC_LOG("socket : %d", err);
      message = FormatWinSockError(err);
      continue;
    }
    // The exchange after the connect waits only briefly; its answer is not used.
    const timeval tv{0, 10000};
    for (const auto& [option, name] : {std::pair{SO_RCVTIMEO, "SO_RCVTIMEO"}, std::pair{SO_SNDTIMEO, "SO_SNDTIMEO"}}) {
      if (setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0) continue;
      const int err = errno;
      AC_LOG("setsockopt %s : %d", name, err);
      message = FormatWinSockError(err);
      ::close(fd);
      return 0;
    }
    const int err = connectWithin(fd, a->ai_addr, a->ai_addrlen, timeout);
    if (err == 0) break;
    AC_LOG("WSAGetLastError : %d", err);
    message = FormatWinSockError(err);
    ::close(fd);
    // Without this the check after the loop would take the closed descriptor for a connection.
    fd = -1;
  }
  if (fd < 0) return 0;
  (void)::send(fd, buffer, 4, MSG_NOSIGNAL);
  (void)::recv(fd, buffer, sizeof buffer, 0);
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  return 1;
}

int InternetConnected() {
  using namespace ac;
  State& s = state();
  SystemConnectionQuery query;
  {
    std::lock_guard lock(s.mutex);
    query = s.query;
  }
  unsigned flags = 0;
  int answer = 0;
  if (query && query(&flags)) {
    bool logFlags = false;
    {
      std::lock_guard lock(s.mutex);
      logFlags = !s.flagsLogged;
      s.flagsLogged = true;
    }
    if (logFlags) AC_LOG("Connect Status : [0x%08x]", flags);
    // Only this bit counts: flags 0x21 give 0, flags 0x01 give 1.
    answer = (flags & kConnectionOffline) ? 0 : 1;
  } else {
    const QString base = GetServiceBase();
    bool cached = false;
    {
      std::lock_guard lock(s.mutex);
      // With the default 60000 ms, a success 59 s old still answers; at 60 s a new probe is made.
      cached = s.probeOk && s.probeBase == base && Clock::now() - s.probeTime < s.lifetime;
    }
    if (cached) {
      answer = 1;
    } else {
      QString message;
      // Runs unlocked: threads that find no remembered success each make their own probe, and the
      // last to finish sets what is remembered.
      answer = PingConnective(message);
      {
        std::lock_guard lock(s.mutex);
        ++s.probes;
        s.probeOk = answer != 0;
        s.probeBase = base;
        s.probeTime = Clock::now();
      }
      AC_LOG("PingStatus : %d\n[%s]", answer, message);
    }
  }
  notify(answer);
  return answer;
}
