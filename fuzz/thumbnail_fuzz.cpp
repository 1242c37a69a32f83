// The photo list's thumbnail maker on arbitrary files: any bytes named as a
// photo give a thumbnail that fits its box or a reason, never a crash, a
// hang or a decode outside the shared budget (all of it given back after).
#include "fuzz/FuzzSupport.h"
#include "photos/Thumbnail.h"
#include "services/image/DecodeLimits.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir folder;
  if (size < 1 || !folder.isValid()) return 0;
  // The first byte picks the box: the list's cell or a larger preview.
  const QSize box = data[0] & 1 ? QSize(90, 90) : QSize(320 + data[0], 240);
  const QString path = folder.filePath(QStringLiteral("photo.jpg"));
  if (!ac::fuzz::WriteInputTail(path, data, size)) return 0;
  QString error;
  const auto made = ac::MakeThumbnail(path, box, &error);
  if (made) {
    if (made->image.isNull() || made->image.width() > box.width() || made->image.height() > box.height()) std::abort();
  } else if (error.isEmpty()) {
    std::abort();  // a refusal always has its reason
  }
  if (ac::DecodeBytesHeld() != 0) std::abort();
  return 0;
}
