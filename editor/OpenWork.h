#pragma once
// Saved work back into the work folder: an archive unpacked into it (or an
// older saved work folder copied into it), its Parameter.xml taken over as
// far as the running program allows, and the newer of its two album XML
// files chosen for loading. Recovery after an abnormal end takes back the
// work folder as it was left.
//
// The work folder is the only copy of unsaved edits: opening other work
// sets it aside as the backup folder only after the user has chosen the
// work to open, and puts it back whenever the opening fails. While it stands
// aside it carries the opening mark (services/files/WorkAside.h), so that a
// start after an open that died half way puts it back and offers it.
#include "editor/SaveWork.h"
#include "services/xml/DefaultParam.h"

#include <QString>
#include <functional>
#include <optional>

namespace ac {

// Where the next open and save dialogs start (Save/SavePath): the folder of
// work that opened. Only an open that succeeded sets it.
void RememberOpenFolder(const QString& folder);

// Which album XML recovery takes from a work folder: the autosave copy when
// it is as new as the saved copy or newer, else the saved copy; nullopt when
// neither exists.
std::optional<QString> ChooseRecoveryXml(const QString& work);

// What opening needs from around it; every member has a working default
// or may stay empty.
struct OpenWorkHooks {
  // The run type of the program (bit 1: plain start or -fname).
  uint32_t runType = 1;
  // The running program's parameters, which opened work is taken into.
  ST_DEFAULT_PARAM* param = nullptr;
  // Run type bit 1: the record read replaces the running parameters, into
  // (the program's own rules, then fresh values for the book are fetched).
  // Default: every field copied.
  std::function<void(const ST_DEFAULT_PARAM& read, ST_DEFAULT_PARAM& into)> replaceParams;
  // After the parameters: the price list's leather check and the book's
  // page maximum from the service; may be empty.
  std::function<void(ST_DEFAULT_PARAM& param)> afterParams;
  // The open dialog (default: the prompter's open dialog); an empty text
  // means cancelled.
  std::function<QString(const QString& folder)> chooseFile;
  // The progress window of unpacking; null: none.
  std::function<IProgress*(const QString& title, const QString& text, int steps)> showProgress;
  std::function<void()> closeProgress;
  // The editor's flags when the autosave copy is taken (modified, order not made).
  std::function<void()> markRecoveredEdits;
  // A book is open in the editor and stays when this work does not open (a
  // failure says so); none at the start.
  bool bookOpen = false;
};

// Restores the parameters and the album XML of a work folder left by an
// abnormal end: 1 with albumPath set to the album file to open; 0 (nothing
// shown: the start tells it) when the folder holds no readable parameters
// or no album file.
int LoadTempData(const QString& work, const OpenWorkHooks& hooks, QString* albumPath);

// Which album XML of the opened work in the work folder is loaded: the
// saved copy, unless the autosave copy is strictly newer and the user takes
// it (text 159; No deletes it and the ".tmp" files of the work), or it is the
// only one (text 160). None: text 161, folder and name cleared, 0.
int ChooseOpenXml(const QString& work, const OpenWorkHooks& hooks, QString* xmlPath, QString* folder, QString* name,
                  bool* fromAutosave);

// Unpacks the saved work file (or, with an empty file, the one chosen in the
// open dialog) into the work folder GetDataPath(2) and chooses its album
// XML. 1 with xmlPath, folder and name set; 0 on failure or cancel (the
// user was told once, in words that name the work and say that its file is
// unchanged where its parameters are damaged). With fromAutosave set when the autosave copy was taken.
// An older saved work's folder is read no further than an archive of saved
// work is (TarMemoryMapped::kMaxArchiveSize): a larger one is damaged work,
// told at once, before anything is copied. The unpacking and the copy step
// the progress window through each large file as they go.
int LoadLocalWorkData(const QString& file, const OpenWorkHooks& hooks, QString* xmlPath, QString* folder,
                      QString* name, bool* fromAutosave = nullptr);

// The open command's road around LoadLocalWorkData.
struct OpenCommandHooks {
  OpenWorkHooks open;
  // Saves the current work (SaveUserData: 1, 0 or 2).
  std::function<int()> saveUserData;
  // Builds the album of the work unpacked at location, for a book of its
  // own, beside the open ones and puts both in their places: 1 when it
  // stands (then the open book and album are gone); 0 with the open book and
  // album untouched (nothing of them changed, so nothing follows the work
  // folder put back).
  std::function<int(const QString& xmlPath, const WorkLocation& location)> loadAlbum;
};

// Opens other saved work in place of the open album: 1 when it was opened
// and loaded; 0 otherwise, with the previous work folder, autosave copy,
// parameters and current page as they were (the album itself is never
// touched before loadAlbum has built its successor).
int OpenSavedWork(EditorState& editor, const OpenCommandHooks& hooks);

// The addresses a record read from opened work may bring: those of the
// running program stay; a read address is taken only where the running
// program has none and it lies on the configured service host.
void KeepServiceAddresses(const ST_DEFAULT_PARAM& running, ST_DEFAULT_PARAM* taken);

}  // namespace ac
