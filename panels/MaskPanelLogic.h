#pragma once
// The mask sub-panel's rules without widgets: the colour typed into its edit
// box, the typed width and spacing, which controls are enabled, and the
// editor calls the panel makes (IMaskPanelEditor, which the frame panel's
// host fills from the editor view).
#include "editor/Masks.h"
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

// What the panel asks of the editor.
class IMaskPanelEditor {
public:
  virtual ~IMaskPanelEditor() = default;
  virtual bool HasSelectedPhoto() const = 0;
  virtual int SelectedMaskIndex() const = 0;
  virtual void SetMask(int mask, const QString& type, const RECT& rc) = 0;
  virtual void SetMaskAll(bool allPages, int mask, const QString& type, const RECT& rc) = 0;
  virtual void RotateMask() = 0;
  virtual void FlipMaskH() = 0;
  virtual void FlipMaskV() = 0;
  virtual void SetOutline(bool record, const OutlineValues& values) = 0;  // the selected photo
  virtual void SetOutlineAll(bool record, bool allPages, const OutlineValues& values) = 0;
};

// The panel's editor over the editor state and its mask commands.
class MaskPanelEditor : public IMaskPanelEditor {
public:
  MaskPanelEditor(const EditorState& editor, MaskEditor& masks) : m_editor(editor), m_masks(masks) {}
  bool HasSelectedPhoto() const override { return m_editor.EditLayout() != nullptr; }
  int SelectedMaskIndex() const override {
    return m_editor.EditLayout() ? int(m_editor.EditLayout()->m_dwMaskIndex) : 0;
  }
  void SetMask(int mask, const QString& type, const RECT& rc) override { m_masks.SetMask(mask, type, rc); }
  void SetMaskAll(bool allPages, int mask, const QString& type, const RECT& rc) override {
    m_masks.SetMaskAll(allPages, mask, type, rc);
  }
  void RotateMask() override { m_masks.RotateMask(); }
  void FlipMaskH() override { m_masks.FlipMaskH(); }
  void FlipMaskV() override { m_masks.FlipMaskV(); }
  void SetOutline(bool record, const OutlineValues& values) override {
    m_masks.SetOutline(m_editor.EditLayout(), record, m_editor.EditCartItem(), true, values);
    m_editor.Host()->Invalidate();
  }
  void SetOutlineAll(bool record, bool allPages, const OutlineValues& values) override {
    m_masks.SetOutlineAll(record, allPages, values);
    m_editor.Host()->Invalidate();
  }

private:
  const EditorState& m_editor;
  MaskEditor& m_masks;
};

}  // namespace ac
