// Download and upload of a 100 MB file through our HTTP client to the local
// stand-in service, each timed against the curl command line doing the same
// in the same run. Our download writes a temporary file, flushes it to disk
// and renames it; the reference does the same with curl -o and sync(1) on the
// file. The upload posts the bytes with the service's multipart headers; the
// reference streams the file with curl -T file -X POST.
// Prints the best of several alternating rounds; the last line is the worse ratio.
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
#include <vector>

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

// The best round: the machine's other work only ever adds time.
double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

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
  service.SetCanned("/upload/file.bin", ac::standin::Canned{.body = "TRANSRES=1"});
  qunsetenv("ALBUMCRAFT_SERVICE");
  ac::SetServiceBase(QString::fromStdString(service.BaseUrl()));
  const QString url = QString::fromStdString(service.BaseUrl()) + QStringLiteral("/big/file.bin");
  const QString uploadUrl = QString::fromStdString(service.BaseUrl()) + QStringLiteral("/upload/file.bin");
  const QString ours = dir.filePath(QStringLiteral("ours/file.bin"));
  const QString theirs = dir.filePath(QStringLiteral("theirs.bin"));

  std::vector<double> downOurs, downCurl, upOurs, upCurl;
  for (int round = 0; round < kRounds; ++round) {
    downOurs.push_back(seconds([&] { return DownLoadImage(url, ours, 60) == 1 && QFile(ours).size() == kSize; }));
    downCurl.push_back(seconds([&] {
      return runProcess(QStringLiteral("curl"), {QStringLiteral("-sf"), QStringLiteral("-o"), theirs, url}) &&
             runProcess(QStringLiteral("sync"), {theirs}) && QFile(theirs).size() == kSize;
    }));
    service.ClearRequests();
    upOurs.push_back(seconds([&] {
      ac::http::Request rq;
      rq.url = uploadUrl;
      rq.method = "POST";
      rq.headers = ac::MultipartHeaders();
      rq.body = data;
      const ac::http::Result r = ac::http::Perform(rq);
      return r.ok() && r.status == 200;
    }));
    service.ClearRequests();
    upCurl.push_back(seconds([&] {
      // The file streamed as the request body (-T), posted (-X POST): curl's fastest upload.
      QStringList args{QStringLiteral("-sf"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                       QStringLiteral("-T"), source, QStringLiteral("-X"), QStringLiteral("POST")};
      // The same header lines, and no 100-continue round (our client sends the body at once).
      for (const QByteArray& h : ac::MultipartHeaders()) args << QStringLiteral("-H") << QString::fromLatin1(h);
      args << QStringLiteral("-H") << QStringLiteral("Expect:");
      args << uploadUrl;
      return runProcess(QStringLiteral("curl"), args);
    }));
    service.ClearRequests();
  }
  const double down = best(downOurs) / best(downCurl);
  const double up = best(upOurs) / best(upCurl);
  std::printf("download 100 MB: ours %.3f s, curl %.3f s, ratio %.3f\n", best(downOurs), best(downCurl), down);
  std::printf("upload 100 MB: ours %.3f s, curl %.3f s, ratio %.3f\n", best(upOurs), best(upCurl), up);
  std::printf("ratio %.3f (worse of download and upload; goal <= 1.1)\n", std::max(down, up));
  service.Stop();
  return 0;
}
