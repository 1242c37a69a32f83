#include "platform/Log.h"

#include "platform/AtomicFile.h"
#include "platform/System.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::atomic<CLog*> g_log{nullptr};
std::mutex g_secretMutex;
std::vector<QString> g_secrets;          // longest first
std::vector<QByteArray> g_secretsUtf8;  // the same in UTF-8, for RedactUtf8
std::atomic<int> g_logCounter{0};

// Whether what fd holds is a file of the log's own: a regular file that no
// other name shares (a hard link's other name keeps its content).
bool OwnRegularFile(int fd, struct stat* st) {
  return ::fstat(fd, st) == 0 && S_ISREG(st->st_mode) && st->st_nlink <= 1;
}

// Opens the log file at path for appending, made when missing: a regular
// file of its own only. Opened without waiting, so a pipe at the path
// (with or without a reader) stops nothing; it, a device, a folder and a
// file that a hard link shares are closed again unwritten, and a symbolic
// link is not followed: the file it names is never written or cut. The
// descriptor and the file's size, or -1.
int OpenLogFile(const QByteArray& path, int64_t* size) {
  const int fd =
      ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (!OwnRegularFile(fd, &st)) {
    ::close(fd);
    return -1;
  }
  *size = st.st_size;
  return fd;
}

// The log's file sink (see Log.h): each line goes to the file with one
// write, so nothing waits in a buffer of ours; the part in use is cut
// before a line would take it past its bound.
class PartedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
  PartedFileSink(int fd, int64_t size, const QString& path)
      : m_fd(fd), m_size(size), m_path(QFile::encodeName(path)), m_earlier(QFile::encodeName(EarlierLogPart(path))) {}
  ~PartedFileSink() override {
    if (m_fd >= 0) ::close(m_fd);
  }

protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    if (m_fd >= 0 && m_size > 0 && m_size + int64_t(line.size()) > kLogPartBytes) NewPart();
    if (m_fd < 0) return;
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
      const ssize_t n = ::write(m_fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // a full disk: the line is lost, the program goes on
      p += n;
      left -= size_t(n);
      m_size += n;
    }
  }
  void flush_() override {}

private:
  // The part in use becomes the earlier one; a new one starts at the log's
  // path. The rename replaces the earlier part's name only: a file linked
  // there keeps its content. Where the earlier part's name cannot be taken,
  // the part in use starts again empty, unless another name has come to
  // share it since the open (then it is left as it is); where the new part
  // cannot be made, the log ends.
  void NewPart() {
    struct stat st {};
    if (::rename(m_path.constData(), m_earlier.constData()) == 0) {
      ::close(m_fd);
      m_size = 0;
      m_fd = OpenLogFile(m_path, &m_size);
    } else if (OwnRegularFile(m_fd, &st) && ::ftruncate(m_fd, 0) == 0) {
      m_size = 0;
    } else {
      ::close(m_fd);
      m_fd = -1;
    }
  }

  int m_fd;
  int64_t m_size;
  QByteArray m_path, m_earlier;
};

// A log larger than a part may be (left by a build that never cut it):
// its newest kLogPartBytes become the earlier part and the log starts
// again empty, so that the disk holds no more than two parts from the
// start on. False, with the log as it was, when that cannot be done (the
// sink then puts the whole file aside at the first line).
bool KeepNewestOfOversizedLog(const QString& path, int fd, int64_t size) {
  // Read from the file that was opened for writing, and from no other that
  // may have taken its name since.
  const int in = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat written {}, reading {};
  if (::fstat(fd, &written) != 0 || ::fstat(in, &reading) != 0 || written.st_dev != reading.st_dev ||
      written.st_ino != reading.st_ino) {
    ::close(in);
    return false;
  }
  ac::AtomicFile earlier(EarlierLogPart(path));
  const bool kept = earlier.Open() && ac::CopyRange(in, uint64_t(size - kLogPartBytes), earlier.Handle(), uint64_t(kLogPartBytes)) &&
                    earlier.Commit();
  ::close(in);
  return kept && ::ftruncate(fd, 0) == 0;
}

}  // namespace

int OpenLogPartToRead(const QString& path, qint64* size, int* error) {
  *error = 0;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ELOOP) *error = errno;  // ELOOP: a symbolic link stands there
    return -1;
  }
  struct stat st {};
  if (!OwnRegularFile(fd, &st)) {
    ::close(fd);
    return -1;
  }
  *size = st.st_size;
  return fd;
}

