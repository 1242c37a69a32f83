/*
 * Logs each notice and passes it on the caller's thread to one atomically held listener.
 */
#include "services/core/Notices.h"

#include "platform/Log.h"

#include <atomic>

namespace ac {

namespace {
std::atomic<INoticeListener*> g_listener{nullptr};
}  // namespace

void SetNoticeListener(INoticeListener* listener) { g_listener.store(listener); }

INoticeListener* NoticeListener() { return g_listener.load(); }

void ReportNotice(const QString& text, unsigned style) {
  AC_LOG("notice : %s", text);
  // One load, so the null test and the call use the same pointer.
  INoticeListener* listener = g_listener.load();
  if (!listener) {
    AC_LOG("no notice listener: not told");
    return;
  }
  listener->OnNotice(text, style);
}

}  // namespace ac
