/*
 * Carries a picture object through its life: it starts as an empty frame, is copied, turned and
 * emptied again. The bitmaps are derived from the picture file named by m_strPath, and the rotate
 * type, natural size and rectangles must change together with them. A photo's file belongs to its
 * frame, so copying goes through IWorkCopies for a file of its own and ClearImage gives the file
 * back, while clip art and backgrounds simply share a path. Changes of picture state all pass
 * through SetState, which tells the registered listener.
 */
#include "model/page/ImageObj.h"

#include "model/page/WorkCopies.h"

#include "model/graphics/Geometry.h"
#include "platform/Log.h"

#include <atomic>

namespace {

std::atomic<IPictureStateChanges*> g_stateChanges{nullptr};

constexpr COLORREF kDefaultLineColor = 0x8186F4;

// Copies the pixels at once, so later changes to either bitmap leave the other alone.
BitmapPtr CopyBitmap(const BitmapPtr& bitmap) { return bitmap ? std::make_shared<QImage>(bitmap->copy()) : nullptr; }

}  // namespace

CImageObj::CImageObj() {
  m_nObjKind = OBJKIND_IMAGE;
  m_dwImageType = 0;
  m_dwDrawType = DRAWTYPE_STRETCH;
  m_nRotateType = 0;
  SetColour(PhotoColour{});
  m_guidRawFormat = QUuid();
  SetMask(0, QString(), RECT{});
  InitOutline();
}

CImageObj::~CImageObj() {
  ReleaseBitmaps();
  m_pToolTip.reset();
}

void SetPictureStateChanges(IPictureStateChanges* changes) { g_stateChanges.store(changes); }

bool CImageObj::SetState(ac::PictureState state, const ac::FileStamp& of) {
  // Kept before the early return, so a file checked again with the same result still gets its new
  // stamp.
  m_stateStamp = of;
  if (state == m_state) return false;
  const ac::PictureState was = m_state;
  m_state = state;
  // The pointer is read once, so the one tested is the one called. The new state is already set:
  // the listener reads it from the object and gets the old one as an argument.
  if (IPictureStateChanges* changes = g_stateChanges.load()) changes->OnPictureStateChanged(*this, was);
  return true;
}

void CImageObj::ReleaseBitmaps() {
  m_pbmLoad.reset();
  ReleaseDisplayBitmaps();
}

void CImageObj::ReleaseDisplayBitmaps() {
  // Drops only this object's hold; a bitmap that other code still shares lives on.
  m_pbmAdjust.reset();
  m_pbmSrc.reset();
  m_pbmAlpha.reset();
  m_pbmMask.reset();
  m_hEmptyBrush.reset();
}

