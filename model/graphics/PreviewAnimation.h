#pragma once
// The composition window's preview of the pages just composed, as an
// animation object the window drives from a timer: a page of the book turned
// from the unit shown to the unit after it, or, for the cover shown alone,
// the spine and front cover opening out of the back cover. Each frame is
// drawn fitted into the target rectangle; the object never waits or pumps
// events itself.
//
// What the turns show is what a real book shows: the closed front cover on
// the right opening onto the first spread; one spread's right page turned
// over onto the next spread; the last spread closed under the back cover,
// which then lies on the left.
#include <QImage>
#include <QRect>

class QPainter;

// Page kinds with special preview handling.
inline constexpr int kPreviewKindCover = 6;
inline constexpr int kPreviewKindLastPage = 10;

class CPreviewAnimation {
public:
  // picture is the unit shown (kind), turnTo the unit its page turns to, or
  // null (or a null image): then the cover opens (kind 6) or the picture is
  // shown as it is. For the cover the picture is the whole cover spread, back,
  // spine and front; spineWidth (in its pixels) is left out of the fitted
  // width. For the last unit (kind 10) turnTo is that cover spread: the back
  // cover closes over the last spread. first marks the first showing of the
  // cover (its opening is animated only then).
  CPreviewAnimation(const QImage* turnTo, const QImage* picture, int kind, int spineWidth, bool first,
                    const QRect& target);

  // The fitted rectangle the frames are drawn into (the target itself when
  // there is no picture).
  QRect OutRect() const { return m_out; }
  bool Finished() const { return m_finished; }
  // A turn or an opening: more than one frame to show.
  bool Animated() const;
  int Step() const { return m_step; }
  int LastStep() const { return m_lastStep; }
  // Draws the current frame at OutRect(). Returns how long the window should
  // hold this frame before the next one (milliseconds; 0 for none).
  int DrawFrame(QPainter& painter);
  // Moves on after a frame that was lateMs late (took that much longer than
  // its place in the timing): one step plus one for every full 100 ms.
  void Advance(qint64 lateMs);
  // Straight to the last frame, the one that stays once the turn is over.
  void SkipToEnd();
  // The frame image of the current step (u x v); black where no page is.
  QImage Frame() const;

private:
  enum Mode { None, Still, PageTurn, CoverOpen };
  QImage pageTurnFrame() const;
  QImage coverFrame() const;

  Mode m_mode = None;
  QImage m_from;   // u x v: the unit the turn starts on
  QImage m_to;     // u x v: the unit it ends on
  QImage m_cover;  // the whole cover spread (the opening)
  int m_spine = 0;
  bool m_first = false;
  QRect m_out;
  int m_step = 0;
  int m_lastStep = 0;
  bool m_finished = false;
};
