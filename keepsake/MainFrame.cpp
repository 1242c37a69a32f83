#include "keepsake/MainFrame.h"

#include "editor/EditCommandIds.h"
#include "keepsake/EmptyView.h"
#include "keepsake/FixSplitterWnd.h"
#include "keepsake/InPlaceTextEditor.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/KeepsakeView.h"
#include "keepsake/PanelWiring.h"
#include "panels/FramePanel.h"
#include "keepsake/TitleView.h"
#include "panels/PanelCommon.h"
#include "panels/StampList.h"
#include "panels/StampPanel.h"
#include "panels/BackgroundImageListCtrl.h"
#include "panels/BgPanel.h"
#include "panels/PagePanel.h"
#include "panels/PhotoEditPanel.h"
#include "panels/PhotoSelectPanel.h"
#include "photos/window/PhotoListCtrl.h"
#include "services/core/Settings.h"
#include "model/page/CartItem.h"
#include "platform/EndSignals.h"
#include "platform/Prompter.h"
#include "ui/richedit/RichEditWnd.h"
#include "ui/skin/BalloonMsg.h"
#include "keepsake/ToolBarHost.h"
#include "keepsake/ToolWindowLink.h"
#include "panels/MainControlView.h"
#include "ui/skin/SkinButton.h"
#include "panels/PageToolDlg.h"
#include "panels/QRCodeToolDlg.h"
#include "panels/SnapToolDlg.h"
#include "platform/Log.h"
#include "services/catalog/BookCatalogue.h"
#include "services/core/StringTable.h"
#include "ui/dialogs/WidgetPrompter.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

bool isMouseInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

// Whether the input goes to a window of its own loop other than main: a
// message box or dialog the busy road itself opened (an undo meeting an
// unreadable photo asks its question from inside the road), or a window
// standing over such a one (a combo box's list in a dialog). Qt keeps the
// windows behind a modal one from input itself.
bool ForAnotherModalWindow(QObject* watched, const QWidget* main) {
  const QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == main) return false;
  if (const auto* widget = qobject_cast<const QWidget*>(watched)) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
      if (w == modal) return true;
    return false;
  }
  if (const auto* window = qobject_cast<const QWindow*>(watched)) {
    const QWindow* modalWindow = modal->windowHandle();
    for (const QWindow* w = window; w && modalWindow; w = w->transientParent())
      if (w == modalWindow) return true;
  }
  return false;
}

// A field the customer types into: a line, a text, a spin box, an editable box.
bool takesTyping(QObject* watched) {
  if (auto* line = qobject_cast<QLineEdit*>(watched)) return !line->isReadOnly();
  if (auto* text = qobject_cast<QTextEdit*>(watched)) return !text->isReadOnly();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(watched)) return !plain->isReadOnly();
  if (qobject_cast<QAbstractSpinBox*>(watched)) return true;
  // an editable box (the text panel's size) hands its keys to its own field
  if (auto* box = qobject_cast<QComboBox*>(watched); box && box->isEditable() && box->lineEdit())
    return !box->lineEdit()->isReadOnly();
  // a text box's keys arrive at its viewport
  if (auto* viewport = qobject_cast<QWidget*>(watched); viewport && viewport->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()); area && area->viewport() == viewport)
      return takesTyping(area);
  return false;
}

// A focused field that edits text takes its own editing keys (Delete, Ctrl+A,
// Ctrl+C/V/X/Z/Y); only open and save stay the main window's there.
bool takesTextKeys(QObject* watched, int command) {
  if (command == ac::kCmdOpen || command == ac::kCmdSave) return false;
  return takesTyping(watched);
}

}  // namespace

