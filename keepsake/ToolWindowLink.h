#pragma once
// The floating tool windows (page, QR code, snap) joined to the album editor
// view: the windows act on the editor through ac::IToolWindowEditor, and the
// editor shows, moves and hides them as its selection changes (IEditorHost's
// tool-window calls). The main frame owns the link and places the windows:
// the page and snap tools next to the dock palette's buttons, the QR tool
// beside the selected object (all in screen coordinates).
#include "panels/ToolWindowCore.h"
#include "platform/Rect.h"

#include <QPointer>
#include <QRect>
#include <QString>

class CMainFrame;
class CKeepsakeEditView;
class QWidget;

namespace ac {
// A rectangle of the editor's client area on the screen, the client area's
// top-left corner being at origin.
QRect ClientRectOnScreen(const RECT& client, QPoint origin);
// A widget's rectangle on the screen (empty for none).
QRect WidgetOnScreen(const QWidget* widget);
}  // namespace ac

class CToolWindowLink : public ac::IToolWindowEditor {
public:
  CToolWindowLink(CMainFrame* frame, CKeepsakeEditView* view);
  ~CToolWindowLink() override;
  CToolWindowLink(const CToolWindowLink&) = delete;
  CToolWindowLink& operator=(const CToolWindowLink&) = delete;

  // ---- what the tool windows ask of the editor ----
  void ExchangePage() override;
  void ReversePage() override;
  void AddQRCode(const QString& address) override;
  void ModifyQRCode(const QString& address) override;
  void DeleteQRCode() override;
  void ReleaseSelect() override;
  ac::SnapSettings Snap() const override;
  void SetSnap(const ac::SnapSettings& state) override;
  void HideSnapTool() override;
  void Invalidate() override;

  // ---- what the editor asks of the tool windows (show 5 shows, others hide) ----
  void ShowQRCodeTool(int show, const QString& url, bool modify, const RECT& clientFrame);
  void ShowPageTool(int show);
  void ShowSnapTool(int show);
  // The main frame's busy flag: mouse input to the program is dropped while set.
  void SetBusy(bool busy);

private:
  CMainFrame* m_pFrame;
  QPointer<CKeepsakeEditView> m_pView;
};
