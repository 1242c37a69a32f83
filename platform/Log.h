#pragma once
// The program's logger: one object for the whole process (CLog), written
// to albumcraft.log. Lines carry the source file, line and function,
// then a printf-style message. Secrets registered with AddSecret are masked in
// every later line, since the log is uploaded with each order.
#include "platform/Format.h"

#include <QString>
#include <memory>
#include <mutex>

namespace spdlog { class logger; }

class CLog {
public:
  CLog();
  ~CLog();
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;

  // Opens (appends to) the log file. False when it cannot be written.
  bool Init(const QString& path);
  QString Path() const { return m_strPath; }

  template <class... A>
  void Log(const char* file, int line, const char* func, const QString& format, const A&... args) {
    Write(file, line, func, ac::FormatPrintfV(format, std::vector<ac::FormatArg>{ac::FormatArg(args)...}, &CLog::FormatError));
  }
  // A marker line that separates the phases of a run.
  void Tag(const char* file, int line, const char* func, const QString& tag);
  // The process's working-set size with a caller's label.
  void Log_Memory(const char* file, int line, const char* func, const QString& label);

  void Flush();

  // Every later line has each occurrence of the text replaced by "****".
  // Texts shorter than three characters are ignored (they would mask digits everywhere).
  static void AddSecret(const QString& secret);
  static void ClearSecrets();
  static QString Redact(const QString& line);

  // Last line written (for tests) and a line counter.
  QString LastLine() const;

private:
  void Write(const char* file, int line, const char* func, const QString& message);
  static void FormatError(const QString& format, const QString& problem);

  QString m_strPath;
  std::shared_ptr<spdlog::logger> m_logger;
  mutable std::mutex m_mutex;
  QString m_strLast;
};

// The one logger of the process; null when logging could not start.
CLog* GetLog();
void SetLog(CLog* log);

// Strips the build's source root from __FILE__ so lines read "services/Http.cpp".
const char* LogSourceName(const char* file);

#define AC_LOG(...)                                                                              \
  do {                                                                                           \
    if (CLog* ac_log_ = GetLog()) ac_log_->Log(LogSourceName(__FILE__), __LINE__, __func__, __VA_ARGS__); \
  } while (0)
#define AC_LOG_TAG(tag)                                                                          \
  do {                                                                                           \
    if (CLog* ac_log_ = GetLog()) ac_log_->Tag(LogSourceName(__FILE__), __LINE__, __func__, tag); \
  } while (0)
#define AC_LOG_MEMORY(label)                                                                     \
  do {                                                                                           \
    if (CLog* ac_log_ = GetLog()) ac_log_->Log_Memory(LogSourceName(__FILE__), __LINE__, __func__, label); \
  } while (0)
