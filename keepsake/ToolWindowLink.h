#pragma once
// The floating tool windows (page, QR code, snap) joined to the album editor
// view: the windows act on the editor through ac::IToolWindowEditor, and the
// editor shows, moves and hides them as its selection changes (IEditorHost's
// tool-window calls). The main frame owns the link and places the windows
// (ac::IToolWindowFrame): the page and snap tools next to the dock palette's
// buttons, the QR tool beside the selected object (all in screen coordinates).
#include "keepsake/ToolWindowShow.h"
#include "panels/ToolWindowCore.h"
#include "platform/Rect.h"

#include <QPointer>
#include <QRect>
#include <QString>

class CKeepsakeEditView;
class CQRCodeToolDlg;
class QWidget;

namespace ac {

// What the link asks of the window that owns the tool windows (the main
// frame). Mode 5 shows a tool window at its screen place, any other hides it.
class IToolWindowFrame {
public:
  virtual ~IToolWindowFrame() = default;
  // The page tool hangs under the dock's Page button.
  virtual void ShowPageToolDlg(int mode, const QRect& pageButton) = 0;
  // The QR tool stands beside the object; qrMode 1 changes the object's address.
  virtual void ShowQRCodeToolDlg(int mode, const QRect& object, int qrMode, const QString& address) = 0;
  // The snap tool hangs under the dock's button row.
  virtual void ShowSnapToolDlg(int mode, const QRect& snapButton, int rowTop, int rowBottom) = 0;
  virtual CQRCodeToolDlg* QRCodeToolDlg() const = 0;
  // The busy flag: while set, mouse input to the program is dropped.
  virtual void SetBusy(bool busy) = 0;
};

// A rectangle of the editor's client area on the screen, the client area's
// top-left corner being at origin.
QRect ClientRectOnScreen(const RECT& client, QPoint origin);
// A widget's rectangle on the screen (empty for none).
QRect WidgetOnScreen(const QWidget* widget);
}  // namespace ac

class CToolWindowLink : public ac::IToolWindowEditor, public ac::IToolWindowShow {
public:
  CToolWindowLink(ac::IToolWindowFrame* frame, CKeepsakeEditView* view);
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
  void ShowQRCodeTool(int show, const QString& url, bool modify, const RECT& clientFrame) override;
  void ShowPageTool(int show) override;
  void ShowSnapTool(int show) override;
  // The main frame's busy flag: mouse input to the program is dropped while set.
  void SetBusy(bool busy) override;

private:
  ac::IToolWindowFrame* m_pFrame;
  QPointer<CKeepsakeEditView> m_pView;
};
