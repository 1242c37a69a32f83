#pragma once
// What the editing session (editor/EditSession) asks of the main window
// around its canvas: the tool bar's Undo, Redo, Save, Load and order buttons,
// the page column and the photo selection panel. The program's main window
// (keepsake/MainFrame) implements every call and hands itself to the session
// with EditSession::SetMainWindow; a session without a main window (the
// editor view alone, tests of the editor's logic) keeps none and then asks
// nothing: the buttons stay as they are, the open command runs the session's
// own LoadXML and the order command is not carried out.

namespace ac {

class IMainWindowLink {
public:
  virtual ~IMainWindowLink() = default;

  // ---- the tool bar ---------------------------------------------------------------------------
  // The Undo and Redo buttons as the undo lists stand.
  virtual void EnableUndoRedo(bool canUndo, bool canRedo) = 0;
  // The Save button (the album's modified flag).
  virtual void EnableSave(bool enable) = 0;
  // The order button as the book stands now (pages may have come or gone
  // since the tool bar last looked): whether it is shown and enabled. The
  // menu and Ctrl+M order only then.
  virtual bool OrderButtonEnabled() = 0;
  // The open command (Ctrl+O, the menu) runs the tool bar's Load flow.
  virtual void RunOpen() = 0;

  // ---- the panes ------------------------------------------------------------------------------
  // Widens the page column (show) or brings it back to its strip.
  virtual void ShowPagePanel(bool show) = 0;
  // After the photo picker the selection panel shows the source chosen there
  // (timer 2 local, 3 shared album, 4 materials).
  virtual void ArmPhotoPanel(int timerId) = 0;

  // ---- another book stands --------------------------------------------------------------------
  // Another book stands in the editor (told once, whatever road put it in,
  // and by an undo or redo of a change of book): every part of the main
  // window that depends on the book follows it, before the editor makes its
  // page strip again.
  virtual void BookStands() = 0;
};

}  // namespace ac
