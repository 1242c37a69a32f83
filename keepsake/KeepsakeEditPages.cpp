// The editor view's clipboard and page-arrangement commands: the menus,
// accelerators, the thumbnail list and the page tool reach the widget-free
// clipboard (editor/PageClipboard) and the spread rearrangements
// (editor/PageMirror) through OnPageCommand.
#include "editor/EditCommandIds.h"
#include "editor/ObjectDrop.h"
#include "editor/PageMirror.h"
#include "keepsake/KeepsakeEditView.h"
#include "keepsake/ThumbListCtrl.h"

ac::PageClipboard& CKeepsakeEditView::Clipboard() {
  if (!m_Clipboard.m_autosave) {
    m_Clipboard.m_autosave = [this] {
      if (m_onAutosave) m_onAutosave();
    };
  }
  return m_Clipboard;
}

bool CKeepsakeEditView::OnPageCommand(int id) {
  ac::EditorState& e = m_Editor;
  Clipboard();
  switch (id) {
    case ac::kCmdCopy: m_Clipboard.OnEditCopy(); return true;
    case ac::kCmdPageCopy: m_Clipboard.OnEditPageCopy(); return true;
    case ac::kCmdPaste: m_Clipboard.OnEditPaste(m_textPanelHasFocus && m_textPanelHasFocus()); return true;
    case ac::kCmdPagePaste: m_Clipboard.OnEditPagePaste(); return true;
    case ac::kCmdReversePage: ac::ReversePage(e); return true;
    case ac::kCmdExchangePage: ac::ExchangePage(e); return true;
    default: return false;
  }
}

void CKeepsakeEditView::SetThumbList(CThumbListCtrl* list) {
  m_pThumbList = list;
  RefreshThumbList();
}

void CKeepsakeEditView::RefreshThumbList() {
  if (m_pThumbList) m_pThumbList->Refresh();
}

// (SelectThumb, in KeepsakeEditPanels.cpp, selects the page in both the page panel and this list.)

namespace {

// The small picture that stands for a dragged object: its picture within
// 70 x 70 pixels, or a white 42 x 51 sheet for a text.
QImage DragIcon(const CObjControl& obj) {
  const auto* image = dynamic_cast<const CImageObj*>(&obj);
  if (obj.m_nObjKind == OBJKIND_TEXT || !image || !image->m_pbmAdjust || image->m_pbmAdjust->isNull()) {
    QImage sheet(42, 51, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    return sheet;
  }
  return image->m_pbmAdjust->scaled(70, 70, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

bool CKeepsakeEditView::TrackDragOut(QPoint client, bool ctrl) {
  ac::EditorState& e = m_Editor;
  const CObjControl* obj = e.m_pEditText ? static_cast<CObjControl*>(e.m_pEditText) : e.m_pEditLayout;
  if (!obj || !ac::CanReceiveObjects(e, e.m_pEditCartItem)) return false;
  if (obj->m_nObjKind == OBJKIND_IMAGE && obj->m_strPath.isEmpty() && obj->m_strURL.isEmpty()) return false;
  const QPoint global = mapToGlobal(client);
  const RECT& f = e.m_rtFrame;
  const QRect frame(f.left, f.top, int(float(f.Width()) * e.m_fZoom), int(float(f.Height()) * e.m_fZoom));
  const bool overList = m_pThumbList && m_pThumbList->isVisible() &&
                        m_pThumbList->rect().contains(m_pThumbList->mapFromGlobal(global));
  const ac::DragOut state = ac::DragStateFor(ctrl, frame.contains(client), overList);
  if (state == ac::DragOut::InPage) {
    m_DragGhost.Stop();
    if (m_pThumbList) m_pThumbList->EndDragFromEditor();
    return false;
  }
  if (!m_DragGhost.isVisible()) {
    const QImage icon = DragIcon(*obj);
    m_DragGhost.Start(icon, QPoint(icon.width() / 2, icon.height() / 2), global);
  }
  m_DragGhost.MoveTo(global);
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
  if (!m_DragGhost.isVisible()) return false;
  m_DragGhost.Stop();
  unsetCursor();
  ac::EditorState& e = m_Editor;
  const QPoint global = mapToGlobal(client);
  const RECT& f = e.m_rtFrame;
  const QRect frame(f.left, f.top, int(float(f.Width()) * e.m_fZoom), int(float(f.Height()) * e.m_fZoom));
  int handled = 0;
  if (ctrl && frame.contains(client)) {
    handled = ac::CopyObjectInPage(e, offset);
  } else if (m_pThumbList) {
    const int item = m_pThumbList->DragOverFromEditor(global);
    m_pThumbList->EndDragFromEditor();
    if (item >= 0) handled = ac::DropObjectOnPage(e, m_pThumbList->GetItemPage(item), ctrl);
  }
  update();
  return handled != 0;
}
