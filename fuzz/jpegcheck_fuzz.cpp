// The order-file check and the JPEG decoder on arbitrary bytes: any input
// must give a verdict and a report, never a crash, a hang or a leak.
#include "services/image/JpegCheck.h"
#include "services/image/JpegCodec.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const QString& scratchFile() {
  static const QString path = [] {
    char name[] = "/tmp/jpegcheck_fuzz_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return QString::fromLocal8Bit(name) + QStringLiteral(".jpg");
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString& path = scratchFile();
  FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  QString report;
  const int result = CheckJpeg(path, &report, 1023);
  if ((result != 0 && result != 1) || report.isEmpty() || report.size() > 1022) std::abort();

  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  int status = 0;
  const QImage small = ac::DecodeJpeg(bytes, QSize(16, 16), &status);
  if (small.isNull() == (status == 0)) std::abort();
  return 0;
}
