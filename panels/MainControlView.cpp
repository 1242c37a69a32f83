/*
 * Builds the tool bar's buttons from the table in ToolBarButtons(), sends their clicks to the
 * flows and shows the host's state on them. A click passes through OnClicked with the button's id,
 * and the flow it starts is given the host. In the other direction SetControlState and
 * UpdateOrderButton ask the host afresh on each call, so no copy of the book's state is held here.
 * The constructor fills m_Buttons before anything looks a button up. The host is set after
 * construction; until then the state follows from the defaults of ToolBarStateInput.
 */
#include "panels/MainControlView.h"

#include "model/graphics/DrawUtil.h"
#include "model/graphics/ImageHelpers.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr unsigned kToolBarBitmap = 926;
constexpr unsigned kUndoFrameBitmap = 300;
// Red lies in the low byte: rgb(1, 2, 3) gives 0x030201.
constexpr COLORREF rgb(int r, int g, int b) { return COLORREF(r | (g << 8) | (b << 16)); }
}  // namespace

CMainControlView::CMainControlView(QWidget* parent) : CxSkinView(parent, kToolBarBitmap) {
  setObjectName(QStringLiteral("CMainControlView"));
  for (const ac::ToolBarButton& b : ac::ToolBarButtons()) {
    auto* button = new CxSkinButton(this, b.radio ? CxSkinButton::Radio : CxSkinButton::Push);
    button->setObjectName(QStringLiteral("button%1").arg(b.id));
    button->SetSkin(b.faces[0], b.faces[1], b.faces[2], b.faces[3], 0, b.drawMode, b.margin);
    if (b.radio) button->SetGroup(1);
    // The id is captured by value, so the handler does not depend on the loop's reference b.
    connect(button, &QAbstractButton::clicked, this, [this, id = b.id] { OnClicked(id); });
    m_Buttons[b.id] = button;
  }
  // Kept out of m_Buttons, so the layout pass gives it no place and its clicks start no flow.
  // Button(1124) still finds it, which lets CheckRadio take that id.
  m_pPageRadio = new CxSkinButton(this, CxSkinButton::Radio);
  m_pPageRadio->setObjectName(QStringLiteral("button1124"));
  m_pPageRadio->SetGroup(1);
  m_pPageRadio->hide();
  // Has to come last, as it looks buttons up by id and uses them at once.
  OnInitialUpdate();
}

CMainControlView::~CMainControlView() = default;

void CMainControlView::SetHost(ac::IToolBarHost* host) { m_pHost = host; }

// Null for an id that has no button. Callers here with fixed ids use the result directly, so those
// ids must stay in the ToolBarButtons() table.
CxSkinButton* CMainControlView::Button(int id) const {
  if (id == ac::IDC_RADIO_PAGE) return m_pPageRadio;
  const auto it = m_Buttons.find(id);
  return it == m_Buttons.end() ? nullptr : it->second;
}

void CMainControlView::OnInitialUpdate() {
  const std::array<unsigned, 4> book = ac::BookFaces(false);
  Button(ac::IDC_BUTTON_BOOK)->SetSkin(book[0], book[1], book[2], book[3], 0, 0, 0);
  RecalcLayout();
  // Tips of the three small buttons, whose pictures carry no words.
  Button(ac::IDC_BUTTON_UNDO)->setToolTip(LoadFormatString(258));
  Button(ac::IDC_BUTTON_REDO)->setToolTip(LoadFormatString(273));
  Button(ac::IDC_BUTTON_HELP)->setToolTip(LoadFormatString(521));
  CheckRadio(ac::IDC_RADIO_PHOTOSELECT);
  // No host is set yet at this point, so this shows the state of a program without a book or an
  // editor.
  SetControlState(1);
}

void CMainControlView::RecalcLayout() {
  if (rect().isEmpty() || !Button(ac::IDC_BUTTON_BOOK)) return;
  const bool pcid = m_pHost && m_pHost->PcidMode();
  // This pass only disables the four buttons. Enabling is left to SetControlState, which sets them
  // again from the computed state, so the later of the two calls decides.
  if (pcid) {
    for (int id : {ac::IDC_BUTTON_BOOK, ac::IDC_BUTTON_LOAD, ac::IDC_BUTTON_TEMPLATE, ac::IDC_BUTTON_SAVE})
      Button(id)->setEnabled(false);
  }
  for (const auto& [id, button] : m_Buttons) {
    // A button whose id has no place in the table keeps its old geometry.
    if (const auto place = ac::ToolBarButtonRect(id, size())) button->setGeometry(*place);
  }
  Button(ac::IDC_BUTTON_BOOK)->show();
}

namespace {

// The caller says whether a book is open; BookOpen() is not asked. Without a host the other inputs
// keep their defaults, such as zero pages and no undo step.
ac::ToolBarButtonState StateOf(const ac::IToolBarHost* host, int empty) {
  ac::ToolBarStateInput in;
  in.empty = empty != 0;
  if (host) {
    in.pcid = host->PcidMode();
    in.editorExists = host->EditorExists();
    in.pageCount = host->GetPageCount();
    in.pageMin = host->Params().pageMin;
    in.modified = host->Modified();
    in.canUndo = host->CanUndo();
    in.canRedo = host->CanRedo();
  }
  return ac::ComputeControlState(in);
}

}  // namespace

void CMainControlView::UpdateOrderButton(int empty) {
  const ac::ToolBarButtonState s = StateOf(m_pHost, empty);
  Button(ac::IDC_BUTTON_MAKEBOOK)->setVisible(s.makeBookVisible);
  Button(ac::IDC_BUTTON_MAKEBOOK)->setEnabled(s.makeBookEnabled);
}

