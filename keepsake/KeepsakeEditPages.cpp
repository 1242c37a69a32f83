// The editor view and the page panel's thumbnail list: the list kept in
// step with the session's thumbnails, and objects dragged out of the page
// onto another page's thumbnail (or copied inside the page with Ctrl), with
// the ghost picture that follows the pointer.
#include "editor/ObjectDrop.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/ThumbListCtrl.h"
#include "model/render/PhotoDraw.h"
#include "model/render/TextDrawing.h"
#include "platform/Art.h"
#include "platform/Log.h"
#include "services/catalog/BookGeometry.h"
#include "ui/skin/GhostWindow.h"

#include <QPainter>

#include <algorithm>

void CKeepsakeEditView::SetThumbList(CThumbListCtrl* list) {
  m_pThumbList = list;
  RefreshThumbList();
}

CThumbListCtrl* CKeepsakeEditView::ThumbList() const { return m_pThumbList; }

void CKeepsakeEditView::RefreshThumbList() {
  if (m_pThumbList) m_pThumbList->Refresh();
}

void CKeepsakeEditView::SelectThumbListPage(CCartItem* page) {
  if (m_pThumbList) m_pThumbList->SelectPageItem(page);
}

namespace {

// The frame's part of a picture object, or the text, drawn at the zoom on
// white: the picture that follows the pointer while a copy is placed inside
// the page. The object is drawn where it was pressed (org).
QImage FullSizeDragImage(const ac::EditorState& e, const CObjControl& obj, const CObjControl& org) {
  const bool text = obj.m_nObjKind == OBJKIND_TEXT;
  const RECT& r = text ? org.m_rtText : org.m_rtLayout;
  const float z = e.m_fZoom > 0 ? e.m_fZoom : 1.0f;
  const QSize size(std::max(1, int(float(r.Width()) * z)), std::max(1, int(float(r.Height()) * z)));
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::white);
  const CCartItem* page = e.m_pEditCartItem;
  const int kind = page ? page->m_PageType : 0;
  QPainter p(&picture);
  p.scale(z, z);
  p.translate(-r.left, -r.top);
  p.setClipRect(QRect(r.left, r.top, r.Width(), r.Height()));
  if (!text) {
    if (const auto* image = dynamic_cast<const CImageObj*>(&obj))
      DrawImageObj(*image, &p, 0, DRAW_EDIT, kind, e.m_rtFrame.Width(), e.m_rtFrame.Height(), &e, false);
  } else if (obj.m_strRTF.isEmpty()) {
    p.resetTransform();
    p.setClipping(false);
    p.drawImage(0, 4, ac::art::Bitmap(562));
  } else {
    CRichEditCtrlEx engine;
    TextLayerContext ctx;
    ctx.pageKind = kind;
    GetBleedRect(e.BookType(), kind, e.CoverType(), 1.0f, &ctx.bleed);
    ctx.fitZoom = e.m_fZoomFit > 0 ? e.m_fZoomFit : 1.0f;
    DrawTextObjList({&obj}, &p, e.m_rtFrame.Width(), e.m_rtFrame.Height(), &engine, ctx, 0, nullptr, false, 0);
  }
  return picture;
}

