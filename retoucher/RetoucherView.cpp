/*
 * Shows a photo and lets one tool at a time change it. The tools preview on m_display, a copy
 * scaled to the window, or on stamps and frames laid over it; red eye works on the photo's working
 * picture itself. SetToolMode settles the old tool before it enters the new one. ApplyTool carries
 * the preview over to the full-size photo, and CancelTool drops it. m_nMode also decides how mouse
 * positions are read: as photo pixels in the magnified modes, as pixels of the fitted view
 * otherwise. It must therefore be right before anything is mapped or painted.
 */
#include "retoucher/RetoucherView.h"

#include "retoucher/RetouchPrompts.h"
#include "retoucher/RetouchTexts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cerrno>
#include <cmath>

using namespace ac::retouch;

namespace {
// RECT keeps right and bottom just outside the area, while QRect counts its last pixel as inside.
// Going through width and height avoids an error of one: left 10 and right 30 give a width of 20,
// and QRect::right() is then 29.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
POINT ToPOINT(QPoint p) { return {p.x(), p.y()}; }
}  // namespace

CRetoucherView::CRetoucherView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, move events would come only while a button is held, and mouseMoveEvent could
  // not change the cursor over the trim frame.
  viewport()->setMouseTracking(true);
  m_strTextFace = m_strDateFace = RetoucherText(kTextDefaultFace);
  // The one editor is used again for each caption. As a child of the viewport it takes its
  // geometry in the coordinates ToClient returns, and Qt deletes it with its parent.
  m_pEditor = new QLineEdit(viewport());
  m_pEditor->setObjectName(QStringLiteral("2034"));
  m_pEditor->setFrame(false);
  m_pEditor->setStyleSheet(QStringLiteral("background: transparent;"));
  m_pEditor->hide();
  m_pEditor->installEventFilter(this);
}

CRetoucherView::~CRetoucherView() = default;

// ---- loading and the fitted view -----------------------------------------

bool CRetoucherView::LoadPicture(const QString& path, QString* failure) {
  QString error;
  // Loaded into a local first, so a failed load leaves the photo now shown, and its display,
  // untouched.
  ac::retouch::CRetouchPhoto photo;
  if (!photo.Load(path, &error)) {
    const QString system = QStringLiteral("(%1)%2").arg(errno).arg(error);
    // A caller that passes failure gets the reason as text and shows it itself; no message box
    // opens here then.
    if (failure) {
      *failure = system;
      return false;
    }
    // The byte arrays made by toUtf8 live until the end of the whole statement, so the pointers
    // stay valid during the call. Stored in a variable beforehand, constData() would point at
    // freed memory.
    ShowRetoucherMessage(this, QString::asprintf(RetoucherText(kTextLoadError).toUtf8().constData(), 2,
                                                 system.toUtf8().constData(), 1321));
    return false;
  }
  m_photo = std::move(photo);
  // The order matters: the bars go first, then the fit gives the size, then the display is made at
  // that size.
  ResetScroll();
  ComputeFit();
  RebuildDisplay();
  viewport()->update();
  return true;
}

// The fit is taken over the whole window, as it is without scroll bars: the
// fitted modes never show them, and the bars of a zoom mode may still be
// there when the fit is taken on leaving it (they go at the next layout).
void CRetoucherView::ComputeFit() {
  const QSize client = maximumViewportSize();
  // The namespace must be written out, because the method of the same name hides the free
  // function.
  m_fit = ac::retouch::ComputeFit(m_photo.Width(), m_photo.Height(), client.width(), client.height());
  m_fZoom = m_fit.zoom;
  m_nZoomIndex = m_fit.zoomIndex;
  m_ptZoomCentre = QPoint(m_photo.Width() / 2, m_photo.Height() / 2);
}

// The display is made from the working picture, the one a save writes: it
// holds a rotation still waiting to be applied (the base does not yet).
void CRetoucherView::RebuildDisplay() {
  // Without a photo or a usable fit the display becomes a null image, which paintEvent takes as
  // the sign to write the error text.
  if (!m_photo.IsLoaded() || m_fit.viewWidth <= 0) {
    m_display = QImage();
    return;
  }
  const QImage& working = m_photo.Working();
  // At equal size a copy is enough and spares the scaling. A scaled image may come back in another
  // pixel format, so it is turned into RGB32; EnterTrim reads the rows as 32-bit pixels.
  m_display = working.size() == QSize(m_fit.viewWidth, m_fit.viewHeight)
                  ? working.copy()
                  : working.scaled(m_fit.viewWidth, m_fit.viewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_RGB32);
}

void CRetoucherView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (!m_photo.IsLoaded()) return;
  // In a magnified mode the zoom stays and only the scroll ranges follow the window. The fit is
  // taken again when that mode is left.
  if (IsZoomMode()) {
    if (m_nMode != kDrag) UpdateScrollExtents();
    return;
  }
  // Scroll bars coming or going leave the fit as it is, and with it the
  // display and what the tool made of it (trim frame, colour preview).
  const Fit before = m_fit;
  ComputeFit();
  if (m_fit.viewWidth != before.viewWidth || m_fit.viewHeight != before.viewHeight) RebuildDisplay();
}

// The dialog holds both flags. A view without a dialog drops the call, and SetToolMode then takes
// the work as not pending.
void CRetoucherView::SetPending(bool on) {
  if (m_pDlg) m_pDlg->SetPending(on);
}
void CRetoucherView::SetModified(bool on) {
  if (m_pDlg) m_pDlg->SetModified(on);
}

// ---- mapping -------------------------------------------------------------

bool CRetoucherView::IsZoomMode() const {
  // Red eye belongs here because it works on the photo at its own size. kDrag counts as a zoom
  // mode too, but the mapping and painting code leaves it out and treats it like the fitted view.
  return m_nMode == kZoomIn || m_nMode == kZoomOut || m_nMode == kDrag || m_nMode == kRedEye;
}

