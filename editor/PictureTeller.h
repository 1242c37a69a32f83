#pragma once
// The editor's words for a picture the page model found not whole: which
// text of the string table tells it, and that each file is told once as it
// stands (services/image/ToldOnce.h), whichever road met it first -- the
// page's load, the page strip, the preview, the print, a metafile's
// playback. The page model reports (model/emf/PictureState.h); this tells.
#include "model/emf/PictureState.h"

namespace ac {

class PictureTeller final : public IPictureStateListener {
public:
  // A photo missing, unreadable or cut, a clip art's or background's
  // picture, a metafile drawn short: one message for the reports not told
  // before (several photos of one page's load in one message naming them
  // all), shown on the application's thread: at once there, after the
  // painting under way where one holds a TellAfterPainting.
  void OnPictureStates(const std::vector<PictureReport>& reports) override;
};

// Held by a window's painting that draws pictures on the application's
// thread (the canvas's page, a clip art's information): a picture that
// painting finds not whole is told once the painting has ended, never by a
// box opened inside it (a box runs an event loop of its own, which the
// painting does not survive).
class TellAfterPainting {
public:
  TellAfterPainting();
  ~TellAfterPainting();
  TellAfterPainting(const TellAfterPainting&) = delete;
  TellAfterPainting& operator=(const TellAfterPainting&) = delete;
  // True once this painting has found a picture not whole that was not told
  // before (a file gone or damaged since the page was last drawn): what
  // other windows drew of the page before (its strip picture) is out of date.
  bool FoundNew() const;

private:
  int m_foundBefore;
};

// Installs the process's teller as the page model's listener (once; the
// program and every editor call it before pages are drawn).
void InstallPictureTeller();

}  // namespace ac
