#include "editor/CloseRoad.h"

#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"

#include <cstdint>

namespace ac {

namespace {

constexpr std::uint32_t kRunTypeNoSaveQuestion = 8;
constexpr std::uint32_t kRunTypeCloseEvent = 4;

void DeleteLogged(const CloseHooks& hooks, const QString& folder) {
  if (folder.isEmpty() || !hooks.deleteFolder) return;
  if (hooks.deleteFolder(folder))
    AC_LOG("%s is deleted", folder);
  else
    AC_LOG("%s deleted failed", folder);
}

}  // namespace

int RunEditorClose(const CloseInputs& in, const CloseHooks& hooks) {
  bool keepWork = false;
  if (in.desktopEnd && !in.makeBookDone && in.modified) {
    // Nobody is there to answer: the edits stay for the next start's offer.
    keepWork = true;
    AC_LOG("the desktop ends the program: unsaved work kept in %s", in.workFolder);
  } else if (!in.makeBookDone && in.modified && !(in.runType & kRunTypeNoSaveQuestion)) {
    const int answer = ShowMessage(LoadFormatString(333), MB_YESNOCANCEL | MB_ICONQUESTION | MB_TOPMOST);
    if (answer == IDCANCEL) return 0;
    if (answer == IDYES) {
      const int saved = hooks.saveUserData ? hooks.saveUserData() : 0;
      if (saved == 2) return 0;
      if (saved == 0) {
        if (ShowMessage(LoadFormatString(331), MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES) {
          AC_LOG("SaveUserData Failed!!(dwSaveFlag:%d)", saved);
          return 0;
        }
        // The edits could not be saved: the work folder is their only copy.
        // It stays, so that the next start offers to take the work back.
        keepWork = true;
        AC_LOG("the work folder is kept after a failed save: %s", in.workFolder);
      }
    }
  }
  if (!keepWork) {
    DeleteLogged(hooks, in.workFolder);
    if (!in.imagesFolder.isEmpty()) {
      DeleteLogged(hooks, in.imagesFolder + QStringLiteral("/MyAlbum"));
      DeleteLogged(hooks, in.imagesFolder + QStringLiteral("/tempAlbum"));
    }
  }
  if (hooks.fireCloseEvent)
    hooks.fireCloseEvent(in.orderSent ? 2 : (in.runType & kRunTypeCloseEvent) ? 1 : 0);
  AC_LOG("END ALBUMCRAFT [%s]", hooks.workName ? hooks.workName() : in.workName);
  return 1;
}

}  // namespace ac
