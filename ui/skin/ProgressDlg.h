#pragma once
// CProgressDlg: the small window that long operations on the GUI thread show
// while they run: a bold title, a message of any number of lines and a drawn
// bar with its percentage. Each Step lets pending paint and other non-input
// events through, so that the window stays painted; the user's clicks and
// keys stay queued and are handled when the operation returns to the event
// loop (never dropped). Work that takes long between two steps runs aside
// (RunAside) while this thread keeps every window painted. While events go
// through so the step is under way (ac::StepLetsEventsThrough): a desktop's
// end heard then waits for the step to come back.
#include <QBrush>
#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>

#include <functional>

class QLabel;

namespace ac::skin {

// Where the parts of the window go for a message of height h pixels.
struct ProgressLayout {
  QRect title;
  QRect message;
  QRect bar;
  QSize window;
};
ProgressLayout LayoutProgress(int messageHeight);

// The bar's filled width (0 .. bar width) and its label: the percentage
// rounded to a whole number, a space and a percent sign; empty while the
// position is 0 or less.
int ProgressFillWidth(int barWidth, int position, int total);
QString ProgressLabel(int position, int total);

}  // namespace ac::skin

class CProgressDlg : public QDialog {
  Q_OBJECT
public:
  // A passing window (ac::kPassingWindow): a box asked while it stands is
  // shown over the window under it, since its work closes it at its end.
  explicit CProgressDlg(QWidget* parent = nullptr);

  // Loads the bar's pictures and makes the fonts; false (logged) when a
  // picture is missing. The owner then calls SetText, centres and shows it.
  bool Create();

  // Sets title, message and the number of steps; the position stays.
  int SetText(const QString& title, const QString& message, int total);
  // Shows the window in front of the window it belongs to: modal to that
  // window (a window manager keeps a modal child above its parent and gives
  // it the focus), raised and activated, and on the screen before this
  // returns (non-input events are let through until the window system shows
  // it, a second at most), so that the work that follows never hides it.
  // Work let through meanwhile may close (delete) it: nothing is touched then.
  void ShowInFront();
  // Runs work on a thread of its own and returns when it is done; meanwhile
  // this thread keeps handling paints, timers and other non-input events, so
  // that the progress window and the windows under it stay painted (the
  // user's clicks and keys wait, as with Step). Without a window shown the
  // work runs here.
  static void RunAside(CProgressDlg* dlg, const std::function<void()>& work);
  // Advances the bar by one (set 0) or sets it to value; does nothing while
  // the window is hidden. Then lets pending non-input events through and
  // repaints the bar. False when nothing was done, or when the work let
  // through closed the window (it is not touched after).
  static bool Step(CProgressDlg* dlg, int set, int value);

  int Position() const { return m_nPos; }
  int Total() const { return m_nTotal; }
  QRect BarRect() const { return m_rtBar; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void Layout();

  QString m_strTitle;
  QString m_strMessage;
  QRect m_rtBar;
  int m_nPos = 0;
  int m_nTotal = 0;
  QBrush m_brFill;
  QBrush m_brRest;
  QFont m_fntTitle;
  QFont m_fntMessage;
  QLabel* m_pTitle = nullptr;    // control 1022
  QLabel* m_pMessage = nullptr;  // control 1023
  QPoint m_ptDrag;
  bool m_bDragging = false;
};
