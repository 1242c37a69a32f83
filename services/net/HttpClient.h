#pragma once
// Fetching from the print service's web host (and, for IsValideURL, any
// address the user typed). Every function first asks InternetConnected and
// fails at once when offline; each call has its own transfer and keeps
// nothing but the run's shared cookie store. Files are written to a
// temporary file beside the target and renamed over it only when complete,
// so a failed call never leaves a partial or empty file in place of a good one.
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

// Copies the body of url (http or https) into localPath. 1 when the server
// answered 200 and the whole (non-empty) body was stored, else 0. Redirects are not
// followed. timeoutSeconds bounds the connect and each wait for data; the whole
// transfer ends after twice that. A body larger than its kind allows
// (TransferLimits.h, by the local file's name) is refused.
// A set *cancel stops the transfer (0, nothing stored).
int DownLoadImage(const QString& url, const QString& localPath, int timeoutSeconds,
                  const std::atomic<bool>* cancel = nullptr);

// Fetches an XML reply (redirects followed on the address's own scheme, host
// and port; connect, each wait for data and the whole exchange after twice
// timeoutSeconds; at most the XML limit), converts it from codePage
// (65001 UTF-8, 932...), trims it (ServiceReply.h) and stores it in
// localPath. 1 when stored; 0 on any failure, with a message for the user
// (services/core/Notices.h) where the service could not be reached or
// answered with an error (only logged when tellUser is false: the caller
// says it in its own words).
int GetXMLData(const QString& localPath, int codePage, int timeoutSeconds, const QString& url, bool tellUser = true);

// The size of the file at url without reading it. 1 when the server could be
// asked: *length is its Content-Length when the reply is 200 and names one,
// else left as the caller set it. 0 when the request failed.
int GetServerFileLength(const QString& url, uint64_t* length);

// 1 when url (as the user typed it; "http://" is assumed when no scheme is
// given) answers 200; else 0 with the reason in *message where there is one.
// Redirects to other hosts are followed (never from https to http).
int IsValideURL(const QString& url, QString* message);

namespace ac {
namespace http { struct Result; }
// Stores the body of a 200 XML reply in localPath the way GetXMLData does
// (decoded from codePage, trimmed, the file replaced only when complete).
// 1 when stored; 0 when the reply was empty, too large, held no XML or the
// file could not be written (a message reported to the user tells the latter).
int StoreXmlReply(const http::Result& reply, const QString& localPath, int codePage);

// Writes bytes to a temporary file beside path, flushes it to disk and
// renames it over path. The folder is created. False (and path untouched)
// on any failure; *error gets the reason.
bool ReplaceFileContents(const QString& path, const QByteArray& bytes, QString* error = nullptr);

class AtomicFile;
// A download that becomes visible under its name only when Commit succeeds:
// the bytes go to a temporary file beside it (created on the first write,
// with its folder), which is renamed over the name. A link planted at the
// name is replaced, never followed. Dropped or cancelled uncommitted, the
// temporary file goes and the name keeps what it held.
class PendingFile {
public:
  explicit PendingFile(const QString& path);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  bool Open();
  bool Write(const char* data, qint64 size);
  bool Commit();
  void Cancel();
  bool IsOpen() const { return bool(m_file); }
  QString Error() const { return m_error; }

private:
  QString m_path;
  std::unique_ptr<AtomicFile> m_file;
  QString m_error;
};
}  // namespace ac
