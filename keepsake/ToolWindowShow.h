#pragma once
// What the album editor view asks of its floating tool windows (page, QR code,
// snap): showing and hiding them as its selection changes, and the busy flag
// around an undo step. CToolWindowLink answers; the view holds it only
// through this, so the link may reach the view without the two including
// each other.
#include "platform/Rect.h"

#include <QString>

namespace ac {

class IToolWindowShow {
public:
  virtual ~IToolWindowShow() = default;
  // show 5 shows a tool window, any other value hides it.
  virtual void ShowQRCodeTool(int show, const QString& url, bool modify, const RECT& clientFrame) = 0;
  virtual void ShowPageTool(int show) = 0;
  virtual void ShowSnapTool(int show) = 0;
  // The main frame's busy flag: mouse input to the program is dropped while set.
  virtual void SetBusy(bool busy) = 0;
};

}  // namespace ac
