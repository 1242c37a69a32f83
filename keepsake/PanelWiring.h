#pragma once
// What the main window hands the panels beyond the editor's commands: the
// selection panel's photo list its way into the editor, the frame panel its
// mask page over the editor's masks, and the selection panel's timers after
// the photo picker.
#include <functional>

class CKeepsakeEditView;
class QWidget;

namespace ac {

// The selection panel's photo list places its photos through the editor
// (any other panel is left alone).
void WirePhotoPanel(QWidget* panel, CKeepsakeEditView* editor);
// Gives the frame panel its mask page maker: the page reaches the masks of
// the editor that editor() gives when the page is made. Until then, or when
// it gives none, the panel keeps its empty page (any other panel is left alone).
void WireFramePanel(QWidget* panel, std::function<CKeepsakeEditView*()> editor);
// Arms timer id (2 local folder, 3 shared album, 4 service materials) on the selection panel.
void ArmPhotoPanelTimer(QWidget* panel, int id);

}  // namespace ac
