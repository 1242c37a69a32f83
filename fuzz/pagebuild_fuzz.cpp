// Building the page units of an album from an arbitrary album file, as
// opening a work does after the album read: every object, text, background
// and name of the file is built into pages or refused, never a crash, and
// no name reaches outside its folder.
#include "editor/BookRoads.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// Font lookups of arbitrary face names fill the system font library's caches,
// which it never frees; the same list as the tests' suppressions.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libglib\nleak:libicuuc\n";
}

namespace {

// Offline, and nothing is fetched.
class OfflineHost : public ac::IAlbumLoadHost {
public:
  std::unique_ptr<ac::IDownloadQueue> CreateDownloader() override { return nullptr; }
  bool IsOnline() const override { return false; }
  bool IsKnownFont(const QString&) const override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication* app = new QGuiApplication(*argc, *argv);
  (void)app;
  static ac::fuzz::QuietPrompter prompter;
  ac::SetPrompter(&prompter);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir root;
  if (size < 1 || !root.isValid()) return 0;
  ac::AlbumFolders folders;
  folders.work = root.filePath(QStringLiteral("Temp"));
  folders.fgimage = root.filePath(QStringLiteral("images_src/fgimage"));
  folders.bgimage = root.filePath(QStringLiteral("images_src/bgimage"));
  folders.clipArts = root.filePath(QStringLiteral("ClipArts"));
  folders.fonts = root.filePath(QStringLiteral("fonts"));
  folders.xml = root.filePath(QStringLiteral("Xml"));
  for (const QString& f : {folders.Images(), folders.RtfTexts(), folders.fgimage, folders.bgimage})
    QDir().mkpath(f);
  const QString path = root.filePath(QStringLiteral("album.xml"));
  if (!ac::fuzz::WriteInputTail(path, data, size)) return 0;

  // The first byte picks the book: its type, cover and whether the file is
  // the user's album or a template of the service.
  ST_DEFAULT_PARAM param;
  param.m_dwBookType = data[0] & 7;
  param.m_dwCoverType = (data[0] >> 3) & 3;
  param.m_dwPageMin = 4;
  param.m_dwPageMax = 40;
  CGuideTables guide;
  ac::EditorState editor;
  editor.SetGuide(&guide);
  OfflineHost host;
  // The road an opened work or a model album takes: built beside the
  // editor for its book, put in when it stands.
  ac::AlbumSource source;
  source.xmlType = (data[0] >> 5) & 1;
  source.kind = source.xmlType ? ac::AlbumSource::Kind::Model : ac::AlbumSource::Kind::Work;
  source.path = path;
  unsigned why = 0;
  std::unique_ptr<ac::BookAlbum> built = ac::BuildAlbum(
      editor, std::make_unique<ac::Book>(ac::Book{param, {3000, 2250, 3000, 2250}}), source, folders, host, &why);
  if (built) {
    editor.StandBook(*built);
    if (editor.Pages().empty()) std::abort();
  }
  // Nothing was written beside the folders the album's names belong to.
  const QStringList top = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  for (const QString& name : top)
    if (name != QLatin1String("Temp") && name != QLatin1String("images_src") && name != QLatin1String("album.xml") &&
        name != QLatin1String("ClipArts") && name != QLatin1String("fonts") && name != QLatin1String("Xml"))
      std::abort();
  return 0;
}