// Gives the viewport position of the picture's top left corner. A magnified photo smaller than the
// window is centred, otherwise the scroll value is taken off: at 400 wide in an 800 wide window x
// is 200, and at 2000 wide scrolled by 150 it is -150. Each direction is decided by itself.
QPoint CRetoucherView::Origin() const {
  const int cw = viewport()->width(), ch = viewport()->height();
  if (IsZoomMode() && m_nMode != kDrag) {
    const int w = int(m_photo.Width() * m_fZoom), h = int(m_photo.Height() * m_fZoom);
    return {w < cw ? (cw - w) / 2 : -horizontalScrollBar()->value(),
            h < ch ? (ch - h) / 2 : -verticalScrollBar()->value()};
  }
  QPoint o((cw - m_fit.viewWidth) / 2, (ch - m_fit.viewHeight) / 2);
  if (m_nMode == kStraighten) {
    // The straightened picture is drawn larger, so its corner moves out by half the growth and the
    // middle stays in place. With a scale of 1.25 and a view 800 wide, x moves 100 to the left.
    o.rx() -= int((m_fStraightenScale - 1) * m_fit.viewWidth) / 2;
    o.ry() -= int((m_fStraightenScale - 1) * m_fit.viewHeight) / 2;
  }
  return o;
}

QPoint CRetoucherView::ToLogical(QPoint client) const {
  const QPoint d = client - Origin();
  // floor and not a plain cast: one pixel left of the photo at zoom 2 gives -0.5, which floor
  // makes -1. A cast would make it 0, and the tests for a point inside the photo would let it
  // pass.
  if (IsZoomMode() && m_nMode != kDrag) return {int(std::floor(d.x() / m_fZoom)), int(std::floor(d.y() / m_fZoom))};
  return d;
}

// The way back from ToLogical. In the magnified modes both round down, so a round trip may end on
// another viewport pixel of the same photo pixel.
QPoint CRetoucherView::ToClient(QPoint logical) const {
  if (IsZoomMode() && m_nMode != kDrag)
    return Origin() + QPoint(int(logical.x() * m_fZoom), int(logical.y() * m_fZoom));
  return Origin() + logical;
}

// Call it once m_nMode has left the magnified modes, or with a zoom at which the photo fits. The
// layout sent here can lead to resizeEvent, which in a magnified mode would set the scroll ranges
// again.
void CRetoucherView::ResetScroll() {
  horizontalScrollBar()->setRange(0, 0);
  verticalScrollBar()->setRange(0, 0);
  // The bars go now, not at the next turn of the event loop, so that the
  // fitted picture is drawn at once in the middle of the whole window.
  QEvent layout(QEvent::LayoutRequest);
  QApplication::sendEvent(this, &layout);
}

// The magnified photo less the window. Taken again when the scroll bars,
// shown after it, take their room from the window: the last column and row
// of the photo stay within reach.
void CRetoucherView::UpdateScrollExtents() {
  // A photo 3000 wide at zoom 0.5 is drawn 1500 wide; in a window of 800 the bar runs from 0 to
  // 700. A photo that fits gets the range 0 to 0, which hides the bar.
  const int cw = viewport()->width(), ch = viewport()->height();
  const int w = int(m_photo.Width() * m_fZoom), h = int(m_photo.Height() * m_fZoom);
  horizontalScrollBar()->setRange(0, std::max(0, w - cw));
  verticalScrollBar()->setRange(0, std::max(0, h - ch));
  horizontalScrollBar()->setPageStep(cw);
  verticalScrollBar()->setPageStep(ch);
}

// Origin reads the bars at each painting, so a new painting is all a scroll needs.
void CRetoucherView::scrollContentsBy(int, int) { viewport()->update(); }

// ---- zoom ----------------------------------------------------------------

void CRetoucherView::ZoomTo(int index, QPoint imagePoint) {
  // imagePoint is in photo pixels. An index outside the table leaves zoom and position as they
  // are.
  if (index < 0 || index >= kZoomCount) return;
  m_ptZoomCentre = imagePoint;
  m_nZoomIndex = index;
  m_fZoom = ClampZoom(ZoomTable()[size_t(index)]);
  // The ranges must be set before the values, because a scroll bar cuts a value down to the range
  // it has at that moment.
  UpdateScrollExtents();
  const int cw = viewport()->width(), ch = viewport()->height();
  const int w = int(m_photo.Width() * m_fZoom), h = int(m_photo.Height() * m_fZoom);
  // Brings the point to the middle of the window as far as the edges allow. At zoom 2, point 500
  // in a window of 800 gives 1000 - 400 = 600. The test w < cw also keeps the upper limit of the
  // clamp from falling below zero, which std::clamp does not permit.
  horizontalScrollBar()->setValue(w < cw ? 0 : std::clamp(int(m_fZoom * imagePoint.x()) - cw / 2, 0, w - cw));
  verticalScrollBar()->setValue(h < ch ? 0 : std::clamp(int(m_fZoom * imagePoint.y()) - ch / 2, 0, h - ch));
  viewport()->update();
}

void CRetoucherView::ZoomInAt(QPoint p) {
  // Beeps both when there is no larger step and when the click missed the photo. ZoomOutAt
  // differs: it ignores a miss silently and beeps only when it can go no further.
  const auto step = ZoomInStep(m_fZoom);
  if (step && p.x() >= 0 && p.y() >= 0 && p.x() < m_photo.Width() && p.y() < m_photo.Height()) ZoomTo(*step, p);
  else QApplication::beep();
}

void CRetoucherView::ZoomOutAt(QPoint p) {
  if (p.x() < 0 || p.y() < 0 || p.x() >= m_photo.Width() || p.y() >= m_photo.Height()) return;
  const ZoomOut step = ZoomOutStep(m_fZoom, m_fit.scale, m_fit.smallestZoomIndex);
  if (step.kind == ZoomOut::Step) {
    ZoomTo(step.index, p);
  } else if (step.kind == ZoomOut::ToFit) {
    // Below the last usable table step the photo goes to the scale of the fit. That scale need not
    // be in the table, so the index is set to -1. The mode stays a zoom mode, and the next click
    // can zoom in again.
    m_fZoom = ClampZoom(m_fit.scale);
    m_nZoomIndex = -1;
    ResetScroll();
    viewport()->update();
  } else {
    QApplication::beep();
  }
}

