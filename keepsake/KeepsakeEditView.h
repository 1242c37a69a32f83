#pragma once
// The album editor view: shows the current page unit of the open album inside
// the outer view, with the page buttons beside it, and keeps the pages'
// thumbnails. The album itself (pages, selection, zoom, spine, loading) is
// the editor state of editor/EditorState; this window draws it and answers
// its requests (IEditorHost).
#include "editor/AlbumLoad.h"
#include "editor/CloseRoad.h"
#include "editor/EditorState.h"
#include "editor/Backgrounds.h"
#include "editor/Masks.h"
#include "editor/PhotoEdit.h"
#include "editor/PhotoSlots.h"

#include <QBrush>
#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

class CKeepsakeView;
class CxSkinButton;

class CKeepsakeEditView : public QWidget, public ac::IEditorHost {
public:
  explicit CKeepsakeEditView(CKeepsakeView* parent);
  ~CKeepsakeEditView() override;

  // The editor state; its default parameters and book size are the outer view's.
  ac::EditorState& Editor() { return m_Editor; }
  // Takes the outer view's parameters, guide tables and book size.
  void OnInitialUpdate(_ST_DEFAULT_PARAM* param, const CGuideTables* guide, const ac::BookSize& size,
                       std::uint32_t runType);

  // Places the page buttons beside the page (or hides them where no page follows).
  void SetControlPos() override;
  // The close road; 1 when the program may close.
  int Close();
  // Save of the work, filled by the save road (1 saved, 0 failed, 2 cancelled).
  std::function<int()> m_saveUserData;

  // ---- page drawing ---------------------------------------------------------------
  // The whole editor area as painted: background, page, lines, bleed band.
  QImage RenderView();
  // Draws the bleed band of a page rectangle (device pixels) in one colour.
  static void DrawHatchMargin(QPainter& dc, QColor colour, int pageKind, int bookType, int coverType, int offset,
                              float scale, const QRect& page);
  // The page drawn at its full size without screen decorations, then fitted
  // into a thumbnail (the cover without its spine).
  QImage RenderThumbnail(CCartItem* page, QSize thumbSize = QSize(160, 80));
  const std::vector<QImage>& Thumbnails() const { return m_Thumbs; }
  int m_bShowPageGuide = 1;

  // ---- IEditorHost ----------------------------------------------------------------
  void SetThumbImage(CCartItem* page, int index, bool insert) override;
  void RemoveThumbItem(int index) override;
  void UpdatePageInfo() override {}
  void Invalidate() override { update(); }
  QSize ClientSize() const override { return size(); }
  void ShowProgress(const QString& title, const QString& text, int count) override;
  void StepProgress(int mode) override;
  void CloseProgress() override;

  // ---- photos, masks, backgrounds and layouts (editor/PhotoSlots, PhotoEdit, Masks, Backgrounds) ----
  ac::PhotoPlacer& Placer() { return m_Placer; }
  ac::PhotoEditor& PhotoEdit() { return m_PhotoEdit; }
  ac::MaskEditor& Masks() { return m_Masks; }
  ac::BackgroundEditor& Backgrounds() { return m_Backgrounds; }
  int GetEnableImageCnt(CCartItem* page, CImageObj* drop, int* frames) { return m_Placer.GetEnableImageCnt(page, drop, frames); }
  void PhotoSelect(CImageObj* drop, const std::vector<CIMAGE_INFO>* list) { m_Placer.PhotoSelect(drop, list); }
  void AddFrame() { m_Placer.AddFrame(); }
  int AddPhoto(const POINT* point, const CPhotoItem& item, int a, bool groupFirst, int b) {
    return m_Placer.AddPhoto(point, item, a, groupFirst, b);
  }
  CImageObj* GetEmptyImageSlot(POINT pagePoint) const { return m_Placer.GetEmptyImageSlot(pagePoint); }
  void RotateImage() { m_PhotoEdit.RotateImage(); }
  void FlipImageH() { m_PhotoEdit.FlipImageH(); }
  void FlipImageV() { m_PhotoEdit.FlipImageV(); }
  void Crop() { m_PhotoEdit.Crop(); }
  int SetEffect(CImageObj* obj, int effect) { return m_PhotoEdit.SetEffect(obj, effect); }
  int SetCorrect(int value, int kind, bool record) { return m_PhotoEdit.SetCorrect(value, kind, record); }
  int ResizeImage(int width, int height, CImageObj* obj) { return m_PhotoEdit.ResizeImage(width, height, obj); }
  int SetMask(int mask, const QString& type, const RECT& rc) { return m_Masks.SetMask(mask, type, rc); }
  int SetMaskAll(bool allPages, int mask, const QString& type, const RECT& rc) {
    return m_Masks.SetMaskAll(allPages, mask, type, rc);
  }
  void RotateMask() { m_Masks.RotateMask(); }
  void FlipMaskH() { m_Masks.FlipMaskH(); }
  void FlipMaskV() { m_Masks.FlipMaskV(); }
  int SetOutlineAll(bool record, bool allPages, const ac::OutlineValues& v) { return m_Masks.SetOutlineAll(record, allPages, v); }
  int SetBackGroundColor(bool left, COLORREF colour, bool allPages) {
    return m_Backgrounds.SetBackGroundColor(left, colour, allPages);
  }
  int SetBackGroundImage(CCartItem* page, bool left, const QString& path, int drawType) {
    return m_Backgrounds.SetBackGroundImage(page, left, path, drawType);
  }
  // WM_USER_REPLACE_TEMPLATE: the layout panel's layout for every page (1) or the current one (0).
  int OnUserSelectedItemChanged(int allPages, const _ST_XML_PAGEDATA* layout) {
    m_Backgrounds.ReplaceLayout(allPages != 0, layout);
    return 0;
  }

  CxSkinButton* PrevButton() const { return m_btnPrevPage; }
  CxSkinButton* NextButton() const { return m_btnNextPage; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Files dropped from the desktop onto the page.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void DrawPage(QPainter& p, CCartItem* page);
  void DrawFoldLines(QPainter& p, CCartItem* page);
  void DrawLabels(QPainter& p, CCartItem* page);

  CKeepsakeView* m_pParentView;
  ac::EditorState m_Editor;
  CxSkinButton* m_btnPrevPage = nullptr;
  CxSkinButton* m_btnNextPage = nullptr;
  QBrush m_brWorkArea;
  std::vector<QImage> m_Thumbs;
  RECT m_rtPageGuide;
  // Photos, masks, backgrounds and layouts.
  ac::PhotoPlacer m_Placer{m_Editor};
  ac::PhotoEditor m_PhotoEdit{m_Editor};
  ac::MaskEditor m_Masks{m_Editor};
  ac::BackgroundEditor m_Backgrounds{m_Editor};
};
