#pragma once
// The pictures the art generator drew at build time from the art lists,
// compiled into this library under :/art-generated.

namespace ac {

// Registers the drawn pictures' resource file (once; safe from any thread).
// The art registry calls it before it looks a drawn picture up.
void InitGeneratedArt();

}  // namespace ac