// ---- modes ---------------------------------------------------------------

int CRetoucherView::SetToolMode(int mode) {
  // Returns the mode the view is in afterwards, so a caller can see whether the change took place.
  if (mode == m_nMode) return mode;
  // The editor is closed before the selection is cleared and the pending flag is read: EndTextEdit
  // can select the caption it finishes and can set that flag.
  if (m_pEditor->isVisible()) EndTextEdit();
  SelectTextObject(nullptr);
  const int old = m_nMode;
  const bool pending = m_pDlg && m_pDlg->IsPending();
  if (old >= kZoomIn && old <= kDrag) {
    // Going from one zoom mode to another keeps zoom and scroll position. The range test relies on
    // the zoom values standing together in the enum, from kZoomIn to kDrag.
    if (mode < kZoomIn || mode > kDrag) {
      m_nMode = kNone;
      ResetScroll();
      ComputeFit();
    }
  } else if (pending) {
    // Choosing another tool applies the waiting change instead of dropping it; dropping it takes
    // CancelTool.
    if (!ApplyTool()) return old;
    SetPending(false);
  } else if (old == kRedEye) {
    // Red eye without a change has nothing to apply, but it still has to give up its scroll bars
    // and get the fit back.
    m_nMode = kNone;
    ResetScroll();
    ComputeFit();
  }
  // Set before the tool is entered, because EnterRedEye paints at once and the painting goes by
  // m_nMode.
  m_nMode = mode;
  switch (mode) {
    case kTrim: EnterTrim(); break;
    case kDate: AddDateStamp(); break;
    case kRedEye: EnterRedEye(); break;
    case kColour: m_colourSource = m_display.copy(); break;
    default: m_bTrimVisible = false; break;
  }
  viewport()->update();
  return m_nMode;
}

void CRetoucherView::EnterTrim() {
  // Grey copy of the display: each channel becomes half the sum of the three.
  m_dimmed = m_display.copy();
  for (int y = 0; y < m_dimmed.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(m_dimmed.scanLine(y));
    for (int x = 0; x < m_dimmed.width(); ++x) {
      // Dividing by 2 and not by 3 gives 1.5 times the mean, so the part outside the frame looks
      // paler. (200, 100, 60) becomes 180; white would be 382 and is held at 255.
      const int v = std::min(255, (qRed(row[x]) + qGreen(row[x]) + qBlue(row[x])) / 2);
      row[x] = qRgb(v, v, v);
    }
  }
  SetTrimRect({0, 0, m_fit.viewWidth, m_fit.viewHeight});
  if (!m_bTrimVisible) PlaceTrimFrame();
  m_bTrimVisible = true;
  // Entering the tool changes nothing yet: the frame marks the photo as
  // changed only once it is moved, resized or given another print size.
}

void CRetoucherView::EnterRedEye() {
  // At zoom 1 a viewport pixel is a photo pixel. mouseReleaseEvent relies on this when it uses the
  // size of the band as a size in the photo.
  m_fZoom = 1.0f;
  UpdateScrollExtents();
  const int cw = viewport()->width(), ch = viewport()->height();
  // For a photo smaller than the window the value is negative, and the scroll bar raises it to 0.
  horizontalScrollBar()->setValue(m_photo.Width() / 2 - cw / 2);
  verticalScrollBar()->setValue(m_photo.Height() / 2 - ch / 2);
  // repaint draws right away where update would wait for the event loop, so the photo stands there
  // at its own size before the hint appears.
  viewport()->repaint();
  ShowRetoucherMessage(this, RetoucherText(kTextRedEyeHint));
}

// Leaves the pending flag alone; SetToolMode clears it after the call. Most tools end in the
// common part below, which takes the fit again because the photo may have a new size.
bool CRetoucherView::ApplyTool() {
  if (!m_photo.IsLoaded()) {
    m_nMode = kNone;
    return true;
  }
  switch (m_nMode) {
    case kZoomIn:
    case kZoomOut:
    case kDrag: return true;
    // Without a tool the waiting change is a rotation or flip. The display was turned along with
    // it, so the commit needs no new display.
    case kNone: m_photo.Commit(); return true;
    case kTrim:
      // The frame is in pixels of the fitted view, so it is converted with the fit it was drawn
      // on. This must come before ComputeFit replaces those values with the ones for the cropped
      // photo.
      m_photo.Crop(TrimRectToImage(m_rcTrim, m_nPrintSize, m_fit.viewWidth, m_fit.viewHeight, m_photo.Width(),
                                   m_photo.Height(), m_fit.scale));
      break;
    case kText:
    case kDate:
      // Puts a caption still being typed into the list first, otherwise it would be missing from
      // the photo.
      if (m_pEditor->isVisible()) EndTextEdit();
      // The stamps are drawn into the working picture, then committed, and only then deleted.
      // After that they are pixels and can no longer be moved or edited.
      RenderStamps();
      m_photo.Commit();
      RemoveAllTextObjects();
      break;
    case kRedEye:
      m_photo.Commit();
      m_nMode = kNone;  // (out of the magnified modes before the bars go)
      ResetScroll();
      break;
    case kColour:
      // The preview coloured only the small display; here the same amount is applied to the photo
      // itself.
      m_photo.Colour(m_nColourAmount);
      m_colourSource = QImage();
      m_nColourAmount = 0;
      m_nMode = kNone;
      return true;  // the display already shows the result
    case kStraighten:
      m_photo.Straighten(m_fAngle, m_fStraightenScale);
      // Back to neutral before the next painting, since the turned picture is now the photo and
      // would otherwise be turned again when the tool is next entered.
      m_fStraightenScale = 1.0f;
      m_fAngle = 0.0f;
      m_matrix.reset();
      break;
    default: return true;
  }
  m_nMode = kNone;
  ComputeFit();
  RebuildDisplay();
  viewport()->update();
  return true;
}

