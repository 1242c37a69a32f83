#pragma once
// Shared by the fuzz targets that reach service addresses: messages are
// dropped and the service base is a closed port on this machine.
#include "fuzz/FuzzSupport.h"
#include "services/net/ServiceAddress.h"

namespace ac::fuzz {

// Installs the quiet prompter and the local service base, once a process.
inline void InstallLocalService() {
  static const bool ready = [] {
    static QuietPrompter prompter;
    SetPrompter(&prompter);
    SetServiceBase(QStringLiteral("http://127.0.0.1:9"));
    return true;
  }();
  (void)ready;
}

}  // namespace ac::fuzz
