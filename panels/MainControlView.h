#pragma once
// CMainControlView: the tool bar across the top of the main window. Fifteen
// picture buttons (Book, Load, Template, six panel radios, preview, Undo,
// Redo, help, Save, order) placed by the layout pass; their flows live in
// panels/MainControlCore and reach the program through an IToolBarHost that
// the main window supplies.
#include "panels/MainControlCore.h"
#include "ui/skin/SkinView.h"

#include <map>

class CxSkinButton;

class CMainControlView : public CxSkinView {
  Q_OBJECT
public:
  explicit CMainControlView(QWidget* parent = nullptr);
  ~CMainControlView() override;

  // Not owned; null: no program behind the tool bar (its clicks are logged and ignored).
  void SetHost(ac::IToolBarHost* host);
  ac::IToolBarHost* Host() const { return m_pHost; }

  // Empty state (no book yet) or open-book state.
  void SetControlState(int empty);
  // The order button alone as the book stands now (empty: no book yet); every
  // other button stays as the editor left it.
  void UpdateOrderButton(int empty);
  void RecalcLayout();
  CxSkinButton* Button(int id) const;
  // Checks the radio of a panel (0: unchecks every panel radio).
  void CheckRadio(int id);
  // The editor's Undo and Redo buttons.
  void EnableUndoRedo(bool undo, bool redo);

  int OnBnClickedButtonBook(int newBook);
  void OnBnClickedButtonLoad();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void OnDraw(QPainter& painter) override;
  bool event(QEvent* event) override;

private:
  void OnInitialUpdate();
  void OnClicked(int id);

  ac::IToolBarHost* m_pHost = nullptr;
  std::map<int, CxSkinButton*> m_Buttons;
  CxSkinButton* m_pPageRadio = nullptr;  // 1124, hidden
};
