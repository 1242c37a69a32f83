#pragma once
// The album editor view: shows the current page unit of the open album inside
// the outer view, with the page buttons beside it, and keeps the pages'
// thumbnails. The album itself (pages, selection, zoom, spine, loading) is
// the editor state of editor/EditorState; this window draws it and answers
// its requests (IEditorHost).
#include "editor/AlbumLoad.h"
#include "editor/CloseRoad.h"
#include "editor/EditKeys.h"
#include "editor/EditorState.h"
#include "editor/PageClipboard.h"
#include "keepsake/ThumbListCtrl.h"

#include <QBrush>
#include <QImage>
#include <QPointer>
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
  // The page preview of the current page (modal); refused on the cover of a
  // cover-type-1 book.
  void OnPreview();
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

  // ---- keyboard, context menu and edit commands (KeepsakeEditKeys.cpp) -------------------
  // Runs an editor command (menu, accelerator, tool bar); false when the
  // editor has no handler for it (then m_onCommand is asked).
  bool OnEditCommand(int id);
  std::function<bool(int)> m_onCommand;
  // Enter on a text opens the in-place editor, on an empty frame the photo picker.
  std::function<void()> m_onOpenTextEditor;
  std::function<void()> m_onOpenPhotoPicker;
  ac::KeyEditor& Keys() { return m_Keys; }

  // ---- the editor's clipboard and page arrangement (KeepsakeEditPages.cpp) ----------------
  ac::PageClipboard& Clipboard();
  // Copy, paste, page copy and paste, mirroring and exchanging; false when id is none of them.
  bool OnPageCommand(int id);
  // Whether the text panel's rich edit has the keyboard focus (Ctrl+V pastes text there).
  std::function<bool()> m_textPanelHasFocus;
  // The work's autosave after a paste, a page move or a duplicate.
  std::function<void()> m_onAutosave;
  // The page panel's thumbnail list, kept in step with the thumbnails.
  void SetThumbList(CThumbListCtrl* list);
  CThumbListCtrl* ThumbList() const { return m_pThumbList; }
  void SelectThumb(CCartItem* page) override;
  void RefreshThumbList();
  // The selected object dragged out of its page (called by the mouse's move
  // steps and its release): a ghost picture follows the pointer over the
  // thumbnail list or, with Ctrl, anywhere; true when the step or the release
  // was taken over. offset: the drag's distance in page pixels.
  bool TrackDragOut(QPoint client, bool ctrl);
  bool DropObject(QPoint client, bool ctrl, QPoint offset);
  const ac::GhostWindow& DragGhost() const { return m_DragGhost; }

  CxSkinButton* PrevButton() const { return m_btnPrevPage; }
  CxSkinButton* NextButton() const { return m_btnNextPage; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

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
  ac::KeyEditor m_Keys{m_Editor};
  ac::PageClipboard m_Clipboard{m_Editor};  // lives as long as the editor
  QPointer<CThumbListCtrl> m_pThumbList;
  ac::GhostWindow m_DragGhost;
};
