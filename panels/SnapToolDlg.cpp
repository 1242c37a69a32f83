#include "panels/SnapToolDlg.h"

#include "model/graphics/DrawUtil.h"
#include "platform/Log.h"
#include "services/core/Settings.h"
#include "ui/skin/SkinButton.h"

#include <QIntValidator>
#include <QLineEdit>

CSnapToolDlg::CSnapToolDlg(QWidget* parent, ac::IToolWindowEditor* editor)
    : CToolWindow(parent), m_pEditor(editor ? editor : &m_NullEditor) {
  setObjectName(QStringLiteral("CSnapToolDlg"));
  m_nSnapValue = GetINIInt(ac::ini::kSnapTool, ac::ini::kSnapValue, ac::ini::kSnapValueDefault);
  m_nSnapValue = std::clamp(m_nSnapValue, ac::kSnapStepMin, ac::kSnapStepMax);
  const ac::SnapState stored = ac::ReadSnapToolState();
  struct Box {
    CxSkinButton** button;
    int control;
    int y;
    bool checked;
  };
  const Box boxes[] = {{&m_chkGrid, ac::SnapCtlGrid, 61, stored.grid},
                       {&m_chkDot, ac::SnapCtlDot, 114, (stored.flags & ac::kSnapGridLines) != 0},
                       {&m_chkObject, ac::SnapCtlObject, 141, (stored.flags & ac::kSnapToolObjects) != 0},
                       {&m_chkGuide, ac::SnapCtlGuideLine, 168, (stored.flags & ac::kSnapSpreadCentre) != 0}};
  for (const Box& b : boxes) {
    auto* box = new CxSkinButton(this, CxSkinButton::Check);
    box->setObjectName(QStringLiteral("check%1").arg(b.control));
    // A slide switch: off (also when disabled) and on.
    box->SetSkin(691, 690, 0, 691, 0, 1, 4);
    box->setGeometry(12, b.y, 42, 17);
    box->SetCheck(b.checked ? 1 : 0);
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
  m_nSnapValue = std::clamp(step, ac::kSnapStepMin, ac::kSnapStepMax);
  m_edtStep->setText(QString::number(m_nSnapValue));
}

void CSnapToolDlg::ShowUnderDock(const QRect& snapButton, int rowTop, int rowBottom, const QRect& workArea) {
  SetStep(m_pEditor->Snap().step);
  ShowAt(ac::PlaceUnderDock(snapButton, rowTop, rowBottom, size(), workArea));
}

void CSnapToolDlg::OnCheck(int control) {
  CxSkinButton* box = Check(control);
  if (!box) return;
  const bool checked = box->GetCheck() != 0;
  ac::SnapState state = m_pEditor->Snap();
  const QString key = ac::ApplySnapCheck(state, control, checked);
  if (control == ac::SnapCtlDot && checked) m_chkGrid->SetCheck(1);
  m_pEditor->SetSnap(state);
  if (!key.isEmpty() && !SetINIInt(ac::ini::kSnapTool, key, checked ? 1 : 0)) AC_LOG("SetINIInt Failed(%s)", key);
  m_pEditor->Invalidate();
}

void CSnapToolDlg::OnStepChanged(const QString& text) {
  // A step below 1 would divide the page by zero: it is taken as 1.
  const std::optional<int> step = ac::ParseSnapStep(text);
  if (!step) return;
  m_nSnapValue = *step;
  ac::SnapState state = m_pEditor->Snap();
  state.step = *step;
  m_pEditor->SetSnap(state);
  m_pEditor->Invalidate();
}

void CSnapToolDlg::OnCloseMark() {
  m_pEditor->HideSnapTool();
  hide();
}
