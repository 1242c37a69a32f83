#pragma once
// The record every object on an album page is made of: photos and empty
// frames, clip art and stamps, backgrounds, texts, QR codes and the page's
// snap-guide lines. Geometry is in page pixels (print size); a spread is one
// coordinate space. Photo, QR-code and text objects derive from it.
#include "platform/Rect.h"
#include "services/image/ImageFormat.h"

#include <QString>
#include <QUuid>
#include <Qt>

#include <cstdint>
#include <memory>

class QPainter;

// m_nObjKind
inline constexpr int OBJKIND_NONE = 0;
inline constexpr int OBJKIND_IMAGE = 1;  // photo, frame, clip art, background, QR code
inline constexpr int OBJKIND_TEXT = 2;
inline constexpr int OBJKIND_GUIDE = 4;  // snap guide

// m_dwImageType bits
inline constexpr std::uint32_t IMAGETYPE_PHOTO = 0x1;       // photo or photo frame
inline constexpr std::uint32_t IMAGETYPE_SERVER = 0x2;      // material from the service's server
inline constexpr std::uint32_t IMAGETYPE_CLIPART = 0x4;     // clip art or stamp
inline constexpr std::uint32_t IMAGETYPE_BG_LEFT = 0x8;     // left page background
inline constexpr std::uint32_t IMAGETYPE_BG_RIGHT = 0x10;   // right page background
inline constexpr std::uint32_t IMAGETYPE_NEW_FREE = 0x20;   // new freely placed picture, sized on first load
inline constexpr std::uint32_t IMAGETYPE_SHARED = 0x40;     // photo from the shared album folder
inline constexpr std::uint32_t IMAGETYPE_QRCODE = 0x100;    // QR code
inline constexpr std::uint32_t IMAGETYPE_BACKGROUND = IMAGETYPE_BG_LEFT | IMAGETYPE_BG_RIGHT;       // 0x18
inline constexpr std::uint32_t IMAGETYPE_CLIP_OR_BG = IMAGETYPE_CLIPART | IMAGETYPE_BACKGROUND;     // 0x1c
inline constexpr std::uint32_t IMAGETYPE_NOT_PHOTO = IMAGETYPE_CLIP_OR_BG | IMAGETYPE_QRCODE;       // 0x11c

// m_dwDrawType: stretched into the rectangle (other values tile).
inline constexpr int DRAWTYPE_STRETCH = 4;

// Width of the safety band that snapping and placement keep from a guide.
inline constexpr int kSnapBand = 47;

// The seven colour settings of a photo, as the colour adjustment, the object
// copies and the album file's records carry them. The defaults leave the
// picture as it is.
struct PhotoColour {
  int nEffect = 0;         // colour effect (0 none)
  int nContrast = 100;     // percentages, 100 = unchanged
  int nTransparancy = 100;
  int nBrightness = 100;
  int nSaturation = 100;
  int nColorTemp = 0;      // colour temperature shift, 0 = unchanged
  int nStraight = 0;       // straightening angle

  bool operator==(const PhotoColour&) const = default;
};

class CObjControl {
public:
  CObjControl() = default;
  virtual ~CObjControl() = default;
  // Records are copied with Copy, never by assignment (derived objects own bitmaps).
  CObjControl(const CObjControl&) = delete;
  CObjControl& operator=(const CObjControl&) = delete;