CMainFrame::CMainFrame(ac::StartupState* app) : m_pApp(app) {
  setObjectName(QStringLiteral("CMainFrame"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint);
  setWindowTitle(LoadFormatString(57344));
  setMinimumSize(1024, 600);
  resize(1024, 600);
  m_accel = ac::CAcceleratorTable::ProgramTable();

  // The outer splitter: caption bar, tool bar, panel row, inner splitter.
  m_wndSplitter = new CFixSplitterWnd(this);
  m_wndSplitter->setObjectName(QStringLiteral("m_wndSplitter"));
  m_wndSplitter->CreateStatic(4, 1);
  m_pTitleView = new CTitleView(m_wndSplitter);
  m_wndSplitter->SetPane(0, m_pTitleView);
  m_pToolBar = new CMainControlView(m_wndSplitter);
  m_pMainControlView = m_pToolBar;
  m_wndSplitter->SetPane(1, m_pMainControlView);
  m_wndSplitter->SetPane(2, CreateSubView(PhotoSelect));
  m_wndSubSplitter = new CFixSplitterWnd(m_wndSplitter);
  m_wndSubSplitter->setObjectName(QStringLiteral("m_wndSubSplitter"));
  m_wndSubSplitter->CreateStatic(1, 3);
  m_wndSplitter->SetPane(3, m_wndSubSplitter);
  m_pEmptyView = new CEmptyView(m_wndSubSplitter);
  m_wndSubSplitter->SetPane(0, m_pEmptyView);
  m_pKeepsakeView = new CKeepsakeView(m_wndSubSplitter, app);
  m_pKeepsakeView->SetFrame(this);
  m_wndSubSplitter->SetPane(1, m_pKeepsakeView);
  m_wndSubSplitter->SetPane(2, CreateSubView(Page));
  // the panels reach the editor, and the editor the panels
  ac::SetPanelPosition(PanelLayout());
  m_pPanelHub = std::make_unique<ac::PanelHub>([this](int i) { return i >= 0 && i < SubViewCount ? m_pSubViews[size_t(i)] : nullptr; });
  if (CKeepsakeEditView* editor = m_pKeepsakeView->EditView()) {
    m_pPanelHub->SetEditorQueries(&editor->Session());
    m_pPanelHub->SetPriceKinds(&m_pKeepsakeView->Prices().m_lstPriceKind);
    editor->Session().SetPanels(m_pPanelHub.get());
    // the editor enables Undo, Redo and Save as the album changes, asks the order button,
    // runs the tool bar's Load flow for its open command (Ctrl+O) and widens the page column
    editor->Session().SetMainWindow(this);
    // the editor shows the text panel for a text and the photo editing panel for a warned photo
    m_pPanelHub->SetSwitchView([this](int index) { return ShowPanelWithRadio(index); });
    editor->Session().UseTextPanelInWrites();
  }
  for (QWidget* panel : m_pSubViews) WirePanel(panel);
  m_pSubViews[Page]->show();

  m_wndSplitter->SetRowInfo(0, kTitleHeight);
  m_wndSplitter->SetRowInfo(1, kToolBarHeight);
  m_wndSplitter->SetRowInfo(2, kPanelRowHeight);
  m_wndSplitter->SetRowInfo(3, -1);
  m_wndSubSplitter->SetColumnInfo(0, 0);
  m_wndSubSplitter->SetColumnInfo(1, -1);
  m_wndSubSplitter->SetColumnInfo(2, kPageColumnWidth);
  setCentralWidget(m_wndSplitter);

  // The tool bar's commands and the floating tool windows, created hidden.
  m_pToolBarHost = std::make_unique<CMainToolBarHost>(this, m_pKeepsakeView, m_pToolBar);
  m_pToolBar->SetHost(m_pToolBarHost.get());
  m_pToolWindowLink = std::make_unique<CToolWindowLink>(this, m_pKeepsakeView->EditView());
  m_pPageToolDlg = new CPageToolDlg(this, m_pToolWindowLink.get());
  AC_LOG("Create PageToolDlg");
  m_pSnapToolDlg = new CSnapToolDlg(this, m_pToolWindowLink.get());
  m_pSnapToolDlg->SetKeyTarget(m_pKeepsakeView->EditView());
  AC_LOG("Create SnapToolDlg");
  m_pQRCodeToolDlg = new CQRCodeToolDlg(this, m_pToolWindowLink.get());
  AC_LOG("Create QRCodeToolDlg");
  // The accelerators: the editor's save (Ctrl+S) and open (Ctrl+O), then its edit commands;
  // none while a gesture of the mouse on the page lives (its release records it).
  SetCommandHandler([this](int id) {
    CKeepsakeEditView* editor = m_pKeepsakeView ? m_pKeepsakeView->EditView() : nullptr;
    if (editor && editor->Session().Mouse().IsCapturing()) return;
    if (editor && !editor->Session().OnFileCommand(id)) editor->Session().OnEditCommand(id);
  });

  qApp->installEventFilter(this);
  // A logout or shutdown (SIGTERM, SIGHUP) ends the program as a close does.
  ac::ListenForEndSignals([this](int) { EndForDesktop(DesktopEndCall::Signal); });
  m_initTimer.setSingleShot(true);
  connect(&m_initTimer, &QTimer::timeout, this, [this] { OnInitTimer(); });
  m_initTimer.start(500);
}

CMainFrame::~CMainFrame() {
  ac::ListenForEndSignals(nullptr);
  qApp->removeEventFilter(this);
  // The windows go before the host they call; the editor outlives the tool bar.
  if (m_pToolBar) m_pToolBar->SetHost(nullptr);
  if (CKeepsakeEditView* editor = m_pKeepsakeView ? m_pKeepsakeView->EditView() : nullptr) {
    editor->Session().SetMainWindow(nullptr);
    editor->Session().SetPanels(nullptr);
    editor->AfterHand(nullptr);  // the row waits for this window no more
  }
  delete m_pPageToolDlg;
  delete m_pSnapToolDlg;
  delete m_pQRCodeToolDlg;
  m_pPageToolDlg = nullptr;
  m_pSnapToolDlg = nullptr;
  m_pQRCodeToolDlg = nullptr;
  // The editor keeps no link to windows that are gone.
  m_pToolWindowLink.reset();
}

void CMainFrame::ShowMaximisedOnWorkArea() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect work = screen->availableGeometry();
    AC_LOG("Min (%d x %d) Max(%d x %d)", 1024, 600, std::max(1024, work.width()), std::max(600, work.height()));
    setGeometry(QRect(work.topLeft(), work.size().expandedTo(minimumSize())));
  }
  showMaximized();
}

