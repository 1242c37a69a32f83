// Runs the stand-in print service by hand:
//   albumcraft-standin --port 8080 --root tests/fixtures/service [--uploads DIR]
#include "tools/standin/StandInService.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  int port = 8080;
  std::string root = "tests/fixtures/service";
  std::string host = "127.0.0.1";
  std::string uploads;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) { std::cerr << a << " needs a value\n"; std::exit(2); }
      return argv[++i];
    };
    if (a == "--port") port = std::atoi(value().c_str());
    else if (a == "--root") root = value();
    else if (a == "--uploads") uploads = value();
    else if (a == "--help" || a == "-h") {
      std::cout << "usage: albumcraft-standin [--port N] [--root FIXTURES] [--uploads DIR]\n";
      return 0;
    } else { std::cerr << "unknown option " << a << "\n"; return 2; }
  }
  ac::standin::StandInService service(root);
  if (!uploads.empty()) service.SetUploadFolder(uploads);
  if (!service.Start(port, host)) {
    std::cerr << "cannot listen on " << host << ":" << port << "\n";
    return 1;
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::cout << "stand-in service at " << service.BaseUrl() << " serving " << root << std::endl;
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  service.Stop();
  return 0;
}
