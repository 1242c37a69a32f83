// The album editor view's side of the editing panels (ac::IEditCommands):
// what the panels ask of the editor. Where the editing behind a command is
// still to come, the command is logged and does nothing.
#include "keepsake/KeepsakeEditView.h"

#include "keepsake/KeepsakeView.h"
#include "model/page/ImageObj.h"
#include "platform/Log.h"
#include "platform/SafePath.h"
#include "services/core/DataPath.h"

#include <QDir>

void CKeepsakeEditView::SelectThumb(CCartItem* page) {
  if (m_pPanels) m_pPanels->SelectPageThumb(m_Editor.ThumbIndexOf(page));
}

bool CKeepsakeEditView::IsBookOpen() const { return m_pParentView && m_pParentView->m_bDataInitialised; }

CImageObj* CKeepsakeEditView::SelectedPhoto() const {
  CImageObj* obj = m_Editor.m_pEditLayout;
  if (!obj || (obj->m_dwImageType & (IMAGETYPE_CLIP_OR_BG | IMAGETYPE_QRCODE))) return nullptr;
  return obj;
}

std::optional<QPoint> CKeepsakeEditView::EditorClientPoint(QPoint global) const {
  if (!isVisible()) return std::nullopt;
  return mapFromGlobal(global);
}

void CKeepsakeEditView::RotateImage() { AC_LOG("not built yet: RotateImage"); }
void CKeepsakeEditView::FlipImageH() { AC_LOG("not built yet: FlipImageH"); }
void CKeepsakeEditView::FlipImageV() { AC_LOG("not built yet: FlipImageV"); }
void CKeepsakeEditView::Crop() { AC_LOG("not built yet: Crop"); }

int CKeepsakeEditView::ResizeImage(int width, CObjControl* obj, int height) {
  if (!obj) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  if (width < 1 || height < 1) {
    AC_LOG("[Invalidate Parameter] nWidth : %d, nHeight : %d", width, height);
    return 0;
  }
  AC_LOG("not built yet: ResizeImage");
  return 0;
}

int CKeepsakeEditView::SetEffect(CImageObj* obj, int effect) {
  if (!obj) {
    AC_LOG("not exist selected image");
    return 0;
  }
  if (obj->m_dwImageType & IMAGETYPE_CLIP_OR_BG) {
    AC_LOG("selected image is cliparts or bgimage");
    return 0;
  }
  obj->m_nEffect = effect;
  obj->m_FaceInfo.bAlarm = 2;
  if (obj->m_pbmSrc && !obj->SetAdjustImage(obj->m_pbmAdjust, obj->m_pbmSrc, 1, obj->m_rtImage, obj->m_rtLayout, 1)) {
    AC_LOG("SetAdjustImage failed");
    return 0;
  }
  update();
  return 1;
}

int CKeepsakeEditView::SetCorrect(int value, int index, int final) {
  const int result = m_correction.SetCorrect(m_Editor, value, index, final);
  if (result) update();
  return result;
}

int CKeepsakeEditView::ReplaceTemplate(int allPages, const _ST_XML_PAGEDATA* page) {
  AC_LOG("not built yet: ReplaceTemplate(%d, %d frames)", allPages, page ? int(page->ImageList.size()) : -1);
  return 0;
}

void CKeepsakeEditView::SetBackGroundImage(CCartItem* page, int left, const QString& path, int wrap) {
  // the picture alone; the undo step of a background comes with background editing
  auto apply = [&](CCartItem* p) {
    const QSize size = m_Editor.PageAreaSize(p);
    const int half = size.width() / 2;
    const RECT frame = left ? RECT{0, 0, half, size.height()} : RECT{half, 0, size.width(), size.height()};
    p->SetBgImage(path, wrap, size.width(), size.height(), frame, left != 0);
    SetThumbImage(p, m_Editor.ThumbIndexOf(p), false);
  };
  if (page) {
    apply(page);
  } else {
    for (const auto& p : m_Editor.Pages()) apply(p.get());
  }
  m_Editor.SetModifyFlag(1);
  update();
}

