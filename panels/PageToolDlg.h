#pragma once
// CPageToolDlg: the speech-bubble palette under the dock's Page button with
// two buttons that act on the spread under edit: swap its halves and mirror
// it. Its shape follows its picture's alpha, mirrored when it stands above
// the button.
#include "panels/ToolWindow.h"
#include "panels/ToolWindowCore.h"

class CxSkinButton;

class CPageToolDlg : public CToolWindow {
  Q_OBJECT
public:
  explicit CPageToolDlg(QWidget* parent, ac::IToolWindowEditor* editor = nullptr);

  void SetEditor(ac::IToolWindowEditor* editor) { m_pEditor = editor; }
  // Mode 5 shows the window at the screen point (above: it stands above the
  // dock's button, its shape mirrored); any other mode hides it.
  void ShowPageTool(bool above, int mode, int x, int y);
  bool Above() const { return m_bAbove; }
  CxSkinButton* ExchangeButton() const { return m_btnExchange; }
  CxSkinButton* ReverseButton() const { return m_btnReverse; }

private:
  ac::NoToolWindowEditor m_NullEditor;
  ac::IToolWindowEditor* m_pEditor;
  bool m_bAbove = false;
  CxSkinButton* m_btnExchange = nullptr;  // 1197
  CxSkinButton* m_btnReverse = nullptr;   // 1198
};