  COLORREF m_crColor = 0;      // fill colour of the page backgrounds
  RECT m_rtImage;              // where the whole picture lies (may reach beyond the frame)
  RECT m_rtLayout;             // the frame: the visible slot on the page
  RECT m_rtCrop;               // crop of the picture file: x, y, width, height
  std::uint32_t m_nImageWidth = 0;   // pixel size of the loaded picture
  std::uint32_t m_nImageHeight = 0;
  QUuid m_guidRawFormat;       // ImageFormat::... of the picture file
  QString m_strFilePath;       // the user's source picture as the album file names it
  QString m_strFileURL;        // the picture's URL on the print service
  std::uint32_t m_dwImageType = 0;  // IMAGETYPE_... bits
  std::uint32_t m_dwClipType = 0;   // clip-art type of a theme's clip-art record
  int m_dwDrawType = 0;        // DRAWTYPE_STRETCH, or a wrap mode for tiling
  int m_nRotateType = 0;       // rotate-flip type 0..7 of the picture relative to its file
  int m_nEffect = 0;           // colour effect (0 none)
  int m_nContrast = 0;         // percentages, 100 = unchanged
  int m_nTransparancy = 0;
  int m_nBrightness = 0;
  int m_nSaturation = 0;
  int m_nColorTemp = 0;        // colour temperature shift, 0 = unchanged
  int m_nStraight = 0;         // straightening angle
  int m_nMaskRotateType = 0;   // rotate-flip type of the mask picture
  std::uint32_t m_dwMaskIndex = 0;  // mask picture number, 0 = no mask
  QString m_strMaskType;       // mask picture type; only "PNG" masks are drawn
  RECT m_rtMask;               // window of the mask picture onto which the frame is mapped
  int m_nMaskWidth = 0;        // natural size of the mask picture
  int m_nMaskHeight = 0;
  float m_fLineDepth = 0.0f;   // outline width, page pixels
  float m_fLinePadding = 0.0f; // gap between the lines of a double outline
  int m_nLinePos = 0;          // 0 inside the frame, otherwise outside
  int m_nLineStyle = 0;        // 0 none, 1 single, 2 double
  COLORREF m_crLineColor = 0;
  RECT m_rtText;               // text rectangle (unrotated)
  int m_nMinWidth = 0;         // smallest text rectangle, from the first line
  int m_nMinHeight = 0;
  QString m_strRTF;            // rich text of a text object
  int m_bShadow = 0;           // text shadow
  int m_bExtend = 0;           // text "Extend" flag
  QString m_strURL;            // text of a QR code
  RECT m_rtGuide;              // rectangle of a snap guide
  float m_fAngle = 0.0f;       // degrees about the centre, clockwise on screen
  int m_nObjKind = OBJKIND_NONE;
  QString m_strPath;           // the picture file that is drawn

  // The seven colour fields as one record, and all seven set from one.
  PhotoColour GetColour() const;
  void SetColour(const PhotoColour& colour);

  // The object's own rectangle: frame for pictures, text rectangle for texts,
  // guide rectangle for guides; null for other kinds.
  const RECT* ObjectRect() const;

  // Copies src into dst: geometry, angle, kind, mask and outline always; with
  // withPicture also the picture, colour, text and QR fields. The minimum text
  // size is never copied; bitmaps are never touched. A null src copies nothing.
  static void Copy(const CObjControl* src, CObjControl* dst, bool withPicture);
  // Exchanges everything Copy with the picture moves. 0 when either is null.
  static int Swap(CObjControl* a, CObjControl* b);
  // A new object of the same kind holding a copy of this one, or null (a bare
  // record, which is no page object of its own, or a failed copy). Each kind
  // of object makes its own copy.
  virtual std::unique_ptr<CObjControl> Clone() const;

  static Qt::CursorShape GetHandleCursor(int handle);
  // The object's outline in pure red, one pixel, turned by its angle.
  static void DrawOutline(const CObjControl* obj, QPainter* dc, Qt::PenStyle style);
  // Moves rc (keeping its size) so that its edges snap to the guide G within
  // the tolerances T; clip art is never moved. 0 for a null rectangle.
  static int SnapMove(RECT* rc, const CObjControl* obj, const RECT& G, const RECT& T);
};

// Selection handles, clockwise from the top-left corner: 1 top-left, 2 top
// middle, 3 top-right, 4 right middle, 5 bottom-right, 6 bottom middle,
// 7 bottom-left, 8 left middle. Others give the top-left corner.
POINT GetHandlePoint(const RECT* rc, int handle);
// The handle's square of side 13/zoom.
RECT GetHandleRect(float zoom, int handle, const RECT& rc);
// Whether pt lies in rc turned by angle about centre.
bool PtInRotateRect(float angle, const RECT& rc, POINT pt, POINT centre);
