#pragma once
// The mask sub-panel's rules without widgets: the colour typed into its edit
// box, the typed width and spacing, which controls are enabled, and the
// editor calls the panel makes go through ac::IMaskPanelEditor
// (editor/MaskCommands.h), which the frame panel's host fills from the
// editor view.
#include "editor/MaskCommands.h"
#include "services/catalog/Catalog.h"

#include <QString>

#include <optional>
#include <vector>

namespace ac {

// "#ff8800", "FF8800", "ff 88 00": upper-cased, blanks trimmed, only 0-9 and
// A-F kept; exactly six must remain. Nullopt otherwise (the panel shows 478).
std::optional<COLORREF> ParseColourText(const QString& text);
// "#%.2x%.2x%.2x" (red, green, blue); upper-case after a typed colour.
QString FormatColourText(COLORREF colour, bool upper = false);
// A typed width or spacing: a decimal number, held within the outline bounds.
std::optional<float> ParseOutlineNumber(const QString& text);

// The mask catalogue: from the service's address (urlMask) when online and
// the address is set, its copy then kept in localCopy; offline from that
// copy. An empty address online loads nothing. A catalogue without a group
// shows text 404 ("ERROR! GetMaskData").
std::vector<ST_XML_MASK_GROUP> LoadMaskGroups(bool online, const QString& urlMask, const QString& localCopy);

// Which controls of the panel are enabled.
struct MaskPanelState {
  bool maskButtons = false;  // turn and mirror (1150-1152)
  bool lineStyle = false;    // 1209
  bool position = false;     // 1205, 1206
  bool colour = false;       // 1026
  bool width = false;        // 1233
  bool spacing = false;      // 1234
  bool operator==(const MaskPanelState&) const = default;
};
// outlinePage: the group box shows "枠線"; lineStyle 0 none, 1 solid, 2 double.
MaskPanelState ControlState(bool outlinePage, int lineStyle);

// Where a mask or outline goes: the frame panel's check boxes.
enum class ApplyScope { Selected, Spread, AllPages };

}  // namespace ac