// The small picture that stands for a dragged object: its whole picture in
// 70 pixels of its longer side on white, or the text sheet.
QImage IconDragImage(const CObjControl& obj) {
  const auto* image = dynamic_cast<const CImageObj*>(&obj);
  if (obj.m_nObjKind == OBJKIND_TEXT || !image) {
    QImage sheet(42, 51, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter(&sheet).drawImage(0, 4, ac::art::Bitmap(562));
    return sheet;
  }
  if (!image->m_pbmAdjust || image->m_pbmAdjust->isNull()) {  // a picture not loaded yet
    QImage blank(70, 70, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
  }
  const QImage& src = *image->m_pbmAdjust;
  const int w = src.width(), h = src.height();
  const QSize size = w >= h ? QSize(70, std::max(1, h * 70 / w)) : QSize(std::max(1, w * 70 / h), 70);
  QImage icon(size, QImage::Format_RGB32);
  icon.fill(Qt::white);
  QPainter(&icon).drawImage(QRect(QPoint(), size), src);
  return icon;
}

// Whether the object can leave its page: a picture or a text (an empty
// frame has nothing to carry), never the spine title.
bool CanDragOut(const ac::EditorState& e, const CObjControl* obj) {
  if (!obj || !e.m_pEditCartItem || obj == &e.m_pEditCartItem->m_Title) return false;
  return obj->m_nObjKind == OBJKIND_TEXT || !obj->m_strPath.isEmpty() || !obj->m_strURL.isEmpty();
}

}  // namespace

void CKeepsakeEditView::ShowDragImage(bool icon, QPoint global) {
  const ac::EditorState& e = m_Editor;
  const CObjControl* obj = e.m_pEditText ? static_cast<CObjControl*>(e.m_pEditText) : e.m_pEditLayout;
  const int form = icon ? 1 : 0;
  if (!obj || (m_nDragImage == form && m_pDragGhost->isVisible())) return m_pDragGhost->MoveTo(global);
  const CObjControl& org = m_pSession->Mouse().m_ObjControlOrg;
  if (icon) {
    const QImage picture = IconDragImage(*obj);
    m_pDragGhost->Start(picture, QPoint(picture.width() / 2, picture.height() / 2), global);
  } else {
    // Held where the object was pressed.
    const RECT& r = obj->m_nObjKind == OBJKIND_TEXT ? org.m_rtText : org.m_rtLayout;
    const POINT down = m_pSession->Mouse().m_ptDown;
    const RECT& f = e.m_rtFrame;
    const float z = e.m_fZoom;
    const QPoint hot(int(float(down.x - f.left - r.left) * z), int(float(down.y - f.top - r.top) * z));
    m_pDragGhost->Start(FullSizeDragImage(e, *obj, org), hot, global);
  }
  m_nDragImage = form;
}

void CKeepsakeEditView::EndDragOut() {
  m_pDragGhost->Stop();
  m_nDragState = 0;
  m_nDragImage = -1;
  if (m_pThumbList) m_pThumbList->EndDragFromEditor();
}

bool CKeepsakeEditView::TrackDragOut(QPoint client, bool ctrl) {
  ac::EditorState& e = m_Editor;
  const CObjControl* obj = e.m_pEditText ? static_cast<CObjControl*>(e.m_pEditText) : e.m_pEditLayout;
  if (!CanDragOut(e, obj)) return false;
  // Objects never leave the inside covers.
  if (!ac::CanReceiveObjects(e, e.m_pEditCartItem)) {
    setCursor(Qt::SizeAllCursor);
    return false;
  }
  const QPoint global = mapToGlobal(client);
  const RECT& f = e.m_rtFrame;
  const QRect frame(f.left, f.top, int(float(f.Width()) * e.m_fZoom), int(float(f.Height()) * e.m_fZoom));
  const bool overList = m_pThumbList && m_pThumbList->isVisible() &&
                        m_pThumbList->rect().contains(m_pThumbList->mapFromGlobal(global));
  const ac::DragOut state = ac::DragStateFor(ctrl, frame.contains(client), overList);
  if (state == ac::DragOut::InPage) {
    if (m_nDragImage >= 0 || m_pDragGhost->isVisible()) EndDragOut();
    m_nDragState = int(ac::DragOut::InPage);
    setCursor(Qt::SizeAllCursor);
    return false;
  }
  // Inside the page the copy is shown at its full size, elsewhere as an icon.
  ShowDragImage(state != ac::DragOut::CopyInPage, global);
  if (int(state) != m_nDragState) {
    m_nDragState = int(state);
    update();
  }
  const int item = m_pThumbList ? m_pThumbList->DragOverFromEditor(global) : -1;
  const bool receives = item >= 0 && ac::CanReceiveObjects(e, m_pThumbList->GetItemPage(item));
  if (state == ac::DragOut::CopyInPage)
    setCursor(Qt::DragCopyCursor);
  else if (!receives)
    setCursor(Qt::ForbiddenCursor);
  else
    setCursor(ctrl ? Qt::DragCopyCursor : Qt::SizeAllCursor);
  return true;
}

bool CKeepsakeEditView::DropObject(QPoint client, bool ctrl, QPoint offset) {
  const bool dragging = m_pDragGhost->isVisible();
  const int item = dragging && m_pThumbList ? m_pThumbList->DragOverFromEditor(mapToGlobal(client)) : -1;
  EndDragOut();
  if (!dragging) return false;
  unsetCursor();
  ac::EditorState& e = m_Editor;
  const RECT& f = e.m_rtFrame;
  const QRect frame(f.left, f.top, int(float(f.Width()) * e.m_fZoom), int(float(f.Height()) * e.m_fZoom));
  int handled = 0;
  if (ctrl && frame.contains(client))
    handled = ac::CopyObjectInPage(e, offset);
  else if (item >= 0)
    handled = ac::DropObjectOnPage(e, m_pThumbList->GetItemPage(item), ctrl);
  update();
  return handled != 0;
}
