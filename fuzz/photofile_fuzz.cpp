// Loads arbitrary bytes as a photo object's picture file: the raw-format and
// metafile-header tests, full-resolution decoding with crop and rotate-flip,
// and the file facts read without decoding.
#include "fuzz/FuzzSupport.h"
#include "model/page/ImageObj.h"
#include "platform/Prompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// Failures show messages; here they go nowhere.
class SilentPrompter : public ac::IPrompter {
public:
  int MessageBox(const QString&, const QString&, unsigned) override { return ac::IDOK; }
  QStringList FileDialog(const ac::FileDialogRequest&) override { return {}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SilentPrompter prompter;
  static QTemporaryDir folder;
  ac::SetPrompter(&prompter);
  if (size < 2 || !folder.isValid()) return 0;
  const QString path = folder.filePath(QStringLiteral("picture"));
  if (!ac::fuzz::WriteInputTail(path, data, size)) return 0;

  CImageObj obj;
  obj.m_dwImageType = IMAGETYPE_PHOTO;
  obj.m_nRotateType = data[0] & 7;
  if (data[0] & 8) obj.m_rtCrop = RECT{1, 1, 3, 2};
  obj.LoadBitmapSrc(path);
  obj.SetImageInfo(path);
  return 0;
}
