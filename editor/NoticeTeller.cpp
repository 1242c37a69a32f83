/*
 * Shows each notice in a message box on the application's thread.
 */
#include "editor/NoticeTeller.h"

#include "services/core/AppThread.h"

namespace ac {

void NoticeTeller::OnNotice(const QString& text, unsigned style) {
  // Text and style are captured by copy, since the box may be shown after the reporting call has
  // returned.
  RunOnAppThread([text, style] { ShowMessage(text, style); });
}

void InstallNoticeTeller() {
  static NoticeTeller teller;
  SetNoticeListener(&teller);
}

}  // namespace ac
