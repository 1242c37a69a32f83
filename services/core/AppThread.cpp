/*
 * Work is dropped when empty and run on the caller's thread when no application exists; otherwise
 * a queued call on the application object runs it later in that object's thread.
 */
#include "services/core/AppThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace ac {

void RunOnAppThread(std::function<void()> work) {
  if (!work) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    work();
    return;
  }
  PostToAppThread(std::move(work));
}

void PostToAppThread(std::function<void()> work) {
  if (!work) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    work();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace ac