QString EarlierLogPart(const QString& path) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString part = dot > 0 ? name.left(dot) + QStringLiteral(".1") + name.mid(dot) : name + QStringLiteral(".1");
  return path.left(path.size() - name.size()) + part;
}

CLog* GetLog() { return g_log.load(); }
void SetLog(CLog* log) { g_log.store(log); }

const char* LogSourceName(const char* file) {
#ifdef ALBUMCRAFT_SOURCE_ROOT
  static const size_t n = std::strlen(ALBUMCRAFT_SOURCE_ROOT);
  if (std::strncmp(file, ALBUMCRAFT_SOURCE_ROOT, n) == 0) {
    file += n;
    while (*file == '/') ++file;
  }
#endif
  return file;
}

CLog::CLog() = default;

CLog::~CLog() {
  if (g_log.load() == this) g_log.store(nullptr);
  if (m_logger) m_logger->flush();
}

bool CLog::Init(const QString& path) {
  std::lock_guard lock(m_mutex);
  m_logger.reset();
  m_strPath.clear();
  int64_t size = 0;
  const int fd = OpenLogFile(QFile::encodeName(path), &size);
  if (fd < 0) return false;
  if (size > kLogPartBytes && KeepNewestOfOversizedLog(path, fd, size)) size = 0;
  int unowned = fd;  // closed here until the sink owns it
  try {
    const std::string name = "albumcraft-" + std::to_string(++g_logCounter);
    auto sink = std::make_shared<PartedFileSink>(fd, size, path);
    unowned = -1;
    m_logger = std::make_shared<spdlog::logger>(name, sink);
    m_logger->set_pattern("%Y/%m/%d %H:%M:%S.%e [%t] %v");
    m_logger->set_level(spdlog::level::info);
    // Every line reaches the file at once: a crash or a kill of the program
    // loses nothing that was written before it, and nothing is left waiting
    // in a buffer that a signal handler would have to flush.
    m_logger->flush_on(spdlog::level::trace);
    m_strPath = path;
    return true;
  } catch (const std::exception&) {
    if (unowned >= 0) ::close(unowned);
    m_logger.reset();
    return false;
  }
}

void CLog::Write(const char* file, int line, const char* func, const QString& message) {
  const QString text = Redact(QStringLiteral("%1(%2) %3 : %4")
                                  .arg(QString::fromUtf8(file))
                                  .arg(line)
                                  .arg(QString::fromUtf8(func), message));
  std::lock_guard lock(m_mutex);
  m_strLast = text;
  if (m_logger) {
    m_logger->info(text.toStdString());
  }
}

void CLog::Tag(const char* file, int line, const char* func, const QString& tag) {
  Write(file, line, func, QStringLiteral("==== %1 ====").arg(tag));
}

void CLog::Log_Memory(const char* file, int line, const char* func, const QString& label) {
  const int64_t bytes = ac::WorkingSetBytes();
  Write(file, line, func, QStringLiteral("%1 WorkingSet : %2 KB").arg(label).arg(bytes < 0 ? -1 : bytes / 1024));
}

void CLog::Flush() {
  std::lock_guard lock(m_mutex);
  if (m_logger) m_logger->flush();
}

QString CLog::LastLine() const {
  std::lock_guard lock(m_mutex);
  return m_strLast;
}

void CLog::AddSecret(const QString& secret) {
  if (secret.size() < 3) return;
  std::lock_guard lock(g_secretMutex);
  for (const auto& s : g_secrets)
    if (s == secret) return;
  g_secrets.push_back(secret);
  // longest first, so a secret containing another is masked whole
  std::sort(g_secrets.begin(), g_secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  g_secretsUtf8.clear();
  for (const auto& s : g_secrets) g_secretsUtf8.push_back(s.toUtf8());
}

void CLog::ClearSecrets() {
  std::lock_guard lock(g_secretMutex);
  g_secrets.clear();
  g_secretsUtf8.clear();
}

void CLog::RedactUtf8(QByteArray* line) {
  std::lock_guard lock(g_secretMutex);
  for (const auto& s : g_secretsUtf8)
    if (line->contains(s)) line->replace(s, "****");
}

QString CLog::Redact(const QString& line) {
  std::lock_guard lock(g_secretMutex);
  QString out = line;
  for (const auto& s : g_secrets) out.replace(s, QStringLiteral("****"));
  return out;
}

void CLog::FormatError(const QString& format, const QString& problem) {
  // Reported on the log itself, without formatting, so it cannot recurse.
  if (CLog* log = GetLog()) log->Write("platform/Format", 0, "FormatPrintf", QStringLiteral("format \"%1\": %2").arg(format, problem));
}