void CMainControlView::SetControlState(int empty) {
  const std::array<unsigned, 4> book = ac::BookFaces(empty != 0);
  CxSkinButton* bookButton = Button(ac::IDC_BUTTON_BOOK);
  bookButton->SetSkin(book[0], book[1], book[2], book[3], 0, 0, 0);
  // repaint() draws the new faces at once, where update() would wait for the event loop.
  bookButton->repaint();
  const ac::ToolBarButtonState s = StateOf(m_pHost, empty);
  bookButton->setEnabled(s.bookEnabled);
  Button(ac::IDC_BUTTON_LOAD)->setEnabled(s.loadEnabled);
  Button(ac::IDC_BUTTON_TEMPLATE)->setEnabled(s.templateEnabled);
  // Relies on the six panel radios having consecutive ids, 1125 to 1130, each with a button in
  // m_Buttons.
  for (int id = ac::IDC_RADIO_LAYOUT; id <= ac::IDC_RADIO_TEXTEDIT; ++id) Button(id)->setEnabled(s.radiosEnabled);
  Button(ac::IDC_BUTTON_PREVIEW)->setEnabled(s.previewEnabled);
  Button(ac::IDC_BUTTON_UNDO)->setEnabled(s.undoEnabled);
  Button(ac::IDC_BUTTON_REDO)->setEnabled(s.redoEnabled);
  Button(ac::IDC_BUTTON_MAKEBOOK)->setVisible(s.makeBookVisible);
  Button(ac::IDC_BUTTON_MAKEBOOK)->setEnabled(s.makeBookEnabled);
  Button(ac::IDC_BUTTON_SAVE)->setEnabled(s.saveEnabled);
}

// Both 0 and an id without a button fall through to the loop, which unchecks the six panel radios
// but not the hidden page radio.
void CMainControlView::CheckRadio(int id) {
  if (CxSkinButton* radio = id ? Button(id) : nullptr) {
    radio->SetCheck(1);
    return;
  }
  for (int r = ac::IDC_RADIO_LAYOUT; r <= ac::IDC_RADIO_TEXTEDIT; ++r) Button(r)->SetCheck(0);
}

void CMainControlView::EnableUndoRedo(bool undo, bool redo) {
  Button(ac::IDC_BUTTON_UNDO)->setEnabled(undo);
  Button(ac::IDC_BUTTON_REDO)->setEnabled(redo);
}

// Without a host the answer is 0, the same as for a chooser closed without OK.
int CMainControlView::OnBnClickedButtonBook(int newBook) { return m_pHost ? ac::RunBookFlow(*m_pHost, newBook) : 0; }

void CMainControlView::OnBnClickedButtonLoad() {
  if (m_pHost) ac::RunLoadFlow(*m_pHost);
}

void CMainControlView::OnClicked(int id) {
  AC_LOG("tool bar button %d", id);
  if (!m_pHost) {
    AC_LOG("tool bar without its program: button %d ignored", id);
    return;
  }
  switch (id) {
    case ac::IDC_BUTTON_BOOK: OnBnClickedButtonBook(m_pHost->BookOpen() ? 0 : 1); break;
    case ac::IDC_BUTTON_LOAD: OnBnClickedButtonLoad(); break;
    case ac::IDC_BUTTON_TEMPLATE: ac::RunTemplateFlow(*m_pHost); break;
    case ac::IDC_BUTTON_PREVIEW: ac::RunPreviewFlow(*m_pHost); break;
    case ac::IDC_BUTTON_UNDO: ac::RunUndoFlow(*m_pHost, false); break;
    case ac::IDC_BUTTON_REDO: ac::RunUndoFlow(*m_pHost, true); break;
    case ac::IDC_BUTTON_HELP: ac::RunHelpFlow(*m_pHost); break;
    case ac::IDC_BUTTON_SAVE: ac::RunSaveFlow(*m_pHost); break;
    case ac::IDC_BUTTON_MAKEBOOK: ac::RunMakeBookFlow(*m_pHost); break;
    default:
      // The test drops -1, the answer for an id that is no panel radio, and index 0 as well.
      if (ac::PanelOfRadio(id) > 0) ac::RunPanelRadio(*m_pHost, id);
      break;
  }
}

void CMainControlView::resizeEvent(QResizeEvent*) {
  if (width() > 0 && height() > 0) RecalcLayout();
}

bool CMainControlView::event(QEvent* e) {
  // A press anywhere on the tool bar ends the editor's move, resize or turn.
  if (m_pHost && e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
    m_pHost->ResetMouseMode();
  // Every event of the view passes through here, so it must go on to the base class, or resizes
  // and paints would not reach their handlers.
  return CxSkinView::event(e);
}

// The base class draws first, so that the lines and the frame lie on top of it. They are placed
// from the Undo button's geometry and so follow the layout. With Undo at left 500, top 10 and
// height 20, bottom() is 29: the separator runs from (480, 5) to (481, 35) and the frame starts at
// (495, 7).
void CMainControlView::OnDraw(QPainter& painter) {
  CxSkinView::OnDraw(painter);
  const QRect undo = Button(ac::IDC_BUTTON_UNDO)->geometry();
  DrawVertSeparator(rgb(65, 65, 65), &painter, undo.left() - 20, undo.top() - 5, undo.left() - 19,
                    undo.bottom() + 1 + 5, rgb(147, 147, 147));
  DrawBitmapRes(&painter, kUndoFrameBitmap, undo.left() - 5, undo.top() - 3, 0, 0, false);
  painter.setPen(Qt::black);
  painter.drawLine(0, 0, 0, height() - 1);
  painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
}
