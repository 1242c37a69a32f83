#pragma once
// The program's one top-level window: caption-less, at least 1024 x 600,
// split by two fixed splitters into the caption bar, the tool bar, the panel
// row (or column), the outer view with the editor and the page column. It
// creates the editing panels on demand and swaps them into the panel slot,
// moves the slot between the bottom row and the side column by book type,
// runs the start-up timer of the outer view, guards mouse input while busy
// and applies the accelerator table. While the in-place text editor shows,
// the keys are its: a control that does not end the edit gives the focus
// back after its action, and so do a row chosen from a box's list, a click
// in a tool window and a window closing over it.
// It is the owner of the pieces below it: the outer view, the tool bar's
// host and the tool windows' link reach it through the small interfaces
// they declare (ac::IOuterViewFrame, ac::IToolBarFrame,
// ac::IToolWindowFrame), never through this class; the editing session asks
// it through ac::IMainWindowLink.
#include "editor/MainWindowLink.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/ToolBarHost.h"
#include "keepsake/ToolWindowLink.h"
#include "keepsake/shell/Accelerators.h"
#include "keepsake/shell/StartupChain.h"
#include "panels/PanelHub.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class CFixSplitterWnd;
class CTitleView;
class CEmptyView;
class CMainControlView;
class CPageToolDlg;
class CQRCodeToolDlg;
class CSnapToolDlg;