void CKeepsakeEditView::SetBackGroundColor(int left, COLORREF colour, int all) {
  auto apply = [&](CCartItem* p) {
    if (all) {
      p->SetBgColor(true, colour);
      p->SetBgColor(false, colour);
    } else {
      p->SetBgColor(left != 0, colour);
    }
    SetThumbImage(p, m_Editor.ThumbIndexOf(p), false);
  };
  if (all) {
    for (const auto& p : m_Editor.Pages()) apply(p.get());
  } else if (m_Editor.m_pEditCartItem) {
    apply(m_Editor.m_pEditCartItem);
  }
  m_Editor.SetModifyFlag(1);
  update();
}

void CKeepsakeEditView::AddClipart() { AC_LOG("not built yet: AddClipart"); }

int CKeepsakeEditView::OnUserAddClipArtImage(std::uint32_t point, const _ST_XML_FILE* file, int first) {
  CCartItem* page = m_Editor.m_pEditCartItem;
  if (!page || !file || !m_Editor.m_pDefaultParam) return 0;
  if (point) {
    const int x = int(point & 0xFFFF), y = int(point >> 16);
    const RECT& f = m_Editor.m_rtFrame;
    const float z = m_Editor.m_fZoom > 0 ? m_Editor.m_fZoom : 1.0f;
    if (x < f.left || x >= f.right || y < f.top || y >= f.bottom) return 0;
    m_ptClipDrop = POINT{int((x - f.left) / z), int((y - f.top) / z)};
  } else if (first) {
    m_ptClipDrop = POINT{};
  }
  const std::optional<QString> path = ac::safeChildPath(GetDataPath(4), file->strName);
  if (!path) {
    AC_LOG("refused clip-art name : %s", file->strName);
    return 0;
  }
  auto obj = std::make_unique<CImageObj>();
  obj->m_dwImageType = IMAGETYPE_CLIPART | IMAGETYPE_NEW_FREE;
  obj->m_dwClipType = file->dwType;
  obj->m_strFilePath = file->strName;
  const QSize size = m_Editor.PageAreaSize(page);
  POINT drop = m_ptClipDrop;
  if (!obj->SetBitmap(m_Editor.BookType(), m_Editor.CoverType(), *path, size.width(), size.height(), &drop, 0, 0,
                      page->m_PageType, 1 | 4)) {
    AC_LOG("SetBitmap failed : %s", *path);
    return 0;
  }
  m_ptClipDrop = drop;  // the next stamp of the drop a step further
  CObjControl* placed = page->AddObject(std::move(obj));
  if (!placed) return 0;
  PageAction action;
  action.nAction = ACTION_OBJECT_ADDED;
  action.pPage = page;
  action.pObj = placed;
  action.bGroupFirst = first != 0;
  m_Editor.AddAction(std::move(action));
  m_Editor.SetModifyFlag(1);
  SetThumbImage(page, m_Editor.ThumbIndexOf(page), false);
  update();
  return 1;
}

void CKeepsakeEditView::SaveRecentlyUsedCliparts() {
  ClipDataList list;
  for (const auto& page : m_Editor.Pages())
    for (const auto& clip : page->m_ClipArtList) {
      if (!clip) continue;
      auto entry = std::make_unique<_ST_CLIP_DATA>();
      entry->nKind = int(clip->m_dwClipType);
      CopyToFixed(entry->szFullPath, clip->m_strPath);
      CopyToFixed(entry->szFileName, clip->m_strFilePath);
      list.push_back(std::move(entry));
    }
  const QString xmlFolder = GetDataPath(12);
  if (!xmlFolder.isEmpty()) QDir().mkpath(xmlFolder);
  SaveRecentlyClipArtData(&list);
}

int CKeepsakeEditView::PhotoSelect(CObjControl* /*target*/) {
  AC_LOG("not built yet: PhotoSelect");
  return 0;
}

void CKeepsakeEditView::AddFrame() { AC_LOG("not built yet: AddFrame"); }
