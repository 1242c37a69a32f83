// Fuzzes the reduced PNG and GIF decode: any bytes are read as a PNG or GIF
// file and, when their header declares a picture (bounded, so that runs stay
// fast), decoded to a few smaller sizes in each wanted format.
#include "services/image/ReducedRead.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const ac::ReducedFacts facts = ac::ReadReducedFacts(&buffer);
  if (facts.size.isEmpty() || qint64(facts.size.width()) * facts.size.height() > 4096 * 4096) return 0;
  (void)ac::ReducedReadBytes(facts, facts.size);
  const QSize sizes[] = {facts.size, QSize(std::max(1, facts.size.width() / 3), std::max(1, facts.size.height() / 7)),
                         QSize(1, 1)};
  const QImage::Format formats[] = {QImage::Format_Invalid, QImage::Format_ARGB32, QImage::Format_RGB32};
  for (int i = 0; i < 3; ++i) {
    bool alpha = false;
    QString error;
    const QImage image = ac::ReadReduced(&buffer, sizes[i], formats[i], QDeadlineTimer(2000), &alpha, &error);
    if (!image.isNull() && image.size() != sizes[i]) __builtin_trap();
  }
  return 0;
}
