// A pipe or a link to /dev/zero where a picture of the data folders should
// be (a stamp or clip-art thumbnail, a photo, a metafile, a background
// picture, an album's rich text) is refused at once as unreadable by every
// reader the program takes such a file with: none waits for a writer of the
// pipe, none reads the device on.
#include "clipshelf/core/ClipPicture.h"
#include "model/emf/DrawEMF.h"
#include "model/page/ImageObj.h"
#include "model/page/MetafileSize.h"
#include "model/text/RichEditCtrlEx.h"
#include "panels/BgCore.h"
#include "panels/ClipThumbWorkers.h"
#include "panels/StampCore.h"
#include "services/image/PictureDecode.h"
#include "services/image/PngGuard.h"
#include "tests/support/PipeReleaser.h"
#include "tests/support/RefusedAtOnce.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

TEST(DataPictures, APipeOrADeviceIsRefusedAtOnceByEveryPictureReader) {
  using namespace ac;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Reader {
    const char* what;
    std::function<bool(const QString& path)> refused;  // true: read as no picture
  };
  const Reader readers[] = {
      {"a stamp thumbnail",
       [&](const QString& path) {
         const std::optional<ThumbJob> job = StampJob(dir.path(), QString(), QFileInfo(path).fileName(), false);
         QString error;
         return job && !BuildStampThumb(*job, &error) && !error.isEmpty();
       }},
      {"a clip-art thumbnail", [](const QString& path) { return ac::MakeClipThumbnail(path).isNull(); }},
      {"a clip-art picture of the shelf", [](const QString& path) { return !ac::ClipPicture::Load(path); }},
      {"a photo's verdict", [](const QString& path) {
         return ac::CheckPictureFileWhole(path) == ac::PictureState::Unreadable;
       }},
      {"a photo's decode", [](const QString& path) {
         return ::PictureStateOfStatus(ac::DecodePictureFile(path).status) == ac::PictureState::Unreadable;
       }},
      {"a picture's size on the page", [](const QString& path) { return PictureFileSize(path).isEmpty(); }},
      {"the picture reader", [](const QString& path) {
         ac::PictureReader reader(path);
         return !reader.canRead() && reader->read().isNull();
       }},
      {"a metafile's head", [](const QString& path) { return !IsMetafileFile(path); }},
      {"a metafile's playback", [](const QString& path) { return RasterizeEMF(path).isNull(); }},
      {"a background picture", [&](const QString& path) {
         QString reason;
         return !FetchBgPicture(BgPicturePlace{path, QString()}, {}, &reason);
       }},
      {"an album's rich text", [](const QString& path) {
         CRichEditCtrlEx text;
         return !text.LoadRTFFile(path);
       }},
  };
  const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString zero = dir.filePath(QStringLiteral("zero.png"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  const ac::test::PipeReleaser releaser(pipe);
  for (const QString& path : {pipe, zero}) {
    for (const Reader& r : readers) {
      SCOPED_TRACE(std::string(r.what) + " from " + QFileInfo(path).fileName().toStdString());
      ac::test::ExpectRefusedAtOnce([&] { return r.refused(path); });
    }
  }
}
