#pragma once
// The album editor view: shows the current page unit of the open album inside
// the outer view, with the page buttons beside it, and keeps the pages'
// thumbnails. The album itself (pages, selection, zoom, spine, loading) is
// the editor state of editor/EditorState; this window draws it and answers
// its requests (IEditorHost).
#include "editor/AlbumLoad.h"
#include "editor/CloseRoad.h"
#include "editor/EditorState.h"
#include "editor/ClipArt.h"
#include "editor/QrObjects.h"
#include "editor/TextObjects.h"

#include <QBrush>
#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

class CKeepsakeView;
class CxSkinButton;
class CRichEditCtrlExWnd;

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

  // ---- texts, QR codes and clip art (KeepsakeEditViewObjects.cpp) -------------------------
  ac::TextEditing& Texts() { return m_Texts; }
  ac::QrEditing& QrCodes() { return m_QrCodes; }
  ac::ClipArtEditing& ClipArts() { return m_ClipArts; }
  // The in-place editor (control 1001), made on first use.
  CRichEditCtrlExWnd* RichEditInput();
  bool IsTextEditorVisible() const;
  void AddText();
  CTextObj* AddTextObject(const QString& text, const QString& face, int points, int alignment, COLORREF color,
                          bool bold, bool italic, bool underline, bool shadow);
  void SetTextColor(COLORREF color);
  void SetTextBold(bool on);
  void SetTextItalic(bool on);
  void SetTextUnderLine(bool on);
  void SetTextShadow(bool on);
  void SetTextAlign(int alignment);
  void SetTextFontSize(int points);
  void SetTextFontName(const QString& face);
  void RotateText();
  void DeleteTextObject();
  // Opens the in-place editor over the text (the spine title when title is set).
  void ShowTextEditor(CTextObj* text, bool title = false);
  // Ends in-place editing: the edited text goes back into the object.
  void EndTextEdit();
  CQRCodeObj* AddQRCode(const QString& text);
  void ModifyQRCode(const QString& text);
  void DeleteQRCode();
  // The stamp panel's add button: the clip-art picker, then its items or QR code.
  void AddClipart();
  // A stamp dropped at a view point (null: at the drop point); 0 always.
  int OnUserAddClipArtImage(const QPoint* point, const QString& fileName, std::uint32_t clipType, bool groupFirst);
  void SaveRecentlyUsedCliparts();
  // The picker run by AddClipart: true on OK with its items or QR address.
  struct ClipArtPick {
    bool ok = false;
    bool qrPage = false;
    QString qrUrl;
    ClipDataList items;
    int category = -1;
  };
  std::function<ClipArtPick(int qrMode, int category)> m_runClipArtPicker;
  // The text panel's side: the format at the in-place editor's caret, and its
  // text with the caret position to mirror.
  std::function<void(const ac::TextPanelState&)> m_textPanelState;
  std::function<void(const QString& rtf, std::uint32_t caret)> m_textPanelMirror;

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
  // Texts, QR codes and clip art.
  void OnEditorResize(const QSize& size);
  ClipArtPick RunClipArtDlg();
  ac::TextEditing m_Texts{m_Editor};
  ac::QrEditing m_QrCodes{m_Editor};
  ac::ClipArtEditing m_ClipArts{m_Editor};
  CRichEditCtrlExWnd* m_RichEditInput = nullptr;
};
