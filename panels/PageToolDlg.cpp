/*
 * Runs the two-button page palette: clicks go to the tool window editor, and ShowPageTool picks
 * the picture, cuts the window's shape from its alpha and places it.
 */
#include "panels/PageToolDlg.h"

#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"

#include <QPainter>

// Without an editor the clicks go to the window's own m_NullEditor. The click handlers read
// m_pEditor when they run, so an editor set later is used.
CPageToolDlg::CPageToolDlg(QWidget* parent, ac::IToolWindowEditor* editor)
    : CToolWindow(parent), m_pEditor(editor ? editor : &m_NullEditor) {
  setObjectName(QStringLiteral("CPageToolDlg"));
  m_btnExchange = new CxSkinButton(this);
  m_btnExchange->setObjectName(QStringLiteral("button1197"));
  m_btnExchange->SetSkin(982, 983, 983, 0, 0, 1, 4);
  m_btnExchange->setGeometry(10, 12, 99, 23);
  m_btnExchange->setToolTip(LoadFormatString(517));
  m_btnReverse = new CxSkinButton(this);
  m_btnReverse->setObjectName(QStringLiteral("button1198"));
  m_btnReverse->SetSkin(984, 985, 985, 0, 0, 1, 4);
  m_btnReverse->setGeometry(10, 45, 99, 23);
  m_btnReverse->setToolTip(LoadFormatString(520));
  connect(m_btnExchange, &QAbstractButton::clicked, this, [this] { m_pEditor->ExchangePage(); });
  connect(m_btnReverse, &QAbstractButton::clicked, this, [this] { m_pEditor->ReversePage(); });
  const QImage picture = ac::PageToolPicture(false);
  SetPicture(picture, ac::RegionFromAlpha(picture));
}

void CPageToolDlg::ShowPageTool(bool above, int mode, int x, int y) {
  if (mode != 5) {
    m_bAbove = false;
    hide();
    return;
  }
  m_bAbove = above;
  const QImage picture = ac::PageToolPicture(above);
  // Picture and shape are replaced together before ShowAt, so the window appears with the outline
  // for its side of the button.
  SetPicture(picture, ac::RegionFromAlpha(picture));
  ShowAt(QPoint(x, y));
}
