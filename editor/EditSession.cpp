// The editing session's core: its parts wired together, the editor state's
// host calls, the album document's news and the page thumbnails (drawn by
// the thumbnailer's workers, put in on the GUI thread).
#include "editor/EditSession.h"
#include "editor/PictureTeller.h"

#include "editor/PictureStates.h"
#include "model/graphics/Geometry.h"
#include "model/page/ImageObj.h"
#include "model/page/PhotoServices.h"
#include "model/render/PageDraw.h"
#include "platform/Log.h"
#include "services/core/DataPath.h"
#include "services/image/PngGuard.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace ac {

EditSession::EditSession(IEditorCanvas& canvas, IMouseHost& mouseHost, IOrderRoadHost& orderHost)
    : m_canvas(canvas),
      m_Editor(this),
      m_Mouse(m_Editor, &mouseHost),
      m_Autosave(m_Editor, GetDataPath(2)),
      m_Road(m_Editor, orderHost, m_Login) {
  m_Editor.Document().AddListener(this);
  // the states of its pictures, as any road finds their files
  KeepPictureStates(&m_Editor, [this](CCartItem* page) {
    if (!ThumbPending(page)) OnPageEdited(page);
  });
  // Finished thumbnails come to the GUI thread by a queued call; the worker
  // that finished them never waits for it.
  m_pThumbnailer = std::make_unique<PageThumbnailer>(
      [this] { QMetaObject::invokeMethod(&m_post, [this] { PutFinishedThumbnails(); }, Qt::QueuedConnection); });
  InitPhotoRoads();  // the photo picker's roads and the crop's dimming
  // autosave: every recorded edit, written once the event loop is free again
  m_Editor.SetEditListener(&m_Autosave);
  m_Autosave.SetScheduler([this] { QTimer::singleShot(0, &m_post, [this] { m_Autosave.Flush(); }); });
  // the page thumbnails are saved beside the album
  m_Work.writeThumbnails = [this](const QString& folder) { WriteThumbnails(folder); };
  m_PhotoEdit.runCropDialog = [this](const CropRequest& request) { return m_canvas.RunCropDialog(request); };
}

EditSession::~EditSession() {
  LeavePictureStates(&m_Editor);
  m_pThumbnailer.reset();  // its workers end before anything they post to
  m_Editor.SetEditListener(nullptr);
  m_Editor.Document().RemoveListener(this);
  m_Editor.SetHost(nullptr);
}

void EditSession::SetRun(const CGuideTables* guide, std::uint32_t runType) {
  m_Editor.SetGuide(guide);
  m_Editor.SetRunType(runType);
}

void EditSession::InitPhotoRoads() {
  m_Placer.hooks.runPicker = [this](const PickerRequest& request) { return m_canvas.RunPhotoPicker(request); };
  // Use counts: the editor reports every photo set, taken off, undone or redone (UpdatePhotoUse).
  m_Placer.hooks.showPhotoPanel = [this](int timerId) {
    if (m_pWindow) m_pWindow->ArmPhotoPanel(timerId);
  };
  m_Placer.hooks.saveTempData = [this] { m_Autosave.OnEdited(); };
  m_Placer.hooks.showPage = [this](CCartItem* page) { m_Editor.OnUserSelectPage(page); };
}

// ---- IEditorHost -------------------------------------------------------------------------

void EditSession::SelectThumb(CCartItem* page) {
  if (m_pPanels) m_pPanels->SelectPageThumb(m_Editor.ThumbIndexOf(page));
  m_canvas.SelectThumbListPage(page);
}

void EditSession::UpdatePageInfo() {
  if (m_pPanels) m_pPanels->UpdatePageInfo();
  // A book below the fewest pages that may be ordered cannot be ordered: the
  // order button follows every change of the page count at once.
  const ST_DEFAULT_PARAM* param = m_Editor.DefaultParam();
  if (!param) return;
  m_canvas.EnableOrderButton(m_Editor.GetPageCount() >= int(param->m_dwPageMin));
}

