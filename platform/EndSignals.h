#pragma once
// The desktop's request to end: a logout or shutdown sends SIGTERM (a closed
// terminal SIGHUP). The signal handler only writes the signal's number into a
// pipe of its own; a socket notifier on the application's thread reads it and
// calls the listener there, so the program ends by its own close road, never
// inside the handler.
#include <functional>

namespace ac {

// Listens for SIGTERM and SIGHUP from now on and calls listener(signal) on
// the application's thread (a QCoreApplication must exist) for the first one;
// a signal while the listener runs or after is left to it. A null listener
// stops listening and gives the signals their default action back. false
// (logged) when the signals cannot be caught: they keep their default then.
bool ListenForEndSignals(std::function<void(int)> listener);

}  // namespace ac
