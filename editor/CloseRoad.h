#pragma once
// The editor's shut-down road without windows: the save question, the save,
// and the deletion of the work folder and the temporary album folders.
// The work folder holds the only copy of unsaved edits: it is deleted only
// when the album was saved, the user chose not to keep the edits, or there
// was nothing to keep. At the desktop's end (a logout, a shutdown) nothing is
// asked: unsaved edits stay in the work folder, which the next start offers
// to take back as after an unexpected end; saved work leaves nothing to ask.
#include <QString>
#include <cstdint>
#include <functional>

namespace ac {

struct CloseHooks {
  // Saves the work: 1 saved, 0 failed, 2 the user cancelled the save dialog.
  std::function<int()> saveUserData;
  // Deletes a folder with everything in it; true when it is gone. The
  // program's (DeleteWorkFolder) takes a work folder's Parameter.xml first.
  std::function<bool(const QString&)> deleteFolder;
  // The browser plug-in's closing event (2 order sent, 1 run flag 4, 0 else).
  std::function<void(int)> fireCloseEvent;
  // The work's name as it is at the end (a save on the way names it); when
  // not given, CloseInputs::workName.
  std::function<QString()> workName;
};

struct CloseInputs {
  int makeBookDone = 0;
  int modified = 0;
  std::uint32_t runType = 0;
  int orderSent = 0;
  QString workFolder;    // GetDataPath(2)
  QString imagesFolder;  // GetDataPath(6): its MyAlbum and tempAlbum folders
  QString workName;      // for the end tag of the log
  bool desktopEnd = false;  // the desktop ends the program: no question is asked
};

// 1 when the program may close, 0 when it stays open (album unchanged).
int RunEditorClose(const CloseInputs& in, const CloseHooks& hooks);

}  // namespace ac