void CMainFrame::BringForward() {
  if (isMinimized()) showMaximized();
  ac::BringForwardWithWindowsOver(this);
}

QString CMainFrame::SubViewClassName(int index) {
  static const char* const kNames[] = {"CSubViewPage",  "CSubViewLayout", "CSubViewPhotoSelect", "CSubViewPhotoEdit",
                                       "CSubViewFrame", "CSubViewStamp",  "CSubViewTextEdit",    "CSubViewBg"};
  return index >= 0 && index < SubViewCount ? QString::fromLatin1(kNames[index]) : QString();
}

QWidget* CMainFrame::CreateSubView(int index) {
  if (index < 0 || index >= SubViewCount) return nullptr;
  if (m_pSubViews[size_t(index)]) return m_pSubViews[size_t(index)];
  CFixSplitterWnd* parent = PanelLayout() == 0 ? m_wndSplitter : m_wndSubSplitter;
  QWidget* panel = index == Page ? CreatePagePanel(parent ? static_cast<QWidget*>(parent) : this)
                                 : ac::CreatePanel(index, parent ? static_cast<QWidget*>(parent) : this);
  // A panel not built yet is a placeholder of its own size.
  if (!panel) panel = new CEmptyView(parent ? static_cast<QWidget*>(parent) : this, SubViewClassName(index));
  panel->hide();
  WirePanel(panel);
  m_pSubViews[size_t(index)] = panel;
  return panel;
}

QWidget* CMainFrame::GetSubView(int index) {
  if (index < 0 || index >= SubViewCount) {
    AC_LOG("Invalidate Parameter(%d)", index);
    return nullptr;
  }
  QWidget* panel = CreateSubView(index);
  if (!panel) AC_LOG("CreateSubView Failed(%d)", index);
  return panel;
}

