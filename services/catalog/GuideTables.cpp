/*
 * Publishes one shared pointer to the guide tables through an atomic, without owning them.
 */
#include "services/catalog/GuideTables.h"

#include <atomic>

namespace {
std::atomic<const CGuideTables*> g_appTables{nullptr};
}  // namespace

const CGuideTables* AppGuideTables() { return g_appTables.load(); }
void SetAppGuideTables(const CGuideTables* tables) { g_appTables.store(tables); }
