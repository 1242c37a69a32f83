#pragma once
// CFrameSubViewMask: the frame panel's mask page. A group box of the mask
// catalogue's groups and its last entry "枠線" (outline); for a group the mask
// list and the turn and mirror buttons, for the outline the line style box,
// inside and outside, the colour (button and typed "#RRGGBB"), width and
// spacing. Choices go to the selected photo, the current spread or every
// page, as the frame panel's check boxes say. CImageCombobox is the line
// style box with a picture per item.
#include "panels/MaskPanelLogic.h"
#include "panels/ThumbCells.h"
#include "services/catalog/Catalog.h"
#include "ui/skin/SkinView.h"

#include <QComboBox>

#include <functional>
#include <vector>

class CxSkinButton;
class CFrameMaskListCtrl;
class QLineEdit;
class QSlider;
class QLabel;

class CImageCombobox : public QComboBox {
public:
  explicit CImageCombobox(QWidget* parent);
  // An item of at most 23 characters with its pictures (0 = none; selected 0 = the same).
  int AddItem(const QString& text, int picture, int selectedPicture);
  struct ComboData {
    QString text;
    int picture = 0;
    int selectedPicture = 0;
  };
  const std::vector<ComboData>& Items() const { return m_items; }

private:
  std::vector<ComboData> m_items;
};

class CFrameSubViewMask : public CxSkinView {
  Q_OBJECT
public:
  // editor: the editor's mask commands; scope: the frame panel's check boxes
  // ("全ページに適用", "見開きに適用"). Both stay the caller's.
  CFrameSubViewMask(QWidget* parent, ac::IMaskPanelEditor* editor, std::function<ac::ApplyScope()> scope);
  ~CFrameSubViewMask() override;

  // Loads the mask catalogue once (the service's when online, else the copy
  // in data folder 12) and shows its groups. 1 always.
  int GetMaskData(bool online, const QString& urlMask);
  // The catalogue's groups; the
  // group box gets their titles and "枠線" last.
  void SetMaskGroups(std::vector<ST_XML_MASK_GROUP> groups);
  // Shows group index in the list (stops the list's worker first).
  void SetMaskImageList(int group);
  // Panel positions: side column (1) or bottom row (0).
  void SetPanelLayout(int sideColumn);
  void RecalcLayout();
  void UpdateControlState();
  // The frame panel copies the selected photo's outline in.
  void SetLineInfo(const ac::OutlineValues& values);
  ac::OutlineValues Outline() const;

  // Handlers, public for the frame panel and the tests.
  void OnUserSetMask(const ac::MaskItem& item);
  void OnTurnButton(int id);        // 1150, 1151, 1152
  void OnColourEntered();           // Enter in 1157
  void OnNumberEntered(bool width); // Enter in 1207 / 1212
  void OnSlider(bool width, bool finished);
  void OnResetButton(bool width);
  void SetOutline(bool record);

  CFrameMaskListCtrl* MaskList() const { return m_pList; }
  QComboBox* GroupBox() const { return m_pGroup; }
  CImageCombobox* LineStyleBox() const { return m_pLineStyle; }
  QLineEdit* ColourEdit() const { return m_pColour; }
  QLineEdit* WidthEdit() const { return m_pWidthEdit; }
  QSlider* WidthSlider() const { return m_pWidth; }
  QWidget* Control(int id) const;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void OnDraw(QPainter& painter) override;

private:
  bool IsOutlinePage() const;
  bool m_bGroupsLoaded = false;

  ac::IMaskPanelEditor* m_pEditor;
  std::function<ac::ApplyScope()> m_scope;
  std::vector<ST_XML_MASK_GROUP> m_groups;
  int m_nSide = 1;
  int m_nLastMask = 0;
  int m_linePos = 0;
  COLORREF m_lineColor = 0x8186F4;
  float m_lineDepth = 10.0f;
  float m_linePadding = 20.0f;
  QComboBox* m_pGroup = nullptr;
  CFrameMaskListCtrl* m_pList = nullptr;
  CxSkinButton* m_pRotate = nullptr;
  CxSkinButton* m_pFlipH = nullptr;
  CxSkinButton* m_pFlipV = nullptr;
  CImageCombobox* m_pLineStyle = nullptr;
  CxSkinButton* m_pOutside = nullptr;
  CxSkinButton* m_pInside = nullptr;
  CxSkinButton* m_pColourButton = nullptr;
  QLineEdit* m_pColour = nullptr;
  QSlider* m_pWidth = nullptr;
  QLineEdit* m_pWidthEdit = nullptr;
  CxSkinButton* m_pWidthReset = nullptr;
  QSlider* m_pSpacing = nullptr;
  QLineEdit* m_pSpacingEdit = nullptr;
  CxSkinButton* m_pSpacingReset = nullptr;
  QLabel* m_pColourLabel = nullptr;
  QLabel* m_pWidthLabel = nullptr;
  QLabel* m_pSpacingLabel = nullptr;
};