void EditSession::CloseObjectTools() {
  ShowTextEditPanel(0, false);
  m_canvas.ShowSnapTool(0);
  m_Editor.ShowQRCodeTool(0);
}

void EditSession::ShowProgress(const QString& title, const QString& text, int count) {
  m_canvas.ShowProgress(title, text, count);
}

void EditSession::UpdateUndoRedoButton(bool canUndo, bool canRedo) {
  if (m_pWindow) m_pWindow->EnableUndoRedo(canUndo, canRedo);
}

void EditSession::EnableSaveButton(bool enable) {
  if (m_pWindow) m_pWindow->EnableSave(enable);
}

void EditSession::UpdatePhotoUseCount(const CObjControl& obj, bool add) {
  if (m_pPanels) m_pPanels->UpdateUseCount(&obj, add);
}

void EditSession::UpdatePhotoUse(const CObjControl& photo, int delta) {
  for (int i = 0; i < std::abs(delta); ++i) UpdatePhotoUseCount(photo, delta > 0);
}

void EditSession::ResetMouseMode() { m_Editor.SetMouseMode(0); }

void EditSession::FitPageToCanvas() {
  const CCartItem* page = m_Editor.EditCartItem();
  if (!page) return;
  PlacePageUnderTextEditor([&] {
    m_Editor.SetZoomFit(m_Editor.ComputeFitZoom(page));
    m_Editor.UpdateFrameRect();
  });
}

void EditSession::KeepPageUnderGesture(POINT shift) {
  if (shift == POINT{}) return;
  PlacePageUnderTextEditor([&] {
    const RECT& f = m_Editor.Frame();
    m_Editor.MoveFrameTo(POINT{f.left + shift.x, f.top + shift.y});
  });
  m_Mouse.FrameMoved(shift);
}

void EditSession::PlacePageUnderTextEditor(const std::function<void()>& place) {
  if (!m_canvas.IsTextEditorVisible()) {
    place();
    return;
  }
  const RECT frame = m_Editor.Frame();
  const float zoom = m_Editor.GetZoom();
  struct Follows {
    EditorState& editor;
    explicit Follows(EditorState& e) : editor(e) { editor.SetTextEditFollowsPage(true); }
    ~Follows() { editor.SetTextEditFollowsPage(false); }
  };
  {
    const Follows follows(m_Editor);
    place();
  }
  if (!(m_Editor.Frame() == frame) || m_Editor.GetZoom() != zoom) m_canvas.TextEditorFollowsPage(frame, zoom);
}

void EditSession::UpdateFramePanel() {
  CImageObj* obj = m_Editor.EditLayout();
  if (!obj || (obj->m_dwImageType & IMAGETYPE_NOT_PHOTO) || !m_pPanels) return;
  m_pPanels->SetAdjust(obj);
  m_pPanels->SetLineInfo(obj);
}

void EditSession::ShowPhotoValues(CImageObj& photo) {
  if (m_pPanels) m_pPanels->ShowPhotoValues(&photo);
}

void EditSession::ShowTextEditPanel(int show, bool spineTitle) {
  if (show == 5) {
    const bool editorOpen = m_canvas.IsTextEditorVisible();
    if (m_pPanels) {
      m_pPanels->ShowTextPanel(spineTitle, editorOpen);
      if (m_Editor.EditText()) {
        m_Texts.ShowSelectedText();
        m_pPanels->EnableTextControls(0);
      } else {
        m_pPanels->EnableTextControls(editorOpen ? 0 : 1);
      }
      // The formatting state enables the object buttons; the spine title takes none of them.
      if (spineTitle) m_pPanels->ShowTextPanel(spineTitle, editorOpen);
    }
    m_Mouse.SetTextTool(true);
    return;
  }
  m_Mouse.SetTextTool(false);
  if (m_pPanels) {
    m_pPanels->ClearTextPanel();
    m_pPanels->EnableTextControls(1);
  }
}