QWidget* CMainFrame::SwitchView(int index) {
  ShowSubViewPane(true);
  // Layouts are not for end papers: the user is told at once, and the panel shown stays.
  CKeepsakeEditView* editor = m_pKeepsakeView ? m_pKeepsakeView->EditView() : nullptr;
  const CCartItem* current = editor ? editor->Session().Editor().EditCartItem() : nullptr;
  if (index == Layout && current &&
      (current->m_PageType == PAGETYPE_INSIDE_FRONT || current->m_PageType == PAGETYPE_INSIDE_BACK)) {
    ac::ShowMessage(LoadFormatString(457, LoadFormatString(465)), ac::MB_OK | ac::MB_TOPMOST);
    return nullptr;
  }
  const bool bottom = PanelLayout() == 0;
  CFixSplitterWnd* splitter = bottom ? m_wndSplitter : m_wndSubSplitter;
  const int slot = bottom ? 2 : 0;
  QWidget* panel = CreateSubView(index);
  if (!panel) {
    AC_LOG("CreateSubView Failed(%d)", index);
    return nullptr;
  }
  if (panel->parentWidget() != splitter) panel->setParent(splitter);
  QWidget* old = splitter->Pane(slot);
  if (old != panel) {
    if (old) old->hide();
    splitter->SetPane(slot, panel);
    panel->show();
  }
  splitter->RecalcLayout();
  m_nCurSubView = index;
  ac::OnPanelShown(panel);
  ShowToolTip(index, panel);
  return panel;
}

void CMainFrame::ShowToolTip(int index, QWidget* panel) {
  if (!panel) {
    AC_LOG("Invalidate parameter");
    return;
  }
  QWidget* control = nullptr;
  unsigned text = 0;
  QString name;
  switch (index) {
    case Page:
      if (m_pApp && (m_pApp->run.m_dwRunType & ac::kRunCoverOrder)) return;
      if (auto* page = qobject_cast<CSubViewPage*>(panel)) control = page->ThumbList();
      text = 529;
      name = QStringLiteral("IDC_LIST_THUMB");
      break;
    case PhotoSelect:
      if (auto* photos = qobject_cast<CSubViewPhotoSelect*>(panel)) {
        // only once photos are listed from a folder chosen before
        if (photos->Items().empty() || GetINIString(QStringLiteral("PhotoSelect"), QStringLiteral("LastDIR")).isEmpty())
          return;
        control = photos->PhotoList();
      }
      text = 527;
      name = QStringLiteral("IDC_LIST_PHOTO");
      break;
    case PhotoEdit:
      if (auto* edit = qobject_cast<CSubViewPhotoEdit*>(panel)) control = edit->SliderTitle(PanelLayout() == 0 ? 2 : 1);
      text = 531;
      name = QStringLiteral("IDC_STATIC_COLORTEMP");
      break;
    case Stamp:
      if (auto* stamp = qobject_cast<CSubViewStamp*>(panel)) control = stamp->Strip();
      text = 527;
      name = QStringLiteral("IDC_LIST_STAMP");
      break;
    case Bg:
      if (auto* bg = qobject_cast<CSubViewBg*>(panel)) control = bg->Strip();
      text = 532;
      name = QStringLiteral("IDC_LIST_BG");
      break;
    default: return;  // the text panel shows its own
  }
  if (!control) {
    AC_LOG("hCtrl is NULL");
    return;
  }
  ShowBalloonMsg(LoadFormatString(text), name, control, panel, ac::PanelVertical());
}

void CMainFrame::WirePanel(QWidget* panel) {
  if (!panel || !m_pKeepsakeView) return;
  CKeepsakeEditView* editor = m_pKeepsakeView->EditView();
  ac::SetPanelEditCommands(panel, editor ? &editor->Session() : nullptr);
  ac::WirePhotoPanel(panel, editor ? &editor->PhotoPort() : nullptr);
  // the frame panel's mask page works on the editor's masks
  ac::WireFramePanel(panel, [this] {
    CKeepsakeEditView* view = m_pKeepsakeView ? m_pKeepsakeView->EditView() : nullptr;
    return view ? ac::FrameMaskSource{&view->MaskPanel(), view->Session().DefaultParam()} : ac::FrameMaskSource{};
  });
  if (auto* stamp = qobject_cast<CSubViewStamp*>(panel)) {
    stamp->SetCategories(&m_pKeepsakeView->ClipArtCatalogue(), m_pKeepsakeView->ClipArtAddress());
    stamp->LoadStampData();
  }
}

