/*
 * Runs the snap window: four slide switches and a step field that edit the snap state held by the
 * editor. The constructor fills the controls from the stored settings and connects them; from then
 * on a user change goes through OnCheck or OnStepChanged, which take the editor's current state,
 * change it, hand it back and ask for a redraw. Keys that arrive while the step field lacks the
 * focus are passed to the key target before the window acts on them.
 */
#include "panels/SnapToolDlg.h"

#include "model/graphics/DrawUtil.h"
#include "platform/Log.h"
#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>

// m_pEditor is never null: a missing editor is replaced by m_NullEditor, so the handlers call it
// without a test.
CSnapToolDlg::CSnapToolDlg(QWidget* parent, ac::IToolWindowEditor* editor)
    : CToolWindow(parent), m_pEditor(editor ? editor : &m_NullEditor) {
  setObjectName(QStringLiteral("CSnapToolDlg"));
  const ac::SnapSettings stored = ac::ReadSnapSettings();
  m_nSnapValue = stored.nSnapValue;
  struct Box {
    CxSkinButton** button;
    int control;
    int y;
    bool checked;
  };
  // The Dot switch follows the kSnapGrid bit of dwSnapMode, while the Grid switch follows the
  // separate bGrid.
  const Box boxes[] = {{&m_chkGrid, ac::SnapCtlGrid, 61, stored.bGrid},
                       {&m_chkDot, ac::SnapCtlDot, 114, (stored.dwSnapMode & ac::kSnapGrid) != 0},
                       {&m_chkObject, ac::SnapCtlObject, 141, (stored.dwSnapMode & ac::kSnapObjects) != 0},
                       {&m_chkGuide, ac::SnapCtlGuideLine, 168, (stored.dwSnapMode & ac::kSnapGuideLines) != 0}};
  for (const Box& b : boxes) {
    auto* box = new CxSkinButton(this, CxSkinButton::Check);
    box->setObjectName(QStringLiteral("check%1").arg(b.control));
    // A slide switch: off (also when disabled) and on.
    box->SetSkin(691, 690, 0, 691, 0, 1, 4);
    box->setGeometry(12, b.y, 42, 17);
    box->SetCheck(b.checked ? 1 : 0);
    box->setFocusPolicy(Qt::NoFocus);  // keys stay with the window, which passes them to the editor
    // The control number is captured by value because the table is gone once the constructor
    // returns.
    connect(box, &QAbstractButton::clicked, this, [this, c = b.control] { OnCheck(c); });
    *b.button = box;
  }
  m_edtStep = new QLineEdit(this);
  m_edtStep->setObjectName(QStringLiteral("edit545"));
  m_edtStep->setValidator(new QIntValidator(0, 999999, m_edtStep));
  m_edtStep->setGeometry(218, 61, 50, 15);
  m_edtStep->setText(QString::number(m_nSnapValue));
  connect(m_edtStep, &QLineEdit::textEdited, this, [this](const QString& t) { OnStepChanged(t); });
  const QImage picture = ac::SnapToolPicture();
  SetPicture(picture, BitmapToRegion(picture));
}

CxSkinButton* CSnapToolDlg::Check(int control) const {
  switch (control) {
    case ac::SnapCtlGrid: return m_chkGrid;
    case ac::SnapCtlDot: return m_chkDot;
    case ac::SnapCtlObject: return m_chkObject;
    case ac::SnapCtlGuideLine: return m_chkGuide;
    default: return nullptr;
  }
}

void CSnapToolDlg::SetStep(int step) {
  m_nSnapValue = ac::ClampSnapStep(step);
  // setText does not raise textEdited, so writing the field here does not run OnStepChanged.
  m_edtStep->setText(QString::number(m_nSnapValue));
}

void CSnapToolDlg::ShowUnderDock(const QRect& snapButton, int rowTop, int rowBottom, const QRect& workArea) {
  // The step may have changed in the editor since the last showing, so it is read again each time.
  SetStep(m_pEditor->Snap().nSnapValue);
  ShowAt(ac::PlaceUnderDock(snapButton, rowTop, rowBottom, size(), workArea));
}

void CSnapToolDlg::OnCheck(int control) {
  CxSkinButton* box = Check(control);
  if (!box) return;
  const bool checked = box->GetCheck() != 0;
  ac::SnapSettings state = m_pEditor->Snap();
  const std::optional<ac::SnapSwitch> which = ac::ApplySnapCheck(state, control, checked);
  // Turning Dot on also lights the Grid switch; turning Dot off leaves the Grid switch as it is.
  if (control == ac::SnapCtlDot && checked) m_chkGrid->SetCheck(1);
  m_pEditor->SetSnap(state);
  // A failed write is only logged, as the editor already has the new state. An empty result means
  // there is nothing to write.
  if (which && !ac::WriteSnapSwitch(*which, checked)) AC_LOG("SetINIInt Failed(%d)", control);
  m_pEditor->Invalidate();
}

void CSnapToolDlg::OnStepChanged(const QString& text) {
  // A step below 1 would divide the page by zero: it is taken as 1.
  const std::optional<int> step = ac::ParseSnapStep(text);
  if (!step) return;
  m_nSnapValue = *step;
  ac::SnapSettings state = m_pEditor->Snap();
  state.nSnapValue = *step;
  m_pEditor->SetSnap(state);
  m_pEditor->Invalidate();
}

void CSnapToolDlg::OnCloseMark() {
  m_pEditor->HideSnapTool();
  hide();
}

// Keys that reach the window while no control of it has the focus are
// offered to the editor first (its answer is not used), then handled here.
bool CSnapToolDlg::ForwardKey(QKeyEvent* event) {
  if (!m_pKeyTarget || !isVisible()) return false;
  QWidget* focus = QApplication::focusWidget();
  if (focus == m_edtStep) return false;
  // Sending a copy keeps the target's accept or ignore off the original event, which the window
  // still handles afterwards.
  QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                 ushort(event->count()));
  QCoreApplication::sendEvent(m_pKeyTarget, &copy);
  return true;
}

void CSnapToolDlg::keyPressEvent(QKeyEvent* event) {
  ForwardKey(event);
  // Esc closes the window as its close mark does (the dock's button follows).
  if (event->key() == Qt::Key_Escape) return OnCloseMark();
  CToolWindow::keyPressEvent(event);
}

void CSnapToolDlg::keyReleaseEvent(QKeyEvent* event) {
  ForwardKey(event);
  CToolWindow::keyReleaseEvent(event);
}