// ---- the album document ----------------------------------------------------------------------

void EditSession::OnAlbumReplaced() {
  m_Road.OnAnotherBook();
  m_Clipboard.OnAlbumReplaced();
  RefillThumbnails();
  m_canvas.Repaint();
}

void EditSession::RefillThumbnails() {
  // Not one slot of the strip may stay with a page of an album that went, or
  // with a page the book shows no thumbnail of (an inside cover has one in a
  // hard-cover book only).
  for (int i = int(m_Thumbs.size()) - 1; i >= 0; --i) RemoveThumbItem(i);
  for (int i = 0; i < m_Editor.ThumbCount(); ++i) SetThumbImage(m_Editor.PageAtThumb(i), i, true);
  m_stripBook = StripBook{m_Editor.OpenBook(), m_Editor.BookType(), m_Editor.CoverType()};
  m_canvas.RefreshThumbList();
}

void EditSession::OnPagesChanged() { m_canvas.Repaint(); }

void EditSession::OnPageEdited(CCartItem* page) {
  // The page's thumbnail follows what the page shows; asked once the change is complete.
  const int thumb = m_Editor.ThumbIndexOf(page);
  if (thumb >= 0) SetThumbImage(page, thumb, false);
}

void EditSession::OnFilePathChanged(const QString& path) {
  AC_LOG("album file : %s", path);
  m_canvas.Repaint();
}

// ---- page thumbnails ---------------------------------------------------------------------------

QImage EditSession::RenderThumbnail(CCartItem* page, QSize thumbSize) {
  if (!page) return {};
  const PageThumbLayout layout = ThumbLayoutOf(m_Editor, *page, thumbSize);
  if (layout.pageWidth <= 0 || layout.pageHeight <= 0) return {};
  QImage thumb(thumbSize, QImage::Format_ARGB32_Premultiplied);
  thumb.fill(kThumbBackground);
  const int W = layout.pageWidth, H = layout.pageHeight;
  QPainter p(&thumb);
  p.setClipRect(0, 0, layout.width, layout.height);
  p.scale(layout.ScaleX(), layout.ScaleY());
  p.translate(-layout.spine / 2.0, 0);
  if (DrawLeatherCover(p, page, 1, QRect(0, 0, W, H)) == 0 && !DrawFrame(&m_Editor, page, &p, W, H, 0, 0, nullptr))
    AC_LOG("DrawFrame failed(%d page)", m_Editor.IndexOf(page));
  return thumb;
}

int EditSession::DrawLeatherCover(QPainter& p, const CCartItem* page, int choice, const QRect& rect) {
  if (m_Editor.CoverType() != kCoverLeather || !page || page->m_PageType != PAGETYPE_FRONT_COVER) return 0;
  p.fillRect(rect, Qt::white);
  const QImage& picture = LeatherPicture(choice);
  if (!picture.isNull()) {
    const RECT fit = GetFitRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(),
                                picture.width(), picture.height());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(fit.left, fit.top, fit.Width(), fit.Height()), picture);
    p.restore();
  }
  p.save();
  QPen frame(Qt::black);
  frame.setCosmetic(true);
  p.setPen(frame);
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect.adjusted(0, 0, -1, -1));
  p.restore();
  return 1;
}

const QImage& EditSession::LeatherPicture(int choice) {
  LeatherCache& cache = m_leather[choice == 1 ? 1 : 0];
  const ST_DEFAULT_PARAM* param = m_Editor.DefaultParam();
  if (!param) {
    cache = {};
    return cache.picture;
  }
  // The material, its colour and the book size decide the picture; it is fetched once for them.
  const QString key = QStringLiteral("%1|%2|%3").arg(param->m_strCoverName).arg(param->m_nColorID).arg(param->m_dwBookType);
  if (cache.key != key) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString path = m_canvas.LeatherCoverPath(*param, choice == 1);
    QGuiApplication::restoreOverrideCursor();
    cache.key = key;
    ac::PictureReader reader(path);
    cache.picture = !path.isEmpty() && reader.canRead() ? reader->read() : QImage();
    if (!path.isEmpty() && cache.picture.isNull()) AC_LOG("leather cover picture unreadable: %s", path);
  }
  return cache.picture;
}