void CRetoucherView::CancelTool() {
  switch (m_nMode) {
    case kText:
      // Closing the editor first ends its link to the object in m_pEdited before the objects are
      // deleted. Any pending flag this sets is cleared further down.
      if (m_pEditor->isVisible()) EndTextEdit();
      [[fallthrough]];
    case kDate: RemoveAllTextObjects(); break;
    case kRedEye:
    case kColour:
    case kNone:
      if (!m_photo.IsLoaded()) {
        SetPending(false);
        m_nMode = kNone;
        return;
      }
      m_colourSource = QImage();
      m_nColourAmount = 0;
      // These modes have their changes in the working picture, which goes back to the base. Trim,
      // text and straighten change nothing there before they are applied, so dropping their own
      // state is enough.
      m_photo.Revert();
      break;
    case kStraighten:
      m_fStraightenScale = 1.0f;
      m_matrix.reset();
      break;
    default: break;
  }
  SetPending(false);
  // Set before ResetScroll, so that the layout no longer meets a magnified mode.
  m_nMode = kNone;
  // With the frame marked as hidden, the next EnterTrim places a new one for the print size.
  m_bTrimVisible = false;
  ResetScroll();
  ComputeFit();
  RebuildDisplay();
  viewport()->update();
}

void CRetoucherView::RotateFlip(int type) {
  if (!m_photo.IsLoaded()) return;
  m_photo.RotateFlip(type);
  // Turning the small display is much cheaper than scaling the photo down again, and is often
  // enough.
  m_display = RotateFlipped(m_display, type);
  SetModified(true);
  SetPending(true);
  ComputeFit();
  // A quarter turn swaps width and height, and the window may then call for another scale. The
  // turned display no longer has the right size in that case and is made anew from the photo.
  if (m_display.size() != QSize(m_fit.viewWidth, m_fit.viewHeight))
    m_display = m_photo.Working()
                    .scaled(m_fit.viewWidth, m_fit.viewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
  viewport()->update();
}

void CRetoucherView::OnAdjust(int value) {
  if (!m_photo.IsLoaded()) return;
  if (m_nMode == kColour) {
    // The value 0 means no change, so it takes back the pending flag, but it does not take back
    // the modified flag.
    if (value != 0) SetModified(true);
    SetPending(value != 0);
    if (m_colourSource.isNull()) m_colourSource = m_display.copy();
    // Starts from the kept copy and not from the last preview, so moving the value to and fro does
    // not pile one correction on another.
    ApplyColour(m_colourSource, m_display, value);
    m_nColourAmount = value;
    viewport()->update();
  } else if (m_nMode == kStraighten) {
    if (value != 0) SetModified(true);
    SetPending(value != 0);
    m_fAngle = StraightenAngle(value);
    const Straighten s = StraightenFor(m_fit.viewWidth, m_fit.viewHeight, m_fAngle);
    m_fStraightenScale = s.scale;
    const double a = m_fit.viewWidth, b = m_fit.viewHeight;
    // Qt applies the left factor first: the middle goes to the origin, the picture is turned, put
    // back and then enlarged from its top left corner. At 800 wide and scale 1.25 the middle moves
    // from 400 to 500, and Origin takes off the 100 again.
    m_matrix = QTransform::fromTranslate(-a / 2, -b / 2) * QTransform().rotate(m_fAngle) *
               QTransform::fromTranslate(a / 2, b / 2) * QTransform::fromScale(s.scale, s.scale);
    viewport()->update();
  }
}

// ---- trim frame ----------------------------------------------------------

void CRetoucherView::SetPrintSize(int printSize, bool byUser) {
  // Only the number is kept. The frame on screen stays until PlaceTrimFrame or a corner drag uses
  // the new size. byUser tells a choice by the user, which counts as a change in the trim tool,
  // from a setting made by the program.
  m_nPrintSize = std::clamp(printSize, 0, kPrintSizeCount - 1);
  if (byUser && m_nMode == kTrim) {
    SetModified(true);
    SetPending(true);
  }
}

void CRetoucherView::PlaceTrimFrame() {
  SetTrimRect(ac::retouch::PlaceTrimFrame(m_nPrintSize, m_fit.viewWidth, m_fit.viewHeight));
}

// New frames from placing, moving and corner drags pass through here, so m_rcTrim is held within
// the view in one place. An unchanged frame causes no painting.
void CRetoucherView::SetTrimRect(const RECT& r) {
  const RECT c = ClampTrimRect(r, m_fit.viewWidth, m_fit.viewHeight);
  if (c == m_rcTrim) return;
  m_rcTrim = c;
  viewport()->update();
}

// ---- text and date stamps ------------------------------------------------

void CRetoucherView::SetTextFace(const QString& face) {
  (m_nMode == kDate ? m_strDateFace : m_strTextFace) = face;
  if (m_pSelected) m_pSelected->face = face;
  viewport()->update();
}
void CRetoucherView::SetTextSize(int step) {
  (m_nMode == kDate ? m_nDateSize : m_nTextSize) = step;
  // The member keeps the step of the size list, the object the points that belong to it.
  if (m_pSelected) m_pSelected->size = SizeOfStep(step);
  viewport()->update();
}
void CRetoucherView::SetTextBold(bool on) {
  m_bBold = on;
  if (m_pSelected) m_pSelected->bold = on;
  viewport()->update();
}
void CRetoucherView::SetTextItalic(bool on) {
  m_bItalic = on;
  if (m_pSelected) m_pSelected->italic = on;
  viewport()->update();
}
void CRetoucherView::SetTextUnderline(bool on) {
  m_bUnderline = on;
  if (m_pSelected) m_pSelected->underline = on;
  viewport()->update();
}
void CRetoucherView::SetTextColor(const QColor& colour) {
  m_crText = colour;
  if (m_pSelected) m_pSelected->colour = colour;
  viewport()->update();
}
// The lower two bits hold the horizontal place (0 left, 1 centre, 2 right), the next two the
// vertical one (0 top, 4 middle, 8 bottom). Each button clears the other bit of its own pair and
// leaves the other pair alone: 5 with button 2 becomes 4 + 2 = 6, right and middle.
void CRetoucherView::SetTextAlign(int button) {
  switch (button) {
    case 0: m_nAlign &= ~3; break;
    case 1: m_nAlign = (m_nAlign & ~2) | 1; break;
    case 2: m_nAlign = (m_nAlign & ~1) | 2; break;
    case 3: m_nAlign &= ~12; break;
    case 4: m_nAlign = (m_nAlign & ~8) | 4; break;
    case 5: m_nAlign = (m_nAlign & ~4) | 8; break;
    default: break;
  }
  if (m_pSelected) m_pSelected->align = m_nAlign;
  viewport()->update();
}
void CRetoucherView::SetDateText(const QString& text) {
  m_strDateText = text;
  if (m_pSelected) m_pSelected->text = text;
  viewport()->update();
}
void CRetoucherView::SetDateColor(const QColor& colour) {
  m_crDate = colour;
  if (m_pSelected) m_pSelected->colour = colour;
  viewport()->update();
}

void CRetoucherView::AddDateStamp() {
  auto obj = std::make_unique<CImageTextObj>();
  obj->rect = DateStampRect(m_fit.viewWidth, m_fit.viewHeight, m_nDateSize);
  obj->text = m_strDateText;
  obj->face = m_strDateFace;
  obj->size = SizeOfStep(m_nDateSize);
  // 5 is 1 + 4, centred in both directions, whatever alignment is set for captions.
  obj->align = 5;
  obj->colour = m_crDate;
  obj->visible = true;
  m_texts.push_back(std::move(obj));
  SetModified(true);
  SetPending(true);
  // m_pSelected and m_pEdited only point at objects owned by m_texts. The objects lie on the heap,
  // so the pointers stay good when the vector grows, but they must be cleared when their object is
  // erased.
  m_pSelected = m_texts.back().get();
}

void CRetoucherView::RemoveAllTextObjects() {
  m_texts.clear();
  m_pSelected = m_pEdited = nullptr;
}

void CRetoucherView::SelectTextObject(CImageTextObj* obj) {
  m_pSelected = obj;
  viewport()->update();
}

CImageTextObj* CRetoucherView::FindTextObjectAt(QPoint p) const {
  // Goes backwards because later objects are painted over earlier ones, so the topmost one is hit.
  // Very thin boxes are widened to stay within reach of the mouse: a width of 4 becomes 10.
  for (auto it = m_texts.rbegin(); it != m_texts.rend(); ++it) {
    QRect r = ToQRect((*it)->rect).normalized();
    if (r.width() < 6) r.adjust(-3, 0, 3, 0);
    if (r.height() < 6) r.adjust(0, -3, 0, 3);
    if (r.contains(p)) return it->get();
  }
  return nullptr;
}

// p is in pixels of the fitted view. Returns false, with nothing changed, outside the text tool or
// where CaptionMayStart refuses the spot.
bool CRetoucherView::StartCaptionAt(POINT p) {
  const int points = SizeOfStep(m_nTextSize);
  if (m_nMode != kText || !CaptionMayStart(p, m_fit.viewWidth, m_fit.viewHeight, points)) return false;
  SelectTextObject(nullptr);
  // A null m_pEdited tells EndTextEdit to make a new object instead of changing an existing one.
  m_pEdited = nullptr;
  const RECT box = NewCaptionRect(p, m_fit.viewWidth, points);
  m_pEditor->clear();
  QFont font(m_strTextFace);
  font.setPixelSize(PointsToPixels(points));
  font.setBold(m_bBold);
  font.setItalic(m_bItalic);
  font.setUnderline(m_bUnderline);
  m_pEditor->setFont(font);
  QPalette pal = m_pEditor->palette();
  pal.setColor(QPalette::Text, m_crText);
  m_pEditor->setPalette(pal);
  const QPoint at = ToClient(QPoint(box.left + 5, box.top + 1));
  // The editor sits inside the caption box. A box from 100 to 300 puts it at 105 with a width of
  // 191, and EndTextEdit adds the same margins back, so the two sets of numbers must be changed
  // together.
  m_pEditor->setGeometry(at.x(), at.y(), box.right - box.left - 9, box.bottom - box.top - 2);
  m_pEditor->setAlignment((m_nAlign & 3) == 1 ? Qt::AlignHCenter : (m_nAlign & 3) == 2 ? Qt::AlignRight : Qt::AlignLeft);
  m_pEditor->show();
  m_pEditor->setFocus();
  return true;
}

void CRetoucherView::OpenTextEditor(CImageTextObj* obj) {
  // Null is expected: a double click beside the captions passes it on from FindTextObjectAt.
  if (!obj) return;
  m_pEdited = obj;
  m_pEditor->setText(obj->text);
  QFont font(obj->face);
  font.setPixelSize(PointsToPixels(obj->size));
  font.setBold(obj->bold);
  font.setItalic(obj->italic);
  font.setUnderline(obj->underline);
  m_pEditor->setFont(font);
  const QPoint at = ToClient(QPoint(obj->rect.left + 5, obj->rect.top + 1));
  m_pEditor->setGeometry(at.x(), at.y(), obj->rect.right - obj->rect.left - 9, obj->rect.bottom - obj->rect.top - 2);
  // The editor's background is transparent, so the painted caption would show through under the
  // typed one. EndTextEdit makes it visible again.
  obj->visible = false;
  m_pEditor->show();
  m_pEditor->setFocus();
  viewport()->update();
}

// Finishes a new caption or one opened again. The style comes from the current text settings of
// the view, and text that is empty after trimming removes the object. Does nothing when the editor
// is closed, so callers may call it freely.
void CRetoucherView::EndTextEdit() {
  if (!m_pEditor->isVisible()) return;
  const QString text = TrimCaption(m_pEditor->text());
  // Undoes the margins of the editor: 105 and 191 wide become 100 and 200 wide again. Only a new
  // caption takes its box from here; one opened again keeps its own.
  const QRect g = m_pEditor->geometry().adjusted(-5, -1, 4, 1);
  const QPoint tl = ToLogical(g.topLeft());
  CImageTextObj* obj = m_pEdited;
  if (!obj) {
    auto made = std::make_unique<CImageTextObj>();
    made->rect = {tl.x(), tl.y(), tl.x() + g.width(), tl.y() + g.height()};
    obj = made.get();
    m_texts.push_back(std::move(made));
    SetModified(true);
    SetPending(true);
  }
  m_pEditor->hide();
  if (!text.isEmpty()) {
    obj->align = m_nAlign;
    obj->text = text;
    obj->face = m_strTextFace;
    obj->size = SizeOfStep(m_nTextSize);
    obj->bold = m_bBold;
    obj->italic = m_bItalic;
    obj->underline = m_bUnderline;
    obj->colour = m_crText;
    obj->visible = true;
    if (!m_pSelected) m_pSelected = obj;
  } else {
    // Cleared before the erase, or m_pSelected would point at a deleted object.
    if (m_pSelected == obj) m_pSelected = nullptr;
    m_texts.erase(std::remove_if(m_texts.begin(), m_texts.end(), [obj](const auto& o) { return o.get() == obj; }),
                  m_texts.end());
  }
  m_pEdited = nullptr;
  // Gives the keyboard back to the view, so that Delete and Space reach keyPressEvent again.
  setFocus();
  viewport()->update();
}

// Draws for both the screen and the photo, so the two look alike. scale is 1 on the screen and the
// inverse of the fit's scale on the photo; margin is in pixels of the target.
void CRetoucherView::DrawTextObject(QPainter& p, const CImageTextObj& obj, double scale, int margin) const {
  if (!obj.visible) return;
  QFont font(obj.face);
  // RenderPoints wants the scale of the fit, which 1.0 / scale gives back. The lower limit of 1 is
  // needed because QFont does not accept a pixel size of 0.
  font.setPixelSize(std::max(1, PointsToPixels(scale == 1.0 ? obj.size : RenderPoints(obj.size, float(1.0 / scale)))));
  font.setBold(obj.bold);
  font.setItalic(obj.italic);
  font.setUnderline(obj.underline);
  p.setFont(font);
  p.setPen(obj.colour);
  const RECT& r = obj.rect;
  // Both edges are scaled and the width is taken between them, so the right edge does not drift.
  // With scale 2.5, left 10 and right 21 become 25 and 52, a width of 27.
  QRect box(int(r.left * scale), int(r.top * scale), int(r.right * scale) - int(r.left * scale),
            int(r.bottom * scale) - int(r.top * scale));
  box = box.normalized().adjusted(1 + margin, 1, -1 - margin, -1);
  Qt::Alignment align = (obj.align & 3) == 1 ? Qt::AlignHCenter : (obj.align & 3) == 2 ? Qt::AlignRight : Qt::AlignLeft;
  align |= (obj.align & 4) ? Qt::AlignVCenter : (obj.align & 8) ? Qt::AlignBottom : Qt::AlignTop;
  p.drawText(box, int(align) | Qt::TextSingleLine, obj.text);
}

void CRetoucherView::RenderStamps() {
  if (m_texts.empty()) return;
  QImage& working = m_photo.Working();
  QPainter p(&working);
  p.setRenderHint(QPainter::TextAntialiasing);
  // A fit of 0.25 gives 4: a box at 50 in the view lands at 200 in the photo, and the side margin
  // of 10 becomes 40. The painter ends with this method, before the caller commits the picture.
  const double scale = 1.0 / m_fit.scale;
  for (const auto& obj : m_texts) DrawTextObject(p, *obj, scale, int(10 * scale));
}

// ---- painting ------------------------------------------------------------

void CRetoucherView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.fillRect(event->rect(), m_crBackground);
  if (m_display.isNull()) {
    // Brightness of the background with weights that add up to 100, so it runs from 0 to 25500 and
    // the limit lies at 60 percent. Grey 128 gives 12800 and white text, grey 200 gives 20000 and
    // black text.
    const int lum = 31 * m_crBackground.red() + 61 * m_crBackground.green() + 8 * m_crBackground.blue();
    p.setPen(lum > 15300 ? Qt::black : Qt::white);
    p.drawText(viewport()->rect(), Qt::AlignCenter,
               QString::asprintf(RetoucherText(kTextLoadError).toUtf8().constData(), 0, "", 1272));
    return;
  }
  const QPoint o = Origin();
  if (IsZoomMode() && m_nMode != kDrag) {
    const QImage& img = m_photo.Working();
    // Only the part that needs painting is scaled, which keeps scrolling a large photo quick. At
    // zoom 2, an area starting 100 pixels into the picture and 300 wide takes its pixels from 50
    // on, 150 wide.
    const QRect target = QRect(o, QSize(int(img.width() * m_fZoom), int(img.height() * m_fZoom))) & event->rect();
    if (!target.isEmpty()) {
      const QRectF source((target.x() - o.x()) / m_fZoom, (target.y() - o.y()) / m_fZoom, target.width() / m_fZoom,
                          target.height() / m_fZoom);
      // Smoothing is for shrinking and original size; enlarged, the single pixels keep their hard
      // edges.
      p.setRenderHint(QPainter::SmoothPixmapTransform, m_fZoom <= 1.0f);
      p.drawImage(QRectF(target), img, source);
    }
    if (m_bBand) {
      // Drawing white with XOR inverts what lies below, so the band stands out on dark and on
      // bright parts. Its points are viewport coordinates and need no shift.
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p.setPen(QPen(Qt::white, 1));
      p.drawEllipse(QRect(m_ptBandStart, m_ptBandEnd).normalized());
    }
    return;
  }
  const QRect viewArea((viewport()->width() - m_fit.viewWidth) / 2, (viewport()->height() - m_fit.viewHeight) / 2,
                       m_fit.viewWidth, m_fit.viewHeight);
  p.save();
  // Set before the shift, because viewArea is in viewport coordinates. It keeps the enlarged,
  // turned picture from spilling over the fitted area.
  p.setClipRect(viewArea);
  p.translate(o);
  if (m_nMode == kStraighten) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // setWorldTransform replaces the shift made above, so the origin has to be part of the new
    // matrix.
    p.setWorldTransform(m_matrix * QTransform::fromTranslate(o.x(), o.y()));
    p.drawImage(0, 0, m_display);
  } else if (m_nMode == kTrim && m_bTrimVisible) {
    p.drawImage(0, 0, m_dimmed);
    // The grey copy lies below and the frame's part of the display is put over it in colour, so
    // the user sees what the trim will keep.
    p.drawImage(ToQRect(m_rcTrim).topLeft(), m_display, ToQRect(m_rcTrim));
  } else {
    p.drawImage(0, 0, m_display);
  }
  p.restore();
  p.save();
  p.translate(o);
  for (const auto& obj : m_texts) DrawTextObject(p, *obj, 1.0, 10);
  if (m_pSelected && m_pSelected->visible) {
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(ToQRect(m_pSelected->rect).normalized().adjusted(0, 0, -1, -1));
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // The handles run clockwise from the top left corner: odd numbers are corners, even ones the
    // middles of the sides. mouseMoveEvent relies on the same order.
    for (int h = 1; h <= 8; ++h) {
      const POINT hp = HandlePoint(m_pSelected->rect, h);
      p.fillRect(hp.x - 3, hp.y - 3, 7, 7, Qt::white);
    }
  }
  p.restore();
  if (m_nMode == kTrim && m_bTrimVisible) {
    p.translate(o);
    DrawTrimFrame(p);
  } else if (m_nMode == kStraighten) {
    DrawStraightenGrid(p);
  }
}

