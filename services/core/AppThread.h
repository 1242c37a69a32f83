#pragma once
// Work that belongs on the application's thread -- a message box, a listener
// of the windows -- handed there from whichever thread has it. A writer on a
// worker (a settings file, an XML file, the connectivity probe) must neither
// show a window itself nor wait for the customer to close one.
#include <functional>

namespace ac {

// Runs work at once on the application's thread (and where there is no
// application yet); from any other thread it is queued to the application's
// thread and this returns without waiting for it.
void RunOnAppThread(std::function<void()> work);
// Queues work on the application's thread from any thread, that thread
// included, to run once the event under way there has ended (where there is
// no application, at once): a message met while a window paints, or in
// the middle of a step, must not open its box inside that painting or step.
void PostToAppThread(std::function<void()> work);

}  // namespace ac
