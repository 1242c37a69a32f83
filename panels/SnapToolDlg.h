#pragma once
// CSnapToolDlg: the picture-shaped window under the dock's Snap button with
// the grid switch, the grid step and the three snapping switches. Each
// switch changes the editor's snap state at once and is stored in the
// settings file (section "CSnapToolDlg"); the step is not stored.
#include "panels/ToolWindow.h"
#include "panels/ToolWindowCore.h"

#include <QPointer>

class CxSkinButton;
class QLineEdit;

class CSnapToolDlg : public CToolWindow {
  Q_OBJECT
public:
  explicit CSnapToolDlg(QWidget* parent, ac::IToolWindowEditor* editor = nullptr);

  void SetEditor(ac::IToolWindowEditor* editor) { m_pEditor = editor ? editor : &m_NullEditor; }
  // Before showing: the editor's step into the field.
  void SetStep(int step);
  int Step() const { return m_nSnapValue; }
  // Shows the window under the dock's button row, inside the work area.
  void ShowUnderDock(const QRect& snapButton, int rowTop, int rowBottom, const QRect& workArea);

  // Where the keys go that reach the window while its step field does not
  // have the focus (the editor view).
  void SetKeyTarget(QWidget* target) { m_pKeyTarget = target; }

  CxSkinButton* Check(int control) const;
  QLineEdit* StepEdit() const { return m_edtStep; }

protected:
  QRect CloseMark() const override { return ac::ToolCloseMark(width()); }
  void OnCloseMark() override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  void OnCheck(int control);
  void OnStepChanged(const QString& text);
  bool ForwardKey(QKeyEvent* event);
  QPointer<QWidget> m_pKeyTarget;

  ac::NoToolWindowEditor m_NullEditor;
  ac::IToolWindowEditor* m_pEditor;
  int m_nSnapValue = 10;
  QLineEdit* m_edtStep = nullptr;  // 545
  CxSkinButton* m_chkGrid = nullptr;
  CxSkinButton* m_chkDot = nullptr;
  CxSkinButton* m_chkObject = nullptr;
  CxSkinButton* m_chkGuide = nullptr;
};
