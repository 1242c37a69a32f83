// Runs the stand-in print service by hand:
//   albumcraft-standin --port 8080 --root tests/fixtures/service [--uploads DIR]
//                      [--log FILE] [--fail PATH=STATUS]... [--slow PATH=MS]...
// --uploads keeps what each order sends, --log appends one line a request
// ("<status> <method> <target>").
// --fail answers every request to PATH with that HTTP status (0: a garbled
// 200 answer), --slow delays it, so that the program's failure roads can be
// seen by hand.
#include "tools/standin/StandInService.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  int port = 8080;
  std::string root = "tests/fixtures/service";
  std::string host = "127.0.0.1";
  std::string uploads;
  std::string accessLog;
  std::vector<std::pair<std::string, ac::standin::Failure>> failures;
  auto pathValue = [](const std::string& v, int* number) {
    const size_t eq = v.rfind('=');
    *number = eq == std::string::npos ? 0 : std::atoi(v.c_str() + eq + 1);
    return v.substr(0, eq);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) { std::cerr << a << " needs a value\n"; std::exit(2); }
      return argv[++i];
    };
    if (a == "--port") port = std::atoi(value().c_str());
    else if (a == "--root") root = value();
    else if (a == "--uploads") uploads = value();
    else if (a == "--log") accessLog = value();
    else if (a == "--fail" || a == "--slow") {
      int n = 0;
      const std::string path = pathValue(value(), &n);
      ac::standin::Failure f;
      if (a == "--slow") f.delayMs = n;
      else if (n > 0) f.status = n;
      else f.garbage = true;
      failures.emplace_back(path, f);
    }
    else if (a == "--help" || a == "-h") {
      std::cout << "usage: albumcraft-standin [--port N] [--root FIXTURES] [--uploads DIR] [--log FILE] [--fail PATH=STATUS] [--slow PATH=MS]\n";
      return 0;
    } else { std::cerr << "unknown option " << a << "\n"; return 2; }
  }
  ac::standin::StandInService service(root);
  if (!uploads.empty()) service.SetUploadFolder(uploads);
  if (!accessLog.empty()) service.SetAccessLog(accessLog);
  for (const auto& [path, f] : failures) service.Script(path, f);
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
