#include "panels/PanelCommon.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <algorithm>

#include <atomic>

namespace ac {

namespace {
std::atomic<int> g_panelPosition{0};
}

int PanelPosition() { return g_panelPosition.load(); }
void SetPanelPosition(int position) { g_panelPosition.store(position == 1 ? 1 : 0); }

void DrawGroupBox(QPainter& p, const QRect& r, QColor line) {
  // r holds the box's {left, top, right, bottom} with right and bottom excluded
  p.fillRect(r, QColor(242, 242, 242));
  p.setPen(line);
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

void DrawHorzSeparator(QPainter& p, int x1, int y, int x2) {
  p.setPen(QColor(198, 198, 198));
  p.drawLine(x1, y, x2, y);
  p.setPen(Qt::white);
  p.drawLine(x1, y + 1, x2, y + 1);
}

void DrawVertSeparator(QPainter& p, int x, int y1, int y2) {
  p.setPen(QColor(198, 198, 198));
  p.drawLine(x, y1, x, y2);
  p.setPen(Qt::white);
  p.drawLine(x + 1, y1, x + 1, y2);
}

// A line edit's frame and its own margins take 4 pixels on each side.
constexpr int kEditChrome = 10;

int EditWidthFor(const QWidget& edit, const QString& widest, int designed) {
  return std::max(designed, edit.fontMetrics().horizontalAdvance(widest) + kEditChrome);
}

int TextWidthFor(const QWidget& control, const QString& text, int designed) {
  return std::max(designed, control.fontMetrics().horizontalAdvance(text) + 2);
}

}  // namespace ac
