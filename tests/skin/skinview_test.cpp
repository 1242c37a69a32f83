/*
 * Shows a CxSkinView, waits until its window is exposed, grabs what it painted and compares
 * pixels. The first test checks the background for three bitmap numbers, the second the font and
 * background that child controls end up with. The children are created before the view is shown
 * and examined once it is exposed. Grabs are ARGB32, so their pixels compare directly with qRgb
 * values.
 */
#include "ui/skin/SkinView.h"

#include "platform/Art.h"
#include "tests/support/GuiTest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(SkinView, PaintsItsPatternOrTheControlGrey) {
  struct Case {
    unsigned bitmap;
    bool pattern;
  };
  for (const Case c : {Case{927, true}, Case{926, true}, Case{1, false}}) {
    CxSkinView view(nullptr, c.bitmap);
    view.resize(250, 160);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage shot = ac::test::GrabWidget(&view);
    if (c.pattern) {
      // the picture is tiled from the top-left corner
      const QImage tile = ac::art::Bitmap(int(c.bitmap)).convertToFormat(QImage::Format_ARGB32);
      // Looks one tile to the right of the corner, so a picture painted only once would not pass.
      EXPECT_EQ(ac::test::DiffRatio(shot.copy(100, 0, 100, 100), tile, 2), 0.0) << c.bitmap;
    } else {
      EXPECT_EQ(ac::test::DominantColour(shot, shot.rect()), qRgb(242, 242, 242));
    }
  }
}

TEST(SkinView, ControlsGetTheFontAndLabelsTheGrey) {
  CxSkinView view;
  auto* label = new QLabel(QStringLiteral("明るさ"), &view);
  auto* check = new QCheckBox(QStringLiteral("全ページに適用"), &view);
  auto* edit = new QLineEdit(&view);
  label->setGeometry(10, 10, 100, 20);
  check->setGeometry(10, 40, 150, 20);
  edit->setGeometry(10, 70, 100, 24);
  view.resize(200, 120);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(check), static_cast<QWidget*>(edit)})
    EXPECT_EQ(w->font().pixelSize(), 12);
  EXPECT_TRUE(label->autoFillBackground());
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor(242, 242, 242));
  EXPECT_EQ(check->palette().color(QPalette::Window), QColor(242, 242, 242));
  EXPECT_FALSE(edit->autoFillBackground());
  const QImage shot = ac::test::GrabWidget(&view);
  // The label covers x 10 to 109, so this pixel is still inside it, near its right edge.
  EXPECT_EQ(shot.pixel(105, 12), qRgb(242, 242, 242));  // behind the label's text
  EXPECT_EQ(ac::test::DominantColour(shot, QRect(60, 74, 40, 16)), qRgb(255, 255, 255));  // edit stays white
}