void CMainFrame::ChangePanelLayout(int bookType) {
  // the panels stand in the side column beside the portrait books
  const int want = ac::IsPortraitBook(bookType) ? 1 : 0;
  if (want != PanelLayout()) SwapPanelLayout();
}

void CMainFrame::SwapPanelLayout() {
  if (!m_pApp) return;
  if (m_pApp->m_nPanelLayout == 1) {
    // side column -> bottom row
    m_wndSplitter->SetRowInfo(2, kPanelRowHeight);
    m_wndSubSplitter->SetColumnInfo(0, 0);
    QWidget* panel = m_wndSubSplitter->Pane(0);
    QWidget* placeholder = m_wndSplitter->Pane(2);
    m_wndSplitter->SetPane(2, panel);
    m_wndSubSplitter->SetPane(0, placeholder);
    m_pApp->m_nPanelLayout = 0;
  } else {
    m_wndSplitter->SetRowInfo(2, 0);
    m_wndSubSplitter->SetColumnInfo(0, kPanelColumnWidth);
    QWidget* panel = m_wndSplitter->Pane(2);
    QWidget* placeholder = m_wndSubSplitter->Pane(0);
    m_wndSubSplitter->SetPane(0, panel);
    m_wndSplitter->SetPane(2, placeholder);
    m_pApp->m_nPanelLayout = 1;
  }
  m_bRowHidden = false;
  m_nRowWaiting = -1;
  ac::SetPanelPosition(m_pApp->m_nPanelLayout);
  m_wndSplitter->RecalcLayout();
  m_wndSubSplitter->RecalcLayout();
}

void CMainFrame::ShowSubViewPane(bool show) {
  m_bRowHidden = !show;
  m_nRowWaiting = -1;  // shown or hidden by the customer: nothing waits any more
  if (PanelLayout() == 0) m_wndSplitter->SetRowInfo(2, show ? kPanelRowHeight : 0);
  else m_wndSubSplitter->SetColumnInfo(0, show ? kPanelColumnWidth : 0);
  m_wndSplitter->RecalcLayout();
  m_wndSubSplitter->RecalcLayout();
}

void CMainFrame::ShowPagePanel(bool show) {
  m_wndSubSplitter->SetColumnInfo(2, show ? kPageColumnWidth : kPageStripWidth);
  m_wndSubSplitter->RecalcLayout();
  // The opened page column explains its thumbnails once.
  if (show && m_pSubViews[Page] && m_pSubViews[Page]->isVisible()) ShowToolTip(Page, m_pSubViews[Page]);
}

void CMainFrame::EnableUndoRedo(bool canUndo, bool canRedo) { m_pToolBar->EnableUndoRedo(canUndo, canRedo); }

void CMainFrame::EnableSave(bool enable) {
  if (QWidget* save = m_pToolBar->Button(ac::IDC_BUTTON_SAVE)) save->setEnabled(enable);
}

bool CMainFrame::OrderButtonEnabled() {
  // The button as the book stands now: pages may have come or gone since the tool bar last looked.
  // Undo, Redo and Save stay as the editor set them.
  m_pToolBar->UpdateOrderButton(m_pKeepsakeView && m_pKeepsakeView->BookOpen() ? 0 : 1);
  const CxSkinButton* order = m_pToolBar->Button(ac::IDC_BUTTON_MAKEBOOK);
  return order && !order->isHidden() && order->isEnabled();
}

void CMainFrame::RunOpen() { m_pToolBar->OnBnClickedButtonLoad(); }

void CMainFrame::ArmPhotoPanel(int timerId) { ac::ArmPhotoPanelTimer(GetSubView(PhotoSelect), timerId); }

void CMainFrame::BookStands() {
  if (m_pToolBarHost) ac::FollowStandingBook(*m_pToolBarHost);
}

