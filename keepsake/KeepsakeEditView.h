#pragma once
// The album editor view: shows the current page unit of the open album inside
// the outer view, with the page buttons beside it, and keeps the pages'
// thumbnails. The album itself (pages, selection, zoom, spine, loading) is
// the editor state of editor/EditorState; this window draws it and answers
// its requests (IEditorHost).
#include "editor/AlbumLoad.h"
#include "editor/Autosave.h"
#include "editor/CloseRoad.h"
#include "editor/EditorState.h"
#include "editor/OpenWork.h"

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

  // ---- saving, opening and autosave ---------------------------------------------------
  // Saves the work (1 saved, 0 failed, 2 cancelled or refused for its size).
  int SaveUserData();
  // The save command 32791 (text 232 when the save failed).
  void OnMenuSave();
  // The open command 32789: opens other saved work; 1 when it was loaded.
  int LoadXML();
  // Carries out the save (32791) and open (32789) commands; false for others.
  bool OnFileCommand(int id);
  ac::Autosave& AutosaveOf() { return m_Autosave; }
  // Tests: what the save and open roads ask of the user and the disk.
  ac::SaveWorkHooks m_saveHooks;
  ac::OpenWorkHooks m_openHooks;

  CxSkinButton* PrevButton() const { return m_btnPrevPage; }
  CxSkinButton* NextButton() const { return m_btnNextPage; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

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
  // the autosave of the work folder after recorded edits
  ac::Autosave m_Autosave;
};
