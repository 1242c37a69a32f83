/*
 * Keeps two parallel lists, the panes and their wanted sizes, and lays the panes out along one
 * axis while each fills the other. CreateStatic must come first, as until then there are no
 * indexes to set. New sizes and panes show only after RecalcLayout, which a resize also runs.
 */
#include "keepsake/FixSplitterWnd.h"

#include "keepsake/shell/FixedLayout.h"

CFixSplitterWnd::CFixSplitterWnd(QWidget* parent) : QWidget(parent) {}

bool CFixSplitterWnd::CreateStatic(int rows, int cols) {
  if (rows <= 1 && cols <= 1) return false;
  m_bVertical = rows > 1;
  const int n = m_bVertical ? rows : cols;
  m_panes.assign(size_t(n), nullptr);
  m_sizes.assign(size_t(n), -1);
  return true;
}

QWidget* CFixSplitterWnd::SetPane(int index, QWidget* pane) {
  if (index < 0 || index >= Count()) return nullptr;
  QWidget* old = m_panes[size_t(index)];
  m_panes[size_t(index)] = pane;
  // Reparenting hides a widget in Qt; RecalcLayout shows it again. The pane it replaces remains a
  // child of this splitter until the caller moves or deletes it.
  if (pane && pane->parentWidget() != this) pane->setParent(this);
  return old;
}

QWidget* CFixSplitterWnd::Pane(int index) const {
  return index >= 0 && index < Count() ? m_panes[size_t(index)] : nullptr;
}

int CFixSplitterWnd::IndexOf(const QWidget* pane) const {
  for (int i = 0; i < Count(); ++i)
    if (m_panes[size_t(i)] == pane) return i;
  return -1;
}

void CFixSplitterWnd::SetColumnInfo(int col, int width) {
  // A call for the other direction or a bad index is ignored.
  if (!m_bVertical && col >= 0 && col < Count()) m_sizes[size_t(col)] = width;
}

void CFixSplitterWnd::SetRowInfo(int row, int height) {
  if (m_bVertical && row >= 0 && row < Count()) m_sizes[size_t(row)] = height;
}

void CFixSplitterWnd::RecalcLayout() {
  if (width() <= 0 || height() <= 0) return;
  const auto spans = ac::FixedPaneLayout(m_sizes, m_bVertical ? height() : width());
  for (size_t i = 0; i < spans.size(); ++i) {
    QWidget* pane = m_panes[i];
    // An empty pane still takes its span, leaving a gap.
    if (!pane) continue;
    if (!spans[i].visible) {
      pane->hide();
      continue;
    }
    if (m_bVertical) pane->setGeometry(0, spans[i].pos, width(), spans[i].size);
    else pane->setGeometry(spans[i].pos, 0, spans[i].size, height());
    pane->show();
  }
}

void CFixSplitterWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RecalcLayout();
}