// Expects the painter already shifted by Origin and leaves it in XOR mode, so it has to be the
// last thing drawn. The four corners can be dragged, though only the lower right one gets a mark.
void CRetoucherView::DrawTrimFrame(QPainter& p) const {
  p.setPen(QPen(QColor(255, 0, 0), 1));
  p.setBrush(Qt::NoBrush);
  const POINT c1 = HandlePoint(m_rcTrim, 1), c3 = HandlePoint(m_rcTrim, 3), c5 = HandlePoint(m_rcTrim, 5),
              c7 = HandlePoint(m_rcTrim, 7);
  const QPoint pts[] = {{c1.x, c1.y}, {c3.x, c3.y}, {c5.x, c5.y}, {c7.x, c7.y}};
  p.drawPolygon(pts, 4);
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.fillRect(c5.x - 6, c5.y - 6, 13, 13, Qt::white);
}

// The grid stands still while the picture turns behind it, as a guide for the eye. It works in
// viewport coordinates, so the painter must not be shifted.
void CRetoucherView::DrawStraightenGrid(QPainter& p) const {
  p.setPen(QPen(Qt::white, 1, Qt::DashDotLine));
  const int a = m_fit.viewWidth, b = m_fit.viewHeight;
  const int left = (viewport()->width() - a) / 2, top = (viewport()->height() - b) / 2;
  const int cx = left + a / 2, cy = top + b / 2;
  // Lines go out from the middle in steps of 50. A view 800 wide reaches k = 7, which makes 8
  // lines from the middle to the right and 7 mirrored ones; k = 0 is left out on the left, as it
  // would be the middle line again.
  for (int k = 0; cx + 50 * k < left + a; ++k) {
    p.drawLine(cx + 50 * k, top, cx + 50 * k, top + b);
    if (k) p.drawLine(cx - 50 * k, top, cx - 50 * k, top + b);
  }
  for (int k = 0; cy + 50 * k < top + b; ++k) {
    p.drawLine(left, cy + 50 * k, left + a, cy + 50 * k);
    if (k) p.drawLine(left, cy - 50 * k, left + a, cy - 50 * k);
  }
}

