/*
 * Works out zoom, scrolling, page order and labels for a preview and draws its pictures into JPEG
 * files. A Zoom holds its centre in picture pixels; PictureOrigin and ScrollForCentre derive
 * window positions from it, and CentreForScroll leads back. RenderPreview sends a job to the cover
 * or the page routine, which checks it, draws with DrawFrame, lays hatching and fold lines on top
 * and passes the picture to Save. The cancel flag is read between these steps.
 */
#include "preview/PreviewModel.h"

#include "editor/EditorState.h"
#include "model/page/CartItem.h"
#include "model/render/HatchMargin.h"
#include "model/render/PageDraw.h"
#include "platform/Log.h"
#include "services/core/StringTable.h"
#include "services/image/ImageSave.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ac::preview {

namespace {

// A zoom this close to a step counts as standing on it, so rounding cannot make ZoomIn or ZoomOut
// pick the same step again.
constexpr float kStepEpsilon = 1e-4f;

// Scroll range and position along one axis.
int ScrollAxis(int client, int picture, float zoom, double centre) {
  // Client 800, picture 1000, zoom 2 and centre 500 give scaled 2000, range 1200 and position 600;
  // centre 100 would give -200 and is held at 0.
  const int scaled = int(std::lround(picture * double(zoom)));
  const int range = std::max(0, scaled - client);
  return std::clamp(int(std::lround(centre * zoom - client / 2.0)), 0, range);
}

int OriginAxis(int client, int picture, float zoom, double centre) {
  const int scaled = int(std::lround(picture * double(zoom)));
  // A picture smaller than the window is centred by a margin (client 800, scaled 300: 250); a
  // larger one starts at minus its scroll position.
  if (scaled <= client) return (client - scaled) / 2;
  return -ScrollAxis(client, picture, zoom, centre);
}

}  // namespace

float ClampZoom(float zoom) { return std::clamp(zoom, kZoomMin, kZoomMax); }

// Takes the first step above the current zoom, which is the nearest only while kZoomSteps rises.
// It goes by z.zoom and not z.step, so it also works after ZoomToRect has set step to -1.
bool ZoomIn(Zoom& z) {
  for (int i = 0; i < int(kZoomSteps.size()); ++i) {
    if (kZoomSteps[std::size_t(i)] > z.zoom + kStepEpsilon) {
      z.step = i;
      z.zoom = kZoomSteps[std::size_t(i)];
      return true;
    }
  }
  return false;
}

bool ZoomOut(Zoom& z) {
  for (int i = int(kZoomSteps.size()) - 1; i >= 0; --i) {
    if (kZoomSteps[std::size_t(i)] < z.zoom - kStepEpsilon) {
      z.step = i;
      z.zoom = kZoomSteps[std::size_t(i)];
      return true;
    }
  }
  return false;
}

Zoom ZoomToRect(QSize client, const QRect& rect) {
  Zoom z;
  if (rect.width() <= 0 || rect.height() <= 0 || client.isEmpty()) return z;
  // The smaller ratio keeps the whole rectangle in view: client 800 x 600 over a rectangle of 400
  // x 200 gives min(2, 3) = 2, before the limits apply.
  z.zoom = ClampZoom(std::min(float(client.width()) / float(rect.width()), float(client.height()) / float(rect.height())));
  z.step = -1;
  z.centre = QPointF(rect.left() + rect.width() / 2.0, rect.top() + rect.height() / 2.0);
  return z;
}

Zoom FitToWindow(QSize client, QSize picture) {
  if (client.width() >= picture.width() && client.height() >= picture.height()) {
    Zoom z;
    z.centre = QPointF(picture.width() / 2.0, picture.height() / 2.0);
    return z;
  }
  return ZoomToRect(client, QRect(QPoint(0, 0), picture));
}

QPoint PictureOrigin(QSize client, QSize picture, const Zoom& z) {
  return {OriginAxis(client.width(), picture.width(), z.zoom, z.centre.x()),
          OriginAxis(client.height(), picture.height(), z.zoom, z.centre.y())};
}

QPoint ScrollForCentre(QSize client, QSize picture, const Zoom& z) {
  return {ScrollAxis(client.width(), picture.width(), z.zoom, z.centre.x()),
          ScrollAxis(client.height(), picture.height(), z.zoom, z.centre.y())};
}

