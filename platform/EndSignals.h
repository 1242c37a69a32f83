#pragma once
// The desktop's request to end: a logout or shutdown sends SIGTERM (a closed
// terminal SIGHUP). The signal handler only writes the signal's number into a
// pipe of its own; a socket notifier on the application's thread reads it and
// calls the listener there, so the program ends by its own road, never inside
// the handler. The desktop waits for no one: from the first signal a watch of
// its own ends the process within kDesktopEndMs, whatever the application's
// thread is doing, and sooner at a second signal.
#include <functional>

namespace ac {

// The most a desktop's end takes from its first signal to the process's end.
constexpr int kDesktopEndMs = 2800;

// Listens for SIGTERM and SIGHUP from now on and calls listener(signal) on
// the application's thread (a QCoreApplication must exist) for each: the
// first, and every later one (the desktop insisting), which must not wait on
// the first. A null listener stops listening, stands the watch down and gives
// the signals their default action back. false (logged) when the signals
// cannot be caught: they keep their default then.
bool ListenForEndSignals(std::function<void(int)> listener);

// Milliseconds since the first end signal came, counted from its coming
// however late the application's thread reads it (a step running between
// two looks at its events); -1 before any.
long long MsSinceFirstEndSignal();

// Ends the process here and now, log written, nothing unwound: for a desktop's
// end that finds a road waiting on a box or inside a step, which must never
// take the end for the customer's answer.
[[noreturn]] void EndProcessForDesktop();

// Held while a long step on the application's thread lets queued events
// through (a progress window's step, work run aside): the step is under way,
// and a desktop's end heard meanwhile waits for it to come back.
class StepLetsEventsThrough {
public:
  StepLetsEventsThrough();
  ~StepLetsEventsThrough();
  StepLetsEventsThrough(const StepLetsEventsThrough&) = delete;
  StepLetsEventsThrough& operator=(const StepLetsEventsThrough&) = delete;
};
bool StepUnderWay();

// Held by a step that runs on threads of its own (the order's composition and
// its uploads): stop() brings it to a safe point (nothing half-sent
// registered) before the process ends for the desktop.
class StopForDesktopEnd {
public:
  explicit StopForDesktopEnd(std::function<void()> stop);
  ~StopForDesktopEnd();
  StopForDesktopEnd(const StopForDesktopEnd&) = delete;
  StopForDesktopEnd& operator=(const StopForDesktopEnd&) = delete;

private:
  std::function<void()> m_stop;
};
// Stops every step held so, the latest first.
void StopStepsForDesktopEnd();

}  // namespace ac