// ---- mouse and keys ------------------------------------------------------

void CRetoucherView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || m_bSpace) return;
  const QPoint client = event->position().toPoint();
  const QPoint p = ToLogical(client);
  switch (m_nMode) {
    case kZoomIn:
    case kZoomOut: {
      // Ctrl turns the tool round: the comparison of two bools is true when exactly one holds, so
      // zoom out with Ctrl zooms in.
      const bool in = (m_nMode == kZoomIn) != bool(event->modifiers() & Qt::ControlModifier);
      in ? ZoomInAt(p) : ZoomOutAt(p);
      return;
    }
    case kTrim: {
      m_nDragKind = 0;
      // Corners are tested before the inside, because their squares reach into the frame and a
      // press there should resize, not move. Kind 2 means resize, 1 move, and 0 neither, in which
      // case the moves that follow change nothing.
      for (int h : {1, 3, 5, 7}) {
        const POINT hp = HandlePoint(m_rcTrim, h);
        if (QRect(hp.x - 3, hp.y - 3, 6, 6).contains(p)) {
          m_nDragKind = 2;
          m_nHandle = h;
          break;
        }
      }
      if (!m_nDragKind && PtInRect(m_rcTrim, ToPOINT(p))) m_nDragKind = 1;
      m_bCapture = true;
      m_ptLast = m_ptDown = p;
      return;
    }
    case kText:
    case kDate: {
      if (m_pEditor->isVisible()) EndTextEdit();
      m_nDragKind = 0;
      if (m_pSelected) {
        for (int h = 1; h <= 8 && !m_nDragKind; ++h) {
          const POINT hp = HandlePoint(m_pSelected->rect, h);
          if (QRect(hp.x - 3, hp.y - 3, 6, 6).contains(p)) m_nDragKind = 2, m_nHandle = h;
        }
        if (!m_nDragKind && ToQRect(m_pSelected->rect).normalized().contains(p)) m_nDragKind = 1;
      }
      if (!m_nDragKind) {
        // A first press on a caption only selects it; moving takes another press. On an empty spot
        // StartCaptionAt opens the editor in the text tool and refuses in the date tool.
        if (CImageTextObj* hit = FindTextObjectAt(p)) SelectTextObject(hit);
        else StartCaptionAt(ToPOINT(p));
        return;
      }
      m_bCapture = true;
      m_ptLast = m_ptDown = p;
      return;
    }
    case kRedEye:
      if (p.x() >= 0 && p.y() >= 0 && p.x() < m_photo.Width() && p.y() < m_photo.Height()) {
        m_bCapture = true;
        m_bBand = true;
        m_ptBandStart = m_ptBandEnd = client;
      }
      return;
    default: return;
  }
}

