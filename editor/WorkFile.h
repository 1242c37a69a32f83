#pragma once
// Opening and saving the work, as one mirrored pair that the editing session
// drives. Both go one way, down from the session: saving packs the work
// folder into a saved work file (ac::SaveUserData); opening unpacks a saved
// work file into the work folder (ac::OpenSavedWork), builds its album for
// the opened work's book beside the open ones (ac::BuildAlbum, which reads it
// with ac::ReadAlbum) and puts both in with the one swap
// (EditorState::StandBook) only when the new album stands. A failed open
// leaves the open book, its album, its undo history and its modified flag as
// they were in memory, and puts the work folder back; nothing of the
// previous work is read from disk again.
//
// The program around the editor (the outer view) answers what both roads
// ask -- the dialogs, the questions, the progress window, the parameters --
// and hears what came of them (another work, an open that failed) through
// IWorkHost; of another book the window hears by the editor state's one
// notice (IEditorHost::BookStands). It never loads an album itself. The album is built by the one
// road of the book roads (ac::BuildAlbum, editor/BookRoads).
#include "editor/AlbumLoad.h"
#include "editor/Autosave.h"
#include "editor/BookRoads.h"
#include "editor/OpenWork.h"
#include "editor/SaveWork.h"

#include <QString>
#include <functional>
#include <optional>

namespace ac {

class IWorkHost : public IBookHost {
public:
  // ---- what the roads ask -------------------------------------------------------------
  // Folder and name of the open work, remembered for the next save and the title.
  virtual WorkLocation Work() const = 0;
  virtual void SetWork(const WorkLocation& location) = 0;
  // The save road's dialog, windows and disk over base (what base leaves empty is filled).
  virtual SaveWorkHooks SaveHooks(const SaveWorkHooks& base) = 0;
  // The open road's parameters, dialog and windows over base; nothing where
  // no work can be opened into.
  virtual std::optional<OpenWorkHooks> OpenHooks(const OpenWorkHooks& base) = 0;
  // (The size of the book being opened and the host of the album load:
  // IBookHost. That another book stands is no call of the roads: the editor
  // state's one swap tells it, IEditorHost::BookStands.)

  // ---- what the roads tell ----------------------------------------------------------------
  // The opened work's album is the editor's now; location is the work's.
  virtual void WorkOpened(const WorkLocation& location) = 0;
  // The opened work's album did not load (the open album stays) for no
  // reason of its own words: the user is told where the program speaks to
  // the user itself. A failure with its own text is told by the road.
  virtual void AlbumNotOpened() = 0;
};

class WorkFile {
public:
  WorkFile(EditorState& editor, Autosave& autosave, const BookRoads& books)
      : m_editor(editor), m_autosave(autosave), m_books(books) {}

  // The session's own parts of a save: the page thumbnails written into a
  // folder, and what an album write asks of the text panel.
  std::function<void(const QString& thumbFolder)> writeThumbnails;
  AlbumWriteHooks album;

  // Saves the work folder into the saved work file the user chooses: 1
  // saved, 0 failed (the user was told), 2 cancelled or refused for its size.
  int Save(IWorkHost& host);
  // Opens other saved work in place of the open album (the save question,
  // the open dialog, the unpacking, the album built beside the open one):
  // 1 when it is open; 0 otherwise, with the open album as it was.
  int Open(IWorkHost& host);

private:
  EditorState& m_editor;
  Autosave& m_autosave;
  // the parameters known last, which opened work's are taken over
  const BookRoads& m_books;
};

}  // namespace ac
