#include "tools/standin/StandInService.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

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
  if (ext == ".js") return "text/javascript; charset=UTF-8";
  if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") return "application/octet-stream";
  return "text/plain; charset=UTF-8";
}

// A fixture "<name>.link" stands for a file of this machine that is not kept
// with the fixtures (a font of a Debian package): its first line names it.
// Only files below the system's font folders are served this way.
template <class Inside>
std::optional<fs::path> linkedFile(const fs::path& link, Inside inside) {
  if (!inside(link)) return std::nullopt;
  std::ifstream in(link);
  std::string target;
  std::getline(in, target);
  while (!target.empty() && (target.back() == '\r' || target.back() == ' ')) target.pop_back();
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(fs::path(target), ec);
  const std::string text = real.string();
  if (ec || text.rfind("/usr/share/fonts/", 0) != 0 || !fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

// The fixture file for a request: "<path>@<query>" first, then "<path>",
// then "<path>.link"; never anything outside the root (and the font folders).
std::optional<fs::path> fixtureFor(const std::string& root, const std::string& path, const std::string& query) {
  if (root.empty() || path.find("..") != std::string::npos) return std::nullopt;
  std::string rel = path;
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  if (rel.empty()) return std::nullopt;
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::path(root), ec);
  auto inside = [&](const fs::path& p) -> bool {
    std::error_code e;
    const fs::path c = fs::weakly_canonical(p, e);
    if (e) return false;
    auto [b, _] = std::mismatch(base.begin(), base.end(), c.begin(), c.end());
    return b == base.end() && fs::is_regular_file(c, e);
  };
  if (!query.empty() && query.find('/') == std::string::npos && query.find("..") == std::string::npos) {
    fs::path v = fs::path(root) / (rel + "@" + query);
    if (inside(v)) return v;
  }
  fs::path p = fs::path(root) / rel;
  if (inside(p)) return p;
  return linkedFile(fs::path(root) / (rel + ".link"), inside);
}

// A session identifier not given before by this process:
// "standin-session-<start time>-<n>". The start time keeps the sessions of
// one run apart from those of an earlier run that kept its uploads in the
// same folder.
std::string newSession() {
  static const std::time_t started = std::time(nullptr);
  static std::atomic<int> sessions{0};
  char stamp[32] = {};
  std::tm local{};
  localtime_r(&started, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  char number[16] = {};
  std::snprintf(number, sizeof number, "%04d", ++sessions);
  return std::string("standin-session-") + stamp + "-" + number;
}

// A query parameter's raw value, or nullopt.
std::optional<std::string> queryValue(const std::string& query, const std::string& name) {
  size_t pos = 0;
  while (pos <= query.size()) {
    size_t end = query.find('&', pos);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(pos, end - pos);
    const size_t eq = pair.find('=');
    if (pair.substr(0, eq) == name) return eq == std::string::npos ? std::string() : pair.substr(eq + 1);
    pos = end + 1;
  }
  return std::nullopt;
}

std::string trimmed(const std::string& s) {
  const char* ws = " \t\r\n";
  const size_t a = s.find_first_not_of(ws);
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

// The used-material report after an order: a form of fields post_value[0..n-1],
// each "kind,name" with kind b, f, m or s, for a session. TRANSRES=1 when the
// report is well-formed, else TRANSRES=0.
Canned usedMaterialReport(const RecordedRequest& rq) {
  Canned answer;
  answer.contentType = "text/plain; charset=Shift_JIS";
  answer.body = "TRANSRES=0";
  const auto sid = queryValue(rq.query, "sid");
  if (rq.method != "POST" || !sid || sid->empty()) return answer;
  const std::string boundary = MultipartBoundary(rq.Header("Content-Type"));
  if (boundary.empty()) return answer;
  const auto fields = ParseMultipartForm(rq.body, boundary);
  if (!fields || fields->empty()) return answer;
  for (size_t i = 0; i < fields->size(); ++i) {
    const auto& [name, raw] = (*fields)[i];
    const std::string value = trimmed(raw);
    if (name != "post_value[" + std::to_string(i) + "]") return answer;
    if (value.size() < 3 || value[1] != ',' || std::string("bfms").find(value[0]) == std::string::npos) return answer;
  }
  answer.body = "TRANSRES=1";
  return answer;
}

// The member login: a POST form of the fields id, pwd and mid. The demo
// accepts any member whose password is not "wrong" (ResultCode 0000 with a
// member identifier) and an empty id as an order without membership (0000,
// no identifier). The shared albums' login without credentials but with a
// member identifier is the login of a member known from an earlier login of
// the run (the order's, or the command line's member): 0000 for that member.
// The order's login check, a GET without a query, is the service telling the
// program where the basket of the session is: 0000 with the basket's path and
// no member. Anything else, credentials in a query among them, is refused
// with 5555.
Canned memberLogin(const RecordedRequest& rq, bool albums) {
  const auto id = FormField(rq, "id");
  const auto pwd = FormField(rq, "pwd");
  const auto mid = FormField(rq, "mid");
  std::string code = "5555", member;
  if (rq.method == "POST" && rq.query.empty() && id && pwd && mid) {
    if (id->empty() && albums && !mid->empty()) code = "0000", member = *mid;
    else if (id->empty()) code = "0000";
    else if (!pwd->empty() && *pwd != "wrong") code = "0000", member = "DEMO-MEMBER";
  } else if (rq.method == "GET" && rq.query.empty() && !albums) {
    code = "0000";
  }
  // The member identifier goes into XML: only a plain one is answered.
  if (!std::all_of(member.begin(), member.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; }))
    code = "5555", member.clear();
  Canned answer;
  answer.contentType = "text/xml; charset=UTF-8";
  answer.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Data><ResultCode>" + code + "</ResultCode><MemberID>" +
                member + "</MemberID><BasketURL>" + (code == "0000" ? "photobook/basket/list.php" : "") +
                "</BasketURL></Data>\r\n";
  return answer;
}

// A successful album-mode login reply with the demo member's shared folder:
// one "myalbum" folder whose photos lie below photobook/myalbum/.
std::string withSharedAlbums(const std::string& reply, const std::string& base) {
  const std::string end = "</Data>";
  const size_t at = reply.rfind(end);
  if (at == std::string::npos || reply.find("<ResultCode>0000</ResultCode>") == std::string::npos ||
      reply.find("<MemberID></MemberID>") != std::string::npos)
    return reply;
  const std::string folder = "<AlbumList Type=\"myalbum\" FolderName=\"demo\" SharedChk=\"1\">"
                             "<i Src=\"" + base + "/photobook/myalbum/demo1.jpg\" Date=\"2013-04-01 12:30:00\"/>"
                             "<i Src=\"" + base + "/photobook/myalbum/demo2.jpg\" Date=\"2013-04-02 09:00:00\"/>"
                             "</AlbumList>";
  return reply.substr(0, at) + folder + reply.substr(at);
}

// The model-album gallery: twelve albums (ids 101..112), four a page. A
// search page is a form (booktype, keyword, keyfeild, pageindex, maincode,
// category, sort); the search word "none" finds nothing. The bookmark
// refresh is a form of cid[0..n-1] and answers the known ones among them.
constexpr int kGalleryAlbums = 12;
constexpr int kGalleryPerPage = 4;

// A book type as the forms and queries give it: a small decimal number, else 0.
int bookTypeOf(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->size() > 2 || !std::all_of(text->begin(), text->end(), ::isdigit)) return 0;
  return std::atoi(text->c_str());
}

// An album's entry names the album of the book type the gallery was asked for.
std::string galleryInfo(int id, int bookType) {
  const std::string cid = std::to_string(id);
  return "<Info cid=\"" + cid + "\" thumb=\"${SERVICE}/photobook/openalbum/thumb/" + cid + ".png\">" +
         "${SERVICE}/photobook/openalbum/album_" + cid + ".xml?booktype=" + std::to_string(bookType) + "</Info>";
}

std::string galleryReply(int page, int pages, const std::vector<int>& ids, int bookType) {
  std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Data><curPage>" + std::to_string(page) +
                     "</curPage><totalPage>" + std::to_string(pages) + "</totalPage>";
  for (int id : ids) body += galleryInfo(id, bookType);
  return body + "</Data>\r\n";
}

// The id of a model album of the gallery, "photobook/openalbum/album_<id>.xml";
// nullopt for any other path. Its answer is the fixture
// "photobook/openalbum/model_<n>.xml" of the book type n the query names (a
// whole album of that book type) with ${ALBUM} standing for the id.
std::optional<std::string> modelAlbumId(const std::string& path) {
  static const std::string head = "/photobook/openalbum/album_";
  if (path.rfind(head, 0) != 0 || path.size() <= head.size() + 4 || path.compare(path.size() - 4, 4, ".xml") != 0)
    return std::nullopt;
  const std::string id = path.substr(head.size(), path.size() - head.size() - 4);
  if (id.empty() || id.size() > 4 || !std::all_of(id.begin(), id.end(), ::isdigit)) return std::nullopt;
  const int n = std::atoi(id.c_str());
  if (n < 101 || n >= 101 + kGalleryAlbums) return std::nullopt;
  return id;
}

Canned galleryPage(const RecordedRequest& rq) {
  Canned answer;
  answer.contentType = "text/xml; charset=UTF-8";
  const auto page = FormField(rq, "pageindex");
  const auto word = FormField(rq, "keyfeild");
  if (rq.method != "POST" || !page || !FormField(rq, "booktype") || !FormField(rq, "sort")) {
    answer.status = 400;
    answer.body = "bad form";
    return answer;
  }
  // The search form counts book types from 1 (the bookmark query from 0).
  const int bookType = std::max(0, bookTypeOf(FormField(rq, "booktype")) - 1);
  if (word && *word == "none") {
    answer.body = galleryReply(1, 0, {}, bookType);
    return answer;
  }
  const int pages = kGalleryAlbums / kGalleryPerPage;
  const int p = std::clamp(std::atoi(page->c_str()), 1, pages);
  std::vector<int> ids;
  for (int i = 0; i < kGalleryPerPage; ++i) ids.push_back(101 + (p - 1) * kGalleryPerPage + i);
  answer.body = galleryReply(p, pages, ids, bookType);
  return answer;
}

Canned galleryBookmarks(const RecordedRequest& rq) {
  Canned answer;
  answer.contentType = "text/xml; charset=UTF-8";
  std::vector<int> ids;
  for (int i = 0;; ++i) {
    const auto cid = FormField(rq, "cid[" + std::to_string(i) + "]");
    if (!cid) break;
    const int id = std::atoi(cid->c_str());
    if (id >= 101 && id < 101 + kGalleryAlbums && std::to_string(id) == *cid) ids.push_back(id);
  }
  answer.body = galleryReply(1, 1, ids, bookTypeOf(queryValue(rq.query, "booktype")));
  return answer;
}

// Where the stand-in keeps a multipart request's type while its body is read:
// the HTTP library would otherwise parse such a body itself and keep no bytes.
constexpr const char* kHiddenContentType = "X-Standin-Hidden-Content-Type";

// A name from a request made safe as one file name of the uploads folder.
std::string safeName(const std::string& name) {
  std::string out;
  for (unsigned char c : name.substr(0, 120)) out += (std::isalnum(c) || c == '.' || c == '-' || c == '_' || c >= 0x80) ? char(c) : '_';
  if (out.empty() || out.find_first_not_of('.') == std::string::npos) out = "_" + out;
  return out;
}

// The file name of a form's file field, or empty.
std::string formFileName(const std::string& body, const std::string& field) {
  const std::string key = "name=\"" + field + "\"; filename=\"";
  const size_t at = body.find(key);
  if (at == std::string::npos || at > 65536) return {};
  const size_t end = body.find('"', at + key.size());
  return end == std::string::npos ? std::string() : body.substr(at + key.size(), end - at - key.size());
}

// Replaces a file as a whole: a reader never sees half of it.
void writeWhole(const fs::path& file, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) return;
  }
  fs::rename(part, file, ec);
}

