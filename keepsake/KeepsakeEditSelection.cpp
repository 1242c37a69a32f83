// The editor view's selection as the panels show it: a selected photo's
// corrections in the photo editing panel and its mask and outline in the
// frame panel (each only while that panel is shown; a photo with reddish
// faces brings the photo editing panel up).
#include "keepsake/KeepsakeEditView.h"

#include "model/page/ImageObj.h"

void CKeepsakeEditView::UpdateFramePanel() {
  CImageObj* obj = m_Editor.m_pEditLayout;
  if (!obj || (obj->m_dwImageType & IMAGETYPE_NOT_PHOTO) || !m_pPanels) return;
  m_pPanels->SetAdjust(obj);
  m_pPanels->SetLineInfo(obj);
}