void CMainFrame::OnInitTimer() {
  if (!m_pKeepsakeView || !m_pKeepsakeView->isVisible()) {
    m_initTimer.start(500);
    return;
  }
  m_bInitDone = true;
  if (!m_pKeepsakeView->Init(this)) {
    AC_LOG("Init Failed");
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
  }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (m_bBusy && isMouseInput(event->type()) && !ForAnotherModalWindow(watched, this)) {
    AC_LOG("Skip Message : 0x%08x", int(event->type()));
    return true;
  }
  if (KeepKeysWithTextEditor(watched, event)) return true;
  if (event->type() == QEvent::KeyPress && m_onCommand && m_pApp && !(m_pApp->run.m_dwRunType & ac::kRunCoverOrder)) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (const auto command = m_accel.Find(key->keyCombination())) {
        if (takesTextKeys(watched, *command)) return QMainWindow::eventFilter(watched, event);
        if (AcceleratorActsOn(watched, *command)) m_onCommand(*command);
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- the in-place text editor keeps the keys ----------------------------------------------

QWidget* CMainFrame::ShownTextEditor() const {
  CKeepsakeEditView* editor = m_pKeepsakeView ? m_pKeepsakeView->EditView() : nullptr;
  return editor && editor->IsTextEditorVisible() ? editor->TextEditor().Control() : nullptr;
}

// Which of this window's windows a widget stands in: this one, the list a
// control of it drops (a box's list, a menu), or a tool window of it (the
// page, grid and QR-code tools); a window standing for one of these counts
// as it does. Another window is none of them (a dialog, a box, the picker).
CMainFrame::KeysWindow CMainFrame::KeysWindowOf(const QWidget* widget) const {
  KeysWindow kind = KeysWindow::Main;
  const QWidget* window = widget ? widget->window() : nullptr;
  while (window && window != this) {
    const QWidget* owner = window->parentWidget();
    if (!owner) return KeysWindow::None;
    if (window->windowType() == Qt::Popup) kind = KeysWindow::List;
    else if (window->windowType() != Qt::Tool || window->isModal()) return KeysWindow::None;
    else if (kind != KeysWindow::List) kind = KeysWindow::Tool;
    window = owner->window();
  }
  return window ? kind : KeysWindow::None;
}

// While the in-place text editor shows, a key typed goes into it. A control
// of this window that takes no typing (a mode tab, a tool bar or panel
// button, a list, a slider) may take the focus with a press; it gives it
// back once its action is done (after the release: the focus leaving a
// button before would cancel its click), and a window that opened over the
// editor and closed (help, a message box, a colour dialog) gives it back as
// this window is active again. A row chosen with the mouse from a box's
// list (the text panel's face and size among them) gives it back even from
// a box one types into, once the list has closed. A click in a
// tool window of this window (the grid window) gives the keys back too, this
// window made active again, unless it put the focus into a field of it one
// types into (the grid's step). A key that reaches such a control or tool
// window meanwhile goes into the editor. A control whose action ended the
// edit keeps the focus; a field the customer types into (the panel's size,
// face or colour, the grid's step) keeps its keys.
bool CMainFrame::KeepKeysWithTextEditor(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::FocusIn &&
      type != QEvent::MouseButtonRelease && type != QEvent::WindowActivate && type != QEvent::Hide)
    return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  if (type == QEvent::Hide) {
    // A dialog or box that stood over the editor closed: without a window
    // manager to hand the keyboard back, no window of the program would
    // have it.
    if (widget->isWindow() && widget != this && qobject_cast<QDialog*>(widget) && ShownTextEditor())
      KeysBackToTextEditorLater(KeysBack::ClosedOver);
    return false;
  }
  const KeysWindow where = KeysWindowOf(widget);
  if (where == KeysWindow::None) return false;
  QWidget* editor = ShownTextEditor();
  if (!editor || widget == editor || editor->isAncestorOf(widget)) return false;
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // A list that shows takes its own keys (the arrows, Enter, Escape).
      if (where == KeysWindow::List) return false;
      // The key's first delivery, as the window system delivers one: to the
      // focused control of the window it reached (a window without one takes
      // its keys itself). The window's own focus, which stands also while
      // the window is not active: the application's is none then, and every
      // release the editor leaves reached this window as if first delivered
      // there, each key handed to the editor and its text twice.
      // A key the editor leaves, on its way up through its parents (to this
      // window itself while no control has the focus), is not handed back.
      const QWidget* focus = widget->window()->focusWidget();
      if (m_bKeyToEditor || widget != (focus ? focus : widget->window()) || takesTyping(widget)) return false;
      editor->setFocus(Qt::OtherFocusReason);
      const auto* key = static_cast<const QKeyEvent*>(event);
      QKeyEvent copy(type, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                     key->nativeModifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
      m_bKeyToEditor = true;
      QApplication::sendEvent(editor, &copy);
      m_bKeyToEditor = false;
      // A tool window that had the keys leaves them to this window.
      if (where == KeysWindow::Tool) KeysBackToTextEditorLater();
      return true;
    }
    case QEvent::FocusIn:
      // A press under way gives the focus back after its release (a list or
      // a tool window gives it back at the release alone).
      if (where != KeysWindow::Main || QGuiApplication::mouseButtons() != Qt::NoButton || takesTyping(widget))
        return false;
      KeysBackToTextEditorLater();
      return false;
    case QEvent::MouseButtonRelease:
      switch (where) {
        case KeysWindow::List:
          // a box's row chosen closes its list (a menu's command leaves a field it was for its keys)
          KeysBackToTextEditorLater(qobject_cast<const QComboBox*>(widget->window()->parentWidget())
                                        ? KeysBack::ListChoice
                                        : KeysBack::Control);
          break;
        case KeysWindow::Tool:
          // a click into a field of it one types into leaves it the keys
          if (!takesTyping(widget)) KeysBackToTextEditorLater(KeysBack::ToolClick);
          break;
        default: KeysBackToTextEditorLater(); break;
      }
      return false;
    default:  // this window active again
      if (where == KeysWindow::Main) KeysBackToTextEditorLater();
      return false;
  }
}

