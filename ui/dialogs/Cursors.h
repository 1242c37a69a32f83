#pragma once
// Cursors of the program's windows: the editor's drawn cursors, the busy
// cursor, and the window-class cursor of a widget and its children.
#include <QCursor>
#include <optional>

class QWidget;

// A cursor by its cursor resource number (the editor's rotate, pan, page
// background, close, copy, hand and zoom cursors, drawn in code); none for
// other numbers. Picture resources of the same numbers are not cursors.
std::optional<QCursor> LoadCursorFromResource(int resource);
// The busy cursor (resource 555, an animated cursor on other systems): the
// system's wait cursor.
QCursor LoadAniCursor();
// Sets the widget's cursor now and for its children, as a window class's
// cursor would be; the arrow when the resource or cursor is missing.
void SetClassCursorRes(QWidget* window, int resource);
void SetClassCursorStd(QWidget* window, Qt::CursorShape shape);
void SetClassCursor(QWidget* window, const std::optional<QCursor>& cursor);
