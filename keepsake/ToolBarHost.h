#pragma once
// What the tool bar does to the program: the main window, the outer view, the
// panels and the album editor behind the widget-free interface of panels/.
#include "panels/MainControlCore.h"

class CMainFrame;
class CMainControlView;
class CKeepsakeEditView;
class CKeepsakeView;

class CMainToolBarHost : public ac::IToolBarHost {
public:
  CMainToolBarHost(CMainFrame* frame, CMainControlView* toolBar);

  // ---- IToolBarHost ----
  int Ask(const QString& text, unsigned style) override;
  void Tell(const QString& text, unsigned style) override;
  bool Online() const override;
  bool BookOpen() const override;
  void SetBookOpen(bool open) override;
  ac::BookParams Params() const override;
  void SetParams(const ac::BookParams& params) override;
  bool PcidMode() const override;
  // The outer view's price list; the parameters' refresh; the book switched
  // to another type (BookResize) and the theme (ThemeApply).
  void GetPriceInfo() override;
  bool HasPriceKinds() const override;
  int GetCoverKid() const override;
  void LeatherCoverUseCheck() override;
  void UpdateDefaultParam() override;
  bool ReplaceBookData(unsigned maximum, int bookType, int coverType, QChar letter, const QString& coverName,
                       int colorId) override;
  void LoadTheme(const QString& albumReference) override;
  bool RunBookChooser(ac::BookChoice& choice) override;
  int GetBookMaximumCount(unsigned* maximum, int bookType, QChar letter) override;
  void ClearBookData() override;
  bool LoadDefaultData(unsigned maximum, int bookType, int coverType, QChar letter, const QString& coverName) override;
  bool EditorExists() const override;
  bool Modified() const override;
  void SetModified(bool modified) override;
  void ResetMouseMode() override;
  void ReleaseSelect() override;
  int SaveUserData() override;
  // The open road of the editor (Ctrl+O's): 1 when other work was opened.
  int LoadXML() override;
  void RemoveAllActions() override;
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
  bool SwitchView(int panel) override;
  int CurrentSubView() const override;
  void HideSubViewPane() override;
  void PinPagePanel() override;
  // Timers of existing panels: layout 2 (its templates for the book type),
  // photo selection 5 (every use count back to 0), background 1 (its
  // catalogue for the book type). A panel not made yet loads when first shown.
  void ArmPanelTimer(int panel, int timer) override;
  // The selection panel's "used" badges counted again from the album.
  void RecountUseCounts() override;
  // The once-only balloon tip of a panel.
  void ShowPanelTip(int panel) override;
  void SetControlState(bool empty) override;
  void CheckRadio(int id) override;
  void RecalcLayout() override;
  bool RunGallery(QString* chosenReference) override;
  void ShowHelp(const QString& url) override;

private:
  CKeepsakeView* Outer() const;
  CKeepsakeEditView* Edit() const;
  int OverlayHeight() const;

  CMainFrame* m_pFrame;
  CMainControlView* m_pToolBar;
};
