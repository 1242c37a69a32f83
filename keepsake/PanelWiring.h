#pragma once
// What the main window hands the panels: each panel its own commands on the
// editor session, the selection panel's photo list its way into the editor,
// the frame panel its mask page over the editor's masks, and the selection
// panel's timers after the photo picker.
#include <functional>

class QWidget;
struct ST_DEFAULT_PARAM;

namespace ac {

class EditSession;
class IMaskPanelEditor;
class IPhotoPlacer;

// What the frame panel's mask page works on: the editor's masks, and the
// parameters that name the masks' address.
struct FrameMaskSource {
  IMaskPanelEditor* masks = nullptr;
  const ST_DEFAULT_PARAM* param = nullptr;
};

// Hands a panel of panels/ the session's commands for that panel (its
// interface of editor/*Commands.h); null: no editor. The background panel
// loads its catalogue when it first gets an editor with parameters. Any
// other widget is left alone.
void SetPanelEditCommands(QWidget* panel, EditSession* session);
// The selection panel's photo list places its photos through the editor's
// placer (any other panel is left alone; null: no placer).
void WirePhotoPanel(QWidget* panel, IPhotoPlacer* placer);
// Gives the frame panel its mask page maker: the page reaches the masks that
// source() gives when the page is made. Until then, or when it gives none,
// the panel keeps its empty page (any other panel is left alone).
void WireFramePanel(QWidget* panel, std::function<FrameMaskSource()> source);
// Arms timer id (2 local folder, 3 shared album, 4 service materials) on the selection panel.
void ArmPhotoPanelTimer(QWidget* panel, int id);

}  // namespace ac
