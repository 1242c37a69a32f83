#pragma once
// CQRCodeToolDlg: the picture-shaped window beside a selected QR-code object
// in which the user edits the code's web address, checks it in the browser,
// regenerates the code from it or deletes it. Esc only closes the window;
// deleting is the delete button's undoable editor step.
#include "panels/ToolWindow.h"
#include "panels/ToolWindowCore.h"

#include <functional>

class CxSkinButton;
class QLineEdit;

class CQRCodeToolDlg : public CToolWindow {
  Q_OBJECT
public:
  explicit CQRCodeToolDlg(QWidget* parent, ac::IToolWindowEditor* editor = nullptr);

  void SetEditor(ac::IToolWindowEditor* editor) { m_pEditor = editor ? editor : &m_NullEditor; }
  // Mode 1 changes the selected code, 0 adds a new one.
  void SetQRCodeData(int mode, const QString& address);
  // Shows the window 10 px right of the object (screen rectangle), inside the work area.
  void ShowForObject(const QRect& object, const QRect& workArea);

  int Mode() const { return m_nMode; }
  QString Address() const { return m_strURL; }
  QLineEdit* Edit() const { return m_edtURL; }
  CxSkinButton* ApplyButton() const { return m_btnApply; }
  CxSkinButton* DeleteButton() const { return m_btnDelete; }
  CxSkinButton* CheckButton() const { return m_btnCheck; }

  // Apply (IDOK): checks the address, then adds or regenerates the code.
  void OnOK();
  // Tests: opens an address in the browser (default: QDesktopServices).
  std::function<bool(const QString&)> m_openUrl;

protected:
  QRect CloseMark() const override { return ac::ToolCloseMark(width()); }
  void OnCloseMark() override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void OnDelete();
  void OnCheck();
  void OnEditChanged(const QString& text);

  ac::NoToolWindowEditor m_NullEditor;
  ac::IToolWindowEditor* m_pEditor;
  int m_nMode = 0;
  QString m_strURL;
  QLineEdit* m_edtURL = nullptr;       // 1115
  CxSkinButton* m_btnCheck = nullptr;  // 1116
  CxSkinButton* m_btnApply = nullptr;  // IDOK
  CxSkinButton* m_btnDelete = nullptr; // IDCANCEL
};
