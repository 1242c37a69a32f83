#pragma once
// The program-wide input-limit flag of the in-place text editor: while it is
// set, the editor takes only deleting and moving keys and the edit screen
// shows the warning picture. The editor view sets and clears it as a text
// grows past its area; the editing control and the painting read it.
// GUI thread only.
namespace ac {

void SetTextInputFull(bool full);
bool IsTextInputFull();

}  // namespace ac