void EditSession::SetThumbImage(CCartItem* page, int index, bool insert) {
  if (!page || index < 0) return;
  // The slot of a page already in the list is where the list has it, whatever
  // index the caller counted: a slot put elsewhere would shift every picture
  // between the two places onto its neighbour's spread.
  if (insert) {
    const int real = m_Editor.ThumbIndexOf(page);
    if (real >= 0 && real != index) {
      AC_LOG("thumbnail slot %d corrected to %d", index, real);
      index = real;
    }
  }
  // Thumbnails are drawn after the page on screen: an empty slot now, its
  // picture once it is drawn; a page whose picture was drawn before it was
  // set aside shows that picture at once (a change undone or redone).
  QImage drawn;
  if (insert) {
    if (const auto kept = m_offeredThumbs.find(page); kept != m_offeredThumbs.end()) {
      drawn = kept->second;
      m_offeredThumbs.erase(kept);
    }
    index = std::min(index, int(m_Thumbs.size()));
    m_Thumbs.insert(m_Thumbs.begin() + index, drawn);
    if (m_pPanels) m_pPanels->SetPageThumb(index, drawn, true);
    m_canvas.RefreshThumbList();  // the strip shows the new page at once
    // it stands; drawn again only at another size (BookStands)
    if (!drawn.isNull()) return;
  }
  // A picture drawn before this change is not put in.
  m_pThumbnailer->Forget(page);
  if (std::find(m_thumbWanted.begin(), m_thumbWanted.end(), page) == m_thumbWanted.end())
    m_thumbWanted.push_back(page);
  // what the drawing finds is told with what the step asking it found
  if (auto telling = TellTogether::Token()) m_thumbTelling = std::move(telling);
  // Asked for once the change is complete (several calls make one request).
  if (m_thumbHold == 0 && !m_thumbAskQueued) {
    m_thumbAskQueued = true;
    QTimer::singleShot(0, &m_post, [this] {
      m_thumbAskQueued = false;
      if (m_thumbHold == 0) AskWantedThumbnails();
    });
  }
}

quint64 EditSession::ThumbnailsAsked() const { return m_pThumbnailer->Asked(); }

void EditSession::HoldThumbnails(bool hold) {
  m_thumbHold = std::max(0, m_thumbHold + (hold ? 1 : -1));
  if (hold || m_thumbHold > 0) return;
  m_offeredThumbs.clear();  // the pictures of pages that did not come
  AskWantedThumbnails();
}

bool EditSession::ThumbPending(const CCartItem* page) const {
  return m_pThumbnailer->Wants(page) || std::find(m_thumbWanted.begin(), m_thumbWanted.end(), page) != m_thumbWanted.end();
}

ThumbPictures EditSession::StripPictures() const {
  ThumbPictures pictures;
  for (std::size_t i = 0; i < m_Thumbs.size(); ++i) {
    const CCartItem* page = m_Editor.PageAtThumb(int(i));
    // a picture about to be drawn again shows the page as it was
    if (!page || m_Thumbs[i].isNull() || ThumbPending(page)) continue;
    pictures.emplace(page, m_Thumbs[i]);
  }
  return pictures;
}