class CMainFrame : public QMainWindow,
                   public ac::IOuterViewFrame,
                   public ac::IToolBarFrame,
                   public ac::IToolWindowFrame,
                   public ac::IMainWindowLink {
public:
  // The panels' indexes are ac::PanelIndex; these are its names in the window.
  static constexpr ac::PanelIndex Page = ac::kPanelPage, Layout = ac::kPanelLayout,
                                  PhotoSelect = ac::kPanelPhotoSelect, PhotoEdit = ac::kPanelPhotoEdit,
                                  Frame = ac::kPanelFrame, Stamp = ac::kPanelStamp, TextEdit = ac::kPanelText,
                                  Bg = ac::kPanelBg, SubViewCount = ac::kPanelCount;
  static constexpr int kTitleHeight = 20;
  static constexpr int kToolBarHeight = 70;
  static constexpr int kPanelRowHeight = 106;
  static constexpr int kPanelColumnWidth = 198;
  static constexpr int kPageColumnWidth = 198;
  static constexpr int kPageStripWidth = 26;

  explicit CMainFrame(ac::StartupState* app);
  ~CMainFrame() override;

  // Sizes the window to the work area of its screen and shows it maximised.
  void ShowMaximisedOnWorkArea();
  // The program called forward (a second start): this window restored and
  // in front, with every window standing over it still over it and the one
  // that asks now active.
  void BringForward();

  QWidget* CreateSubView(int index);
  QWidget* GetSubView(int index) override;
  QWidget* SwitchView(int index) override;
  // The once-only balloon tip of a panel (page thumbnails, photo editing, stamps, backgrounds).
  void ShowToolTip(int index, QWidget* panel);
  // The panel of an index when it was made already, else null (never makes one).
  QWidget* ExistingSubView(int index) const {
    return index >= 0 && index < SubViewCount ? m_pSubViews[size_t(index)] : nullptr;
  }
  // The same for the panel of an index when it is shown.
  void ShowToolTip(int index) override;
  void ChangePanelLayout(int bookType) override;
  void SwapPanelLayout();
  void ShowSubViewPane(bool show);
  void ShowPagePanel(bool show) override;

  CKeepsakeView* KeepsakeView() const { return m_pKeepsakeView; }
  CTitleView* TitleView() const { return m_pTitleView; }
  CFixSplitterWnd* Splitter() const { return m_wndSplitter; }
  CFixSplitterWnd* SubSplitter() const { return m_wndSubSplitter; }
  int PanelLayout() const { return m_pApp ? m_pApp->m_nPanelLayout : 0; }
  int CurrentSubView() const override { return m_nCurSubView; }
  // The panels' hub: what the editor and the tool bar's host tell the panels made.
  ac::PanelHub* Panels() const override { return m_pPanelHub.get(); }

  // The busy flag: while set, mouse input to the program is dropped, but for
  // a message box or dialog the busy road opened (the modal window up then).
  void SetBusy(bool busy) override { m_bBusy = busy; }
  bool IsBusy() const { return m_bBusy; }
  // Who carries out an accelerator's command (the editor); null: no accelerators.
  void SetCommandHandler(std::function<void(int)> handler) { m_onCommand = std::move(handler); }
  ac::CAcceleratorTable& Accelerators() { return m_accel; }
  // The desktop ends the program (SIGTERM or SIGHUP: a logout, a shutdown),
  // asking nothing and answering nothing. At rest this window closes as by
  // its close box; unsaved work stays in the work folder for the next start's
  // offer, saved work leaves nothing to offer. A step under way finishes
  // first (2 s at most, none when the desktop insists); a box or dialog that
  // stands is never answered: the process ends under it (EndHere).
  enum class DesktopEndCall { Signal, StepBack };
  void EndForDesktop(DesktopEndCall call);
  // Tests: the start-up timer is not run.
  void StopStartupTimer() { m_initTimer.stop(); }
  bool InitDone() const { return m_bInitDone; }

  // ---- the tool bar and the floating tool windows ----
  CMainControlView* MainControlView() const override { return m_pToolBar; }
  CMainToolBarHost* ToolBarHost() const { return m_pToolBarHost.get(); }
  // Hides the panel pane; no panel is current afterwards.
  void HideSubViewPaneForToolBar() override;
  CPageToolDlg* PageToolDlg() const { return m_pPageToolDlg; }
  CQRCodeToolDlg* QRCodeToolDlg() const override { return m_pQRCodeToolDlg; }
  CSnapToolDlg* SnapToolDlg() const { return m_pSnapToolDlg; }
  CToolWindowLink* ToolWindowLink() const { return m_pToolWindowLink.get(); }
  // Mode 5 shows a tool window, any other hides it. The page tool hangs
  // under the dock's Page button, the QR tool stands beside the object, the
  // snap tool under the dock's button row (all in screen coordinates).
  void ShowPageToolDlg(int mode, const QRect& pageButton = {}) override;
  void ShowQRCodeToolDlg(int mode, const QRect& object = {}, int qrMode = 0, const QString& address = {}) override;
  void ShowSnapToolDlg(int mode, const QRect& snapButton = {}, int rowTop = 0, int rowBottom = 0) override;
  // The QR-code and snap tool windows close.
  void HideObjectToolWindows() override;

  // ---- what the editing session asks of the tool bar and the panes (ac::IMainWindowLink) ----
  void EnableUndoRedo(bool canUndo, bool canRedo) override;
  void EnableSave(bool enable) override;
  bool OrderButtonEnabled() override;
  void RunOpen() override;
  void ArmPhotoPanel(int timerId) override;
  // Another book stands: the tool bar's host takes the whole window to it
  // (ac::FollowStandingBook), the one answer of every road.
  void BookStands() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void OnInitTimer();
  // The process ends here for the desktop: the steps on threads of their own
  // stopped at a safe point, the book kept or cleared as at a close (inside a
  // step left as it stands), nothing unwound into the road waiting below.
  [[noreturn]] void EndHere(bool stepUnderWay);
  static QString SubViewClassName(int index);
  // Gives a panel the editor's commands and what it reads of the outer view.
  void WirePanel(QWidget* panel);
  // The page panel with the editor's thumbnail list, and the panel switch the
  // editor's selection asks for (MainFramePanels.cpp).
  QWidget* CreatePagePanel(QWidget* parent);
  // The panel the editor's selection asks for, its mode tab pressed. A row
  // the customer hid stays hidden: the panel is readied in it (made, put in
  // the slot, told it is up) and returned, and a click on a mode tab shows
  // the row (the pressed tab's panel is then the selection's). The row
  // shown, the panel is switched in as by SwitchView.
  QWidget* ShowPanelWithRadio(int index);
  // The panel of an index put in the panel slot, the slot laid out (shown
  // when the row is): null when it is refused (the layout panel on an end
  // paper, told to the customer) or cannot be made.
  QWidget* PutPanelInSlot(int index);
  // Whether an accelerator acts for the focused window (the page thumbnail list takes only its page commands).
  bool AcceleratorActsOn(QObject* focused, int command) const;

  ac::StartupState* m_pApp;
  CFixSplitterWnd* m_wndSplitter = nullptr;     // 4 rows
  CFixSplitterWnd* m_wndSubSplitter = nullptr;  // 1 row x 3 columns, in row 3
  CTitleView* m_pTitleView = nullptr;
  QWidget* m_pMainControlView = nullptr;
  CKeepsakeView* m_pKeepsakeView = nullptr;
  CEmptyView* m_pEmptyView = nullptr;
  std::array<QWidget*, SubViewCount> m_pSubViews{};
  int m_nCurSubView = -1;
  bool m_bRowHidden = false;  // the panel row (or column) hidden by its mode tab, until a mode tab shows it
  bool m_bBusy = false;
  bool m_bInitDone = false;
  bool m_bDesktopEnd = false;
  bool m_bEndingHere = false;
  QElapsedTimer m_desktopEndClock;
  QTimer m_initTimer;
  ac::CAcceleratorTable m_accel;
  std::function<void(int)> m_onCommand;
  // The editing panels' link with the editor.
  std::unique_ptr<ac::PanelHub> m_pPanelHub;
  // The tool bar and the floating tool windows.
  CMainControlView* m_pToolBar = nullptr;
  std::unique_ptr<CMainToolBarHost> m_pToolBarHost;
  CPageToolDlg* m_pPageToolDlg = nullptr;
  CQRCodeToolDlg* m_pQRCodeToolDlg = nullptr;
  CSnapToolDlg* m_pSnapToolDlg = nullptr;
  QRect WorkArea() const;
  // The tool windows joined to the editor (they follow its selection).
  std::unique_ptr<CToolWindowLink> m_pToolWindowLink;
};
