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
  SetClassCursorRes(&window, 417);
  EXPECT_EQ(window.cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(LoadAniCursor().shape(), Qt::WaitCursor);
  EXPECT_FALSE(LoadCursorFromResource(99999));
  SetClassCursorStd(nullptr, Qt::ArrowCursor);  // no window: nothing happens
}
