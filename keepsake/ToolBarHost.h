#pragma once
// What the tool bar does to the program: the main window, the outer view, the
// panels and the album editor behind the widget-free interface of panels/.
// The main window that owns the host is reached through ac::IToolBarFrame.
#include "panels/MainControlCore.h"

class CMainControlView;
class CKeepsakeEditView;
class CKeepsakeView;
class QWidget;

namespace ac {

class PanelHub;

// What the tool bar's host asks of the main window: its panel slot (by
// ac::PanelIndex), the panels' hub and its tool windows.
class IToolBarFrame {
public:
  virtual ~IToolBarFrame() = default;
  // The panels move between the bottom row and the side column by book type.
  virtual void ChangePanelLayout(int bookType) = 0;
  // Shows the panel of an index (null when it is not shown).
  virtual QWidget* SwitchView(int index) = 0;
  // The panel of an index, made (hidden) when it is not yet; null when it cannot be.
  virtual QWidget* GetSubView(int index) = 0;
  // The panel shown (-1 none).
  virtual int CurrentSubView() const = 0;
  // What reaches the panels made (the book, the page panel's pin, the use counts).
  virtual PanelHub* Panels() const = 0;
  // Hides the panel pane; no panel is current afterwards.
  virtual void HideSubViewPaneForToolBar() = 0;
  // Widens (true) or narrows the page column.
  virtual void ShowPagePanel(bool show) = 0;
  // The once-only balloon tip of a panel, when it is shown.
  virtual void ShowToolTip(int index) = 0;
  // The QR-code and snap tool windows close (they follow the selection).
  virtual void HideObjectToolWindows() = 0;
};

}  // namespace ac

class CMainToolBarHost : public ac::IToolBarHost {
public:
  // frame: the main window; outer: the outer view with the album editor;
  // toolBar: the tool bar this host serves (its window sizes the dialogs).
  CMainToolBarHost(ac::IToolBarFrame* frame, CKeepsakeView* outer, CMainControlView* toolBar);

  // ---- IToolBarHost ----
  int Ask(const QString& text, unsigned style) override;
  void Tell(const QString& text, unsigned style) override;
  bool Online() const override;
  bool BookOpen() const override;
  ac::BookParams Params() const override;
  bool PcidMode() const override;
  // The outer view's price list; the editor's book roads (editor/BookRoads:
  // another product, a new book) and the theme (ThemeApply).
  QString GetPriceInfo() override;
  bool HasPriceKinds() const override;
  int GetCoverKid() const override;
  void LeatherCoverUseCheck() override;
  bool ChangeBook(const ac::BookProduct& product) override;
  bool NewBook(const ac::BookProduct& product) override;
  void LoadTheme(const QString& albumReference) override;
  bool RunBookChooser(ac::BookChoice& choice) override;
  ac::BookOffers SoldBooks() const override;
  int GetBookMaximumCount(unsigned* maximum, int bookType, QChar coverCode) override;
  bool EditorExists() const override;
  bool Modified() const override;
  bool CanUndo() const override;
  bool CanRedo() const override;
  void ResetMouseMode() override;
  void ReleaseSelect() override;
  int SaveUserData() override;
  // The open road of the editor (Ctrl+O's): 1 when other work was opened.
  int LoadXML() override;
  void UpdateUndoRedoButton() override;
  void Undo() override;
  void Redo() override;
  void Preview() override;
  void MakeBook() override;
  int GetPageCount() const override;
  void CheckMaxPage() override;
  // The font catalogue again (the text panel lists the reloaded table).
  void ReloadFonts(const QString& url) override;
  void ChangePanelLayout(int bookType) override;
  bool SwitchView(ac::PanelIndex panel) override;
  int CurrentSubView() const override;
  void HideSubViewPane() override;
  void PinPagePanel() override;
  // The book that stands handed to the panels made (ac::PanelHub::SetBook).
  // A panel not made yet loads when first shown.
  void SetBookOfPanels() override;
  // The selection panel's "used" badges counted again from the album.
  void RecountUseCounts() override;
  // The once-only balloon tip of a panel.
  void ShowPanelTip(ac::PanelIndex panel) override;
  void SetControlState(bool empty) override;
  void CheckRadio(int id) override;
  void RecalcLayout() override;
  bool RunGallery(QString* chosenReference) override;
  void ShowHelp(const QString& url) override;

private:
  CKeepsakeView* Outer() const;
  ac::PanelHub* Panels() const;
  CKeepsakeEditView* Edit() const;
  int OverlayHeight() const;

  ac::IToolBarFrame* m_pFrame;
  CKeepsakeView* m_pOuter;
  CMainControlView* m_pToolBar;
};
