/*
 * Hosts two sub-pages, of which one is shown at a time, and holds the two check boxes that give
 * the scope of a change. Pages are made through CreateSubView on first use, by the maker if one is
 * set, otherwise as a plain empty widget that SetSubPageMaker later swaps out. SwitchView,
 * RecalcLayout and OnDraw share m_nCurSubView: the layout places just the current page, and the
 * painting takes its frames from that page's geometry, so a change of page has to be followed by
 * RecalcLayout.
 */
#include "panels/FramePanel.h"

#include "model/page/ImageObj.h"
#include "panels/PanelCommon.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "ui/skin/SkinButton.h"

#include <QCheckBox>
#include <QPainter>

CSubViewFrame::CSubViewFrame(QWidget* parent) : CxSkinView(parent, 927) {
  setObjectName(QStringLiteral("CSubViewFrame"));
  m_chkSpread = new QCheckBox(QStringLiteral("見開きに適用"), this);
  m_chkAll = new QCheckBox(QStringLiteral("全ページに適用"), this);
  m_btnPages[0] = new CxSkinButton(this, CxSkinButton::Radio);
  m_btnPages[0]->SetSkin(575, 574, 576, 573, 0, 0, 0);
  m_btnPages[1] = new CxSkinButton(this, CxSkinButton::Radio);
  m_btnPages[1]->SetSkin(583, 582, 584, 581, 0, 0, 0);
  for (int i = 0; i < 2; ++i) {
    m_btnPages[size_t(i)]->hide();  // the mask page is the one shown
    connect(m_btnPages[size_t(i)], &QAbstractButton::clicked, this, [this, i] { SwitchView(i); });
  }
  // The handlers hang on clicked, which setChecked does not emit, so unticking the other box
  // neither calls its handler nor brings up a second message.
  connect(m_chkSpread, &QCheckBox::clicked, this, [this](bool checked) {
    if (!checked) return;
    m_chkAll->setChecked(false);
    ac::Prompter().MessageBox(LoadFormatString(473), QString(), ac::MB_OK);
  });
  connect(m_chkAll, &QCheckBox::clicked, this, [this](bool checked) {
    if (!checked) return;
    m_chkSpread->setChecked(false);
    ac::Prompter().MessageBox(LoadFormatString(474), QString(), ac::MB_OK);
  });
  // No maker can be set yet, so this makes the empty page; SetSubPageMaker replaces it later.
  if (QWidget* page = CreateSubView(m_nCurSubView)) page->show();
  m_btnPages[0]->SetCheck(1);
  RecalcLayout();
}

CSubViewFrame::~CSubViewFrame() = default;

QWidget* CSubViewFrame::CreateSubView(int index) {
  if (index < 0 || index > 1) return nullptr;
  if (m_pSubViews[size_t(index)]) return m_pSubViews[size_t(index)];
  // ---- hosting place of the mask sub-page (child 2000) and the shadow page (2001) ----
  QWidget* page = m_maker ? m_maker(index, this) : nullptr;
  m_bEmptyPage[size_t(index)] = !page;
  if (!page) {
    page = new QWidget(this);  // empty until the sub-page is built: the panel's box shows through
    page->setObjectName(index == 0 ? QStringLiteral("CFrameSubViewMask") : QStringLiteral("CFrameSubViewShadow"));
  }
  if (page->parentWidget() != this) page->setParent(this);
  page->setProperty("controlId", 2000 + index);
  page->hide();
  m_pSubViews[size_t(index)] = page;
  return page;
}

void CSubViewFrame::SetSubPageMaker(ac::FrameSubPageMaker maker) {
  m_maker = std::move(maker);
  for (size_t i = 0; i < m_pSubViews.size(); ++i) {
    QWidget* empty = m_pSubViews[i];
    if (!empty || !m_bEmptyPage[i] || !m_maker) continue;
    // The slot is cleared first because CreateSubView returns a page it already finds there and
    // would not call the maker.
    m_pSubViews[i] = nullptr;
    QWidget* page = CreateSubView(int(i));
    if (m_bEmptyPage[i]) {  // the maker made none: the first empty page stays
      delete page;
      m_pSubViews[i] = empty;
      continue;
    }
    page->setGeometry(empty->geometry());
    // isHidden tells whether the page itself was hidden, so a current page is shown again even
    // while the panel is not yet on screen.
    page->setVisible(!empty->isHidden());
    delete empty;
  }
  RecalcLayout();
}

