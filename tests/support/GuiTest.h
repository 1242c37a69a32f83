#pragma once
// Helpers for widget tests on the offscreen platform: render any widget to
// an image or a PNG file, and look at colours with a tolerance (whole images
// compare with DiffRatio of TestSupport.h).
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QTransform>

class QWidget;

namespace ac::test {

// The widget as it paints now (children included), ARGB32.
QImage GrabWidget(QWidget* widget);
// Writes the widget's picture to <folder>/<name>.png; the folder is made
// when missing. False when the file cannot be written.
bool GrabToPng(QWidget* widget, const QString& folder, const QString& name);
// The folder test pictures go to: $ALBUMCRAFT_TEST_SHOTS, else a folder
// below the build tree.
QString ShotsFolder();

// How the page turns a text's box (page pixels) when it draws it: by the
// angle (degrees, clockwise on the screen) about the box's centre.
QTransform TurnAboutCentre(const QRectF& box, double angle);

// The colour that covers the largest share of a rectangle of the image.
QRgb DominantColour(const QImage& image, const QRect& area);
// True when the colours differ by at most `tolerance` per channel.
bool SameColour(QRgb a, QRgb b, int tolerance);
// How many pixels of a rectangle of the image are within `tolerance` of the
// colour in red, green and blue (alpha not looked at).
int PixelsNear(const QImage& image, const QRect& area, QRgb colour, int tolerance);

// How blue a pixel is: blue above the larger of red and green (a text drawn
// in pure blue, which nothing else of the edit screen has; the in-place
// editor's frame is red).
int Blueness(QRgb c);
// The blue ink in a rectangle of the image.
struct Ink {
  QRect box;             // of the clearly blue pixels; null when none
  long long total = 0;   // blueness summed
};
Ink BlueInk(const QImage& image, const QRect& area);

// A right click at `at` on the widget (a scroll area's viewport for a list)
// and, in the pop-up menu it opens, the item whose data is the command id
// chosen with the keyboard as a customer chooses it. False when no menu
// opened or the item is not offered (disabled, or marked "acBlocked" as the
// editor marks an item disabled without greying it); the menu is closed then.
bool ChooseFromContextMenu(QWidget* widget, QPoint at, int id);

}  // namespace ac::test
