#pragma once
// The program's logger: one object for the whole process (CLog), written
// to albumcraft.log. Lines carry the source file, line and function,
// then a printf-style message. Secrets registered with AddSecret are masked in
// every later line, since the log is uploaded with each order.
//
// The log keeps no more than two parts of kLogPartBytes each: the file at
// its path, which lines are appended to (a start goes on with it), and the
// part before it beside it (EarlierLogPart: "albumcraft.1.log"). When the
// part in use is full it becomes the earlier part, replacing the one there,
// and a new part begins under the log's own name, so that every reader of
// the log by its name finds its newest lines (a log found larger than a
// part at the start keeps its newest kLogPartBytes as the earlier part,
// and the start begins the part in use). The log is only ever a
// regular file of its own: whatever else stands at its path (a pipe, a
// device, a folder, a symbolic link, a file another name shares through a
// hard link) is not waited on, written or cut, and the program runs
// without a log. A part put aside replaces the earlier part's name only,
// so a file linked there keeps its content.
#include "platform/Format.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>

namespace spdlog { class logger; }

inline constexpr qint64 kLogPartBytes = qint64(4) << 20;

// The earlier part of the log at path: "albumcraft.1.log" beside "albumcraft.log".
QString EarlierLogPart(const QString& path);

// Opens a part of the log at path for reading, as the log writes one: only
// a regular file of its own, opened without waiting, following no symbolic
// link and sharing no hard link, so that what another file holds is never
// read as the log's lines. The descriptor (the caller closes it) and the
// file's size; or -1 with *error the errno of a failed open, or 0 when
// something other than a file of the log's own stands at path.
int OpenLogPartToRead(const QString& path, qint64* size, int* error);

class CLog {
public:
  CLog();
  ~CLog();
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;

  // Opens (appends to) the log file, made when missing. False when it
  // cannot be written or is not a regular file of its own (then nothing is
  // written).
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
  // The same on a line of UTF-8 text, in place: a line without a secret is
  // neither copied nor converted (the order's copy of the log masks every
  // line it takes).
  static void RedactUtf8(QByteArray* line);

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
