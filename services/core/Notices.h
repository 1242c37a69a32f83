#pragma once
// What a layer without windows has to tell the customer -- a settings or XML
// file that could not be kept, a reply that could not be stored, a work copy
// the disk had no room for, a web page no browser opened -- reported in the
// customer's words from whichever thread meets it. The editor fills in the
// listener and tells it on the application's thread; no report waits for the
// customer, so a worker never waits on the application's thread.
#include "platform/Prompter.h"

#include <QString>

namespace ac {

class INoticeListener {
public:
  virtual ~INoticeListener() = default;
  // Called on any thread; returns without waiting for the application's thread.
  virtual void OnNotice(const QString& text, unsigned style) = 0;
};

// The one listener of the run (not owned; null: none, the words are logged only).
void SetNoticeListener(INoticeListener* listener);
INoticeListener* NoticeListener();

// Logs the words and hands them to the listener.
void ReportNotice(const QString& text, unsigned style = MB_OK | MB_TOPMOST);

}  // namespace ac
