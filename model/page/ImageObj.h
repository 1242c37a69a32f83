#pragma once
// The picture-bearing page object: photo frames (empty or filled), freely
// placed photos, clip art and stamps, the page backgrounds and (through the
// QR-code object) QR codes. It is the page-object record plus the bitmaps the
// edit screen and the print output need.
#include "model/emf/PictureState.h"
#include "model/page/FaceCheck.h"
#include "model/page/ObjControl.h"

#include <QBrush>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class CToolTipObj;  // the face-alarm balloon
class IWorkCopies;
class IEditorView;
class QPainter;
struct ColorMatrix;
namespace ac {
struct JpegDecodeKey;
}

// The size of a picture file before any crop or rotate-flip, as its load
// draws it: another picture's header size; a metafile's natural size (its
// frame, EMFNaturalSize, not the bounds its header also states: the drawing
// need not fill its frame). *format, when given, receives its raw format.
// Empty when the file is not there or holds no picture that can be drawn.
QSize PictureFileSize(const QString& path, QUuid* format = nullptr);

// A bitmap of the object. The adjusted and the working picture may be one
// bitmap (backgrounds): then both pointers hold the same object.
using BitmapPtr = std::shared_ptr<QImage>;

class CImageObj : public CObjControl {
public:
  CImageObj();
  ~CImageObj() override;
  // A copy with its own bitmaps. A photo's copy is an empty frame: only
  // CloneWith gives it a picture file of its own.
  std::unique_ptr<CObjControl> Clone() const override;
  // A copy with its own bitmaps; a photo also gets its own work copy of the
  // picture file from copies (null when that copy fails).
  std::unique_ptr<CImageObj> CloneWith(IWorkCopies* copies) const;

  BitmapPtr m_pbmAdjust;  // the adjusted picture the edit screen draws
  BitmapPtr m_pbmSrc;     // working copy: cropped, rotate-flipped, reduced for the screen
  BitmapPtr m_pbmAlpha;   // translucent light-grey copy for the trim view
  BitmapPtr m_pbmMask;    // the mask image cached for the edit screen
  int m_bReload = 0;        // load again into the new frame after a layout or theme change
  int m_bEnlargeLimit = 0;  // the picture cannot be enlarged further
  std::optional<QBrush> m_hEmptyBrush;  // fills an empty photo frame
  // What the picture file gave its last load, or the check made before an
  // order: read by the drawing, the page strip, the preview, the order and
  // the change of book. A picture that could not be loaded
  // (ac::ShownAsMissing) stays, its path and settings kept, drawn as missing
  // until its file loads again; a picture not whole is drawn with the
  // broken label.
  ac::PictureState State() const { return m_state; }
  // The stamp of the file the state was found of (taken before it was
  // read); invalid when that is not known. While the picture file still
  // has it, the state stands without reading the file again.
  const ac::FileStamp& StateStamp() const { return m_stateStamp; }
  // The one setter of the state (the loader, the page's load, the order's
  // check and road, the change of book), with the stamp of the file it was
  // found of (none: not known): true for a real change, which is told to
  // the process's IPictureStateChanges; the same state again tells nothing
  // (its stamp is kept all the same).
  bool SetState(ac::PictureState state, const ac::FileStamp& of = {});
  ST_FACE_INFO m_FaceInfo;
  std::shared_ptr<CToolTipObj> m_pToolTip;  // the face-alarm balloon, made when first drawn
  int m_bGrid = 0;          // draw the guide grid over the frame
  BitmapPtr m_pbmLoad;      // transient full-resolution load (32-bit ARGB)

  // Frees every bitmap and the empty-frame brush.
  void ReleaseBitmaps();
  // Frees the screen bitmaps and the brush; the full-resolution load stays.
  void ReleaseDisplayBitmaps();
  // Makes the empty-frame brush (not for clip art, backgrounds and QR codes).
  int CreateEmptyBrush();
  // Turns the object back into an empty frame; a masked frame keeps its type
  // and mask. A photo lets go of its picture file through files (the editor
  // deletes a file that was the frame's alone); a file that could not be
  // deleted keeps its path in the object.
  void ClearImage(IWorkCopies& files);
  // The same without letting go of any file: for clip art and backgrounds
  // (their files are the catalogue's) and for a photo whose path was already
  // taken out of it.
  void ClearImageKeepFile();
  // Copies the picture of src into this object; with copies a photo gets its
  // own work copy of the picture file (without, it becomes an empty frame).
  // 0 for no src or a failed file copy (this object is then an empty frame).
  int CopyImage(IWorkCopies* copies, const CImageObj* src);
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

