#pragma once
// Is the print service reachable? Every exchange with the service asks
// InternetConnected first and skips its network work when the answer is 0.
//
// The answer comes from the system's connection state when the system can
// tell, else from a TCP probe of the service's host and port (the service
// setting, ServiceAddress.h). A successful probe is remembered for a minute,
// so that going offline is noticed; a failed one is not remembered. Each answer
// is told to the connectivity listener (the main window shows an offline mark
// in its title).
#include <QString>
#include <chrono>
#include <functional>

// 1 online, 0 offline. Any thread. Tells the connectivity listener on the
// application's main thread (queued when called from elsewhere).
int InternetConnected();

// 1 when a TCP connection to the service's host and port could be made
// within the probe time-out, else 0 with the socket error text in message.
int PingConnective(QString& message);

namespace ac {

// Connection flags of the system's answer.
inline constexpr unsigned kConnectionOffline = 0x20;

// The system's answer: true with its flags when it can tell, false when it
// cannot (then the probe decides). Linux has no such system-wide state, so
// the default always answers false; tests install their own.
using SystemConnectionQuery = std::function<bool(unsigned* flags)>;
void SetSystemConnectionQuery(SystemConnectionQuery query);  // null: default

// Forgets the remembered probe result and the flags-logged mark (tests).
void ResetConnectivityState();
// How long a successful probe is trusted (default one minute).
void SetProbeLifetime(std::chrono::milliseconds lifetime);
// How many probes InternetConnected has made (tests).
int ProbeCount();

// Who hears each answer; null: nobody. Called on the application's main thread.
using ConnectivityListener = std::function<void(int online)>;
void SetConnectivityListener(ConnectivityListener listener);

// The title text for the answer: the display title, with " - オフライン"
// when offline.
QString ConnectionTitle(int online);

}  // namespace ac
