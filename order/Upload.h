#pragma once
// Sending one order file to the print service: a multipart POST whose body
// is built byte for byte (fixed boundary, the three identifiers, the size,
// then the file streamed in 8 KiB reads and the closing line). A page
// unit's upload is accepted only when the reply says TRANSRES 1 with a 2xx
// status, any other file on a 2xx status; a file refused, answered with an
// error status or cut off on the way goes up once more.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>

namespace ac {

// Where and as whom order files go up.
struct UploadTarget {
  QString server;      // URL_Server: a host name, or an address with scheme and port
  QString uploadPath;  // URL_Upload: the upload service's path
  QString uniqueId;
  QString memberId;
  QString newSessionId;
};

// One file of the order to upload: the local file, what it is (a page
// unit or another file), its page number and photo count for the query.
struct UploadFileInfo {
  int imageCount = 0;
  int page = 0;
  int kind = 0;  // 2 a page unit, anything else any other file
  QString localPath;
};

// One upload's timing and byte counts, written by the worker while the
// dialog's timer reads them.
struct WorkStatus {
  std::atomic<int64_t> start{0};  // seconds since the epoch
  std::atomic<int64_t> end{0};
  std::atomic<int64_t> sent{0};
  std::atomic<int64_t> toSend{0};
};

// Error codes of an upload, as the dialog reports them.
enum UploadError : int {
  kUploadOk = 0,
  kUploadLocalOpen = 1,    // the local file cannot be opened
  kUploadLocalRead = 2,    // reading the local file failed
  kUploadRequest = 3,      // the service could not be reached
  kUploadSend = 4,         // sending or reading the reply failed
  kUploadRefused = 5,      // the service refused the file twice (an error status, or a page without TRANSRES 1)
};

struct UploadResult {
  bool ok = false;       // sent and (for a page unit) accepted
  bool stopped = false;  // a stop request ended it: neither sent nor failed
  int code = kUploadOk;  // an UploadError when !ok
  bool offline = false;  // the system was offline: no request was made (code kUploadRequest)
  bool connectionLost = false;  // no connection, or it failed before the whole reply came
  QString message;       // what went wrong, for the log only (it may hold a library's words)
  int attempts = 0;
};

// The name the file has on the service: its own name, except that the
// album XML goes up as albumcraft_<session>.xml.
QString RemoteFileName(const QString& localPath, const QString& newSessionId);
// True when the extension (from the last dot), upper-cased, is ".JPG".
bool IsImageFileName(const QString& name);
// The body up to the file's bytes (items 1 to 6 of the form), and the footer.
QByteArray BuildPostHeader(const QString& remoteName, const QString& uniqueId, const QString& memberId,
                           const QString& newSessionId, uint64_t fileSize, bool image);
QByteArray PostFooter();
// The base address of the service named by URL_Server: an address with a
// scheme keeps its scheme, host and port; a bare host name (or host:port)
// is taken as http. Empty when it names no host.
QString ServerBase(const QString& server);
// The upload address with its query: page, dualChk and (for a page unit)
// image_count.
QString UploadUrl(const UploadTarget& target, const UploadFileInfo& info);

// Sends the file, only while the system is online (InternetConnected; else
// no request is made and the result is offline). stop is checked between chunks; status (may be null) gets
// the byte counts. Replies are read by the kind of file: for a page unit the reply
// must carry TRANSRES 1; any other file is sent once the service answered
// with a 2xx status. Every file refused, or cut off after its request went
// out, gets one more attempt.
UploadResult UpLoadImage(const UploadTarget& target, const UploadFileInfo& info, const std::atomic<bool>* stop,
                         WorkStatus* status = nullptr);

}  // namespace ac