  // --- Colour adjustment ---------------------------------------------------
  // Builds the picture that is shown from the source: sized for the screen
  // (picture rectangle times the editor's zoom) or at the source's size,
  // with the colour effect, contrast, brightness, saturation, straightening,
  // colour temperature and transparency, and with mask set the frame's mask.
  // The screen's zoom is the view's (1 without a view). The source is never
  // changed. 1 on success, 0 on failure.
  int SetAdjustImage(const IEditorView* view, BitmapPtr& pbmDest, const BitmapPtr& pbmSrc, int screen,
                     const RECT& rtImage, const RECT& rtLayout, int mask);
  // Cuts the target to the frame's mask (rectangles in target pixels). 0 for
  // clip art and backgrounds, else 1 (a failed cut leaves it unmasked).
  int ResetMaskImage(BitmapPtr& pbmDest, const RECT& rtImage, const RECT& rtLayout);
  // What SetAdjustImage and ResetMaskImage build, without touching the
  // object: the mask picture's natural size goes to *maskSize (unchanged when
  // nothing was cut). Page drawing uses these; any thread may call them.
  int MakeAdjustedImage(const IEditorView* view, BitmapPtr& pbmDest, const BitmapPtr& pbmSrc, int screen,
                        const RECT& rtImage, const RECT& rtLayout, int mask, QSize* maskSize) const;
  int CutToMask(BitmapPtr& pbmDest, const RECT& rtImage, const RECT& rtLayout, QSize* maskSize) const;

  // --- Mask overlay --------------------------------------------------------
  // The mask's overlay picture mapped onto the frame (image helpers'
  // CreateMaskImage); *natural receives the mask picture's size. Null on
  // failure (no mask, a type other than "PNG", a picture the pack lacks).
  BitmapPtr CreateMaskPicture(QSize* natural) const;
  // Prepares the edit screen's overlay (m_pbmMask) and the mask's natural
  // size. 1 on success or when there is no mask to show, 0 on failure.
  int PrepareMaskImage();
  // Where the whole mask picture covers the page; the frame without a mask size.
  RECT MaskCoverRect() const;

  // --- Face-colour check -----------------------------------------------------
  // Resets m_FaceInfo and runs the face check on the picture.
  void CheckImageColor(const BitmapPtr& bitmap);
  // Draws the reddish-face balloon centred in the frame (edit screen only) and
  // keeps where it lies in m_pToolTip for the hit test.
  void DrawFaceAlarm(QPainter* dc, IEditorView* view, int pageKind, const RECT& rtLayout);
  // The balloon's rectangle for the view (page pixels), and the balloon drawn
  // there without keeping anything (the page drawing's road).
  RECT FaceAlarmRect(const IEditorView* view, int pageKind, const RECT& rtLayout) const;
  void PaintFaceAlarm(QPainter* dc, const IEditorView* view, int pageKind, const RECT& rtLayout) const;

  // --- Editing geometry ------------------------------------------------------
  // Hit codes of HitTest.
  enum : int {
    HIT_NONE = 0,
    HIT_RESIZE = 1,
    HIT_ROTATE = 2,
    HIT_CLOSE = 4,
    HIT_BODY = 8,
    HIT_TOP_BUTTON = 16,
    HIT_TRIM = 32,
    HIT_PICTURE = 64,
    HIT_EMPTY_INNER = 128,
    HIT_TRANSPARENT = 256,
    HIT_MIDDLE_BUTTON = 1024,
    HIT_BOTTOM_BUTTON = 2048,
    HIT_BALLOON = 0x1008,
    HIT_BALLOON_CLOSE = 0x100C,
    HIT_BALLOON_LINK = 0x3008,
  };
  // view: the editor the page is shown in; where no balloon was drawn yet,
  // the face-alarm balloon is looked for where that view's drawing shows it.
  int HitTest(const IEditorView* view, float zoom, int* pictureMode, int x, int y) const;
  // Whether the page point lies in the frame as it is drawn: the frame
  // rectangle turned by the object's angle about its centre (an empty frame
  // is drawn over all of it, handles and buttons aside).
  bool FrameHolds(POINT pt) const;
  // Resizes the frame by a handle (1..8) to the point; 1 when it changed.
  int ResizeFrame(int handle, int keepAspect, int frameFollowsPicture, int x, int y, const RECT& rtArea,
                  const RECT& rtStart);
  // Snaps the edges of rc to the guide within the tolerances. 0 for no
  // rectangle or a metafile picture.
  int SnapFrameRect(RECT* rc, const RECT& rtGuide, int el, int et, int er, int eb);
  // Moves the object; the centre stays on the page area. margins holds the
  // four page margins (left, top, right, bottom). 1 when it moved.
  int MoveObject(int snap, int dx, int dy, const RECT& rtArea, const RECT& margins);
  // Pans the picture inside the frame along its overflowing axis.
  int MovePicture(int dx, int dy);
  // Fits the picture to a new frame, limited to the natural on-page size.
  int FitPictureToFrame(int enlargeLimit, const RECT& rtFrame, const RECT& rtArea);
  // Handles, buttons, trim button and the cannot-enlarge notice, in screen pixels.
  void DrawSelectHandles(QPainter* dc, int notice1, int notice2, float zoom);
  static RECT GetTopButtonRect(int left, int top, float zoom);
  static RECT GetMiddleButtonRect(int left, int top, float zoom);
  static RECT GetBottomButtonRect(int left, int top, float zoom);
  static RECT GetTrimButtonRect(const RECT& rtFrame, float zoom);

