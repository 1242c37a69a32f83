// The work copy made when a photo is placed, on arbitrary files: a copy
// (downsized and turned as the album needs) under a new name, or a message
// and no file of that name; never a crash or a decode outside the shared
// budget.
#include "fuzz/FuzzSupport.h"
#include "platform/Prompter.h"
#include "services/catalog/BookGeometry.h"
#include "services/image/DecodeLimits.h"
#include "services/image/ImageFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// A small cover, so that ordinary photos are downsized.
class SmallCover : public IPhotoCopyLimits {
public:
  QSize CoverSizePixels() const override { return QSize(48, 32); }
  int BookType() const override { return 0; }
  uint32_t PageMax() const override { return 0; }
  int CoverType() const override { return 1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ac::fuzz::QuietPrompter prompter;
  static QTemporaryDir folder;
  static const SmallCover limits;
  ac::SetPrompter(&prompter);
  if (size < 1 || !folder.isValid()) return 0;
  const QString src = folder.filePath(QStringLiteral("photo.jpg"));
  if (!ac::fuzz::WriteInputTail(src, data, size)) return 0;
  const QString work = folder.filePath(QStringLiteral("work"));
  QDir(work).removeRecursively();
  QDir().mkpath(work);
  QString dst = work + QStringLiteral("/photo.jpg");
  const bool copied = FileCopyToResize(src, dst, data[0] & 1 ? &limits : nullptr);
  // A copy stands under the new name, or nothing does.
  if (copied != QFileInfo(dst).isFile()) std::abort();
  if (!copied && !QDir(work).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) std::abort();
  if (ac::DecodeBytesHeld() != 0) std::abort();
  return 0;
}
