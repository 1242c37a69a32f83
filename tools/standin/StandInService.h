#pragma once
// A local stand-in of the print service for tests and for running the program
// without a real service. It serves a fixture folder, records every request
// byte for byte, and can be told to fail.
//
// Answers, first match wins: a handler or canned answer a test set for the
// path; the service's own logic for the endpoints that compute their reply
// (the used-material report, the member login, the model-album gallery and its
// albums); the fixture file "<path>@<query>" (a reply for one exact query, e.g.
// "photobook/sMaximum.php@booktype=3&maincode=H"); the fixture file "<path>";
// the file of this machine a fixture "<path>.link" names (a system font); else 404. In text fixtures "${SERVICE}" stands for
// the stand-in's own base address. A scripted failure then spoils the answer.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib { class Server; struct Request; struct Response; }

namespace ac::standin {

struct RecordedRequest {
  std::string method;
  std::string path;    // without the query
  std::string query;   // raw query text after '?', empty when none
  std::multimap<std::string, std::string> headers;
  std::string body;
  int status = 0;      // the status answered (0 while the answer is being made)
  size_t serial = 0;   // the request's number since the service started
  std::string Header(const std::string& name) const;  // case-insensitive, first value
};

// How the next matching requests misbehave.
struct Failure {
  int status = 0;            // answer with this status (and a short body) when non-zero
  int delayMs = 0;           // wait this long before answering
  bool drop = false;         // send the headers of a 1 MB answer, then close
  long dropAfterBytes = -1;  // send headers and this many body bytes, then close
  bool garbage = false;      // answer 200 with bytes that are no valid reply
  bool empty = false;        // answer 200 with an empty body
  int trickleBytesPerSec = 0;  // send the body this slowly
  std::string redirectTo = {};  // answer redirectStatus with this Location
  int redirectStatus = 302;
  bool endless = false;      // answer 200 without a length and never end the body
};

// The fields of a multipart form body (name, value) in their order, or
// nullopt when the body is no well-formed form with that boundary. Text
// before the first delimiter and after the closing line is allowed, as
// form parsers of web servers allow it.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseMultipartForm(const std::string& body,
                                                                                  const std::string& boundary);
// The boundary named by a Content-Type header, or empty.
std::string MultipartBoundary(const std::string& contentType);
// The value of a field of a recorded multipart POST, or nullopt when the
// request is no such form or lacks the field.
std::optional<std::string> FormField(const RecordedRequest& rq, const std::string& name);

// A fixed answer for a path (overrides the fixture file).
struct Canned {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  std::vector<std::pair<std::string, std::string>> headers = {};  // e.g. Location for redirects
};

class StandInService {
public:
  explicit StandInService(std::string fixtureRoot = {});
  ~StandInService();
  StandInService(const StandInService&) = delete;
  StandInService& operator=(const StandInService&) = delete;

  // Listens on host:port (port 0: a free port) in a background thread.
  bool Start(int port = 0, const std::string& host = "127.0.0.1");
  void Stop();
  int Port() const { return m_port; }
  std::string BaseUrl() const;  // "http://127.0.0.1:PORT"

  // Requests to path (exact, no query) fail as told, `times` times (-1: always).
  void Script(const std::string& path, const Failure& failure, int times = -1);
  void SetCanned(const std::string& path, const Canned& answer);
  // A handler of our own for a path; it gets the recorded request.
  using Handler = std::function<Canned(const RecordedRequest&)>;
  void SetHandler(const std::string& path, Handler handler);
  void ClearScripts();

  std::vector<RecordedRequest> Requests() const;
  void ClearRequests();
  // What POSTs send is kept below this folder when set: uploaded files as
  // "<session>/<file name>", other forms as "<session>/<endpoint>.txt" (one
  // field a line), other bodies as "<path>.<n>".
  void SetUploadFolder(const std::string& folder);
  // False: POST bodies are not kept in the records (a benchmark's uploads of
  // whole books would otherwise count as the client's memory).
  void SetKeepBodies(bool keep);
  // Writes one line a request, "<status> <method> <path>[?<query>]", to this
  // file (appended) when set: the demo's access log.
  void SetAccessLog(const std::string& path);

private:
  void Handle(const httplib::Request& rq, httplib::Response& rs);
  size_t Answer(const httplib::Request& rq, httplib::Response& rs);  // the request's serial
  std::optional<Failure> TakeFailure(const std::string& path);

  std::string m_root;
  std::string m_host;
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_thread;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  mutable std::mutex m_mutex;
  std::vector<RecordedRequest> m_requests;
  struct Scripted { Failure f; int times; };
  std::map<std::string, Scripted> m_scripts;
  std::map<std::string, Canned> m_canned;
  std::map<std::string, Handler> m_handlers;
  std::string m_uploadFolder;
  bool m_keepBodies = true;  // guarded by m_mutex
  std::string m_accessLog;   // guarded by m_mutex
  size_t m_answered = 0;     // guarded by m_mutex
};

}  // namespace ac::standin
