// The editing session's state, writable, for tests and benchmarks that set up
// an album the windows cannot reach in a few steps (a page with a given
// layout, a selection, a zoom). The program reads the state only through
// EditSession::Editor() const.
#pragma once

#include "editor/EditSession.h"

namespace ac {

struct SessionSetUp {
  static EditorState& Editor(EditSession& session) { return session.m_Editor; }
};

namespace test {
inline EditorState& EditorOf(EditSession& session) { return SessionSetUp::Editor(session); }
}  // namespace test

}  // namespace ac
