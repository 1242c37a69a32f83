#include "editor/WorkFile.h"

#include "platform/Prompter.h"
#include "services/core/DataPath.h"
#include "services/core/StringTable.h"

#include <QCursor>
#include <QGuiApplication>

namespace ac {

int WorkFile::Save(IWorkHost& host) {
  m_autosave.Flush();
  SaveWorkHooks base;
  base.writeThumbnails = writeThumbnails;
  base.album = album;
  base.busy = [](bool on) {
    if (on) QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    else QGuiApplication::restoreOverrideCursor();
  };
  const SaveWorkHooks hooks = host.SaveHooks(base);
  WorkLocation location = host.Work();
  const int result = SaveUserData(m_editor, GetDataPath(2), location, hooks);
  host.SetWork(location);
  return result;
}

int WorkFile::Open(IWorkHost& host) {
  // Edits taken from an autosave copy are known only once the album stands.
  bool recovered = false;
  // The opened work's parameters are taken into a book of their own, built
  // beside the open one with its album; the open book is not touched.
  ST_DEFAULT_PARAM params = m_books.KnownParams();
  OpenWorkHooks base;
  base.param = &params;
  base.markRecoveredEdits = [&recovered] { recovered = true; };
  std::optional<OpenWorkHooks> open = host.OpenHooks(base);
  if (!open) return 0;
  // In-place text editing ends with the selection, while the autosave still
  // hears of edits: the words typed are an edit, written with the rest,
  // that the save question below asks about.
  m_editor.ReleaseSelect();
  m_autosave.Flush();
  OpenCommandHooks hooks;
  hooks.open = std::move(*open);
  hooks.saveUserData = [this, &host] { return Save(host); };
  hooks.loadAlbum = [&](const QString& xml, const WorkLocation& location) {
    m_autosave.Discard();
    // built beside the open book and album, which it replaces only when it stands
    auto book = std::make_unique<Book>();
    book->params = params;
    book->size = host.BookSizeOf(int(params.m_dwBookType), params.m_chCoverCode);
    AlbumSource source;
    source.kind = AlbumSource::Kind::Work;
    source.path = xml;
    unsigned why = 0;
    std::unique_ptr<BookAlbum> built =
        BuildAlbum(m_editor, std::move(book), source, AlbumFolders::FromDataPath(), host.AlbumLoadHost(), &why);
    if (!built) {
      // one message: the failure's own text, or the host's
      if (why) ShowMessage(LoadFormatString(why), MB_OK | MB_TOPMOST);
      else host.AlbumNotOpened();
      return 0;
    }
    {
      EditorState::RoadUnderWay road(m_editor);
      m_editor.StandBook(*built);
      if (recovered) m_editor.SetMakeBookDone(0);
    }
    host.WorkOpened(location);
    return 1;
  };
  m_autosave.SetEnabled(false);
  const int result = OpenSavedWork(m_editor, hooks);
  m_autosave.SetEnabled(true);
  return result;
}

}  // namespace ac
