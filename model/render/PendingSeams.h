#pragma once
// Entry points the page model calls in code that other parts of the model
// provide: photo loading and colour adjustment, masks and the face-alarm
// balloon, rich-text drawing and metafile playback. Each is a replaceable
// function: ProgramSeams() binds them to the program's code, DefaultSeams()
// gives plain stand-ins (pictures loaded as they are, no adjustment, no text,
// no metafile) for tests of the page layers alone.
// Installed once at start-up (tests install their own); read while drawing.
#include "model/page/ImageObj.h"
#include "platform/Rect.h"

#include <functional>

class CCartItem;
class IEditorView;
class QPainter;

// What SetBitmap gets: the book, the picture and where it goes.
struct SetBitmapArgs {
  int nBookType = 0;
  int nCoverType = 0;
  QString strPath;
  int nPageWidth = 0;
  int nPageHeight = 0;
  bool bKeepGeometry = false;  // keep the picture rectangle (clip art of a theme)
  int nPageKind = 0;
};

struct PageSeams {
  // Loads the picture at args.strPath into the object, sized for the screen
  // and fitted into its frame. 1 on success.
  std::function<int(CImageObj& obj, const SetBitmapArgs& args)> SetBitmap;
  // Loads the object's own picture (m_strPath) for the edit screen. 1 on success.
  std::function<int(CImageObj& obj)> SetBitmapEdit;
  // The picture file at full resolution, rotate-flipped by m_nRotateType; null on failure.
  std::function<BitmapPtr(const CImageObj& obj)> LoadBitmapSrc;
  // Only the frame's part of a rotated picture, at the frame's page size; null on failure.
  std::function<BitmapPtr(const CImageObj& obj)> LoadBitmapSrcToClipping;
  // The picture with the object's colour settings (and mask) applied; null on failure.
  std::function<BitmapPtr(const CImageObj& obj, const QImage& source, int screen, int mask)> SetAdjustImage;
  // The mask picture mapped onto the frame; stores the mask's natural size. Null on failure.
  std::function<BitmapPtr(CImageObj& obj)> CreateMaskImage;
  // Draws the mask picture over the frame. 1 on success.
  std::function<int(QPainter* dc, const CImageObj& obj, const QImage& mask, int pageWidth, int pageHeight)>
      DrawMaskImage;
  // The rectangle the mask picture covers on the page.
  std::function<RECT(const CImageObj& obj)> MaskCoverRect;
  // The face-alarm balloon of a photo.
  std::function<int(QPainter* dc, CImageObj& obj, const IEditorView* view)> DrawFaceAlarm;
  // Hit code of a photo or QR code at a page point (4 move, 8 body, 16 and 32 handles; 0 outside).
  std::function<int(const CImageObj& obj, float zoom, POINT pt, int pageWidth, int pageHeight)> HitTest;
  // The page's text layer and its spine title. 1 on success.
  std::function<int(CCartItem& page, QPainter* dc, int width, int height, int flags, const IEditorView* view)>
      DrawTextObjList;
  std::function<int(CCartItem& page, QPainter* dc, int width, int height, int flags, const IEditorView* view)>
      DrawTitle;
  // Plays a metafile into the rectangle (corners exchanged for flips). 1 on success.
  std::function<int(QPainter* dc, const QString& path, const RECT& target, int quality)> DrawEMF;
};

// Plain stand-ins, for tests of the page layers alone.
PageSeams DefaultSeams();
// The program's own code (photo objects, image helpers, text engine, metafile
// renderer); what Seams() gives until SetSeams installs others.
PageSeams ProgramSeams();
const PageSeams& Seams();
void SetSeams(PageSeams seams);
