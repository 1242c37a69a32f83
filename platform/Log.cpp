#include "platform/Log.h"

#include "platform/System.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {
std::atomic<CLog*> g_log{nullptr};
std::mutex g_secretMutex;
std::vector<QString> g_secrets;
std::atomic<int> g_logCounter{0};

}  // namespace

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
  try {
    const std::string name = "albumcraft-" + std::to_string(++g_logCounter);
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(QFile::encodeName(path).toStdString(), false);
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
}

void CLog::ClearSecrets() {
  std::lock_guard lock(g_secretMutex);
  g_secrets.clear();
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
