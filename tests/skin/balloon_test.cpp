/*
 * Tests the balloon tips on two levels. The BalloonRules tests call the key, mouse, placement and
 * settings-key rules with plain values and need no window. The BalloonTip tests show real tips
 * over a line edit, send it Qt events and then look at the current tip, the edit and the settings
 * file. The current tip and the settings file path are shared by the whole process, so TipBench
 * sets them up and clears them again around each use.
 */
#include "ui/skin/BalloonMsg.h"

#include "platform/IniFile.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestSupport.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace ac::skin;

// Three groups: modifiers leave the tip up, navigation and function keys close it and are
// swallowed, and editing keys close it but still go on to the focused control. No key may switch a
// tip off for good.
TEST(BalloonRules, KeyTable) {
  struct Case {
    int key;
    bool close, swallow;
  };
  const Case cases[] = {
      {Qt::Key_Shift, false, false}, {Qt::Key_Control, false, false}, {Qt::Key_Alt, false, false},
      {Qt::Key_Tab, true, true},     {Qt::Key_Return, true, true},    {Qt::Key_Enter, true, true},
      {Qt::Key_Escape, true, true},  {Qt::Key_Left, true, true},      {Qt::Key_Down, true, true},
      {Qt::Key_F1, true, true},      {Qt::Key_F24, true, true},       {Qt::Key_A, true, false},
      {Qt::Key_5, true, false},      {Qt::Key_Delete, true, false},
  };
  for (const Case& c : cases) {
    const TipAction a = TipKeyAction(c.key);
    EXPECT_EQ(a.close, c.close) << std::hex << c.key;
    EXPECT_EQ(a.swallow, c.swallow) << std::hex << c.key;
    EXPECT_FALSE(a.switchOff);
  }
}

// Every click closes the tip and is passed on, even one outside it or with the right button; only
// switchOff depends on button and place.
TEST(BalloonRules, MouseTable) {
  const QRect tip(100, 100, 200, 80);  // bottom row y = 179
  struct Case {
    Qt::MouseButton button;
    QPoint at;
    bool switchOff;
  };
  const Case cases[] = {
      {Qt::LeftButton, {150, 170}, true},    // the last line
      {Qt::LeftButton, {150, 155}, true},    // 25 pixels from the bottom: rows 155..179
      {Qt::LeftButton, {150, 154}, false},   // above it
      {Qt::RightButton, {150, 170}, false},  // only the left button switches off
      {Qt::LeftButton, {50, 170}, false},    // outside the tip
  };
  for (const Case& c : cases) {
    const TipAction a = TipMouseAction(c.button, c.at, tip);
    EXPECT_TRUE(a.close);
    EXPECT_FALSE(a.swallow);
    EXPECT_EQ(a.switchOff, c.switchOff) << c.at.y();
  }
}

TEST(BalloonRules, PlacementAndKey) {
  const QRect anchor(100, 200, 80, 40);
  EXPECT_EQ(TipPosition(anchor, true, false), QPoint(104, 237));  // 0.1 h right, 0.93 h down
  // Both offsets scale with the anchor's height of 40, not its width. 0.07 * 40 is 2.8 and 202 is
  // expected, so the fraction is dropped, not rounded.
  EXPECT_EQ(TipPosition(anchor, true, true), QPoint(104, 202));   // side column: 0.07 h down
  EXPECT_EQ(TipPosition(anchor, false, false), QPoint(100, 240)); // setting off: bottom-left corner
  EXPECT_EQ(TipKey(QStringLiteral("IDC_LIST_PHOTO")), QStringLiteral("IDC_LIST_PHOTO"));
  EXPECT_EQ(TipKey(QString(40, u'K')).size(), 30);
}

namespace {

// Counts Esc before the base class handles it. Esc leaves the text unchanged, so only this count
// shows whether the key got through.
class KeyCountingEdit : public QLineEdit {
public:
  using QLineEdit::QLineEdit;
  int escapes = 0;

protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) ++escapes;
    QLineEdit::keyPressEvent(e);
  }
};

// Uses the rule itself on the anchor's global rectangle, so callers test that the shown tip
// follows the rule, not the rule's numbers. The shift that keeps a tip on the screen is left out,
// so the tip needs room there.
QPoint ShownPosition(QWidget* anchor, bool sideColumn = false) {
  return TipPosition(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), true, sideColumn);
}

// The last line is the one that switches the tip off. The text must make the tip over 30 pixels
// high, or a click at y = 5 would fall within the bottom 25 rows.
const QString kPhotoTip = QStringLiteral("ドラッグドロップで挿入できます。\nShift+クリックで複数選択できます。\n□再表示なし");

struct TipBench {
  ac::test::TempFolder folder;
  QString ini;
  QWidget panel;
  KeyCountingEdit* edit;
  TipBench() {
    ini = folder.File(QStringLiteral("albumcraft.ini"));
    SetBalloonSettingsFile(ini);
    panel.resize(300, 200);
    edit = new KeyCountingEdit(&panel);
    edit->setGeometry(10, 10, 200, 30);
    panel.show();
    // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.activateWindow();
    edit->setFocus();
  }
  // Runs before the members are destroyed, so the tip goes while its anchor and panel still exist.
  // Deletions put off with deleteLater are carried out here, as no event loop runs to do it.
  ~TipBench() {
    CloseBalloonMsg();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetBalloonSettingsFile(QString());
  }
  QWidget* Show(const QString& key = QStringLiteral("IDC_LIST_PHOTO"), bool sideColumn = false) {
    return ShowBalloonMsg(kPhotoTip, key, edit, &panel, sideColumn);
  }
};

}  // namespace

