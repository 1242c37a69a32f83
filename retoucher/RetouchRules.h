#pragma once
// The numeric rules of the retouching dialog, free of widgets: the zoom
// steps and the fitted view, the print-size trim frame, the red-eye and
// colour pixel rules, the straighten enlargement, the stamp boxes, the EXIF
// shooting-date check and the names used when saving. Rectangles are
// {left, top, right, bottom} with the right and bottom edge excluded.
#include "platform/Rect.h"

#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace ac::retouch {

// A picture of the given size (Format_RGB32, contents undefined). Photo-sized
// pictures are placed on huge pages, made present at once: a 24-MP photo is
// 96 MB, and touching it page by page costs more than decoding it.
QImage NewPicture(int width, int height);

// ---- zoom and fit --------------------------------------------------------

inline constexpr int kZoomCount = 11;
inline constexpr float kMinZoom = 0.05f;
inline constexpr float kMaxZoom = 20.0f;
inline constexpr int kZoomOneIndex = 6;
const std::array<float, kZoomCount>& ZoomTable();
float ClampZoom(float zoom);

// The photo fitted into the square canvas (ComputeFit).
struct Fit {
  float scale = 0.1f;     // view size / image size
  int viewWidth = 0;      // fitted picture in window pixels
  int viewHeight = 0;
  float zoom = 1.0f;      // zoom factor after fitting
  int zoomIndex = kZoomOneIndex;  // -1: between table steps
  int smallestZoomIndex = 0;
};
Fit ComputeFit(int imageWidth, int imageHeight, int clientWidth, int clientHeight);

// Canvas side by screen height: 560 up to 768 pixels, else 640.
inline int CanvasSizeFor(int screenHeight) { return screenHeight <= 768 ? 560 : 640; }

// Next step of a zoom-in click: the first table entry above zoom, or none.
std::optional<int> ZoomInStep(float zoom);
// A zoom-out click: a table step, back to the fit, or refused (a beep).
struct ZoomOut {
  enum Kind { Step, ToFit, Refused } kind = Refused;
  int index = -1;
};
ZoomOut ZoomOutStep(float zoom, float fitScale, int smallestZoomIndex);

// ---- trim frame ----------------------------------------------------------

inline constexpr int kPrintSizeCount = 9;
inline constexpr int kFreeSize = 7;
// Short side / long side of a print size (list index 0..8).
double PrintSizeRatio(int printSize);

// Smallest frame in view pixels: the equivalent of 640 x 480 photo pixels.
struct TrimMinimum {
  int longSide;
  int shortSide;
};
TrimMinimum TrimMinimumFor(float fitScale);

// The largest centred frame of the print size.
RECT PlaceTrimFrame(int printSize, int viewWidth, int viewHeight);
// A frame set on the canvas: an edge beyond the view is pulled back.
RECT ClampTrimRect(RECT r, int viewWidth, int viewHeight);
// The frame moved by (dx, dy) without leaving the view.
RECT MoveTrimFrame(const RECT& r, int dx, int dy, int viewWidth, int viewHeight);
// The frame with one corner (1, 3, 5 or 7) dragged to p.
RECT DragTrimCorner(const RECT& frame, int handle, POINT p, int printSize, int viewWidth, int viewHeight,
                    float fitScale);
// The frame in photo pixels, always inside the photo and never empty.
RECT TrimRectToImage(const RECT& frame, int printSize, int viewWidth, int viewHeight, int imageWidth,
                     int imageHeight, float fitScale);

// Handle points 1..8 of a rectangle (1 top-left, clockwise).
POINT HandlePoint(const RECT& r, int handle);

// ---- red eye and colour --------------------------------------------------

// One pixel of the red-eye rule; true when it was changed.
bool RedEyePixel(int& red, int& green, int& blue);
// The rule over the ellipse inscribed in rect (photo pixels).
void RedEyeFix(QImage& image, const RECT& rect);
// The band of a red-eye drag: the pointer kept within 300 pixels of the start.
POINT LimitRedEyeBand(POINT start, POINT pointer);

struct ColourGains {
  float main;
  float green;
};
ColourGains ColourGainsFor(int amount);
// One channel value through a gain: truncated, at most 255.
int GainChannel(int value, float gain);
// dst := src through the gains of amount (same size; RGB32 pictures).
void ApplyColour(const QImage& src, QImage& dst, int amount);

// ---- straighten ----------------------------------------------------------

struct Straighten {
  int innerWidth;
  int innerHeight;
  float scale;  // enlargement that hides the turned corners
};
Straighten StraightenFor(int viewWidth, int viewHeight, float angle);
// Slider value -100..100 to degrees.
inline float StraightenAngle(int sliderValue) { return float(sliderValue) / 20.0f; }
// The crop of a straightened photo: (x, y, W', H') as a rectangle.
RECT StraightenCrop(int imageWidth, int imageHeight, float scale);
// The photo turned by angle about its centre and cut to the crop, over white.
QImage StraightenImage(const QImage& image, float angle, float scale);

// ---- text and date stamps ------------------------------------------------

// Size steps 1..5 to points (12..36; others 0).
int SizeOfStep(int step);
// Date stamp box at the bottom right of the view for size step's points g.
RECT DateStampRect(int viewWidth, int viewHeight, int step);
// Whether a click at p may start a caption of the given points.
bool CaptionMayStart(POINT p, int viewWidth, int viewHeight, int points);
// The box of a new caption started at p.
RECT NewCaptionRect(POINT p, int viewWidth, int points);
// Points used when a stamp is burnt into the photo.
int RenderPoints(int points, float fitScale);
// Pixel height of points at the fixed 96 dpi of the retoucher's texts.
int PointsToPixels(int points);
// A caption's text without leading and trailing spaces (U+0020 only).
QString TrimCaption(const QString& text);

// ---- EXIF shooting date --------------------------------------------------

bool IsValidExifDate(std::string_view text);
// "%04d.%02d.%02d %02d:%02d:%02d" of a valid date, empty otherwise.
QString FormatExifDate(std::string_view text);

// ---- names of saved photos -----------------------------------------------

// The folder part of a path (before the last '/'); empty without one.
QString FolderOfPath(const QString& path);
// Folder and name joined; a name without folder stays relative (never "/name").
QString JoinFolderName(const QString& folder, const QString& name);
// Whether Save As chose the photo itself (case matters on this system).
bool IsSamePhoto(const QString& folderA, const QString& nameA, const QString& folderB, const QString& nameB);
// A chosen name with the JPEG extension added when it has none (any case).
QString WithJpegExtension(const QString& name);
// Save As proposal "base_n.ext": the first n whose name is free.
QString ProposeSaveAsName(const QString& name, const std::function<bool(const QString&)>& taken);

}  // namespace ac::retouch