// Keeps what an order sends below the uploads folder, by session:
// "<session>/<file name>" for each uploaded file (the page and cover JPEGs,
// the index sheet, the album XML) and "<session>/<endpoint>.txt" with the
// fields of any other form (the registration). Other bodies are kept as
// "<path>.<n>".
void keepPost(const fs::path& folder, const std::string& path, const std::string& contentType,
              const std::string& body, size_t serial) {
  const auto fields = ParseMultipartForm(body, MultipartBoundary(contentType));
  if (!fields) {
    std::string name = path;
    std::replace(name.begin(), name.end(), '/', '_');
    writeWhole(folder / (safeName(name) + "." + std::to_string(serial)), body);
    return;
  }
  std::string session;
  for (const char* key : {"post_value[2]", "sid"})
    for (const auto& [k, v] : *fields)
      if (session.empty() && k == key) session = v;
  const fs::path dir = folder / safeName(session.empty() ? "no-session" : session);
  const std::string file = formFileName(body, "upfile[0]");
  if (!file.empty()) {
    for (const auto& [k, v] : *fields)
      if (k == "upfile[0]") writeWhole(dir / safeName(fs::path(file).filename().string()), v);
    return;
  }
  std::string text;
  for (const auto& [k, v] : *fields) text += k + "=" + v + "\n";
  writeWhole(dir / (safeName(fs::path(path).filename().string()) + ".txt"), text);
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string bytes(size_t(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return {};
}

std::string MultipartBoundary(const std::string& contentType) {
  std::string lower = contentType;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (lower.rfind("multipart/form-data", 0) != 0) return {};
  const size_t at = lower.find("boundary=");
  if (at == std::string::npos) return {};
  std::string b = contentType.substr(at + 9);
  b = b.substr(0, b.find(';'));
  if (b.size() >= 2 && b.front() == '"' && b.back() == '"') b = b.substr(1, b.size() - 2);
  return b;
}

std::optional<std::string> FormField(const RecordedRequest& rq, const std::string& name) {
  const auto fields = ParseMultipartForm(rq.body, MultipartBoundary(rq.Header("Content-Type")));
  if (!fields) return std::nullopt;
  for (const auto& [key, value] : *fields)
    if (key == name) return value;
  return std::nullopt;
}

std::optional<std::vector<std::pair<std::string, std::string>>> ParseMultipartForm(const std::string& body,
                                                                                  const std::string& boundary) {
  if (boundary.empty()) return std::nullopt;
  const std::string delimiter = "--" + boundary;
  std::vector<std::pair<std::string, std::string>> fields;
  size_t pos = body.find(delimiter);
  if (pos == std::string::npos) return std::nullopt;
  for (;;) {
    pos += delimiter.size();
    if (body.compare(pos, 2, "--") == 0) return fields;  // closing line
    if (body.compare(pos, 2, "\r\n") != 0) return std::nullopt;
    pos += 2;
    const size_t headerEnd = body.find("\r\n\r\n", pos);
    if (headerEnd == std::string::npos) return std::nullopt;
    const std::string headers = body.substr(pos, headerEnd - pos);
    const size_t next = body.find("\r\n" + delimiter, headerEnd + 4);
    if (next == std::string::npos) return std::nullopt;
    std::string lower = headers;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const size_t disposition = lower.find("content-disposition: form-data;");
    const size_t nameAt = lower.find("name=\"", disposition);
    if (disposition == std::string::npos || nameAt == std::string::npos) return std::nullopt;
    const size_t nameEnd = headers.find('"', nameAt + 6);
    if (nameEnd == std::string::npos) return std::nullopt;
    fields.emplace_back(headers.substr(nameAt + 6, nameEnd - nameAt - 6), body.substr(headerEnd + 4, next - headerEnd - 4));
    pos = next + 2;
  }
}

StandInService::StandInService(std::string fixtureRoot) : m_root(std::move(fixtureRoot)) {}

StandInService::~StandInService() { Stop(); }

bool StandInService::Start(int port, const std::string& host) {
  if (m_server) return true;
  m_stopping = false;
  m_server = std::make_unique<httplib::Server>();
  m_host = host;
  auto handler = [this](const httplib::Request& rq, httplib::Response& rs) { Handle(rq, rs); };
  m_server->set_pre_routing_handler([](const httplib::Request& rq, httplib::Response&) {
    // The request object is the server's own, not const: hide a multipart
    // type so that the body arrives as bytes.
    auto& headers = const_cast<httplib::Request&>(rq).headers;
    const auto it = headers.find("Content-Type");
    if (it != headers.end() && !MultipartBoundary(it->second).empty()) {
      const std::string type = it->second;
      headers.erase(it);
      headers.emplace(kHiddenContentType, type);
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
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
  m_stopping = true;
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

void StandInService::SetAccessLog(const std::string& path) {
  std::lock_guard lock(m_mutex);
  m_accessLog = path;
}

void StandInService::SetKeepBodies(bool keep) {
  std::lock_guard lock(m_mutex);
  m_keepBodies = keep;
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
  const size_t serial = Answer(rq, rs);
  std::lock_guard lock(m_mutex);
  for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it)
    if (it->serial == serial) {
      it->status = rs.status;
      break;
    }
  if (!m_accessLog.empty()) {
    std::ofstream log(m_accessLog, std::ios::app);
    log << rs.status << ' ' << rq.method << ' ' << rq.target << '\n';
  }
}

size_t StandInService::Answer(const httplib::Request& rq, httplib::Response& rs) {
  RecordedRequest rec;
  rec.method = rq.method;
  rec.path = rq.path;
  const auto q = rq.target.find('?');
  if (q != std::string::npos) rec.query = rq.target.substr(q + 1);
  for (const auto& [k, v] : rq.headers) rec.headers.emplace(iequals(k, kHiddenContentType) ? "Content-Type" : k, v);
  Handler handler;
  std::optional<Canned> canned;
  std::string uploadFolder;
  size_t serial = 0;
  {
    std::lock_guard lock(m_mutex);
    // A body that is not kept is not copied: a page file is several
    // megabytes, and the service's copies are not its client's memory.
    serial = ++m_answered;
    m_requests.push_back(rec);
    m_requests.back().serial = serial;
    if (m_keepBodies || rq.method != "POST") m_requests.back().body = rq.body;
    if (auto h = m_handlers.find(rq.path); h != m_handlers.end()) handler = h->second;
    if (auto c = m_canned.find(rq.path); c != m_canned.end()) canned = c->second;
    uploadFolder = m_uploadFolder;
  }
  // A canned answer reads nothing of the request; the others may read its body.
  if (handler || !canned) rec.body = rq.body;
  if (rq.method == "POST" && !uploadFolder.empty()) {
    keepPost(uploadFolder, rq.path, rec.Header("Content-Type"), rq.body, serial);
  }

  const std::optional<Failure> failure = TakeFailure(rq.path);
  if (failure && failure->delayMs > 0) {
    // In small steps, so that stopping the service never waits for a slow answer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(failure->delayMs);
    while (!m_stopping && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  std::string body;
  std::string type = "text/plain";
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  if (handler) {
    Canned c = handler(rec);
    status = c.status; body = std::move(c.body); type = c.contentType; headers = c.headers;
  } else if (canned) {
    status = canned->status; body = canned->body; type = canned->contentType; headers = canned->headers;
  } else if (rq.path == "/photobook/basket/sticker_used_list.php") {
    Canned c = usedMaterialReport(rec);
    body = std::move(c.body); type = c.contentType;
  } else if (rq.path == "/photobook/z_logincheck_xml.php" || rq.path == "/photobook/z_logincheck_album.php") {
    Canned c = memberLogin(rec, rq.path == "/photobook/z_logincheck_album.php");
    body = std::move(c.body); type = c.contentType;
    // The shared-album login also lists the member's folders (photobook/myalbum/ of the fixtures).
    if (rq.path == "/photobook/z_logincheck_album.php") body = withSharedAlbums(body, BaseUrl());
  } else if (rq.path == "/photobook/GetOpenAlbumList.php" || rq.path == "/photobook/GetUsedBookmarkList.php") {
    Canned c = rq.path == "/photobook/GetOpenAlbumList.php" ? galleryPage(rec) : galleryBookmarks(rec);
    status = c.status; body = std::move(c.body); type = c.contentType;
    const std::string base = BaseUrl();
    for (size_t at = body.find("${SERVICE}"); at != std::string::npos; at = body.find("${SERVICE}", at + base.size()))
      body.replace(at, 10, base);
  } else if (const auto album = modelAlbumId(rq.path)) {
    const std::string model =
        "/photobook/openalbum/model_" + std::to_string(bookTypeOf(queryValue(rec.query, "booktype"))) + ".xml";
    if (const auto file = fixtureFor(m_root, model, {})) {
      body = readAll(*file);
      type = contentTypeFor(*file);
      for (size_t at = body.find("${ALBUM}"); at != std::string::npos; at = body.find("${ALBUM}", at + album->size()))
        body.replace(at, 8, *album);
      const std::string base = BaseUrl();
      for (size_t at = body.find("${SERVICE}"); at != std::string::npos; at = body.find("${SERVICE}", at + base.size()))
        body.replace(at, 10, base);
    } else {
      status = 404;
      body = "Not Found";
    }
  } else if (auto file = fixtureFor(m_root, rq.path, rec.query)) {
    body = readAll(*file);
    type = contentTypeFor(*file);
    // A page the service makes (its ".php" addresses) is HTML when it reads as HTML.
    if (file->extension() == ".php" && (body.rfind("<html", 0) == 0 || body.rfind("<!DOCTYPE html", 0) == 0))
      type = "text/html; charset=UTF-8";
    // Text fixtures name the service's own addresses as ${SERVICE}, and a
    // new session as ${SESSION}: each answer opens a session of its own, as
    // the service does for each new book and each order.
    if (type.rfind("text/", 0) == 0 || type.find("xml") != std::string::npos) {
      const std::string marker = "${SERVICE}";
      const std::string base = BaseUrl();
      for (size_t at = body.find(marker); at != std::string::npos; at = body.find(marker, at + base.size()))
        body.replace(at, marker.size(), base);
      if (const size_t at = body.find("${SESSION}"); at != std::string::npos) body.replace(at, 10, newSession());
    }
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
      return serial;
    }
    if (!failure->redirectTo.empty()) {
      rs.status = failure->redirectStatus;
      rs.set_header("Location", failure->redirectTo);
      rs.set_content("<html><body>moved</body></html>", "text/html");
      return serial;
    }
    if (failure->endless) {
      // No length, no end: only the client (or stopping the service) ends it.
      rs.status = 200;
      const std::atomic<bool>* stopping = &m_stopping;
      rs.set_chunked_content_provider("application/octet-stream", [stopping](size_t, httplib::DataSink& sink) {
        static const std::string block(16384, 'z');
        return !*stopping && sink.write(block.data(), block.size());
      });
      return serial;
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
      return serial;
    }
  }
  rs.status = status;
  for (const auto& [k, v] : headers) rs.set_header(k, v);
  rs.set_content(body, type);
  return serial;
}

}  // namespace ac::standin
