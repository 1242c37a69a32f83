#pragma once
// Rotation arithmetic of page objects and painters, clipping to rotated
// rectangles, fitting pictures into rectangles and the rotate-flip algebra of
// pictures. Stateless: any thread may call them on its own painters and images.
//
// Angles are degrees, positive turning clockwise on screen (y grows downwards).
// Rotate-flip types: 0 none, 1 rotate 90, 2 rotate 180, 3 rotate 270, 4 flip X,
// 5 rotate 90 + flip X, 6 rotate 180 + flip X, 7 rotate 270 + flip X (the
// picture is turned clockwise first, then mirrored left to right).
#include "platform/Rect.h"

#include <QImage>
#include <QSizeF>
#include <QTransform>

class QPainter;

// What SetRotateTransform replaced, so that ResetRotateTransform can put it back.
struct SavedTransform {
  bool active = false;
  QTransform transform;
};

// Turns the painter's world by angle about (cx, cy), on top of its current
// transform. Angle 0 changes nothing and returns 0; otherwise returns 1 and
// keeps the previous transform in *old.
int SetRotateTransform(QPainter* dc, SavedTransform* old, float angle, float cx, float cy);
// Restores the transform kept by SetRotateTransform (nothing when it set none).
void ResetRotateTransform(const SavedTransform& old, QPainter* dc);
// The rotation matrix about a centre: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
QTransform RotateTransform(float angle, float cx, float cy);

// Turns the point about the centre; each offset is cut towards zero.
void RotatePoint(float angle, int cx, int cy, POINT* pt);
// Bounding rectangle of four points (each point is logged).
void POINTToRect(RECT* rc, const POINT pt[4]);
// Quarter turns (90, 270, -90, -270) of a non-empty rectangle about a centre:
// the rectangle moves to the turned corners' top-left with width and height
// exchanged. Other angles leave it alone.
void RotateRect(RECT* rc, float angle, int cx, int cy);
// Half the width and half the height of the upright box that a w x h
// rectangle turned by angle about its centre covers.
QSizeF TurnedHalfExtents(double w, double h, float angle);
// Angle in radians between the vectors (x0,y0)->(x1,y1) and (x0,y0)->(x2,y2),
// negative when the second lies counter-clockwise (on screen) of the first.
// 0 when either vector has no length.
double GetVectorAngle(int x0, int y0, int x1, int y1, int x2, int y2);
// Sets the painter's clip to the rectangle turned by angle about its centre,
// combined by op. 0 (logged) for an inactive painter or an empty rectangle.
int SetClip(QPainter* dc, const RECT& rc, float angle, Qt::ClipOperation op);

// How far from the page's corner (page pixels) a page object's rectangle is
// drawn: far beyond any page, and near enough that every drawing, at every
// zoom, reckons its edges and sides in an int. Only a damaged saved record
// reaches beyond it (the open lays those again), and such a rectangle is
// not drawn.
inline constexpr int kDrawableReach = 1 << 24;
inline bool WithinDrawableReach(const RECT& r) {
  const auto within = [](int v) { return v >= -kDrawableReach && v <= kDrawableReach; };
  return within(r.left) && within(r.top) && within(r.right) && within(r.bottom);
}

// Largest rectangle of the picture's proportions inside the rectangle, centred.
// A zero picture size returns the rectangle unchanged.
RECT GetFitRect(int left, int top, int right, int bottom, int pictureWidth, int pictureHeight);
// Smallest rectangle of the picture's proportions that covers the rectangle, centred.
RECT GetFillRect(int left, int top, int right, int bottom, int pictureWidth, int pictureHeight);
// Scale that fits the source into the target (contain) or makes it cover the
// target (!contain). 0 for a zero size.
float GetFitScale(float srcWidth, float srcHeight, float dstWidth, float dstHeight, bool contain);

// The rotate-flip type of a picture of type current after step has been
// applied to it. *swap (when given) becomes 1 when the step exchanges width
// and height (odd steps). Types outside 0..7 leave current unchanged.
int GetRotateFlipType(int step, int current, int* swap);
// Where a rectangle of a width x height picture lies after the picture is
// rotate-flipped by type. An empty rectangle comes back unchanged.
RECT RotateFlipRect(int width, int height, int type, const RECT& rc);
// The picture rotate-flipped by type (a copy; the input is not changed).
QImage RotateFlipImage(const QImage& image, int type);

// The close mark's square: 17/zoom wide, 5/zoom inside the top-right corner.
RECT GetCloseMarkRect(int top, int right, float zoom);