// Keys go to the edit, not to the tip, so the tip has to notice input meant for another widget. A
// new bench per row starts text and count afresh.
TEST(BalloonTip, KeysCloseItAsDesigned) {
  struct Case {
    int key;
    bool stays;
    QString text;  // what the focused edit holds afterwards
    int escapes;
  };
  const Case cases[] = {
      {Qt::Key_Shift, true, QString(), 0},
      {Qt::Key_A, false, QStringLiteral("a"), 0},  // the letter still reaches the edit
      {Qt::Key_Escape, false, QString(), 0},       // Esc is swallowed
  };
  for (const Case& c : cases) {
    TipBench bench;
    ASSERT_NE(bench.Show(), nullptr);
    QTest::keyClick(bench.edit, Qt::Key(c.key));
    EXPECT_EQ(CurrentBalloon() != nullptr, c.stays) << c.key;
    EXPECT_EQ(bench.edit->text(), c.text) << c.key;
    EXPECT_EQ(bench.edit->escapes, c.escapes) << c.key;
  }
}

// The caller tells where the panels stand: in the side column the tip stands
// near the anchor's top, in the panel row near its bottom.
TEST(BalloonTip, StandsWhereThePanelPositionPutsIt) {
  for (bool sideColumn : {false, true}) {
    TipBench bench;
    QWidget* tip = bench.Show(QStringLiteral("IDC_LIST_PHOTO"), sideColumn);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->pos(), ShownPosition(bench.edit, sideColumn)) << sideColumn;
  }
}

TEST(BalloonTip, ClickingTheLastLineSwitchesItOffForGood) {
  TipBench bench;
  QWidget* tip = bench.Show();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->pos(), ShownPosition(bench.edit));
  // above the last line: closes, stays switched on
  QTest::mouseClick(tip, Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_EQ(CurrentBalloon(), nullptr);
  EXPECT_TRUE(BalloonSwitchedOn(QStringLiteral("IDC_LIST_PHOTO")));
  // the last line: closes and writes 0 for the key
  tip = bench.Show();
  ASSERT_NE(tip, nullptr);
  QTest::mouseClick(tip, Qt::LeftButton, {}, QPoint(10, tip->height() - 5));
  EXPECT_EQ(CurrentBalloon(), nullptr);
  // Read from the file itself, so the switch is known to be stored and not just remembered.
  EXPECT_EQ(ac::ReadIniValue(bench.ini, QStringLiteral("BalloonMsg"), QStringLiteral("IDC_LIST_PHOTO")),
            QStringLiteral("0"));
  EXPECT_EQ(bench.Show(), nullptr);  // never again for that key
  EXPECT_NE(bench.Show(QStringLiteral("IDC_CHECK_BOLD")), nullptr);  // other keys are not affected
}

TEST(BalloonTip, LongKeysAreCutForTheSettingsFile) {
  TipBench bench;
  const QString longKey = QStringLiteral("IDC_A_VERY_LONG_CONTROL_NAME_THAT_GOES_ON");
  QWidget* tip = bench.Show(longKey);
  ASSERT_NE(tip, nullptr);
  QTest::mouseClick(tip, Qt::LeftButton, {}, QPoint(10, tip->height() - 3));
  EXPECT_EQ(ac::ReadIniValue(bench.ini, QStringLiteral("BalloonMsg"), longKey.left(30)), QStringLiteral("0"));
  // Differs from longKey only after the 30th character, so both share one entry and switching off
  // one silences the other.
  EXPECT_EQ(bench.Show(longKey.left(30) + QStringLiteral("_OTHER_END")), nullptr);
}

TEST(BalloonTip, OneTipAtATimeAndParentActivityClosesIt) {
  TipBench bench;
  QWidget* first = bench.Show();
  ASSERT_NE(first, nullptr);
  // Becomes null only when the widget is destroyed, so a first tip that was merely hidden would
  // fail the test.
  QPointer<QWidget> firstAlive(first);
  QWidget* second = bench.Show(QStringLiteral("IDC_CHECK_BOLD"));
  ASSERT_NE(second, nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(firstAlive.isNull());
  EXPECT_EQ(CurrentBalloon(), second);

  // Sent straight to the panel, so the result does not depend on a window manager moving the
  // focus.
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(&bench.panel, &deactivate);
  EXPECT_EQ(CurrentBalloon(), nullptr);

  // a wheel turn anywhere closes it too
  ASSERT_NE(bench.Show(), nullptr);
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(bench.edit, &wheel);
  EXPECT_EQ(CurrentBalloon(), nullptr);
}

// A missing anchor, parent or text each gives no tip. The key has no entry in the new settings
// file, so being switched off is not the cause.
TEST(BalloonTip, NothingWithoutWindowsOrText) {
  TipBench bench;
  EXPECT_EQ(ShowBalloonMsg(kPhotoTip, QStringLiteral("K"), nullptr, &bench.panel, false), nullptr);
  EXPECT_EQ(ShowBalloonMsg(kPhotoTip, QStringLiteral("K"), bench.edit, nullptr, false), nullptr);
  EXPECT_EQ(ShowBalloonMsg(QString(), QStringLiteral("K"), bench.edit, &bench.panel, false), nullptr);
  EXPECT_EQ(CurrentBalloon(), nullptr);
}
