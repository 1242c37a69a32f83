#pragma once
// What the editing panels share: the process-wide panel position (side
// column or the row under the tool bar) and the decoration they draw.
#include <QColor>
#include <QRect>

class QPainter;
class QString;
class QWidget;

namespace ac {

// 1 side column (portrait book types), 0 the row under the main tool bar.
int PanelPosition();
void SetPanelPosition(int position);
inline bool PanelVertical() { return PanelPosition() == 1; }

// A control group: filled with RGB(242, 242, 242), outlined in one pixel.
void DrawGroupBox(QPainter& p, const QRect& r, QColor line = QColor(217, 217, 217));
// An etched line: grey then white, horizontal at y and y + 1 or vertical at x and x + 1.
void DrawHorzSeparator(QPainter& p, int x1, int y, int x2);
void DrawVertSeparator(QPainter& p, int x, int y1, int y2);

// Widths that keep a control's text whole in the control's own font, never
// less than its laid-out width: a one-line edit for its widest value, a label
// or check box for the text it shows.
int EditWidthFor(const QWidget& edit, const QString& widest, int designed);
int TextWidthFor(const QWidget& control, const QString& text, int designed);

}  // namespace ac
