#include "StandInService.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace ac::standin {
namespace {

bool iequals(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); });
}

std::string contentTypeFor(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (ext == ".xml") return "text/xml; charset=UTF-8";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".png") return "image/png";
  if (ext == ".gif") return "image/gif";
  if (ext == ".html" || ext == ".htm") return "text/html; charset=UTF-8";
  if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") return "application/octet-stream";
  return "text/plain; charset=UTF-8";
}

// The fixture file for a request path, kept inside the root.
std::optional<fs::path> fixtureFor(const std::string& root, const std::string& path) {
  if (root.empty() || path.find("..") != std::string::npos) return std::nullopt;
  std::string rel = path;
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  if (rel.empty()) return std::nullopt;
  fs::path p = fs::path(root) / rel;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  return p;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return {};
}

StandInService::StandInService(std::string fixtureRoot) : m_root(std::move(fixtureRoot)) {}

StandInService::~StandInService() { Stop(); }

bool StandInService::Start(int port, const std::string& host) {
  if (m_server) return true;
  m_server = std::make_unique<httplib::Server>();
  m_host = host;
  auto handler = [this](const httplib::Request& rq, httplib::Response& rs) { Handle(rq, rs); };
  m_server->Get(".*", handler);
  m_server->Post(".*", handler);
  m_server->Put(".*", handler);
  m_server->Delete(".*", handler);
  m_server->set_payload_max_length(size_t(4) << 30);
  m_server->set_read_timeout(30, 0);
  m_server->set_write_timeout(30, 0);
  if (port == 0) {
    m_port = m_server->bind_to_any_port(host);
  } else {
    m_port = m_server->bind_to_port(host, port) ? port : -1;
  }
  if (m_port <= 0) {
    m_server.reset();
    m_port = 0;
    return false;
  }
  m_thread = std::thread([this] { m_server->listen_after_bind(); });
  // the socket is already listening; wait until the accept loop runs
  for (int i = 0; i < 500 && !m_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return true;
}

void StandInService::Stop() {
  if (!m_server) return;
  m_server->stop();
  if (m_thread.joinable()) m_thread.join();
  m_server.reset();
}

std::string StandInService::BaseUrl() const { return "http://" + m_host + ":" + std::to_string(m_port); }

void StandInService::Script(const std::string& path, const Failure& failure, int times) {
  std::lock_guard lock(m_mutex);
  m_scripts[path] = {failure, times};
}

void StandInService::SetCanned(const std::string& path, const Canned& answer) {
  std::lock_guard lock(m_mutex);
  m_canned[path] = answer;
}

void StandInService::SetHandler(const std::string& path, Handler handler) {
  std::lock_guard lock(m_mutex);
  m_handlers[path] = std::move(handler);
}

void StandInService::ClearScripts() {
  std::lock_guard lock(m_mutex);
  m_scripts.clear();
  m_canned.clear();
  m_handlers.clear();
}

std::vector<RecordedRequest> StandInService::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

void StandInService::ClearRequests() {
  std::lock_guard lock(m_mutex);
  m_requests.clear();
}

void StandInService::SetUploadFolder(const std::string& folder) {
  std::lock_guard lock(m_mutex);
  m_uploadFolder = folder;
}

std::optional<Failure> StandInService::TakeFailure(const std::string& path) {
  std::lock_guard lock(m_mutex);
  auto it = m_scripts.find(path);
  if (it == m_scripts.end()) return std::nullopt;
  Failure f = it->second.f;
  if (it->second.times > 0 && --it->second.times == 0) m_scripts.erase(it);
  return f;
}

void StandInService::Handle(const httplib::Request& rq, httplib::Response& rs) {
  RecordedRequest rec;
  rec.method = rq.method;
  rec.path = rq.path;
  const auto q = rq.target.find('?');
  if (q != std::string::npos) rec.query = rq.target.substr(q + 1);
  for (const auto& [k, v] : rq.headers) rec.headers.emplace(k, v);
  rec.body = rq.body;
  Handler handler;
  std::optional<Canned> canned;
  std::string uploadFolder;
  {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(rec);
    if (auto h = m_handlers.find(rq.path); h != m_handlers.end()) handler = h->second;
    if (auto c = m_canned.find(rq.path); c != m_canned.end()) canned = c->second;
    uploadFolder = m_uploadFolder;
  }
  if (rq.method == "POST" && !uploadFolder.empty()) {
    std::error_code ec;
    fs::create_directories(uploadFolder, ec);
    std::string name = rq.path;
    std::replace(name.begin(), name.end(), '/', '_');
    std::ofstream(fs::path(uploadFolder) / (name + "." + std::to_string(m_requests.size())), std::ios::binary) << rq.body;
  }

  const std::optional<Failure> failure = TakeFailure(rq.path);
  if (failure && failure->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(failure->delayMs));

  std::string body;
  std::string type = "text/plain";
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  if (handler) {
    Canned c = handler(rec);
    status = c.status; body = std::move(c.body); type = c.contentType; headers = c.headers;
  } else if (canned) {
    status = canned->status; body = canned->body; type = canned->contentType; headers = canned->headers;
  } else if (auto file = fixtureFor(m_root, rq.path)) {
    body = readAll(*file);
    type = contentTypeFor(*file);
  } else {
    status = 404;
    body = "Not Found";
  }

  if (failure) {
    if (failure->drop) {
      // An answer the client cannot read: headers promise a body that never comes.
      rs.status = 200;
      rs.set_content_provider(
          1 << 20, "application/octet-stream",
          [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    if (failure->status) {
      status = failure->status;
      body = "<html><body>error " + std::to_string(status) + "</body></html>";
      type = "text/html";
      headers.clear();
    }
    if (failure->garbage) {
      std::mt19937 rng(1234);
      body.resize(777);
      for (char& c : body) c = char(rng() & 0xff);
      type = "application/octet-stream";
      status = 200;
    }
    if (failure->empty) {
      body.clear();
      status = 200;
    }
    if (failure->dropAfterBytes >= 0 || failure->trickleBytesPerSec > 0) {
      auto shared = std::make_shared<std::string>(std::move(body));
      const long cut = failure->dropAfterBytes;
      const int rate = failure->trickleBytesPerSec;
      rs.status = status;
      rs.set_content_provider(
          shared->size(), type,
          [shared, cut, rate](size_t offset, size_t length, httplib::DataSink& sink) {
            if (cut >= 0 && offset >= size_t(cut)) return false;
            size_t n = std::min<size_t>(length, 16384);
            if (cut >= 0) n = std::min<size_t>(n, size_t(cut) - offset);
            if (rate > 0) {
              n = std::min<size_t>(n, std::max(1, rate / 10));
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return sink.write(shared->data() + offset, n);
          });
      for (const auto& [k, v] : headers) rs.set_header(k, v);
      return;
    }
  }
  rs.status = status;
  for (const auto& [k, v] : headers) rs.set_header(k, v);
  rs.set_content(body, type);
}

}  // namespace ac::standin
