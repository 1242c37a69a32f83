#pragma once
// The composition window's preview of the page just rendered, as an
// animation object the window drives from a timer: a page turn from the
// previous page to the new one, or, for the cover, the spine and front cover
// opening out of the back cover. Each frame is drawn fitted into the target
// rectangle; the object never waits or pumps events itself.
#include <QImage>
#include <QRect>

class QPainter;

// Page kinds with special preview handling.
inline constexpr int kPreviewKindCover = 6;
inline constexpr int kPreviewKindLastPage = 10;

class CPreviewAnimation {
public:
  // previous may be null (or a null image): then the cover opens (kind 6) or
  // the new page is shown at once. spineWidth is subtracted from a cover's
  // width; first marks the first cover shown (the opening is animated only then).
  CPreviewAnimation(const QImage* previous, const QImage* next, int kind, int spineWidth, bool first,
                    const QRect& target);

  // The fitted rectangle the frames are drawn into (the target itself when
  // there is no new picture).
  QRect OutRect() const { return m_out; }
  bool Finished() const { return m_finished; }
  // Draws the current frame at OutRect(). Returns how long the window should
  // hold this frame before the next one (milliseconds; 0 for none).
  int DrawFrame(QPainter& painter);
  // Moves on after a frame that took frameMs to show: one step plus one for
  // every full 100 ms.
  void Advance(qint64 frameMs);
  // The frame image of the current step (u x v).
  QImage Frame() const;

private:
  enum Mode { None, Still, PageTurn, CoverOpen };
  QImage pageTurnFrame() const;
  QImage coverFrame() const;

  Mode m_mode = None;
  QImage m_prev;    // u x v
  QImage m_next;    // u x v
  QImage m_cover;   // the whole new cover spread
  int m_spine = 0;
  bool m_first = false;
  bool m_turnHasNoLeft = false;
  QRect m_out;
  int m_step = 0;
  int m_lastStep = 0;
  bool m_finished = false;
};

// Draws the final frame of the preview at once (no animation); returns the
// fitted rectangle.
QRect DrawPreviewImage(QPainter& painter, const QImage* previous, const QImage* next, int kind, int spineWidth,
                       bool first, const QRect& target);
