#pragma once
// The editor window as the mouse editing (editor/MouseEdit) sees it
// (ac::IMouseHost): cursors, the hold timer of a press, repaints (only the
// dragged object's old and new places during a move), the hover tips, the
// tip under the page, moving the frameless main window, the drag-out of an
// object, the in-place text editor and the panels that follow the
// selection. It is made before the session that holds the mouse and reaches
// the rest through the view's parts (keepsake/EditViewParts.h).
#include "editor/MouseEdit.h"

#include <QString>

class IEditViewParts;
class QTimer;

class CEditViewMouseHost : public ac::IMouseHost {
public:
  explicit CEditViewMouseHost(IEditViewParts* view);

  QTimer* HoldTimer() const { return m_holdTimer; }
  // The last hover tip shown (empty when none).
  QString HitTip() const { return m_tip; }

  void SetCursorRes(int resource) override;
  void SetCursorShape(Qt::CursorShape shape) override;
  void SetBusyCursor() override;
  void StartHoldTimer(int ms) override;
  void Repaint() override;
  void RepaintRect(const RECT& rc) override;
  void ShowHitTip(int code, POINT client) override;
  void HideObjectTools() override;
  void ShowQRCodeTool(int show) override;
  int MeasureText(CTextObj* text, int pageKind, const RECT& limit, RECT* extent) override;
  bool HitPageGuideClose(POINT client) const override;
  void ClosePageGuide() override;
  void DragMainWindow() override;
  int ScreenHeight() const override;
  void ZoomChanged() override;
  bool TrackDragOut(POINT client, bool ctrl) override;
  bool DropObject(POINT client, bool ctrl, POINT offset) override;
  void UpdateFramePanel() override;
  void UpdateUseCount() override;
  void ShowBackgroundPanel(bool leftHalf) override;
  void ShowTextEditPanel(int show, int title) override;
  void OpenTextEditor(CTextObj* text, bool title) override;
  void OpenNewTextEditor(const RECT& client) override;
  void PhotoSelect(CImageObj* frame) override;

private:
  IEditViewParts* m_view;
  QTimer* m_holdTimer;
  QString m_tip;
  int m_tipCode = 0;
};
