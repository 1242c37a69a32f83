#include "ui/dialogs/Cursors.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(Cursors, ClassCursors) {
  QWidget window;
  QWidget child(&window);
  SetClassCursorStd(&window, Qt::SizeFDiagCursor);
  EXPECT_EQ(window.cursor().shape(), Qt::SizeFDiagCursor);
  EXPECT_EQ(child.cursor().shape(), Qt::SizeFDiagCursor);
  SetClassCursor(&window, std::nullopt);
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
  SetClassCursorRes(&window, 99999);  // no such resource
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
  SetClassCursorRes(&window, 420);
  EXPECT_EQ(window.cursor().shape(), Qt::BitmapCursor);
  // A picture resource of another kind never becomes a cursor.
  EXPECT_FALSE(LoadCursorFromResource(417));
  EXPECT_EQ(LoadAniCursor().shape(), Qt::WaitCursor);
  EXPECT_FALSE(LoadCursorFromResource(99999));
  SetClassCursorStd(nullptr, Qt::ArrowCursor);  // no window: nothing happens
}

// Every cursor of the editor is drawn: a 32 x 32 picture with its hot spot
// inside (or a system hand), never a picture resource of the same number.
TEST(Cursors, EditorCursorsAreDrawn) {
  const struct {
    int id;
    Qt::CursorShape shape;
    QPoint hotSpot;
  } cases[] = {{420, Qt::BitmapCursor, {16, 16}}, {421, Qt::ClosedHandCursor, {}}, {487, Qt::BitmapCursor, {1, 1}},
               {488, Qt::BitmapCursor, {1, 1}},   {606, Qt::BitmapCursor, {1, 1}},   {948, Qt::OpenHandCursor, {}},
               {949, Qt::BitmapCursor, {11, 11}}, {950, Qt::BitmapCursor, {11, 11}}, {951, Qt::BitmapCursor, {11, 11}}};
  QImage previous;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::optional<QCursor> cursor = LoadCursorFromResource(c.id);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->shape(), c.shape);
    if (c.shape != Qt::BitmapCursor) continue;
    const QImage img = cursor->pixmap().toImage();
    EXPECT_EQ(img.size(), QSize(32, 32));
    EXPECT_EQ(cursor->hotSpot(), c.hotSpot);
    EXPECT_NE(img, previous) << "each cursor has a picture of its own";
    previous = img;
  }
}
