#include "platform/EndSignals.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace ac {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// Written only by the handler once set up; both ends close on exec.
int g_pipe[2] = {-1, -1};

struct EndWatch {
  std::unique_ptr<QSocketNotifier> notifier;
  std::function<void(int)> listener;
  bool heard = false;
};
EndWatch& Watch() {
  static EndWatch watch;
  return watch;
}

// Async-signal-safe: one byte into a non-blocking pipe, errno kept.
void OnEndSignal(int signal) {
  const int saved = errno;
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

void ReadSignals() {
  EndWatch& watch = Watch();
  unsigned char number = 0;
  int last = 0;
  while (::read(g_pipe[0], &number, 1) == 1) last = number;
  if (!last || watch.heard || !watch.listener) return;
  watch.heard = true;
  AC_LOG("signal %d: the program ends as a close does", last);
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
    watch.heard = false;
    return true;
  }
  if (!QCoreApplication::instance()) return false;
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    AC_LOG("the end signals are not caught: no pipe (errno %d)", errno);
    g_pipe[0] = g_pipe[1] = -1;
    return false;
  }
  watch.listener = std::move(listener);
  watch.heard = false;
  if (!watch.notifier) {
    watch.notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(watch.notifier.get(), &QSocketNotifier::activated, [] { ReadSignals(); });
  }
  SetHandlers(&OnEndSignal);
  return true;
}

}  // namespace ac
