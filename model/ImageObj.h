#pragma once
// The picture-bearing page object: photo frames (empty or filled), freely
// placed photos, clip art and stamps, the page backgrounds and (through the
// QR-code object) QR codes. It is the page-object record plus the bitmaps the
// edit screen and the print output need.
#include "model/ObjControl.h"

#include <QBrush>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class CToolTipObj;  // the face-alarm balloon

// A bitmap of the object. The adjusted and the working picture may be one
// bitmap (backgrounds): then both pointers hold the same object.
using BitmapPtr = std::shared_ptr<QImage>;

// Result of the face-colour check.
struct _ST_FACE_INFO {
  int nFaces = 0;       // faces found
  int nAlarmFaces = 0;  // reddish faces among the three largest
  QString strError;     // empty, or the error text
  int bAlarm = 0;       // 0 none, 1 show the balloon, 2 dismissed, 4 restored from a file
};

// File services the photo object takes from the file layer. The program
// installs its implementation at start-up; without one, copies of picture
// files and deletions of temporary pictures fail (and are logged).
class IImageFileOps {
public:
  virtual ~IImageFileOps() = default;
  // True when the path names a folder or a non-empty file.
  virtual bool IsExistFile(const QString& path) = 0;
  // Copies the picture at source to a new unique name in the folder of
  // destination (updated to that name), turned upright where its orientation
  // asks for it, never reduced.
  virtual bool FileCopyToResize(const QString& source, QString& destination) = 0;
  // Deletes the file, retrying once when it is in use.
  virtual bool DeleteFile(const QString& path) = 0;
};
void SetImageFileOps(IImageFileOps* ops);  // not owned; null removes it
IImageFileOps* ImageFileOps();

class CImageObj : public CObjControl {
public:
  CImageObj();
  ~CImageObj() override;

  BitmapPtr m_pbmAdjust;  // the adjusted picture the edit screen draws
  BitmapPtr m_pbmSrc;     // working copy: cropped, rotate-flipped, reduced for the screen
  BitmapPtr m_pbmAlpha;   // translucent light-grey copy for the trim view
  BitmapPtr m_pbmMask;    // the mask image cached for the edit screen
  int m_bReload = 0;        // load again into the new frame after a layout or theme change
  int m_bEnlargeLimit = 0;  // the picture cannot be enlarged further
  std::optional<QBrush> m_hEmptyBrush;  // fills an empty photo frame
  int m_bBroken = 0;        // the picture file failed the check made before an order
  _ST_FACE_INFO m_FaceInfo;
  std::shared_ptr<CToolTipObj> m_pToolTip;  // the face-alarm balloon, made when first drawn
  int m_bGrid = 0;          // draw the guide grid over the frame
  BitmapPtr m_pbmLoad;      // transient full-resolution load (32-bit ARGB)

  // Frees every bitmap and the empty-frame brush.
  void ReleaseBitmaps();
  // Frees the screen bitmaps and the brush; the full-resolution load stays.
  void ReleaseDisplayBitmaps();
  // Makes the empty-frame brush (not for clip art, backgrounds and QR codes).
  int CreateEmptyBrush();
  // Turns the object back into an empty frame; a masked frame keeps its type and mask.
  void ClearImage();
  // Copies the picture of src into this object; with copyFile a photo gets its
  // own copy of the picture file. 0 for no src or a failed file copy (this
  // object is then an empty frame).
  int CopyImage(int copyFile, const CImageObj* src);
  // Applies a rotate-flip step to the picture and composes m_nRotateType.
  int RotateFlipImage(int step);
  // Applies a rotate-flip step to the mask and composes m_nMaskRotateType.
  int RotateFlipMask(int step);
  // Bakes a quarter or half turn of the frame into the picture.
  int RotateImageFile();
  void SetMask(std::uint32_t index, const QString& type, const RECT& rc);
  void InitOutline();

  // The pattern of the empty-frame brush: 4 x 4 light greys.
  static QImage EmptyFramePattern();
};
