#include "editor/PageThumbnails.h"

#include "editor/PageSnapshot.h"
#include "model/graphics/Geometry.h"
#include "model/page/MetafileSize.h"
#include "model/render/PageDraw.h"
#include "platform/Log.h"
#include "services/catalog/BookCatalogue.h"
#include "services/core/WorkerPool.h"
#include "services/image/ImageFormat.h"
#include "services/image/PictureDecode.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>

namespace ac {

namespace {

// A rectangle of page pixels in whole thumbnail pixels (at least one).
QSize Shown(const RECT& rc, double sx, double sy) {
  const auto up = [](double v) { return std::max(1, int(std::ceil(v - 1e-6))); };
  return QSize(up(rc.Width() * sx), up(rc.Height() * sy));
}

// The file's picture: a JPEG decoded at the least DCT scale that covers
// need (in the file's own orientation, before its crop), anything else
// whole, within the decode budget and read as it decodes. *fileSize
// receives the size of the whole picture in the file, *state what the file
// gave (Cut: the rows it holds). Null on any failure (*status the
// decoder's); nothing is shown.
QImage ReadSmall(const QString& path, const CImageObj& obj, QSize need, QSize* fileSize, int* status,
                 PictureState* state) {
  const auto needFor = [&](QSize whole) { return WholeCovering(need, whole, obj.CropIn(whole).size()); };
  DecodedPicture decoded = DecodePictureFile(path, needFor, QImage::Format_ARGB32);
  if (decoded.image.isNull()) {
    AC_LOG("%s : %s", path, decoded.error);
    *status = decoded.status != 0 ? decoded.status : kStatusGenericError;
    return {};
  }
  *fileSize = decoded.fileSize;
  if (decoded.cut) *state = PictureState::Cut;
  return std::move(decoded.image);
}

// Loads the object's picture at the size the thumbnail shows it into its
// transient load, where the page drawing takes it from. The strip draws the
// picture's state: one without a picture to draw is not read (it is drawn
// as missing); a file found other than its state says (gone, damaged or cut
// short since it was loaded) is reported, and this copy drawn as found: the
// editor sets the album's picture to it.
void PreparePicture(CImageObj& obj, double sx, double sy) {
  if (obj.m_strPath.isEmpty() || obj.m_guidRawFormat == ImageFormat::EMF) return;  // metafiles are drawn as such
  // One whose format is not known yet (a work just opened): its file tells.
  const bool known = !obj.m_guidRawFormat.isNull() && obj.m_guidRawFormat != ImageFormat::Undefined;
  if (!known && IsMetafileFile(obj.m_strPath)) return;
  if (ShownAsMissing(obj.State())) return;
  const bool background = obj.m_dwImageType & IMAGETYPE_BACKGROUND;
  const bool clipOrBg = obj.m_dwImageType & IMAGETYPE_CLIP_OR_BG;
  // A tiled background is laid at its own pixel size: it stays whole.
  const bool whole = background && obj.m_dwDrawType != DRAWTYPE_STRETCH;
  const RECT& pic = obj.m_rtImage;
  const RECT& frame = obj.m_rtLayout;
  // A turned photo whose picture overflows its frame is drawn from the frame's part only.
  const bool clipped = !clipOrBg && !(pic == frame) && obj.m_fAngle != 0.0f;
  QSize need = whole ? QSize() : Shown(pic, sx, sy);
  if (obj.PictureTurn() & 1) need.transpose();
  QSize fileSize;
  int status = kStatusGenericError;
  PictureState state = PictureState::Whole;
  QImage image = ReadSmall(obj.m_strPath, obj, need, &fileSize, &status, &state);
  if (image.isNull() || fileSize.isEmpty()) {
    AC_LOG("thumbnail picture unreadable : %s", obj.m_strPath);
    state = PictureStateOfStatus(status);
  }
  if (state != PictureState::Whole && state != obj.State()) {
    obj.SetState(state);
    ReportPictureState(PictureReportOf(obj, obj.m_strPath, state));
  }
  if (ShownAsMissing(state)) return;
  // cut and turned as the page's load makes it
  image = obj.CroppedAndTurned(std::move(image), fileSize);
  QSize target = whole ? image.size() : Shown(pic, sx, sy);
  if (clipped && pic.Width() > 0 && pic.Height() > 0) {
    const double fx = double(image.width()) / pic.Width(), fy = double(image.height()) / pic.Height();
    const QRect part = QRect(int((frame.left - pic.left) * fx), int((frame.top - pic.top) * fy),
                             std::max(1, int(frame.Width() * fx)), std::max(1, int(frame.Height() * fy)))
                           .intersected(image.rect());
    image = part.isEmpty() ? QImage() : image.copy(part);
    target = Shown(frame, sx, sy);
  }
  if (image.isNull()) {
    obj.m_strPath.clear();
    return;
  }
  if (image.size() != target) image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  obj.m_pbmLoad = std::make_shared<QImage>(image.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace

PageThumbLayout ThumbLayoutOf(const EditorState& editor, const CCartItem& page, QSize thumbSize) {
  PageThumbLayout layout;
  const QSize area = editor.PageAreaSize(&page);
  layout.spine = page.m_nSpineWidthEdit;
  layout.pageWidth = area.width() + layout.spine;
  layout.pageHeight = area.height();
  const double srcW = layout.pageWidth - layout.spine;
  if (srcW <= 0 || layout.pageHeight <= 0) return layout;
  if (IsLandscapeBook(editor.BookType())) {
    layout.width = thumbSize.width() - 4;
    layout.height = int(std::lround(layout.width * layout.pageHeight / srcW));
  } else {
    layout.height = thumbSize.height() - 4;
    layout.width = int(std::lround(layout.height * srcW / layout.pageHeight));
  }
  return layout;
}

QImage DrawPageThumbnail(CCartItem& page, const PageThumbLayout& layout, QSize thumbSize) {
  QImage thumb(thumbSize, QImage::Format_ARGB32_Premultiplied);
  if (thumb.isNull()) return thumb;
  thumb.fill(kThumbBackground);
  if (layout.IsEmpty()) return thumb;
  const double sx = layout.ScaleX(), sy = layout.ScaleY();
  for (const auto& obj : page.m_ImageObjList) PreparePicture(*obj, sx, sy);
  for (const auto& obj : page.m_ClipArtList) PreparePicture(*obj, sx, sy);
  PreparePicture(page.m_LeftBg, sx, sy);
  PreparePicture(page.m_RightBg, sx, sy);
  QPainter p(&thumb);
  p.setClipRect(0, 0, layout.width, layout.height);
  p.scale(sx, sy);
  p.translate(-layout.spine / 2.0, 0);
  if (!DrawFrame(page.m_pOwner, &page, &p, layout.pageWidth, layout.pageHeight, 1, 0, nullptr))
    AC_LOG("page thumbnail not drawn whole");
  return thumb;
}

// ---- the thumbnailer -------------------------------------------------------------------

PageThumbnailer::PageThumbnailer(std::function<void()> ready) : m_ready(std::move(ready)) {
  m_thread = std::thread([this] { Run(); });
}

PageThumbnailer::~PageThumbnailer() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void PageThumbnailer::Request(const EditorState& editor, const std::vector<const CCartItem*>& pages,
                              QSize thumbSize, std::shared_ptr<void> telling) {
  if (pages.empty()) return;
  auto owner = std::make_shared<PageSnapshot>(editor, pages);
  std::vector<Job> jobs;
  for (size_t i = 0; i < pages.size(); ++i) {
    Job job;
    job.key = pages[i];
    job.owner = owner;
    job.copy = owner->Pages()[i].get();
    job.layout = ThumbLayoutOf(editor, *pages[i], thumbSize);
    job.size = thumbSize;
    job.telling = telling;
    jobs.push_back(std::move(job));
  }
  {
    std::lock_guard lock(m_mutex);
    for (Job& job : jobs) {
      job.serial = ++m_serial;
      m_wanted[job.key] = job.serial;
      m_queue.push_back(std::move(job));
    }
  }
  m_changed.notify_all();
}

void PageThumbnailer::Forget(const CCartItem* page) {
  std::lock_guard lock(m_mutex);
  m_wanted.erase(page);
}

void PageThumbnailer::KeepOnly(const EditorState& editor) {
  std::set<const CCartItem*> present;
  for (const auto& page : editor.Pages()) present.insert(page.get());
  std::lock_guard lock(m_mutex);
  for (auto it = m_wanted.begin(); it != m_wanted.end();) {
    if (present.count(it->first))
      ++it;
    else
      it = m_wanted.erase(it);
  }
}

std::vector<PageThumbnailer::Finished> PageThumbnailer::TakeFinished() {
  std::vector<Finished> out;
  std::lock_guard lock(m_mutex);
  for (size_t i = 0; i < m_finished.size(); ++i) {
    const auto it = m_wanted.find(m_finished[i].page);
    if (it == m_wanted.end() || it->second != m_finishedSerials[i]) continue;  // forgotten or asked again
    m_wanted.erase(it);
    out.push_back(std::move(m_finished[i]));
  }
  m_finished.clear();
  m_finishedSerials.clear();
  return out;
}

void PageThumbnailer::WaitIdle() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_queue.empty() && m_drawing == 0; });
}

int PageThumbnailer::Pending() const {
  std::lock_guard lock(m_mutex);
  return int(m_wanted.size());
}

bool PageThumbnailer::Wants(const CCartItem* page) const {
  std::lock_guard lock(m_mutex);
  return m_wanted.count(page) != 0;
}

quint64 PageThumbnailer::Asked() const {
  std::lock_guard lock(m_mutex);
  return m_serial;
}

bool PageThumbnailer::Wanted(const Job& job) const {
  const auto it = m_wanted.find(job.key);
  return it != m_wanted.end() && it->second == job.serial;
}

void PageThumbnailer::Run() {
  for (;;) {
    std::vector<Job> batch;
    {
      std::unique_lock lock(m_mutex);
      m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
      if (m_stop) return;
      batch.assign(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
      m_queue.clear();
      m_drawing = int(batch.size());
    }
    // Pages in the order asked: the pool takes them from the first on.
    ParallelFor(int(batch.size()), [&](int i) { DrawJob(batch[size_t(i)]); });
    batch.clear();  // the copies go here, off the GUI thread
    {
      std::lock_guard lock(m_mutex);
      m_drawing = 0;
    }
    m_changed.notify_all();
  }
}

void PageThumbnailer::DrawJob(Job& job) {
  {
    std::lock_guard lock(m_mutex);
    if (m_stop || !Wanted(job)) return;
  }
  QImage image = DrawPageThumbnail(*job.copy, job.layout, job.size);
  bool first = false;
  {
    std::lock_guard lock(m_mutex);
    if (!Wanted(job)) return;
    first = m_finished.empty();
    m_finished.push_back(Finished{job.key, std::move(image)});
    m_finishedSerials.push_back(job.serial);
  }
  if (first && m_ready) m_ready();
}

}  // namespace ac