QPointF CentreForScroll(QSize client, QSize picture, float zoom, QPoint scroll) {
  const auto axis = [zoom](int c, int p, int s) {
    const double scaled = p * double(zoom);
    if (scaled <= c) return p / 2.0;
    // Undoes ScrollAxis: scroll 600 with client 800 and zoom 2 gives back centre 500.
    return (s + c / 2.0) / zoom;
  };
  return {axis(client.width(), picture.width(), scroll.x()), axis(client.height(), picture.height(), scroll.y())};
}

// Counts the spreads up to and including page, so the first spread is 1. Another page gets the
// count before it, the front cover 0, and a page the editor does not hold -1.
int SpreadNumber(const EditorState& editor, const CCartItem* page) {
  int n = 0;
  for (const auto& p : editor.Pages()) {
    if (p->m_PageType == PAGETYPE_SPREAD) ++n;
    if (p.get() == page) return page->m_PageType == PAGETYPE_FRONT_COVER ? 0 : n;
  }
  return -1;
}

bool NextEnabled(const EditorState& editor, const CCartItem* page) {
  if (!page || page->m_PageType == PAGETYPE_INSIDE_BACK) return false;
  return !(editor.CoverType() != kCoverHard && editor.GetLastPage() == page);
}

bool PriorEnabled(const EditorState& editor, const CCartItem* page) {
  if (!page || page->m_PageType == PAGETYPE_FRONT_COVER) return false;
  return !(editor.CoverType() == kCoverLeather && editor.GetFirstPage() == page);
}

// With a leather cover step 1 is already the lowest; the -1 left by ZoomToRect keeps zooming out
// enabled.
bool ZoomOutEnabled(int step, int coverType) { return !(step == 0 || (step == 1 && coverType == kCoverLeather)); }

bool ZoomInEnabled(int step) { return step != kTopStep; }

std::pair<QString, QString> PageLabels(int pageType, int spreadNumber) {
  switch (pageType) {
    case PAGETYPE_FRONT_COVER:
      return {LoadStringResource(180), LoadStringResource(179)};
    case PAGETYPE_INSIDE_FRONT:
      return {QString(), LoadStringResource(455)};
    case PAGETYPE_INSIDE_BACK:
      return {LoadStringResource(456), QString()};
    default:
      // Spread 3 carries the numbers 5 and 6.
      return {LoadFormatString(181, 2 * spreadNumber - 1), LoadFormatString(181, 2 * spreadNumber)};
  }
}

QString PreviewFileName(const QString& folder, int pageType, int spreadNumber) {
  switch (pageType) {
    case PAGETYPE_FRONT_COVER:
      return folder + QStringLiteral("/cover.jpg");
    case PAGETYPE_INSIDE_FRONT:
      return folder + QStringLiteral("/prologue.jpg");
    case PAGETYPE_INSIDE_BACK:
      return folder + QStringLiteral("/epilogue.jpg");
    default:
      return folder + QStringLiteral("/Keepsake%1.jpg").arg(spreadNumber);
  }
}

// An invalid stamp drops what was remembered for the file, so Holds cannot go on vouching for an
// older picture.
void DrawnPictures::Remember(const QString& file, const FileStamp& stamp) {
  if (stamp.valid())
    m_files.insert(file, stamp);
  else
    m_files.remove(file);
}

bool DrawnPictures::Holds(const QString& file) const {
  const auto it = m_files.constFind(file);
  return it != m_files.constEnd() && FileStamp::Of(file) == *it;
}

namespace {

bool Cancelled(const RenderJob& job) { return job.cancel && job.cancel->load(); }

RenderResult Save(const QImage& picture, const RenderJob& job, int line) {
  if (const int status = SaveImageToJPEG(&picture, job.file, false); status != 0) {
    AC_LOG("status : %d / GetLastError : %d", status, 0);
    AC_LOG("Stop (%d)", line);
    return RenderResult::Failed;
  }
  // The file is already written here; a late cancel changes the result but does not remove the
  // picture.
  if (Cancelled(job)) {
    AC_LOG("User Cancel");
    AC_LOG("Stop (%d)", line);
    return RenderResult::Cancelled;
  }
  return RenderResult::Done;
}

}  // namespace

