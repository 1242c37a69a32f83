#pragma once
// Cursors of the program's windows: pictures from the art registry, the busy
// cursor, and the window-class cursor of a widget and its children.
#include <QCursor>
#include <optional>

class QEvent;
class QWidget;

// A cursor from the art registry by resource number; none when not listed.
std::optional<QCursor> LoadCursorFromResource(int resource);
// The busy cursor (the design's animated cursor 555): the system's wait cursor.
QCursor LoadAniCursor();
// Sets the widget's cursor now and for its children (the window-class cursor of
// the design); the arrow when the resource or cursor is missing.
void SetClassCursorRes(QWidget* window, int resource);
void SetClassCursorStd(QWidget* window, Qt::CursorShape shape);
void SetClassCursor(QWidget* window, const std::optional<QCursor>& cursor);

// Widgets raise their own tool tips (QWidget::setToolTip), so there is nothing
// to relay.
inline void RelayToolTip(QWidget*, QEvent*, QWidget*, QWidget*) {}