QImage CImageObj::EmptyFramePattern() {
  // Each row is the one above moved a pixel to the right, which gives diagonal stripes when the
  // brush repeats.
  static const QRgb greys[4][4] = {{0xF4F4F4, 0xDFDFDF, 0xEAEAEA, 0xDFDFDF},
                                   {0xDFDFDF, 0xF4F4F4, 0xDFDFDF, 0xEAEAEA},
                                   {0xEAEAEA, 0xDFDFDF, 0xF4F4F4, 0xDFDFDF},
                                   {0xDFDFDF, 0xEAEAEA, 0xDFDFDF, 0xF4F4F4}};
  QImage pattern(4, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pattern.setPixel(x, y, 0xFF000000u | greys[y][x]);
  return pattern;
}

std::unique_ptr<CObjControl> CImageObj::Clone() const { return CloneWith(nullptr); }

std::unique_ptr<CImageObj> CImageObj::CloneWith(IWorkCopies* copies) const {
  auto copy = std::make_unique<CImageObj>();
  // A failed file copy drops the half-made object, so the caller gets either a complete copy or
  // null.
  if (!copy->CopyImage(copies, this)) return nullptr;
  return copy;
}

int CImageObj::CreateEmptyBrush() {
  if (m_dwImageType & IMAGETYPE_NOT_PHOTO) return 1;
  m_hEmptyBrush = QBrush(EmptyFramePattern());
  return 1;
}

void CImageObj::ClearImage(IWorkCopies& files) {
  // The editor lets go of the photo's picture file; one it could not delete
  // keeps its path, so that the file is not lost track of.
  const bool keepPath = (m_dwImageType & IMAGETYPE_PHOTO) && !m_strPath.isEmpty() && !files.ReleasePhotoFile(m_strPath);
  ClearPicture(keepPath);
}

void CImageObj::ClearImageKeepFile() { ClearPicture(false); }

void CImageObj::ClearPicture(bool keepPath) {
  ReleaseBitmaps();
  SetState(ac::PictureState::Whole);
  // Must come before the type is reset below, since the type tells a photo; ReleaseBitmaps has
  // just dropped the old brush.
  if (m_dwImageType & IMAGETYPE_PHOTO) CreateEmptyBrush();
  if (!keepPath) m_strPath.clear();
  m_strFilePath.clear();
  m_strFileURL.clear();
  SetColour(PhotoColour{});
  m_rtCrop = RECT{};
  m_nRotateType = 0;
  m_dwClipType = 0;
  // Only a frame without a mask forgets its type; a masked one stays a frame of the same shape,
  // ready for another picture.
  if (m_dwMaskIndex == 0) {
    m_dwImageType = 0;
    m_strMaskType.clear();
    m_rtMask = RECT{};
    m_nMaskRotateType = 0;
  }
}

int CImageObj::CopyImage(IWorkCopies* copies, const CImageObj* src) {
  if (!src) return 0;
  if (src == this) return 1;
  CObjControl::Copy(src, this, false);
  // A QR code has no picture file to copy: its address, size and finished bitmap are enough.
  if (src->m_dwImageType == IMAGETYPE_QRCODE && !src->m_strURL.isEmpty() && src->m_pbmAdjust) {
    m_nImageWidth = src->m_nImageWidth;
    m_nImageHeight = src->m_nImageHeight;
    m_strURL = src->m_strURL;
    m_pbmAdjust = CopyBitmap(src->m_pbmAdjust);
    return 1;
  }
  // Without a path or an adjusted picture the record copy is all there is to do, and that counts
  // as success.
  if (src->m_strPath.isEmpty() || !src->m_pbmAdjust) return 1;

  int result = 1;
  m_nImageWidth = src->m_nImageWidth;
  m_nImageHeight = src->m_nImageHeight;
  m_bReload = src->m_bReload;
  m_nRotateType = src->m_nRotateType;
  m_bEnlargeLimit = src->m_bEnlargeLimit;
  m_guidRawFormat = src->m_guidRawFormat;
  m_pbmSrc.reset();
  m_pbmAdjust.reset();
  if (src->m_dwImageType & IMAGETYPE_CLIP_OR_BG) {
    m_strPath = src->m_strPath;
    m_dwImageType = src->m_dwImageType;
    m_dwClipType = src->m_dwClipType;
    // Where the source's two pointers share one bitmap, the copy gets two separate ones;
    // RotateFlipImage handles both cases.
    m_pbmSrc = CopyBitmap(src->m_pbmSrc);
    m_pbmAdjust = CopyBitmap(src->m_pbmAdjust);
    m_hEmptyBrush.reset();
  } else {
    // A photo keeps the source's mask and outline: the record copy above has
    // already taken them.
    bool copied = false;
    // Without copies the frame ends up empty and the result stays 1; a file copy that fails leaves
    // it empty too, but gives 0.
    if (copies) {
      const std::optional<QString> work = copies->CopyPhotoFile(src->m_strPath);
      if (!work) {
        AC_LOG("no work copy of : %s", src->m_strPath);
        result = 0;
      } else {
        const QString& destination = *work;
        m_strFilePath = src->m_strFilePath;
        m_strFileURL = src->m_strFileURL;
        m_dwImageType = src->m_dwImageType;
        m_dwClipType = src->m_dwClipType;
        SetColour(src->GetColour());
        m_strPath = destination;
        m_pbmSrc = CopyBitmap(src->m_pbmSrc);
        m_pbmAdjust = CopyBitmap(src->m_pbmAdjust);
        m_hEmptyBrush.reset();
        copied = true;
      }
    }
    if (!copied) {
      m_strPath.clear();
      m_dwImageType = 0;
      m_dwClipType = 0;
      if (!m_hEmptyBrush) CreateEmptyBrush();
    }
  }
  // These were made from the picture this object held before, so they must not outlive it.
  m_pbmAlpha.reset();
  m_pbmLoad.reset();
  return result;
}

int CImageObj::RotateFlipImage(int step) {
  int swap = 0;
  // The step is added to the turn already stored, so m_nRotateType always describes the way from
  // the file to the bitmaps; swap tells whether width and height change places.
  m_nRotateType = GetRotateFlipType(step, m_nRotateType, &swap);
  if (m_pbmSrc) *m_pbmSrc = ::RotateFlipImage(*m_pbmSrc, step);
  // When both pointers hold one bitmap it was turned on the line above, and a second pass would
  // turn it twice.
  if (m_pbmAdjust && m_pbmAdjust != m_pbmSrc) *m_pbmAdjust = ::RotateFlipImage(*m_pbmAdjust, step);
  if (m_pbmAlpha) *m_pbmAlpha = ::RotateFlipImage(*m_pbmAlpha, step);
  if (swap) std::swap(m_nImageWidth, m_nImageHeight);
  return 1;
}

int CImageObj::RotateFlipMask(int step) {
  m_nMaskRotateType = GetRotateFlipType(step, m_nMaskRotateType, nullptr);
  if (m_pbmMask) *m_pbmMask = ::RotateFlipImage(*m_pbmMask, step);
  return 1;
}

int CImageObj::RotateImageFile() {
  const float angle = m_fAngle;
  int step = 0;
  // Exact comparison: any other angle, such as 45 or 0, leaves the object as it is. Clockwise and
  // anticlockwise forms meet in one step, so 90 and -270 are both step 1.
  if (angle == 90.0f || angle == -270.0f)
    step = 1;
  else if (angle == 180.0f || angle == -180.0f)
    step = 2;
  else if (angle == 270.0f || angle == -90.0f)
    step = 3;
  else
    return 1;
  const int cx = m_rtLayout.left + (m_rtLayout.right - m_rtLayout.left) / 2;
  const int cy = m_rtLayout.top + (m_rtLayout.bottom - m_rtLayout.top) / 2;
  if (!m_pbmAdjust || m_strPath.isEmpty()) {
    AC_LOG("m_dwImageType : 0x%04x, m_fAngle : %f, m_strPath : %s", m_dwImageType, double(angle), m_strPath);
    // A frame without a picture has no pixels to turn, so turning its rectangle is enough. Any
    // other type keeps its angle.
    if (m_dwImageType == 0) {
      RotateRect(&m_rtLayout, angle, cx, cy);
      m_fAngle = 0.0f;
    }
    return 1;
  }
  if (m_dwImageType & IMAGETYPE_NOT_PHOTO) return 1;
  AC_LOG("m_dwImageType : 0x%04x, m_fAngle : %f", m_dwImageType, double(angle));
  // Comes before the realigning below, which needs the natural width and height already swapped.
  RotateFlipImage(step);
  RotateRect(&m_rtLayout, angle, cx, cy);
  // Turned about the frame's centre, not its own, so that the picture keeps its place relative to
  // the frame.
  RotateRect(&m_rtImage, angle, cx, cy);

  // Realign the picture with the turned frame.
  const RECT& f = m_rtLayout;
  RECT& p = m_rtImage;
  if (p.Width() == f.Width()) {
    p.left = f.left;
    p.right = f.right;
  } else if (p.Height() == f.Height()) {
    p.top = f.top;
    p.bottom = f.bottom;
  } else if (m_nImageWidth != 0 && m_nImageHeight != 0) {
    // The axis that overflows less is fitted to the frame and the other follows from the natural
    // size. Frame 300 x 200, picture 401 x 201, natural 600 x 300: the height overflows by 1
    // against 101, so it becomes 200 and the width 200 * 600 / 300 = 400.
    if (p.Height() - f.Height() < p.Width() - f.Width()) {
      p.top = f.top;
      p.bottom = f.bottom;
      p.right = p.left + int(double(f.Height()) * m_nImageWidth / m_nImageHeight + 0.5);
    } else {
      p.left = f.left;
      p.right = f.right;
      p.bottom = p.top + int(double(f.Width()) * m_nImageHeight / m_nImageWidth + 0.5);
    }
  }
  // The turn is now in the pixels and rectangles; a kept angle would turn the picture again when
  // drawn.
  m_fAngle = 0.0f;
  return 1;
}

void CImageObj::SetMask(std::uint32_t index, const QString& type, const RECT& rc) {
  m_dwMaskIndex = index;
  m_strMaskType = type;
  m_rtMask = rc;
  // The size and the cached overlay belong to the previous mask; zero means not known yet.
  m_nMaskWidth = 0;
  m_nMaskHeight = 0;
  m_nMaskRotateType = 0;
  m_pbmMask.reset();
}

void CImageObj::InitOutline() {
  m_fLineDepth = 10.0f;
  m_fLinePadding = 20.0f;
  m_nLinePos = 0;
  m_nLineStyle = 0;
  m_crLineColor = kDefaultLineColor;
}
