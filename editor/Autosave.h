#pragma once
// The album XML and Parameter.xml of the work folder, and the autosave that
// keeps them up to date after edits. The two are replaced as one pair
// (staged beside, then switched under a commit note): at no moment is there
// half a file, or a parameters file of another book than the album, and a
// failed write leaves the previous pair in place.
//
// The autosave copy of the album is "albumcraft_temp.xml", the saved copy
// "albumcraft.xml"; recovery takes the newer of the two (OpenWork.h).
#include "editor/AlbumLoad.h"
#include "editor/EditorState.h"
#include "services/files/PageList.h"

#include <QString>
#include <functional>

namespace ac {

// The files of the work folder.
QString AutosaveXmlPath(const QString& work);   // <work>/albumcraft_temp.xml
QString SavedXmlPath(const QString& work);      // <work>/albumcraft.xml
QString ParameterXmlPath(const QString& work);  // <work>/Parameter.xml
// Deletes a folder of work that is not to be offered again: a work
// folder's Parameter.xml goes first, so that a program ended in the middle
// of a long deletion leaves nothing a start would take for work to recover.
bool DeleteWorkFolder(const QString& folder);

// The editor's page list as the file layer sees it (the photo objects).
class EditorPageList : public IPageList {
public:
  explicit EditorPageList(const EditorState& editor) : m_editor(editor) {}
  void ForEachPhoto(const std::function<bool(const PhotoObjectRef&)>& visit) const override;

private:
  const EditorState& m_editor;
};

// Writes the default parameters to path: 1 written, 0 not (logged; the old
// file stays). A temporary "<name>.tmp" left beside it is removed.
int SaveDefaultParam(const QString& path, const ST_DEFAULT_PARAM* param);
// Parameter.xml of the work folder, written once more directly when it is
// then missing or empty. 1 when the folder holds a complete file.
int WriteWorkParameters(const QString& work, const ST_DEFAULT_PARAM* param);
// Parameter.xml and the album XML at xmlPath in the work folder, replaced
// together (services/files/StagedFiles.h): after any end of the program the
// folder holds both old files or both new ones, never one of each. 1 when
// both were written, 0 otherwise (logged; the old pair stays).
int WriteWorkFiles(EditorState& editor, const QString& work, const QString& xmlPath, const AlbumWriteHooks& hooks);
// Parameter.xml and the album XML of the work folder (WriteWorkFiles): the
// autosave copy for an empty name, the saved copy otherwise. outPath
// receives the album's path. The -pcid start writes only the parameters
// and the result is 0.
int SaveTempData(EditorState& editor, const QString& work, const QString& name, QString* outPath = nullptr,
                 const AlbumWriteHooks& hooks = {});

// The autosave after edits. Every recorded edit calls OnEdited; the first
// one after a write asks the scheduler to run Flush (the program does that
// from its event loop, so that one user step with many recorded actions
// writes once, after the step is complete). Without a scheduler the edit
// stays pending until Flush is called.
class Autosave : public IEditListener {
public:
  Autosave(EditorState& editor, QString workFolder, AlbumWriteHooks hooks = {});

  void SetScheduler(std::function<void()> schedule) { m_schedule = std::move(schedule); }
  void SetWorkFolder(const QString& work) { m_strWork = work; }
  // What the writes ask of the windows around the editor (the text panel, the in-place editor).
  void SetHooks(AlbumWriteHooks hooks) { m_hooks = std::move(hooks); }
  // Stops or resumes autosaving (while an album is being replaced).
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }

  void OnEdited() override;
  bool Pending() const { return m_bPending; }
  // Writes the work folder's files when an edit is pending: 1 written or
  // nothing to write, 0 failed. The first failure after a success is shown
  // (a full disk named with the work folder, what is kept, else text 236);
  // the next ones are logged until a write succeeds again.
  int Flush();
  // The same right after a change of book; its failure is always shown,
  // saying that the change is in the editor and the work folder still
  // holds the book as it was before.
  int FlushBookChange();
  // The same right after a new book took the editor: its failure is always
  // shown, saying the new book is in the editor (and, when a book was open
  // before, that the work folder still holds that one).
  int FlushNewBook(bool bookBefore);
  // The customer was told already (by the start) that the work folder's
  // disk is full: the next failures for want of room are logged only, until
  // a write succeeds again.
  void FullDiskTold() { m_bFullDiskTold = true; }
  // Drops a pending write (the album it was for is gone).
  void Discard() { m_bPending = false; }
  int Writes() const { return m_nWrites; }

private:
  // roadDiskFullText: 0 after an edit; right after a road that left another
  // book, the text a full disk is told with (always shown).
  int Write(unsigned roadDiskFullText);

  EditorState& m_editor;
  QString m_strWork;
  AlbumWriteHooks m_hooks;
  std::function<void()> m_schedule;
  bool m_bPending = false;
  bool m_bEnabled = true;
  bool m_bFailureShown = false;
  bool m_bFullDiskTold = false;
  int m_nWrites = 0;
};

}  // namespace ac