  // --- Loading and placement -------------------------------------------------
  // Puts a picture file into the object and places it (see the .cpp); a
  // picture that cannot be loaded is told as SetBitmapEdit tells it, and
  // failure is SetBitmapEdit's.
  int SetBitmap(const IEditorView* view, int bookType, int coverType, const QString& path, int pageWidth, int pageHeight, POINT* drop,
                int keepGeometry, int checkColor, int pageKind, int dropAnchor, int* failure = nullptr);
  // Loads the picture reduced for the edit screen and builds the adjusted copy
  // at the view's zoom (1 without a view). A picture that cannot be loaded is
  // reported by the loader (ac::ReportPictureState: the editor tells it once
  // a file); a picture reloaded from its own path then stays as it is, shown
  // as missing, m_state saying why. With failure given, nothing is reported
  // or marked and *failure receives the decoder's status
  // (ac::kStatusFileNotFound for a file not there). A load that succeeds
  // sets m_state to Whole, or Cut for a picture read only in part.
  int SetBitmapEdit(const IEditorView* view, const QString& path, int* failure = nullptr);
  // Full-resolution load into m_pbmLoad (crop and rotate-flip applied). With
  // a non-empty need (the size the picture is drawn at, after crop and
  // rotate-flip), the picture is loaded only as large as covers it (a JPEG
  // file decoded by the codec's scaling, any other reduced within its
  // decode's reservation in the budget); *fullSize then receives the size
  // the picture has at full resolution. A picture whose file ends before
  // its picture does (a metafile: one of its picture records) loads what it
  // holds and is reported Cut; a picture that cannot be read is reported
  // with its state (Missing, Unreadable, TooLarge) unless failure is given.
  // *state, when given, receives what the file gave.
  int LoadBitmapSrc(const QString& path, QSize need = QSize(), QSize* fullSize = nullptr, int* failure = nullptr,
                    ac::PictureState* state = nullptr);
  // Full-resolution load of only the frame's part of the picture.
  int LoadBitmapSrcToClipping(const QString& path);
  // The same loads returning the picture and keeping nothing (page drawing,
  // on any thread); *rawFormat receives the file's format once it is known,
  // need is LoadBitmapSrc's. Null on failure (reported as LoadBitmapSrc reports it).
  // *opaque, when given, tells whether every pixel is opaque by the file's
  // kind (a JPEG, or a picture without alpha: a crop never reaches past its edges).
  // failure is SetBitmapEdit's, state LoadBitmapSrc's.
  BitmapPtr ReadPicture(const QString& path, QUuid* rawFormat, QSize need = QSize(), QSize* fullSize = nullptr,
                        bool* opaque = nullptr, int* failure = nullptr, ac::PictureState* state = nullptr) const;
  BitmapPtr ReadPictureToClipping(const QString& path, int* failure = nullptr,
                                  ac::PictureState* state = nullptr) const;
  // Size, raw format and path from the file, without keeping a bitmap.
  void SetImageInfo(const QString& path);
  // The natural size of this object's picture from its file's whole size (as
  // the file's header gives it): the crop's part (CropIn), turned by
  // PictureTurn. Every road that knows only the file's size reckons the
  // natural size here, so that a size known on the object is never turned a
  // second time.
  QSize NaturalSizeOf(QSize fileSize) const;
  // The part of the file's picture of fileSize that the crop keeps, in the
  // file's pixels: the crop held to the picture (services/image CropWithin);
  // the whole picture without a crop or with one that keeps none of it (a
  // saved work's crop is taken as no larger than its file). Every road that
  // crops (the load, the page strip, the read-back, the change of book)
  // crops by this.
  QRect CropIn(QSize fileSize) const;
  // The rotate-flip type the picture is drawn and sized by, the one rule for
  // whether it is turned: a photo's and a clip art's type; a background is
  // never turned, nor is a type outside 0 to 7 (which only a damaged work
  // holds). The size (NaturalSizeOf), the loads, the page strip and the
  // metafile playback all turn by it.
  int PictureTurn() const;
  // The file's whole picture decoded at any scale (fileSize: the file's own
  // size) made this object's picture: cut to CropIn, then turned by
  // PictureTurn. Null when there is no memory for it.
  QImage CroppedAndTurned(QImage decoded, QSize fileSize) const;
  // The natural on-page size; the defaults where there is none (no picture
  // loaded, NaturalOnPageSize otherwise).
  int GetImageSize(int* width, int* height, int defaultWidth, int defaultHeight) const;
  // The natural on-page size of the picture the object's properties give
  // (m_nImageWidth x m_nImageHeight of m_guidRawFormat), loaded or not; the
  // defaults where its size is unknown.
  QSize NaturalOnPageSize(QSize defaults) const;
  // The rectangle a new freely placed picture of the natural on-page size
  // takes on a page of pageWidth x pageHeight (page kind, book and cover
  // types for its safe area): at most a sixth of the page across and a
  // third down, in its proportions, at *drop (its corner, or the point the
  // anchor's bits name; kept in the safe area, and *drop a step further
  // for the next) or at the page's corner without one. Every road that
  // places a new free picture (the picker, a drop, the clip-art picker, a
  // stamp, the open re-laying a damaged one) places it here.
  static RECT FreePlacement(QSize natural, int pageWidth, int pageHeight, POINT* drop, int dropAnchor, int bookType,
                            int coverType, int pageKind);
  // Where the first of the new free pictures added to a page (not dropped)
  // goes: the safe area's top-left corner, on an inside front cover its
  // printed half's.
  static POINT FreePlacementStart(int bookType, int coverType, int pageKind, int pageWidth);
  // The picture placed into a frame: covering it (photos) or inside it (clip art).
  RECT GetPlacedSize(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight) const;
  static void LogImageFormat(const char* function, const QString& path, const QUuid& rawFormat);
  // A new ARGB32 bitmap of width x height holding the whole source, smoothly scaled.
  static BitmapPtr CopyScaledBitmap(const QImage& source, int sourceWidth, int sourceHeight, int x, int y, int width,
                                    int height);

private:
  void ClearPicture(bool keepPath);

