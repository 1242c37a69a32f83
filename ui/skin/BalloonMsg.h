#pragma once
// Balloon tips: a once-only explanation next to a control. Each tip's text
// ends with the line "□再表示なし"; a click on that line switches the tip off
// for good ([BalloonMsg] <key>=0 in the settings file). Only one tip exists
// at a time. The tip closes on almost any key, click or activity of its
// parent window; an application event filter watches for them while it is up.
#include <QRect>
#include <QString>
#include <Qt>

class QWidget;

namespace ac::skin {

// What a key or a mouse press does to a shown tip.
struct TipAction {
  bool close = false;      // the tip closes
  bool swallow = false;    // the event does not reach its target
  bool switchOff = false;  // the tip is switched off for good
};
// Key presses: Tab, Enter, Esc, the arrows and F1-F24 close the tip and are
// swallowed; Shift, Ctrl, Alt (and Meta) leave it up; every other key reaches
// its target and closes the tip. A key for another window than the tip's (a
// dialog opened over it) closes the tip and always reaches that window.
TipAction TipKeyAction(int key);
// Mouse presses (any button, or the wheel) close the tip and reach their
// target; a left press in the bottom 25 pixels of the tip also switches it off.
TipAction TipMouseAction(Qt::MouseButton button, const QPoint& globalPos, const QRect& tipGeometry);
inline constexpr int kSwitchOffLineHeight = 25;

// Where the tip stands for an anchor control (global rectangle): with the
// user's balloon setting on, inside the anchor near its bottom-left corner
// (near its top-left while the panels stand in the side column); otherwise
// at the anchor's bottom-left corner. The desktop has no switch for that
// setting, so the program's tips take it as on.
QPoint TipPosition(const QRect& anchor, bool balloonSettingOn, bool sideColumn);
// The one rule every tip follows: the tip (its size, wanted at that corner)
// kept whole on the screen's available area. A tip that would run past the
// right or bottom edge moves back left or up, never past the left or top
// edge; a tip larger than the screen keeps its top-left corner on it.
QPoint KeepTipOnScreen(const QPoint& wanted, const QSize& tip, const QRect& screen);

// The settings-file key of a tip: the first 30 characters of its name.
QString TipKey(const QString& name);

// The settings file that keeps the tips' switches (the program's own file).
// Without one, every tip counts as switched on and nothing is written.
void SetBalloonSettingsFile(const QString& path);
// True when the tip of that name is still switched on.
bool BalloonSwitchedOn(const QString& name);

// The tip shown now, or null.
QWidget* CurrentBalloon();
void CloseBalloonMsg();

}  // namespace ac::skin

// Shows the tip with the message next to the anchor control, owned by the
// parent window, unless its key is switched off or the message is empty;
// sideColumn tells whether the panels stand in the side column (the program's
// panel position). A tip that is shown is closed first. Returns the tip
// window or null.
QWidget* ShowBalloonMsg(const QString& message, const QString& key, QWidget* anchor, QWidget* parent,
                        bool sideColumn);
