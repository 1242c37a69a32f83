#pragma once
// The clip-art picker library (libClipshelf.so) as its host sees it: one
// exported C function and the event that tells the host which item the user
// clicked. A host loads the library (dlopen) and looks the function up by
// its name, "ShowClipArtDialog".
#include "clipshelf/ClipArtEvent.h"

class QWidget;

#define CLIPSHELF_EXPORT __attribute__((visibility("default")))

extern "C" {
// Shows the picker as a window of host (the owner that receives
// CSelectClipArtEvent) at the screen rectangle left, top, right, bottom,
// with the catalogue at catalogueUrl (UTF-8, an http or https address or a
// local file). Returns the picker, which lives until it is closed, or null
// when it could not be made (no address, a catalogue that cannot be loaded
// or read or that has no folder; the user has been told why). Call it on
// the GUI thread of a running QApplication.
CLIPSHELF_EXPORT QWidget* ShowClipArtDialog(QWidget* host, int left, int top, int right, int bottom,
                                            const char* catalogueUrl);
}
using ShowClipArtDialogFunc = QWidget* (*)(QWidget*, int, int, int, int, const char*);
