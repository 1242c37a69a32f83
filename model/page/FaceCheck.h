#pragma once
// The face-colour check: frontal faces are found in a photo with OpenCV's
// Haar cascade, and the largest ones are tested for a reddish skin tone. A
// reddish photo shows a balloon on the edit screen (CToolTipObj) inviting the
// user to correct it with the colour temperature or the saturation.
//
// Without OpenCV or without the cascade file the check does not run and no
// balloon is shown.
#include "platform/Rect.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

class IEditorView;

// Result of the face-colour check.
struct ST_FACE_INFO {
  int nFaces = 0;       // faces found
  int nAlarmFaces = 0;  // reddish faces among the three largest
  QString strError;     // empty, or the error text
  int bAlarm = 0;       // 0 none, 1 show the balloon, 2 dismissed, 4 restored from a file
};

// A view always has a positive zoom; anything else counts as 1.
inline float SaneZoom(float zoom) { return zoom > 0.0f ? zoom : 1.0f; }

// The cascade file, looked up in the program folder and then in the folder
// of the OpenCV data package.
inline constexpr char16_t kFaceCascadeFile[] = u"haarcascade_frontalface_alt_tree.xml";
QString FindFaceCascade();

// The face-alarm balloon of a photo: where it was last drawn (page pixels)
// and the view it was drawn for.
class CToolTipObj {
public:
  explicit CToolTipObj(const IEditorView* view) : m_pView(view) {}
  virtual ~CToolTipObj() = default;

  const IEditorView* m_pView = nullptr;
  RECT m_rect;  // empty until drawn

  // The "click" link and the close box at the zoom (page pixels).
  RECT LinkRect(float zoom) const;
  RECT CloseRect(float zoom) const;
  int HitLink(float zoom, POINT pt) const { return PtInRect(LinkRect(zoom), pt) ? 1 : 0; }
  int HitClose(float zoom, POINT pt) const { return PtInRect(CloseRect(zoom), pt) ? 1 : 0; }
};

// Runs the check on the bitmap into *info. 1 when the check ran (also when
// no face was found), 0 when it could not run (strError tells why, where known).
int FaceDetect(const QImage* bitmap, ST_FACE_INFO* info);
// The picture the detector works on: RGB, fitted into 600 x 600.
QImage FaceImageFromBitmap(const QImage& bitmap);
// Sort order of faces: the second's area minus the first's (largest first).
int CompareFaceArea(const QRect& a, const QRect& b);
// The redness rules over faces found in image (RGB picture of the detector):
// sets nFaces, nAlarmFaces and bAlarm. Only the three largest faces count.
void AnalyseFaces(const QImage& image, std::vector<QRect> faces, ST_FACE_INFO* info);
// Whether one face rectangle of image looks reddish.
bool IsReddishFace(const QImage& image, const QRect& face);
