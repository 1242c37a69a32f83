#pragma once
// The outer view's start-up initialisation, without windows: the default
// parameters of a start with run parameters, the recovery question for work
// left by an abnormal end, the work folder, the start dialog of a stand-alone
// start, and the clip-art catalogue. The view fills the hooks.
//
// A stand-alone start goes on whatever the work it was to open: work left by
// an abnormal end that cannot be opened is set aside (kept, never asked for
// again) and the saved work it came from is offered; work named on the
// command line that cannot be opened is left as it is. Either is told once,
// in the customer's words, and the start dialog follows. Only a customer's
// いいえ to the recovery question empties the work folder: a box closed
// unanswered keeps the work whole for the next start, and the start ends.
#include "services/catalog/Catalog.h"
#include "services/xml/DefaultParam.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace ac {

struct OuterInitHooks {
  std::function<int()> getDefaultParam;                 // fetch for a start with run parameters
  std::function<int(const QString& work)> loadTempData; // restore the work left in the folder
  std::function<int(const QString& file)> loadAlbum;    // open the album file of the command line
  std::function<void()> armStartDialog;                 // the 100-ms start-dialog timer
  std::function<void()> loadCatalogs;                   // price list and clip-art catalogue
  std::function<int(bool fromWorkData)> initData;       // load the book into the editor
  std::function<void()> setModified;                    // the editor's modified flag
  std::function<void()> showPhotoPanel;                 // panel 2 with its button checked
  std::function<void()> closeFrame;                     // post a close to the main window
  std::function<void(int)> fireCloseEvent;              // the plug-in's closing event
  // The saved work file remembered for the work folder, when it is there
  // (empty: none); asked before recovery, while the folder is still in place.
  std::function<QString(const QString& work)> savedWork;
  // The work taken or opened did not come up: the start goes on with its own
  // parameters (the work's were read into a copy of their own).
  std::function<void()> forgetWork;
};

struct OuterInitState {
  uint32_t runType = 0;
  QString fname;                // -fname
  int workFolderExisted = 0;
  int workDataLeft = 0;
  ST_DEFAULT_PARAM* param = nullptr;
  int dataInitialised = 0;      // set to 1 when the book was loaded
};

// 1 when a book is loaded or the start dialog is armed, 0 on failure (a
// start with run parameters only: a stand-alone start always goes on).
int RunOuterInit(OuterInitState& state, const OuterInitHooks& hooks);

// The clip-art catalogue: from url when online (a copy is kept as
// "ClipArts.xml" in the Xml data folder), from that copy when offline. 1 when
// the catalogue holds entries; 0 for a missing address or copy and an
// unreadable document (silently) and for a catalogue that could not be read
// (text 162 shown).
int InitClipArt(ClipArtFolderList* list, const QString& url);

}  // namespace ac
