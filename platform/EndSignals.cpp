#include "platform/EndSignals.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <semaphore.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ac {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};
// A second signal ends the process this soon at the latest: time enough for
// the application's thread to stop a step and keep the book.
constexpr int kSecondSignalMs = 1500;

// Written only by the handler once set up; both ends close on exec.
int g_pipe[2] = {-1, -1};

// The watch: the handler counts the signals while it is armed and wakes it.
std::atomic<bool> g_armed{false};
std::atomic<int> g_signals{0};
// When the first signal came (CLOCK_MONOTONIC, ns); 0 before any.
std::atomic<long long> g_firstSignalNs{0};
sem_t g_wake;
static_assert(std::atomic<int>::is_always_lock_free, "counted inside a signal handler");
static_assert(std::atomic<long long>::is_always_lock_free, "set inside a signal handler");

long long MonotonicNs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct EndWatch {
  std::unique_ptr<QSocketNotifier> notifier;
  std::function<void(int)> listener;
  bool watchStarted = false;
  int stepsUnderWay = 0;
  std::vector<const std::function<void()>*> stops;
};
EndWatch& Watch() {
  static EndWatch watch;
  return watch;
}

// Async-signal-safe: one byte into a non-blocking pipe, the watch woken, errno kept.
void OnEndSignal(int signal) {
  const int saved = errno;
  if (g_armed.load()) {
    long long none = 0;
    g_firstSignalNs.compare_exchange_strong(none, MonotonicNs());
    g_signals.fetch_add(1);
    ::sem_post(&g_wake);
  }
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
  errno = saved;
}

void SetHandlers(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = handler == SIG_DFL ? 0 : SA_RESTART;
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

timespec After(int ms) {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  t.tv_sec += ms / 1000;
  t.tv_nsec += long(ms % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    ++t.tv_sec;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The watch's thread: from the first signal it gives the application's thread
// until the deadline (a second signal: 1.5 s at most) to end the program by its
// own road, then ends the process as it stands. It touches nothing of the
// program's: the work folder holds what the last whole write left there.
void WatchTheEnd() {
  for (;;) {
    while (::sem_wait(&g_wake) != 0) {
    }
    if (!g_armed.load() || g_signals.load() == 0) continue;
    timespec deadline = After(kDesktopEndMs);
    bool shortened = false;
    while (g_armed.load()) {
      if (!shortened && g_signals.load() >= 2) {
        const timespec soon = After(kSecondSignalMs);
        if (Before(soon, deadline)) deadline = soon;
        shortened = true;
      }
      if (::sem_timedwait(&g_wake, &deadline) != 0 && errno == ETIMEDOUT) break;
    }
    if (!g_armed.load()) continue;
    static const char kNote[] = "albumcraft: the desktop ends the program; it did not end in time\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
    ::_exit(0);
  }
}

void ReadSignals() {
  EndWatch& watch = Watch();
  unsigned char number = 0;
  int last = 0;
  while (::read(g_pipe[0], &number, 1) == 1) last = number;
  if (!last || !watch.listener) return;
  AC_LOG("signal %d: the desktop ends the program", last);
  // a copy: the listener may stop the listening
  const std::function<void(int)> listener = watch.listener;
  listener(last);
}

}  // namespace

bool ListenForEndSignals(std::function<void(int)> listener) {
  EndWatch& watch = Watch();
  if (!listener) {
    if (g_pipe[0] >= 0) SetHandlers(SIG_DFL);
    watch.notifier.reset();
    watch.listener = nullptr;
    if (g_armed.exchange(false)) ::sem_post(&g_wake);
    g_signals = 0;
    g_firstSignalNs = 0;
    return true;
  }
  if (!QCoreApplication::instance()) return false;
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    AC_LOG("the end signals are not caught: no pipe (errno %d)", errno);
    g_pipe[0] = g_pipe[1] = -1;
    return false;
  }
  if (!watch.watchStarted) {
    if (::sem_init(&g_wake, 0, 0) != 0) {
      AC_LOG("the end signals are not caught: no semaphore (errno %d)", errno);
      return false;
    }
    std::thread(WatchTheEnd).detach();
    watch.watchStarted = true;
  }
  watch.listener = std::move(listener);
  g_signals = 0;
  g_firstSignalNs = 0;
  g_armed = true;
  if (!watch.notifier) {
    watch.notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(watch.notifier.get(), &QSocketNotifier::activated, [] { ReadSignals(); });
  }
  SetHandlers(&OnEndSignal);
  return true;
}

long long MsSinceFirstEndSignal() {
  const long long first = g_firstSignalNs.load();
  return first == 0 ? -1 : (MonotonicNs() - first) / 1000000LL;
}

void EndProcessForDesktop() {
  AC_LOG("the desktop ends the program here: nothing answered, nothing unwound");
  if (CLog* log = GetLog()) log->Flush();
  ::_exit(0);
}

StepLetsEventsThrough::StepLetsEventsThrough() { ++Watch().stepsUnderWay; }
StepLetsEventsThrough::~StepLetsEventsThrough() { --Watch().stepsUnderWay; }
bool StepUnderWay() { return Watch().stepsUnderWay > 0; }

StopForDesktopEnd::StopForDesktopEnd(std::function<void()> stop) : m_stop(std::move(stop)) {
  Watch().stops.push_back(&m_stop);
}
StopForDesktopEnd::~StopForDesktopEnd() {
  auto& stops = Watch().stops;
  std::erase(stops, &m_stop);
}

void StopStepsForDesktopEnd() {
  const auto stops = Watch().stops;
  for (auto it = stops.rbegin(); it != stops.rend(); ++it)
    if (**it) (**it)();
}

}  // namespace ac
