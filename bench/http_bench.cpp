// Download and upload of a 100 MB file, each timed against the curl command
// line doing the same in the same run.
//
// Download: our HTTP client from the local stand-in service writes a
// temporary file, flushes it to disk and renames it; the reference does the
// same with curl -o and sync(1) on the file.
// Upload: the order's own upload (a page unit's multipart POST streamed from
// the file, as the composition sends it) to a minimal sink server that reads
// and drops the body and answers TRANSRES=1, so the server is not what is
// measured; the reference streams the very same body bytes from a file with
// curl -T file -X POST and the same header lines.
// Medians of alternating rounds; the last line is the worse ratio.
#include "bench/BenchSupport.h"
#include "order/Upload.h"
#include "services/net/Connectivity.h"
#include "services/net/HttpClient.h"
#include "services/net/HttpTransfer.h"
#include "services/net/MultipartPost.h"
#include "services/net/ServiceAddress.h"
#include "tools/standin/StandInService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 kSize = qint64(100) << 20;
constexpr int kRounds = 7;

double seconds(const std::function<bool()>& run) {
  QElapsedTimer t;
  t.start();
  if (!run()) {
    std::fprintf(stderr, "a transfer failed\n");
    std::exit(1);
  }
  return double(t.nsecsElapsed()) / 1e9;
}

bool runProcess(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A minimal HTTP sink on the loopback: reads each request's header lines and
// its body (Content-Length bytes) into one buffer that is reused, and answers
// TRANSRES=1. One connection at a time, kept alive.
class Sink {
public:
  ~Sink() { Stop(); }
  bool Start() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return false;
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] {
      for (;;) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        Serve(fd);
        ::close(fd);
      }
    });
    return true;
  }
  void Stop() {
    if (m_listen >= 0) {
      ::shutdown(m_listen, SHUT_RDWR);
      ::close(m_listen);
      m_listen = -1;
    }
    if (m_thread.joinable()) m_thread.join();
  }
  int Port() const { return m_port; }

private:
  static bool sendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
      const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
      if (w <= 0) return false;
      data += w;
      n -= size_t(w);
    }
    return true;
  }
  void Serve(int fd) {
    std::vector<char> buffer(1 << 20);
    QByteArray head;
    for (;;) {
      // the header lines
      qsizetype end;
      while ((end = head.indexOf("\r\n\r\n")) < 0) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) return;
        head.append(buffer.data(), n);
      }
      const QByteArray lines = head.left(end).toLower();
      qint64 left = 0;
      const qsizetype at = lines.indexOf("content-length:");
      if (at >= 0) left = lines.mid(at + 15, lines.indexOf('\r', at) - at - 15).trimmed().toLongLong();
      if (lines.contains("expect: 100-continue") && !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", 25)) return;
      const qint64 already = std::min<qint64>(left, head.size() - end - 4);
      QByteArray rest = head.mid(end + 4 + already);
      left -= already;
      while (left > 0) {
        const ssize_t n = ::recv(fd, buffer.data(), size_t(std::min<qint64>(left, qint64(buffer.size()))), 0);
        if (n <= 0) return;
        left -= n;
      }
      static const char reply[] =
          "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nTRANSRES=1";
      if (!sendAll(fd, reply, sizeof reply - 1)) return;
      head = rest;
    }
  }
  int m_listen = -1;
  int m_port = 0;
  std::thread m_thread;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/albumcraft-bench-XXXXXX"));
  const QString root = dir.filePath(QStringLiteral("root"));
  QDir().mkpath(root + QStringLiteral("/big"));
  QByteArray data(kSize, Qt::Uninitialized);
  std::mt19937_64 rng(42);
  for (qint64 i = 0; i + 8 <= kSize; i += 8) {
    const uint64_t v = rng();
    std::memcpy(data.data() + i, &v, 8);
  }
  const QString source = root + QStringLiteral("/big/file.bin");
  {
    QFile f(source);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != kSize) return 1;
  }

  ac::standin::StandInService service(root.toStdString());
  if (!service.Start()) return 1;
  qunsetenv("ALBUMCRAFT_SERVICE");
  ac::SetServiceBase(QString::fromStdString(service.BaseUrl()));
  const QString url = QString::fromStdString(service.BaseUrl()) + QStringLiteral("/big/file.bin");
  const QString ours = dir.filePath(QStringLiteral("ours/file.bin"));
  const QString theirs = dir.filePath(QStringLiteral("theirs.bin"));

  // The order's upload: a page unit posted to the sink.
  Sink sink;
  if (!sink.Start()) return 1;
  ac::UploadTarget target{QStringLiteral("http://127.0.0.1:%1").arg(sink.Port()), QStringLiteral("/photobook/upload.php"),
                          QStringLiteral("U"), QStringLiteral("M"), QStringLiteral("BENCH01")};
  const QString page = root + QStringLiteral("/big/Keepsake1.jpg");
  QFile::copy(source, page);
  const ac::UploadFileInfo info{4, 1, 2, page};
  // The same body bytes for curl: the form's header, the file, the footer.
  const QString body = dir.filePath(QStringLiteral("body.bin"));
  {
    QFile f(body);
    const QString remote = ac::RemoteFileName(page, target.newSessionId);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(ac::BuildPostHeader(remote, target.uniqueId, target.memberId, target.newSessionId, uint64_t(kSize),
                                    ac::IsImageFileName(remote))) < 0 ||
        f.write(data) != kSize || f.write(ac::PostFooter()) < 0)
      return 1;
  }
  data = QByteArray();  // neither side holds the file in memory
  const QString sinkUrl = ac::UploadUrl(target, info);

  const std::vector<double> m = ac::bench::AlternatingMedians(
      kRounds,
      {[&] { return seconds([&] { return DownLoadImage(url, ours, 60) == 1 && QFile(ours).size() == kSize; }); },
       [&] {
         return seconds([&] {
           return runProcess(QStringLiteral("curl"), {QStringLiteral("-sf"), QStringLiteral("-o"), theirs, url}) &&
                  runProcess(QStringLiteral("sync"), {theirs}) && QFile(theirs).size() == kSize;
         });
       },
       [&] {
         return seconds([&] {
           const ac::UploadResult r = ac::UpLoadImage(target, info, nullptr, nullptr);
           return r.ok && r.attempts == 1;
         });
       },
       [&] {
         return seconds([&] {
           // The body streamed from its file (-T), posted (-X POST), with the
           // same header lines and no 100-continue round.
           QStringList args{QStringLiteral("-sf"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                            QStringLiteral("-T"), body, QStringLiteral("-X"), QStringLiteral("POST")};
           for (const QByteArray& h : ac::MultipartHeaders()) args << QStringLiteral("-H") << QString::fromLatin1(h);
           args << QStringLiteral("-H") << QStringLiteral("Expect:");
           args << sinkUrl;
           return runProcess(QStringLiteral("curl"), args);
         });
       }});
  const double down = m[0] / m[1];
  const double up = m[2] / m[3];
  std::printf("download 100 MB from the stand-in: ours %.3f s, curl %.3f s, ratio %.3f\n", m[0], m[1], down);
  std::printf("upload of a 100 MB page unit to a sink: ours %.3f s, curl %.3f s, ratio %.3f\n", m[2], m[3], up);
  std::printf("ratio %.3f (worse of download and upload; goal <= 1.1)\n", std::max(down, up));
  sink.Stop();
  service.Stop();
  return 0;
}