RenderResult CreatePagePrevImage(const RenderJob& job) {
  if (!job.owner || !job.page || job.spread.isEmpty() || job.file.isEmpty()) {
    AC_LOG("Invalide Parameter");
    return RenderResult::Failed;
  }
  if (Cancelled(job)) {
    AC_LOG("User Cancel");
    return RenderResult::Cancelled;
  }
  QImage picture(job.spread, QImage::Format_RGB32);
  if (picture.isNull()) {
    AC_LOG("Create Bitmap Failed");
    return RenderResult::Failed;
  }
  picture.fill(Qt::white);
  int drawn = 0;
  {
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawn = DrawFrame(job.owner.get(), job.page, &p, job.spread.width(), job.spread.height(), 1,
                      DRAW_COMPOSITION | DRAW_PROGRESS, job.progress);
    DrawHatchBands(p, job.page->m_PageType, job.bookType, job.coverType, 1.0f, picture.rect());
    DrawPageFoldLine(p, job.spread.width(), job.spread.height());
  }
  if (drawn != 1) {
    // The cancel flag is asked first, so that a drawing cut short by the user is not reported as
    // failed.
    if (Cancelled(job)) {
      AC_LOG("User Cancel");
      return RenderResult::Cancelled;
    }
    AC_LOG("DrawFrame Failed");
    return RenderResult::Failed;
  }
  if (Cancelled(job)) {
    AC_LOG("User Cancel");
    return RenderResult::Cancelled;
  }
  return Save(picture, job, __LINE__);
}

RenderResult CreateCoverPrevImage(const RenderJob& job) {
  if (!job.owner || !job.page || job.page->m_PageType != PAGETYPE_FRONT_COVER || job.file.isEmpty()) {
    AC_LOG("Invalide Parameter");
    return RenderResult::Failed;
  }
  if (Cancelled(job)) return RenderResult::Cancelled;
  const QSize part = job.coverType == kCoverHard ? job.cover : job.spread;
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
  // spine of 50 with limit 40 becomes 40.
  const int spine = std::clamp(job.page->m_nSpineWidthEdit, 0, std::max(0, job.spineLimit));
  const QSize size(part.width() + spine, part.height());
  // The test is on part and not on size: with a spine, a part of width 0 would still give a
  // positive width.
  if (part.isEmpty()) {
    AC_LOG("Invalide Parameter");
    return RenderResult::Failed;
  }
  // The picture is exactly the page's own spine wider than the cover part.
  QImage picture(size, QImage::Format_RGB32);
  if (picture.isNull()) {
    AC_LOG("status : %d / GetLastError : %d", 3, 0);
    return RenderResult::Failed;
  }
  picture.fill(Qt::black);
  int drawn = 0;
  {
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawn = DrawFrame(job.owner.get(), job.page, &p, size.width(), size.height(), 1, DRAW_COMPOSITION | DRAW_PROGRESS,
                      job.progress);
    DrawHatchBands(p, PAGETYPE_FRONT_COVER, job.bookType, job.coverType, 1.0f, picture.rect());
    // With a part 1000 wide and a spine of 40 the picture is 1040 wide, while the half passed here
    // is 500, the spine left out.
    DrawCoverFoldLines(p, part.width() / 2, spine, part.height(), job.coverType == kCoverHard);
  }
  if (drawn != 1) {
    if (Cancelled(job)) return RenderResult::Cancelled;
    AC_LOG("DrawFrame Ret : %d", drawn);
    return RenderResult::Failed;
  }
  if (Cancelled(job)) return RenderResult::Cancelled;
  return Save(picture, job, __LINE__);
}

// Only page is checked here, because it is read to choose the routine; the chosen routine checks
// the other fields.
RenderResult RenderPreview(const RenderJob& job) {
  if (!job.page) return RenderResult::Failed;
  if (Cancelled(job)) return RenderResult::Cancelled;
  return job.page->m_PageType == PAGETYPE_FRONT_COVER ? CreateCoverPrevImage(job) : CreatePagePrevImage(job);
}

}  // namespace ac::preview