void CMainFrame::KeysBackToTextEditorLater(KeysBack why) {
  if (why == KeysBack::ClosedOver) m_bWindowClosedOver = true;
  if (why == KeysBack::ListChoice) m_bListChoice = true;
  if (why == KeysBack::ToolClick) m_bToolClick = true;
  if (m_bKeysBackPosted) return;
  m_bKeysBackPosted = true;
  // After the event under way: the control's action (a click comes with the release) first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_bKeysBackPosted = false;
        const bool closedOver = std::exchange(m_bWindowClosedOver, false);
        const bool listChoice = std::exchange(m_bListChoice, false);
        const bool toolClick = std::exchange(m_bToolClick, false);
        QWidget* editor = ShownTextEditor();
        if (!editor || QGuiApplication::mouseButtons() != Qt::NoButton) return;
        // A list still showing was not chosen from: it keeps the keys.
        if (QApplication::activePopupWidget()) return;
        // A window standing over this one keeps its keys; this one takes them back when active again.
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != this) {
          // (a row chosen from a list opened a box: the keys come back when it closes)
          m_bListChoice = listChoice;
          return;
        }
        // A tool window of this one keeps them in a field one types into, but
        // for a click elsewhere in it (its activation may have put the focus there).
        const QWidget* active = QApplication::activeWindow();
        const bool fromTool = active && active != this && KeysWindowOf(active) == KeysWindow::Tool &&
                              (toolClick || !takesTyping(active->focusWidget()));
        if (active && active != this && !fromTool) return;
        // (this window's focus, also while it is not active: it comes back there)
        QWidget* focus = focusWidget();
        if (!focus || (focus != editor && !editor->isAncestorOf(focus) && (listChoice || !takesTyping(focus))))
          editor->setFocus(Qt::OtherFocusReason);
        // The window closed over this one left none of the program's active; a tool window gives it back.
        if ((!active && closedOver) || fromTool) activateWindow();
      },
      Qt::QueuedConnection);
}

