/*
 * Keeps one process-wide flag, cleared at start, behind two functions.
 */
#include "model/text/InputLimit.h"

namespace ac {
namespace {
bool g_textInputFull = false;
}

void SetTextInputFull(bool full) { g_textInputFull = full; }
bool IsTextInputFull() { return g_textInputFull; }

}  // namespace ac