void CRetoucherView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint client = event->position().toPoint();
  const QPoint p = ToLogical(client);
  if (!m_bCapture) {
    if (m_nMode == kTrim) viewport()->setCursor(PtInRect(m_rcTrim, ToPOINT(p)) ? Qt::SizeAllCursor : Qt::ArrowCursor);
    else if (m_nMode == kText || m_nMode == kDate) viewport()->setCursor(Qt::IBeamCursor);
    else if (m_nMode == kRedEye) viewport()->setCursor(Qt::CrossCursor);
    else if (m_nMode == kNone) viewport()->setCursor(Qt::ArrowCursor);
    return;
  }
  if (m_nMode == kTrim) {
    if (m_nDragKind == 1)
      SetTrimRect(MoveTrimFrame(m_rcTrim, p.x() - m_ptLast.x(), p.y() - m_ptLast.y(), m_fit.viewWidth, m_fit.viewHeight));
    else if (m_nDragKind == 2)
      SetTrimRect(DragTrimCorner(m_rcTrim, m_nHandle, ToPOINT(p), m_nPrintSize, m_fit.viewWidth, m_fit.viewHeight,
                                 m_fit.scale));
    // A press without movement does not count as a change of the photo.
    if (m_nDragKind && p != m_ptDown) {
      SetModified(true);
      SetPending(true);
    }
  } else if ((m_nMode == kText || m_nMode == kDate) && m_pSelected) {
    RECT r = m_pSelected->rect;
    // Captions and dates are kept within the view by the same rules as the trim frame.
    if (m_nDragKind == 1) {
      r = MoveTrimFrame(r, p.x() - m_ptLast.x(), p.y() - m_ptLast.y(), m_fit.viewWidth, m_fit.viewHeight);
    } else if (m_nDragKind == 2) {
      const int x = std::clamp(p.x(), 0, m_fit.viewWidth), y = std::clamp(p.y(), 0, m_fit.viewHeight);
      if (m_nHandle == 1 || m_nHandle == 7 || m_nHandle == 8) r.left = x;
      if (m_nHandle == 3 || m_nHandle == 4 || m_nHandle == 5) r.right = x;
      if (m_nHandle == 1 || m_nHandle == 2 || m_nHandle == 3) r.top = y;
      if (m_nHandle == 5 || m_nHandle == 6 || m_nHandle == 7) r.bottom = y;
    }
    // A side may be dragged past the opposite one, so the box is put in order again. The edges are
    // built from width and height because QRect::right() would be one pixel short.
    const QRect n = ToQRect(ClampTrimRect(r, m_fit.viewWidth, m_fit.viewHeight)).normalized();
    m_pSelected->rect = {n.left(), n.top(), n.left() + n.width(), n.top() + n.height()};
    viewport()->update();
  } else if (m_nMode == kRedEye) {
    // Limits the end point, not the start, so the band stays anchored where the button went down.
    const POINT end = LimitRedEyeBand(ToPOINT(m_ptBandStart), ToPOINT(client));
    m_ptBandEnd = QPoint(end.x, end.y);
    viewport()->update();
  }
  m_ptLast = p;
}

