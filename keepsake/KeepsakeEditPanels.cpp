// The album editor view's side of the editing panels (ac::IEditCommands):
// what the panels ask of the editor. Where the editing behind a command is
// still to come, the command is logged and does nothing.
#include "keepsake/KeepsakeEditView.h"

#include "keepsake/KeepsakeView.h"
#include "keepsake/MainFrame.h"
#include "panels/MainControlView.h"
#include "ui/skin/SkinButton.h"
#include "model/page/ImageObj.h"
#include "platform/Log.h"
#include "platform/SafePath.h"
#include "services/core/DataPath.h"

#include <QDir>

void CKeepsakeEditView::SelectThumb(CCartItem* page) {
  if (m_pPanels) m_pPanels->SelectPageThumb(m_Editor.ThumbIndexOf(page));
  if (m_pThumbList) m_pThumbList->SelectPageItem(page);
}

void CKeepsakeEditView::UpdatePageInfo() {
  if (m_pPanels) m_pPanels->UpdatePageInfo();
  // A book below the fewest pages that may be ordered cannot be ordered: the
  // order button follows every change of the page count at once.
  const ST_DEFAULT_PARAM* param = m_Editor.m_pDefaultParam;
  // In a window that is not the main frame the cast gives null, and only the order button is left
  // as it was.
  auto* frame = dynamic_cast<CMainFrame*>(window());
  CMainControlView* bar = frame ? frame->MainControlView() : nullptr;
  if (!param || !bar) return;
  // The minimum itself is enough: with m_dwPageMin at 20, 19 pages disable the button and 20
  // enable it.
  if (CxSkinButton* order = bar->Button(ac::IDC_BUTTON_MAKEBOOK))
    order->setEnabled(m_Editor.GetPageCount() >= int(param->m_dwPageMin));
}

bool CKeepsakeEditView::IsBookOpen() const { return m_pParentView && m_pParentView->m_bDataInitialised; }

CImageObj* CKeepsakeEditView::SelectedPhoto() const {
  CImageObj* obj = m_Editor.m_pEditLayout;
  // One set bit of these masks is enough to refuse the object, so callers get the same null for it
  // as for no selection at all.
  if (!obj || (obj->m_dwImageType & (IMAGETYPE_CLIP_OR_BG | IMAGETYPE_QRCODE))) return nullptr;
  return obj;
}

std::optional<QPoint> CKeepsakeEditView::EditorClientPoint(QPoint global) const {
  if (!isVisible()) return std::nullopt;
  return mapFromGlobal(global);
}

// Photo commands, backgrounds and layouts: the editor's own, with their undo steps.
void CKeepsakeEditView::RotateImage() {
  m_PhotoEdit.RotateImage();
  update();
}
void CKeepsakeEditView::FlipImageH() {
  m_PhotoEdit.FlipImageH();
  update();
}
void CKeepsakeEditView::FlipImageV() {
  m_PhotoEdit.FlipImageV();
  update();
}
void CKeepsakeEditView::Crop() {
  m_PhotoEdit.Crop();
  update();
}

int CKeepsakeEditView::ResizeImage(int width, CObjControl* obj, int height) {
  // The cast gives null for a null object as well as for one that is not a picture, so both return
  // 0 before the photo editing is called.
  auto* picture = dynamic_cast<CImageObj*>(obj);
  if (!picture) {
    AC_LOG("Invalidate Parameter");
    return 0;
  }
  const int result = m_PhotoEdit.ResizeImageStep(width, height, picture);
  update();
  return result;
}

int CKeepsakeEditView::SetEffect(CImageObj* obj, int effect) {
  const int result = m_PhotoEdit.SetEffectStep(obj, effect);
  update();
  return result;
}

int CKeepsakeEditView::SetCorrect(int value, int index, int final) {
  const int result = m_PhotoEdit.SetCorrect(value, index, final != 0);
  // Unlike the commands around it, this one repaints only when the correction returns nonzero.
  if (result) update();
  return result;
}

int CKeepsakeEditView::ReplaceTemplate(int allPages, const ST_XML_PAGEDATA* page) {
  const int result = m_Backgrounds.ReplaceLayout(allPages != 0, page);
  update();
  return result;
}

void CKeepsakeEditView::SetBackGroundImage(CCartItem* page, int left, const QString& path, int wrap) {
  m_Backgrounds.SetBackGroundImage(page, left != 0, path, wrap);
  update();
}

void CKeepsakeEditView::SetBackGroundColor(int left, COLORREF colour, int all) {
  m_Backgrounds.SetBackGroundColor(left != 0, colour, all != 0);
  update();
}

int CKeepsakeEditView::OnUserAddClipArtImage(std::uint32_t point, const ST_XML_FILE* file, int first) {
  CCartItem* page = m_Editor.m_pEditCartItem;
  if (!page || !file || !m_Editor.m_pDefaultParam) return 0;
  // The point packs x in the low and y in the high 16 bits: 0x00C80064 is x 100, y 200, which in a
  // frame starting at 40, 20 with zoom 0.5 gives page point 120, 360. Zero means no position was
  // given: a first stamp then resets the stored point, and a later one goes on from where the last
  // left it.
  if (point) {
    const int x = int(point & 0xFFFF), y = int(point >> 16);
    const RECT& f = m_Editor.m_rtFrame;
    const float z = m_Editor.m_fZoom > 0 ? m_Editor.m_fZoom : 1.0f;
    if (x < f.left || x >= f.right || y < f.top || y >= f.bottom) return 0;
    m_ptClipDrop = POINT{int((x - f.left) / z), int((y - f.top) / z)};
  } else if (first) {
    m_ptClipDrop = POINT{};
  }
  // A refused name gives no path and ends the call before an object is built. The object keeps the
  // bare name, while SetBitmap gets the full path.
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
  // SetBitmap gets a copy it can change, stored back only on success, so a picture that fails
  // leaves the point as set above.
  POINT drop = m_ptClipDrop;
  if (!obj->SetBitmap(&m_Editor, m_Editor.BookType(), m_Editor.CoverType(), *path, size.width(), size.height(), &drop, 0, 0,
                      page->m_PageType, 1 | 4)) {
    AC_LOG("SetBitmap failed : %s", *path);
    return 0;
  }
  m_ptClipDrop = drop;  // the next stamp of the drop a step further
  // Ownership passes to the stamp step here; on the earlier failed return the unique_ptr frees the
  // object.
  if (!m_ClipArts.PlaceStamp(page, std::move(obj), first != 0)) return 0;
  SetThumbImage(page, m_Editor.ThumbIndexOf(page), false);
  update();
  return 1;
}

int CKeepsakeEditView::PhotoSelect(CObjControl* target) {
  // A target that is null or not a picture reaches the placer as null, and the result is 1
  // whatever the placer does.
  m_Placer.PhotoSelect(dynamic_cast<CImageObj*>(target), nullptr);
  update();
  return 1;
}

void CKeepsakeEditView::AddFrame() {
  m_Placer.AddFrame();
  update();
}
