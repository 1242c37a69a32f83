/*
 * Passes commands from the tool windows into the editor view's session, and requests to show or
 * hide a tool window out to the frame, with rectangles first turned into screen coordinates. The
 * constructor hooks the link into the view and its dock palette, and the destructor takes it out
 * again. The view sits in a QPointer that is tested before use, so a call after its destruction
 * does nothing or falls back. The frame is a plain pointer and has to outlive the calls made
 * through the link.
 */
#include "keepsake/ToolWindowLink.h"

#include "editor/PageMirror.h"
#include "keepsake/DockDlg.h"
#include "keepsake/EditToolWindows.h"
#include "keepsake/KeepsakeEditView.h"
#include "panels/QRCodeToolDlg.h"
#include "panels/SnapToolDlg.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>

namespace ac {

// RECT's right and bottom lie just outside, so plain differences give the size: client (10, 20,
// 110, 70) with origin (300, 200) becomes x 310, y 220, 100 wide, 50 high.
QRect ClientRectOnScreen(const RECT& client, QPoint origin) {
  return QRect(origin.x() + client.left, origin.y() + client.top, client.right - client.left,
               client.bottom - client.top);
}

QRect WidgetOnScreen(const QWidget* widget) {
  if (!widget) return {};
  return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

}  // namespace ac

namespace {

// Showing or hiding a tool window gives the keyboard focus back to the
// window and the widget that had it.
class KeepFocus {
public:
  // Focus is recorded on construction, so the guard must be declared before the frame call that
  // may move it; the destructor then runs on early returns too.
  KeepFocus() : m_pActive(QApplication::activeWindow()), m_pFocus(QApplication::focusWidget()) {}
  ~KeepFocus() {
    // The window comes first, because a widget's focus takes effect only in the active window. A
    // window or widget deleted meanwhile reads as null and is skipped.
    if (m_pActive && QApplication::activeWindow() != m_pActive) m_pActive->activateWindow();
    if (m_pFocus && QApplication::focusWidget() != m_pFocus) m_pFocus->setFocus();
  }
  KeepFocus(const KeepFocus&) = delete;
  KeepFocus& operator=(const KeepFocus&) = delete;

private:
  QPointer<QWidget> m_pActive;
  QPointer<QWidget> m_pFocus;
};

}  // namespace

CToolWindowLink::CToolWindowLink(ac::IToolWindowFrame* frame, CKeepsakeEditView* view) : m_pFrame(frame), m_pView(view) {
  if (!view) return;
  view->SetToolWindowLink(this);
  // The dock palette's Page and Snap buttons.
  if (CDockDlg* dock = view->Dock()) {
    // Both lambdas capture this, so they must not stay in a dock that outlives the link.
    dock->m_showPageTool = [this](bool show) { ShowPageTool(show ? 5 : 0); };
    dock->m_showSnapTool = [this](bool show) { ShowSnapTool(show ? 5 : 0); };
  }
}

CToolWindowLink::~CToolWindowLink() {
  // When the view died first the pointer is null and there is nothing left to unhook.
  if (!m_pView) return;
  m_pView->SetToolWindowLink(nullptr);
  if (CDockDlg* dock = m_pView->Dock()) {
    dock->m_showPageTool = nullptr;
    dock->m_showSnapTool = nullptr;
  }
}

// ---- what the tool windows ask of the editor ------------------------------------------------

void CToolWindowLink::ExchangePage() {
  if (m_pView) m_pView->Session().OnPageCommand(ac::kCmdExchangePage);
}

void CToolWindowLink::ReversePage() {
  if (m_pView) m_pView->Session().OnPageCommand(ac::kCmdReversePage);
}

void CToolWindowLink::AddQRCode(const QString& address) {
  if (m_pView) m_pView->Session().AddQRCode(address);
}

void CToolWindowLink::ModifyQRCode(const QString& address) {
  if (m_pView) m_pView->Session().ModifyQRCode(address);
}

void CToolWindowLink::DeleteQRCode() {
  if (m_pView) m_pView->Session().DeleteQRCode();
}

void CToolWindowLink::ReleaseSelect() {
  if (!m_pView) return;
  // Also hides the text panel's editing, the snap tool and the QR tool.
  m_pView->Session().ReleaseSelect();
  m_pView->update();
}

ac::SnapSettings CToolWindowLink::Snap() const {
  return m_pView ? m_pView->Session().Mouse().Snap() : ac::ReadSnapSettings();
}

void CToolWindowLink::SetSnap(const ac::SnapSettings& state) {
  if (!m_pView) return;
  ac::SnapSettings snap = state;
  // Only the step is brought into range; the other settings pass as given.
  snap.nSnapValue = ac::ClampSnapStep(state.nSnapValue);
  m_pView->Session().Mouse().SetSnap(snap);
  m_pView->update();
}

void CToolWindowLink::HideSnapTool() {
  if (m_pView) m_pView->ShowSnapTool(0);
}

void CToolWindowLink::Invalidate() {
  if (m_pView) m_pView->update();
}

// ---- what the editor asks of the tool windows ---------------------------------------------

void CToolWindowLink::ShowQRCodeTool(int show, const QString& url, bool modify, const RECT& clientFrame) {
  if (!m_pFrame || !m_pView) return;
  KeepFocus focus;
  if (show != 5) {
    // The window keeps no address of an object that is no longer selected.
    if (CQRCodeToolDlg* qr = m_pFrame->QRCodeToolDlg()) qr->SetQRCodeData(0, QString());
    m_pFrame->ShowQRCodeToolDlg(0, {}, 0, {});
    return;
  }
  const QRect object = ac::ClientRectOnScreen(clientFrame, m_pView->mapToGlobal(QPoint(0, 0)));
  m_pFrame->ShowQRCodeToolDlg(5, object, modify ? 1 : 0, url);
}

void CToolWindowLink::ShowPageTool(int show) {
  if (!m_pFrame || !m_pView) return;
  CDockDlg* dock = m_pView->Dock();
  KeepFocus focus;
  // Without a dock there is no button to hang the window from, so a request to show it hides it
  // instead.
  if (show != 5 || !dock) {
    m_pFrame->ShowPageToolDlg(0, {});
    return;
  }
  m_pFrame->ShowPageToolDlg(5, ac::WidgetOnScreen(dock->m_btnPage));
}

void CToolWindowLink::ShowSnapTool(int show) {
  if (!m_pFrame || !m_pView) return;
  CDockDlg* dock = m_pView->Dock();
  KeepFocus focus;
  if (show != 5 || !dock) {
    m_pFrame->ShowSnapToolDlg(0, {}, 0, 0);
    return;
  }
  const QRect row = ac::WidgetOnScreen(dock);
  // QRect::bottom() is the last row inside, so one is added for the edge below: top 500 and height
  // 40 give 539, and 540 is passed.
  m_pFrame->ShowSnapToolDlg(5, ac::WidgetOnScreen(dock->m_btnSnap), row.top(), row.bottom() + 1);
}

void CToolWindowLink::SetBusy(bool busy) {
  if (m_pFrame) m_pFrame->SetBusy(busy);
}
