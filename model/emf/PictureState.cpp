/*
 * Passes picture verdicts to two registered receivers, a keeper and then a listener, after logging
 * each one. PictureNamed objects form a per-thread chain of path and name pairs, from which the
 * listener's reports get missing names.
 */
#include "model/emf/PictureState.h"

#include "platform/Log.h"

#include <atomic>

namespace ac {

namespace {

std::atomic<IPictureStateListener*> g_listener{nullptr};
std::atomic<IPictureStateListener*> g_keeper{nullptr};
// The innermost name standing on this thread.
thread_local const PictureNamed* g_named = nullptr;

}  // namespace

void SetPictureStateListener(IPictureStateListener* listener) { g_listener.store(listener); }

IPictureStateListener* PictureStateListener() { return g_listener.load(); }

void SetPictureStateKeeper(IPictureStateListener* keeper) { g_keeper.store(keeper); }

void ReportPictureStates(const std::vector<PictureReport>& reports) {
  if (reports.empty()) return;
  for (const PictureReport& r : reports) AC_LOG("picture %s : %s", PictureStateWord(r.state), r.path);
  // The keeper gets the reports as they came, before names are filled in, and even when no
  // listener is set.
  if (IPictureStateListener* keeper = g_keeper.load()) keeper->OnPictureStates(reports);
  IPictureStateListener* listener = g_listener.load();
  if (!listener) {
    AC_LOG("no picture state listener: %d picture(s) not told", int(reports.size()));
    return;
  }
  std::vector<PictureReport> named = reports;
  for (PictureReport& r : named) {
    // Runs from the innermost name outwards and stops at the first match, so an inner name wins.
    for (const PictureNamed* n = g_named; n && r.name.isEmpty(); n = n->m_outer)
      if (n->m_path == r.path) r.name = n->m_name;
  }
  listener->OnPictureStates(named);
}

PictureNamed::PictureNamed(const QString& path, const QString& name) : m_outer(g_named), m_path(path), m_name(name) {
  g_named = this;
}

// Restores the outer name, so these objects must end in reverse order on the thread that made
// them.
PictureNamed::~PictureNamed() { g_named = m_outer; }

void ReportPictureState(const PictureReport& report) { ReportPictureStates({report}); }

}  // namespace ac
