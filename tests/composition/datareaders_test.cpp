// A pipe, a link to /dev/zero or a file of gigabytes where a file of the
// program's data folders or the customer's photo should be (the photo the
// retoucher opens, a picture the resource update installed, the composition
// window's animation, the saved-work archive read or written) is refused at
// once by every reader that takes such a file: none waits for a writer of
// the pipe, none reads the device or the large file on, and each tells the
// refusal as it tells an unreadable file.
#include "composition/CompositionDlg.h"

#include "platform/Art.h"
#include "retoucher/RetouchPhoto.h"
#include "retoucher/RetouchPreviewDlg.h"
#include "retoucher/RetouchPrompts.h"
#include "retoucher/RetouchTexts.h"
#include "services/files/TarMemoryMapped.h"
#include "services/image/PictureDecode.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/PipeReleaser.h"
#include "tests/support/RefusedAtOnce.h"
#include "tests/support/ResidentPeak.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMovie>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The compiled-in picture of a key, read as the art registry reads it.
QByteArray BuiltInArt(const QString& key) {
  for (const char* ext : {".png", ".gif", ".bmp"}) {
    QFile file(QStringLiteral(":/art/") + key + QLatin1String(ext));
    if (file.open(QIODevice::ReadOnly)) return file.readAll();
  }
  return {};
}

}  // namespace

TEST(DataReaders, APipeADeviceOrAHugeFileIsRefusedAtOnceByEveryReader) {
  using namespace ac;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Every reader finds its file by the name it uses, in a folder of one kind.
  const QString names[] = {QStringLiteral("photo.jpg"), QStringLiteral("LOADING.gif"), QStringLiteral("work.wqk"),
                           QStringLiteral("Temp/images/b.jpg")};
  struct Kind {
    const char* what;
    bool huge;  // a regular file, too large for the reader
  };
  const Kind kinds[] = {{"pipe", false}, {"zero", false}, {"2gb", true}, {"5gb", true}};
  std::vector<std::unique_ptr<ac::test::PipeReleaser>> releasers;
  for (const Kind& kind : kinds) {
    const QString folder = dir.filePath(QLatin1String(kind.what));
    for (const QString& name : names) {
      const QString path = folder + u'/' + name;
      ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
      const std::string k = kind.what;
      if (k == "pipe") {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        releasers.push_back(std::make_unique<ac::test::PipeReleaser>(path));
      } else if (k == "zero") {
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
      } else {
        // sparse: made at once, taking no room
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(k == "2gb" ? 2LL << 30 : qint64(TarMemoryMapped::kMaxArchiveSize) + 1));
      }
    }
  }

  retouch::Prompts savedPrompts = retouch::CurrentPrompts();
  QStringList messages;
  retouch::CurrentPrompts().message = [&messages](QWidget*, const QString& text) { messages << text; };
  const QByteArray builtInLoading = BuiltInArt(QStringLiteral("LOADING"));
  ASSERT_FALSE(builtInLoading.isEmpty());

  struct Reader {
    const char* what;
    bool huge;  // takes the large regular files too (the save writes what the work holds)
    std::function<bool(const QString& folder)> refused;  // true: refused, in the reader's own words
  };
  const Reader readers[] = {
      {"the retoucher's shooting date", true,
       [](const QString& folder) { return retouch::GetExifDateText(folder + QStringLiteral("/photo.jpg")).isEmpty(); }},
      {"the retoucher's photo", true,
       [](const QString& folder) {
         retouch::CRetouchPhoto photo;
         QString error;
         return !photo.Load(folder + QStringLiteral("/photo.jpg"), &error) && !error.isEmpty();
       }},
      {"the retoucher's window", true,
       [&messages](const QString& folder) {
         messages.clear();
         CRetouchPreviewDlg dlg(nullptr, folder + QStringLiteral("/photo.jpg"), QStringLiteral("photo.jpg"), 1080);
         return !dlg.Create() &&
                messages == QStringList{retouch::RetoucherText(retouch::kTextCannotRetouch).arg(QStringLiteral("photo.jpg"))};
       }},
      {"a picture of the resource update", true,
       [&builtInLoading](const QString& folder) {
         art::SetUserArtFolder(folder, &DecodeResourcePicture);
         const QImage image = art::Image(QStringLiteral("LOADING"));
         const QByteArray bytes = art::FileBytes(QStringLiteral("LOADING"));
         art::SetUserArtFolder({}, nullptr);
         // the program's own picture stands in
         return bytes == builtInLoading && image == QImage::fromData(builtInLoading).convertToFormat(image.format());
       }},
      {"the composition window's animation", true,
       [](const QString& folder) {
         art::SetUserArtFolder(folder, &DecodeResourcePicture);
         const CCompositionDlg dlg{CompositionJob{}};
         art::SetUserArtFolder({}, nullptr);
         const QMovie* movie = dlg.PreviewPane()->LoadingMovie();
         return movie && movie->frameCount() == 8;
       }},
      {"the saved-work archive's check", true,
       [](const QString& folder) {
         TarMemoryMapped tar;
         return !tar.UnTar(folder + QStringLiteral("/work.wqk"), nullptr, true, 0);
       }},
      {"the saved-work archive's open", true,
       [](const QString& folder) {
         TarMemoryMapped tar;
         return !tar.UnTar(folder + QStringLiteral("/work.wqk"), nullptr, false, TarMemoryMapped::BesideArchive) &&
                !QFileInfo::exists(folder + QStringLiteral("/work"));
       }},
      {"the saved-work archive's writer", false,
       [](const QString& folder) {
         // (a folder's walk passes over what is no file or folder: a file
         // is reached by its name when it is the source, or when it changed
         // after the walk listed it)
         TarMemoryMapped tar;
         const QString archive = folder + QStringLiteral("/saved.wqk");
         return !tar.CreateTarFile(folder + QStringLiteral("/Temp/images/b.jpg"), archive, nullptr, 1 << 20, false) &&
                !QFileInfo::exists(archive);
       }},
  };
  for (const Kind& kind : kinds) {
    const QString folder = dir.filePath(QLatin1String(kind.what));
    for (const Reader& r : readers) {
      if (kind.huge && !r.huge) continue;
      SCOPED_TRACE(std::string(r.what) + " from a " + kind.what);
      ac::test::ExpectRefusedAtOnce([&] { return r.refused(folder); });
    }
  }
  retouch::CurrentPrompts() = savedPrompts;
}