void CRetoucherView::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_bCapture || m_nMode == kZoomIn || m_nMode == kZoomOut) return;
  const QPoint p = ToLogical(event->position().toPoint());
  // Press and release on the same spot is a click, not a move: a date stamp takes the current date
  // text and colour again, a caption opens for editing.
  if ((m_nMode == kText || m_nMode == kDate) && m_nDragKind == 1 && p == m_ptDown && m_pSelected) {
    if (m_nMode == kDate) {
      m_pSelected->text = m_strDateText;
      m_pSelected->colour = m_crDate;
    } else {
      OpenTextEditor(m_pSelected);
    }
  } else if (m_nMode == kRedEye && m_bBand) {
    const QRect band = QRect(m_ptBandStart, m_ptBandEnd).normalized();
    const QPoint tl = ToLogical(band.topLeft());
    // Changes the working picture directly. Several corrections can follow each other; ApplyTool
    // commits them together, and CancelTool reverts them together.
    RedEyeFix(m_photo.Working(), {tl.x(), tl.y(), tl.x() + band.width(), tl.y() + band.height()});
    m_bBand = false;
    if (!band.isEmpty()) {
      SetModified(true);
      SetPending(true);
    }
    viewport()->update();
  }
  m_bCapture = false;
  m_nDragKind = 0;
}

void CRetoucherView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (m_nMode == kText) OpenTextEditor(FindTextObjectAt(ToLogical(event->position().toPoint())));
}

void CRetoucherView::keyReleaseEvent(QKeyEvent* event) {
  // A held key can send releases as part of its repetition. They are skipped, so only letting go
  // of the key ends the state.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) m_bSpace = false;
  QAbstractScrollArea::keyReleaseEvent(event);
}

void CRetoucherView::focusOutEvent(QFocusEvent* event) {
  // If Space is let go while another widget has the focus, the release does not arrive here, and
  // clicks would stay blocked.
  m_bSpace = false;
  QAbstractScrollArea::focusOutEvent(event);
}

void CRetoucherView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    m_bSpace = true;  // clicks do nothing while Space is held
    return;
  }
  if (event->key() == Qt::Key_Delete && m_pSelected) {
    CImageTextObj* obj = m_pSelected;
    // The pointer is cleared first and a copy used for the search, so that no painting can meet a
    // deleted object.
    m_pSelected = nullptr;
    m_texts.erase(std::remove_if(m_texts.begin(), m_texts.end(), [obj](const auto& o) { return o.get() == obj; }),
                  m_texts.end());
    viewport()->update();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

bool CRetoucherView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pEditor && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Escape keeps the typed text just as Return does. Returning true stops the key here; passed
    // on, it could press the default button of a dialog or close it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      EndTextEdit();
      return true;
    }
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}