void CSubViewFrame::SwitchView(int index) {
  QWidget* next = CreateSubView(index);
  if (!next) {
    AC_LOG("CreateSubView Failed(%d)", index);
    return;
  }
  QWidget* current = m_pSubViews[size_t(m_nCurSubView)];
  if (current && current != next) {
    next->setGeometry(current->geometry());
    current->hide();
  }
  next->show();
  // Set before RecalcLayout, which reads it to find the page to place.
  m_nCurSubView = index;
  RecalcLayout();
}

QWidget* CSubViewFrame::GetSubView() {
  QWidget* page = CreateSubView(0);
  if (!page) AC_LOG("CreateSubView Failed(%d)", 0);
  return page;
}

void CSubViewFrame::SetLineInfo(const CImageObj* obj) {
  if (!obj) return;
  QWidget* page = GetSubView();
  auto* mask = dynamic_cast<ac::IFrameMaskPage*>(page);
  if (!mask) return;
  mask->SetLineInfo(obj->m_fLineDepth, obj->m_fLinePadding, obj->m_crLineColor, obj->m_nLineStyle, obj->m_nLinePos);
}

bool CSubViewFrame::ScopeAllPages() const { return m_chkAll->isChecked(); }
// All pages wins if both boxes are ticked, which code using SpreadCheck() and AllCheck() can bring
// about.
bool CSubViewFrame::ScopeSpread() const { return !m_chkAll->isChecked() && m_chkSpread->isChecked(); }

void CSubViewFrame::RecalcLayout() {
  if (!m_chkSpread || width() <= 0 || height() <= 0) return;
  const int w = width(), h = height();
  QWidget* page = m_pSubViews[size_t(m_nCurSubView)];
  if (ac::PanelVertical()) {
    m_chkSpread->setGeometry(20, 29, 120, 25);
    m_chkAll->setGeometry(20, 64, 120, 25);
    m_btnPages[0]->setGeometry(20, 64, 120, 25);
    m_btnPages[1]->setGeometry(20, 64, 120, 25);
    // The 120 is the top of 104 plus 16 below; max keeps a small panel from giving a negative
    // size.
    if (page) page->setGeometry(10, 104, std::max(0, w - 20), std::max(0, h - 120));
  } else {
    m_chkSpread->setGeometry(26, 24, 120, 25);
    m_chkAll->setGeometry(26, 59, 120, 25);
    m_btnPages[0]->setGeometry(166, 16, 100, 22);
    m_btnPages[1]->setGeometry(166, 42, 100, 22);
    if (page) page->setGeometry(166, 11, std::max(0, w - 183), 83);
  }
}

void CSubViewFrame::resizeEvent(QResizeEvent* event) {
  CxSkinView::resizeEvent(event);
  RecalcLayout();
}

// Draws one frame round the scope boxes and one round the page, both derived from the page's
// rectangle. In the vertical layout the page starts at y 104, so the first frame runs from 16 to
// 93; in the other, the page starts at x 166 and the frame runs from 16 to 155.
void CSubViewFrame::OnDraw(QPainter& p) {
  CxSkinView::OnDraw(p);
  const QWidget* page = m_pSubViews[size_t(m_nCurSubView)];
  if (!page) return;
  const QRect r = page->geometry();
  if (ac::PanelVertical()) ac::DrawGroupBox(p, QRect(QPoint(r.left(), 16), QPoint(r.right(), r.top() - 11)));
  else ac::DrawGroupBox(p, QRect(QPoint(16, r.top()), QPoint(r.left() - 11, r.bottom())));
  ac::DrawGroupBox(p, r);
}