// A picture the resource update left whose small file declares a picture
// far larger than its use (what a damaged disk or a hostile update can
// leave) under every picture name: each road that reads such a picture
// refuses it (the pictures the windows, the skinned controls and the pages
// draw, the composition window's animation), the program's own picture is
// drawn in its place, and memory stays bounded.
TEST(DataReaders, AResourcePictureLargerThanItsUseIsRefusedOnEveryRoad) {
  using namespace ac;
  struct Row {
    const char* what;
    QByteArray bytes;
    const char* extension;
  };
  const Row rows[] = {
      {"a PNG of 7000 x 7000", test::FlatPng(7000, 7000, QColor(200, 30, 30)), ".png"},
      {"a PNG of 30000 x 30000", test::FlatPng(30000, 30000, QColor(200, 30, 30)), ".png"},
      {"a GIF of 7000 x 7000", test::ScreenGif(7000, 7000), ".gif"},
      {"a GIF of 30000 x 30000", test::ScreenGif(30000, 30000), ".gif"},
  };
  art::SetUserArtFolder({}, nullptr);
  std::map<QString, QImage> own;
  std::map<QString, bool> ownFile;  // what the drawings that stand in for missing artwork ask
  for (const art::Entry& e : art::Entries()) own[e.key] = art::Image(e.key), ownFile[e.key] = art::HasFile(e.key);
  const auto drawn = [] {
    CCompositionDlg dlg{CompositionJob{}};
    const QMovie* movie = dlg.PreviewPane()->LoadingMovie();
    EXPECT_TRUE(movie && movie->frameCount() == 8);  // the program's own animation
    return dlg.grab().toImage();
  };
  const QImage ownWindow = drawn();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_LT(row.bytes.size(), 200 * 1024);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("picture"));
    {
      QFile file(first);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_EQ(file.write(row.bytes), row.bytes.size());
    }
    // one file under every name (hard links: no room taken)
    for (const art::Entry& e : art::Entries())
      ASSERT_EQ(::link(QFile::encodeName(first).constData(),
                       QFile::encodeName(dir.filePath(e.key + QLatin1String(row.extension))).constData()),
                0);
    art::SetUserArtFolder(dir.path(), &DecodeResourcePicture);
    const test::ResidentPeak peak;
    for (const art::Entry& e : art::Entries()) {
      ASSERT_EQ(art::Image(e.key), own[e.key]) << e.key.toStdString();
      ASSERT_EQ(art::HasFile(e.key), ownFile[e.key]) << e.key.toStdString();
      ASSERT_LT(peak.GrowthMb(), 64.0) << e.key.toStdString();
    }
    EXPECT_EQ(art::FileBytes(QStringLiteral("LOADING")), BuiltInArt(QStringLiteral("LOADING")));
    EXPECT_LE(test::MaxChannelDiff(drawn(), ownWindow), 2);
    EXPECT_LT(peak.GrowthMb(), 64.0);
    art::SetUserArtFolder({}, nullptr);
  }
}
