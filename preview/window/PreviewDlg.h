#pragma once
// The page preview: a modal window over the work area showing one page unit
// at a time as it will be printed, with zoom, panning and page turning. Each
// page's picture is drawn at print size on a worker from a copy of the pages
// and cached as a JPEG in the preview folder while the window is open: the
// folder starts empty, and a page's picture is read back only while it is the
// file this window's worker wrote (anything else under its name is drawn anew).
#include "preview/PreviewModel.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>

#include <atomic>
#include <memory>
#include <thread>

class CCartItem;
class CxSkinButton;

namespace ac {
class EditorState;
class PageSnapshot;
}  // namespace ac

class CPreviewDlg;

class CPageView : public QAbstractScrollArea {
  Q_OBJECT
public:
  CPageView(CPreviewDlg* dialog, const ac::EditorState* editor, QString previewDir);
  ~CPageView() override;

  // Shows page (an editor page): the cached picture, or a worker drawing it.
  // 1 when the picture was loaded or the worker started.
  int SetPage(CCartItem* page);
  int GetCurrentPage();
  int LoadPreviewImage(const QString& path);
  bool ZoomIn();
  bool ZoomOut();
  void SetZoom(float zoom);
  void FitToWindow();
  void ZoomToRect(const QRect& rect);
  // Stops a running worker and waits for it; the preview folder is removed
  // with the view.
  void Shutdown();

  CCartItem* Page() const { return m_pCartItem; }
  int PageIndex() const { return m_nPageIndex; }
  const ac::preview::Zoom& ZoomState() const { return m_zoom; }
  bool IsBusy() const { return m_bBusy; }
  bool HasPicture() const { return !m_image.isNull(); }
  QSize PictureSize() const { return m_image.size(); }
  QString FileName() const { return m_strFileName; }
  QString PreviewDir() const { return m_strPreviewDir; }
  QString LastError() const { return m_strErrMsg; }
  // Beep type of a zoom step that cannot be taken; 0xFFFF is silent.
  unsigned m_nBeep = 16;

signals:
  void pageShown();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void OnUserCompPageDone();
  void OnUserCompPageError();
  void UpdateScrollBars();
  void EndBusy();
  void UpdateCursor();
  QSize Client() const;

  CPreviewDlg* m_pParentDlg;
  const ac::EditorState* m_pEditView;
  std::shared_ptr<ac::PageSnapshot> m_pSnapshot;
  CCartItem* m_pCartItem = nullptr;
  int m_nPageIndex = 0;
  QString m_strFileName;
  QString m_strErrMsg;
  QString m_strPreviewDir;
  // The pictures this preview drew, and the file its worker wrote last.
  ac::preview::DrawnPictures m_drawn;
  QString m_strDrawnFile;
  std::thread m_thread;
  std::shared_ptr<std::atomic<bool>> m_pCancel;
  bool m_bBusy = false;
  bool m_bPanning = false;
  QPoint m_ptLast;
  QImage m_image;
  QColor m_crBack{151, 151, 151};
  ac::preview::Zoom m_zoom;
  bool m_bSyncing = false;
};

class CPreviewDlg : public QDialog {
  Q_OBJECT
public:
  // editor: the album editor's state, read only (its current page is shown
  // first; the progress window is its host's).
  // previewDir: the folder of the cached pictures (default: the data folder's Preview),
  // made on opening and removed with the view; a symbolic link in its place is
  // removed as a link, never written through nor emptied.
  explicit CPreviewDlg(const ac::EditorState* editor, QWidget* parent = nullptr, const QString& previewDir = QString());
  ~CPreviewDlg() override;

  CPageView* View() const { return m_pPageView; }
  // Lays out the view and the buttons and shows the current page; false
  // without an editor or a page.
  bool UpdateControl();
  void OnNextPage();
  void OnPriorPage();
  void OnZoomIn();
  void OnZoomOut();
  CxSkinButton* NextButton() const { return m_btnNext; }
  CxSkinButton* PriorButton() const { return m_btnPrior; }
  CxSkinButton* ZoomInButton() const { return m_btnZoomIn; }
  CxSkinButton* ZoomOutButton() const { return m_btnZoomOut; }

  void done(int result) override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void LayoutButtons();
  void UpdatePageButtons();

  const ac::EditorState* m_pEditView;
  CPageView* m_pPageView = nullptr;
  QFont m_font;
  CxSkinButton* m_btnNext = nullptr;
  CxSkinButton* m_btnPrior = nullptr;
  CxSkinButton* m_btnZoomIn = nullptr;
  CxSkinButton* m_btnZoomOut = nullptr;
  CxSkinButton* m_btnClose = nullptr;
};
