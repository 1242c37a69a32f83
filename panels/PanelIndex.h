#pragma once
// The indexes of the main window's editing panels: the panel switch, the
// panel slot and the tool bar's panel radios speak them (the radios 1125-1130
// stand for the layout to the text panel).
namespace ac {

enum PanelIndex : int {
  kPanelPage = 0,
  kPanelLayout,
  kPanelPhotoSelect,
  kPanelPhotoEdit,
  kPanelFrame,
  kPanelStamp,
  kPanelText,
  kPanelBg,
  kPanelCount
};

}  // namespace ac
