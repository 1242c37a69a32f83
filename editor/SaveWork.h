#pragma once
// Saving the work: the work folder packed into one ".wqk" archive at a place
// the user chooses. The previous archive is never at risk: it keeps its name
// until the new archive has been written, verified, flushed and renamed over
// it, and a hard link to it ("<name>.bak") is kept until the save is done
// (a run killed before has it removed at the next start, as its half-written
// archive).
// The autosave copy of the album and the objects' paths are changed only
// after the archive is safe.
#include "editor/Autosave.h"
#include "services/core/Progress.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace ac {

// Folder and name (without extension) of the open work, as the outer view
// remembers them for the next save and the title.
struct WorkLocation {
  QString folder;
  QString name;
};

// The save dialog's own test of the name typed: the album's own file is
// accepted at once; an existing file or folder of the typed name (as typed)
// is refused with text 240; anything else is left to the dialog.
enum class SaveNameVerdict { PassOn, OwnFile, Refuse };
SaveNameVerdict JudgeSaveName(const WorkLocation& remembered, const QString& destFolder, const QString& typedName,
                              const std::function<bool(const QString&)>& exists);

// The outcome of the save dialog: folder and name as chosen (the name
// without its extension), or nothing when cancelled.
struct SaveChoice {
  QString folder;
  QString name;
};

// What the save road takes from around it; every member has a working default.
struct SaveWorkHooks {
  // Local time, for a name the dialog did not give.
  std::function<QDateTime()> now;
  // The save dialog (default: the prompter's save dialog with the name test).
  std::function<std::optional<SaveChoice>(const QString& folder, const QString& fileName,
                                          const WorkLocation& remembered)>
      chooseFile;
  // Writes the page thumbnails into the folder (created anew); may be empty.
  std::function<void(const QString& thumbFolder)> writeThumbnails;
  // Packs the folder into the archive (default: TarMemoryMapped with its
  // retry). emptyFile receives the name of an empty file that stopped it.
  std::function<bool(const QString& source, const QString& archive, IProgress* progress, uint64_t size,
                     const IPageList* pages, QString* emptyFile)>
      pack;
  // The progress window (title, text, steps); null: none.
  std::function<IProgress*(const QString& title, const QString& text, int steps)> showProgress;
  std::function<void()> closeProgress;
  // Busy cursor on and off.
  std::function<void(bool)> busy;
  AlbumWriteHooks album;
};

// Saves the work folder: 1 saved, 0 failed (the user was told), 2 cancelled
// or refused for its size. remembered is read to prime the dialog and
// receives the chosen folder and name.
int SaveUserData(EditorState& editor, const QString& work, WorkLocation& remembered, const SaveWorkHooks& hooks = {});

// The save command: saves unless there are no parameters or this is the
// -pcid start (a failure is told once, by the save). Returns SaveUserData's
// result (0 when nothing was done).
int OnMenuSave(EditorState& editor, const QString& work, WorkLocation& remembered, const SaveWorkHooks& hooks = {});

// A string table's "desc|pattern|...||" filter as a Qt filter ("desc (pattern pattern);;..."):
// the files are matched by the pattern field, never by the description's text.
QString QtFileFilter(const QString& designed);

// The default folder of saved work (documents + Corvela/albumcraft), created.
QString DefaultSaveFolder();

}  // namespace ac
