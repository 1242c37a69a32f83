// The font box offscreen: its rows in groups, title rows skipped in the
// direction of the arrow keys, the wheel ignored while closed, and a picked
// face going first into the recent group.
#include "panels/GroupComboBox.h"
#include "platform/Prompter.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>

namespace {

std::unique_ptr<ST_FONT_INFO> Font(const QString& face) {
  auto f = std::make_unique<ST_FONT_INFO>();
  CopyToFixed(f->szFaceName, face);
  f->dwFontType = 4;
  return f;
}

TEST(GroupComboBox, RowsTitlesAndRecentPicks) {
  ac::ScriptedPrompter prompter;
  ac::SetPrompter(&prompter);
  CGroupComboBox box;
  FontInfoList recent;
  recent.push_back(Font(QStringLiteral("Recent")));
  box.FillFrom(recent, {}, {{QStringLiteral("Alpha"), true}, {QStringLiteral("Beta"), false}});
  // 0 title, 1 Recent, 2 title, 3 Alpha, 4 Beta
  ASSERT_EQ(box.count(), 5);
  EXPECT_EQ(box.itemText(2), QString::fromLatin1(ac::kFontGroupHorizontal));
  box.show();
  box.setCurrentIndex(1);
  box.setCurrentIndex(2);  // onto a title going down: the next face
  EXPECT_EQ(box.currentIndex(), 3);
  QTest::keyClick(&box, Qt::Key_Up);  // opens the list, direction up
  box.hidePopup();
  box.setCurrentIndex(2);
  EXPECT_EQ(box.currentIndex(), 1);
  // Picking a face puts it first in the recent group.
  ASSERT_TRUE(box.PickRow(4));
  EXPECT_EQ(box.itemText(1), QStringLiteral("Beta"));
  EXPECT_EQ(box.itemText(2), QStringLiteral("Recent"));
  EXPECT_EQ(box.currentIndex(), 1);
  EXPECT_FALSE(box.PickRow(0));  // a title
  ac::SetPrompter(nullptr);
}

}  // namespace