  ac::PictureState m_state = ac::PictureState::Whole;
  ac::FileStamp m_stateStamp;
};

// Told of each real change of a picture object's state, on the thread that
// made it: the editor draws again what shows the object. Filled in by the
// editor.
class IPictureStateChanges {
public:
  virtual ~IPictureStateChanges() = default;
  virtual void OnPictureStateChanged(const CImageObj& obj, ac::PictureState was) = 0;
};
// The process's (null: none); it must outlive every picture object.
void SetPictureStateChanges(IPictureStateChanges* changes);

// The part of a metafile photo that its crop shows, in the metafile's
// natural pixels (x, y, width, height as m_rtCrop holds them), which its
// load, its playback on every page drawing and its natural size alike
// draw; empty for the whole picture: no crop, or clip art and
// backgrounds, which are played whole.
QRectF MetafileCropOf(const CImageObj& obj);

// The name the customer knows a photo by: its source file's name (its work
// copy's where it has none).
QString PhotoNameOf(const CImageObj& photo);
// The state a decoder's failure status stands for: a file not there is
// Missing, one beyond the limits TooLarge, any other Unreadable.
ac::PictureState PictureStateOfStatus(int status);
// The report of the object's picture file path in state: its kind (photo,
// clip art, background) and the name the customer knows it by; a file one
// reader could not read that ends before its picture does is reported cut.
ac::PictureReport PictureReportOf(const CImageObj& obj, const QString& path, ac::PictureState state);
// A photo whose picture file (path) is missing or cannot be read, met on any
// road: reported with its state (the editor tells it once a file as it
// stands, whichever road meets it first); the decoder's status, its words
// (reason) and the path go to the log only. Any thread.
void ReportPhotoUnreadable(const CImageObj& photo, const QString& path, int status, const QString& reason = QString());

// Draws src into dest (width x height) turned by m_nStraight / 20 degrees
// about its centre and zoomed in until no blank corner shows; with a matrix,
// the turned picture passes through it before it is laid over dest.
int DrawStraightened(const ColorMatrix* attributes, const CImageObj* obj, int width, int height, QImage* dest,
                     const QImage& src);

// How a picture object's load names its JPEG decode, so that a decode made
// ahead on a worker (services/image/JpegHandOver.h) is the one the load asks
// for. The size SetBitmapEdit decodes a JPEG at (about two thirds of the edit
// screen, model/page/PhotoServices.h); empty when the screen size is unknown.
QSize EditCopyNeed();
// What a load of the object's picture from path at need decodes: need
// turned with the picture (a background is never turned), and the crop's size.
ac::JpegDecodeKey JpegKeyOf(const CImageObj& obj, const QString& path, QSize need);