void CMainFrame::EndForDesktop(DesktopEndCall call) {
  if (m_bEndingHere) return;
  const bool insisted = call == DesktopEndCall::Signal && m_bDesktopEnd;
  if (!m_bDesktopEnd) {
    m_bDesktopEnd = true;
    m_desktopEndClock.start();
  }
  // A step under way (a save, a change of book, a placement) let the signal
  // through: it goes on to its own end, and the end comes once it is back, or
  // at its safe point when it takes too long or the desktop insists.
  // The wait counts from the signal's coming: a step reads its events only
  // now and then.
  constexpr int kStepWaitMs = 2000;
  const bool step = ac::StepUnderWay();
  const long long waited = std::max<long long>(m_desktopEndClock.elapsed(), ac::MsSinceFirstEndSignal());
  if (step && !insisted && waited < kStepWaitMs) {
    QTimer::singleShot(50, this, [this] { EndForDesktop(DesktopEndCall::StepBack); });
    return;
  }
  // A window of its own loop (a box, a dialog, the order's composition, the
  // preview) stands: the road waiting on it must never take the end for the
  // customer's answer, so the program ends here, under it.
  QWidget* modal = QApplication::activeModalWidget();
  if (step || (modal && modal != this)) EndHere(step);
  close();
}

void CMainFrame::EndHere(bool stepUnderWay) {
  m_bEndingHere = true;
  QWidget* modal = QApplication::activeModalWidget();
  AC_LOG("the desktop ends the program under %s", stepUnderWay ? QStringLiteral("a step under way")
                                                 : modal ? QString::fromLatin1(modal->metaObject()->className())
                                                         : QStringLiteral("nothing"));
  ac::StopStepsForDesktopEnd();
  // Between two steps the book is whole: it is kept or cleared as at a close.
  // Inside a step the work folder keeps what its last whole write left.
  CKeepsakeEditView* editor = m_pKeepsakeView ? m_pKeepsakeView->EditView() : nullptr;
  if (!stepUnderWay && editor && m_pKeepsakeView->BookOpen()) editor->Close(true);
  ac::EndProcessForDesktop();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Once the book is loaded the editor decides: it may ask to save and keep
  // the program open. At the desktop's end nothing is asked: unsaved work
  // stays for the next start's offer.
  CKeepsakeEditView* editor = m_pKeepsakeView ? m_pKeepsakeView->EditView() : nullptr;
  if (editor && m_pKeepsakeView->BookOpen() && !editor->Close(m_bDesktopEnd)) {
    event->ignore();
    return;
  }
  event->accept();
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    const int m = isMaximized() ? 0 : 1;
    setContentsMargins(m, m, m, m);
    update();
  }
}

void CMainFrame::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (isMaximized()) return;
  QPainter p(this);
  p.setPen(QColor(66, 66, 66));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- the tool bar and the floating tool windows ------------------------------------------

void CMainFrame::HideSubViewPaneForToolBar() {
  ShowSubViewPane(false);
  m_nCurSubView = -1;
}

QRect CMainFrame::WorkArea() const {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void CMainFrame::ShowPageToolDlg(int mode, const QRect& pageButton) {
  if (!m_pPageToolDlg) return;
  if (mode != 5) {
    m_pPageToolDlg->ShowPageTool(false, mode, 0, 0);
    return;
  }
  const ac::PageToolPlace place = ac::PlacePageTool(pageButton, WorkArea());
  m_pPageToolDlg->ShowPageTool(place.above, 5, place.pos.x(), place.pos.y());
}

void CMainFrame::ShowQRCodeToolDlg(int mode, const QRect& object, int qrMode, const QString& address) {
  if (!m_pQRCodeToolDlg) return;
  if (mode != 5) {
    m_pQRCodeToolDlg->hide();
    return;
  }
  m_pQRCodeToolDlg->SetQRCodeData(qrMode, address);
  m_pQRCodeToolDlg->ShowForObject(object, WorkArea());
}

void CMainFrame::HideObjectToolWindows() {
  ShowQRCodeToolDlg(0);
  ShowSnapToolDlg(0);
}

void CMainFrame::ShowSnapToolDlg(int mode, const QRect& snapButton, int rowTop, int rowBottom) {
  if (!m_pSnapToolDlg) return;
  if (mode != 5) {
    m_pSnapToolDlg->hide();
    return;
  }
  m_pSnapToolDlg->ShowUnderDock(snapButton, rowTop, rowBottom, WorkArea());
}
