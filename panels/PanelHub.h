#pragma once
// The editing panels as the main window holds them: each panel is made by
// its index and told what the editor reports (thumbnails, the order summary,
// the selection, use counts); the main window hands each panel its own
// commands on the editor (keepsake/PanelWiring). The main window owns the
// panels' windows; the hub only finds them.
#include "editor/EditorQueries.h"
#include "editor/PanelNotify.h"
#include "panels/PanelIndex.h"
#include "services/catalog/Catalog.h"

#include <QWidget>

#include <functional>

namespace ac {

// Makes the panel of an index (null for an index that names no panel).
QWidget* CreatePanel(int index, QWidget* parent);
// What a panel does each time it is shown (the panel switch's timers).
void OnPanelShown(QWidget* panel);

class PanelHub : public IPanelNotify {
public:
  // panelAt(index) gives the panel of an index when it exists, else null.
  explicit PanelHub(std::function<QWidget*(int)> panelAt) : m_panelAt(std::move(panelAt)) {}
  // What the hub reads of the editor to size and fill the panels (null: no editor).
  void SetEditorQueries(const IEditorQueries* editor) { m_pEditor = editor; }
  // The outer view's price list (not owned; null: none loaded).
  void SetPriceKinds(const PriceKindList* kinds) { m_pPriceKinds = kinds; }

  void SetPageThumb(int index, const QImage& image, bool insert) override;
  void RemovePageThumb(int index) override;
  void SelectPageThumb(int index) override;
  bool RebuildPageStrip() override;
  void UpdatePageInfo() override;
  void SetAdjust(CImageObj* obj) override;
  void SetLineInfo(CImageObj* obj) override;
  void ShowPhotoValues(CImageObj* obj) override;
  void UpdateUseCount(const CObjControl* obj, bool add) override;
  void RecountUseCounts() override;
  void RefreshRecentlyList() override;
  void ShowBackgroundPanel(bool leftHalf) override;

  // Another book stands: every panel made that depends on the book (an
  // ac::IBookPanel) is handed the editor's book; a panel made later loads
  // for the book it finds when first shown.
  void SetBook();
  // The page panel's pin box checked (the page column is pinned open).
  void PinPagePanel();

  // switchView shows a panel by its index in the panel slot with its tool-bar
  // radio checked (the main window's panel switch): the text panel for a
  // text, the photo editing panel for a photo carrying the face warning.
  void SetSwitchView(std::function<QWidget*(int)> switchView) { m_switchView = std::move(switchView); }
  bool ShowTextPanel(bool spineTitle, bool editorOpen) override;
  void FollowEndedTextEdit(bool spineTitle) override;
  void EnableTextControls(int on) override;
  void ClearTextPanel() override;
  std::optional<TextAttributes> TextPanelAttributes() const override;

private:
  template <class Panel>
  Panel* panel(int index) const;
  // The text panel's buttons for the selection and the editor's state; the
  // panel switched to first when show is set. false when it is not there.
  bool FollowText(bool spineTitle, bool editorOpen, bool show);

  std::function<QWidget*(int)> m_panelAt;
  const IEditorQueries* m_pEditor = nullptr;
  const PriceKindList* m_pPriceKinds = nullptr;
  std::function<QWidget*(int)> m_switchView;
};

}  // namespace ac