void EditSession::AskWantedThumbnails() {
  const std::shared_ptr<void> telling = std::exchange(m_thumbTelling, {});
  std::vector<const CCartItem*> pages;
  bool drawnHere = false;
  for (const CCartItem* wanted : m_thumbWanted) {
    const int at = m_Editor.ThumbIndexOf(wanted);  // compared, never read, when gone
    if (at < 0) continue;
    CCartItem* page = m_Editor.PageAtThumb(at);
    // The book as it is now decides how the page looks: the front cover of a
    // leather book is its material's picture, drawn here.
    if (m_Editor.CoverType() == kCoverLeather && page->m_PageType == PAGETYPE_FRONT_COVER) {
      if (std::size_t(at) >= m_Thumbs.size()) continue;
      m_Thumbs[std::size_t(at)] = RenderThumbnail(page, m_ThumbSize);
      if (m_pPanels) m_pPanels->SetPageThumb(at, m_Thumbs[std::size_t(at)], false);  // the page panel's copy
      drawnHere = true;
      continue;
    }
    pages.push_back(wanted);
  }
  m_thumbWanted.clear();
  // The cells in view are drawn first, top to bottom; the rest in the
  // album's order.
  const std::vector<int> inView = m_canvas.ThumbsInView();
  std::stable_partition(pages.begin(), pages.end(), [&](const CCartItem* page) {
    return std::find(inView.begin(), inView.end(), m_Editor.ThumbIndexOf(page)) != inView.end();
  });
  m_pThumbnailer->Request(m_Editor, pages, m_ThumbSize, telling);
  if (drawnHere) m_canvas.RefreshThumbList();
}

void EditSession::PutFinishedThumbnails() {
  bool changed = false;
  for (PageThumbnailer::Finished& done : m_pThumbnailer->TakeFinished()) {
    const int at = m_Editor.ThumbIndexOf(done.page);
    if (at < 0 || std::size_t(at) >= m_Thumbs.size()) continue;
    m_Thumbs[std::size_t(at)] = std::move(done.image);
    if (m_pPanels) m_pPanels->SetPageThumb(at, m_Thumbs[std::size_t(at)], false);  // the page panel's copy
    changed = true;
  }
  if (changed) m_canvas.RefreshThumbList();
}

void EditSession::FinishThumbnails() {
  if (m_thumbHold == 0) AskWantedThumbnails();
  m_pThumbnailer->WaitIdle();
  PutFinishedThumbnails();
  for (std::size_t i = 0; i < m_Thumbs.size(); ++i) {
    if (!m_Thumbs[i].isNull()) continue;
    CCartItem* page = m_Editor.PageAtThumb(int(i));
    if (!page) continue;
    m_Thumbs[i] = RenderThumbnail(page, m_ThumbSize);
    if (m_pPanels) m_pPanels->SetPageThumb(int(i), m_Thumbs[i], false);
  }
}

void EditSession::RemoveThumbItem(int index) {
  if (index >= 0 && std::size_t(index) < m_Thumbs.size()) m_Thumbs.erase(m_Thumbs.begin() + index);
  if (m_pPanels) m_pPanels->RemovePageThumb(index);
  // The pictures of pages that left the album are dropped.
  m_pThumbnailer->KeepOnly(m_Editor);
  m_canvas.RefreshThumbList();
}

void EditSession::SetThumbnailSize(QSize size) {
  if (size.isEmpty() || size == m_ThumbSize) return;
  m_ThumbSize = size;
  for (int i = 0; i < int(m_Thumbs.size()); ++i) {
    CCartItem* page = m_Editor.PageAtThumb(i);
    // a picture drawn at this size that is not being drawn again stands
    // (the strip's pictures a book set aside brought back)
    if (m_Thumbs[size_t(i)].size() == size && !ThumbPending(page)) continue;
    SetThumbImage(page, i, false);
  }
}

bool EditSession::RebuildPageStrip(bool askAgain) {
  if (m_pPanels && !m_pPanels->RebuildPageStrip()) {
    AC_LOG("InitThumbClipshelf Failed");
    return false;
  }
  for (int i = 0; i < int(m_Thumbs.size()); ++i) {
    if (askAgain) SetThumbImage(m_Editor.PageAtThumb(i), i, false);
    else if (m_pPanels) m_pPanels->SetPageThumb(i, m_Thumbs[size_t(i)], false);  // the rest as they are drawn
  }
  m_canvas.RefreshThumbList();
  return true;
}

}  // namespace ac
