#pragma once
// CCropDlg: chooses the part of a photo a photo object shows. A scaled
// preview, faded grey outside the crop box, the box moved by dragging inside
// it or resized from its bottom-right handle; "適用" hands the box back in
// source pixels, "取り消し" leaves everything. The arithmetic is
// panels/CropGeometry; this window only draws and feeds the mouse to it.
#include "panels/CropGeometry.h"

#include <QDialog>
#include <QImage>
#include <QString>

class CxSkinButton;

class CCropDlg : public QDialog {
public:
  explicit CCropDlg(QWidget* parent = nullptr);
  ~CCropDlg() override;

  // Its dialog number, by which the dimming host knows it has a dialog to show.
  static constexpr unsigned IDD = 692;

  // Set by the caller before InitCropImage.
  QString m_strPath;
  RECT m_rtCrop;  // x, y, width, height in source pixels; after "適用" the chosen crop (all 0: none)
  int m_nFrameWidth = 0;
  int m_nFrameHeight = 0;

  // Loads the picture and prepares the preview; its size (0 x 0 for an empty
  // path or a picture that cannot be read: the reader's words are logged).
  // A metafile is played by the page's own playback and trimmed in the
  // pixels of its natural size, which its load and drawing crop alike.
  QSize InitCropImage();

  const ac::CropLayout& Layout() const { return m_layout; }
  const ac::CropBox& Box() const { return m_box; }
  bool IsModified() const { return m_bModified; }
  // The preview with its faded surround, made once when the picture is loaded.
  const QImage& FadedPreview() const { return m_faded; }

  void OnOK();
  void OnBnClickedCancel();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The preview of a picture file, and of a metafile; each sets m_source
  // and m_layout, and is null when nothing can be trimmed.
  QImage ReadPreview();
  QImage ReadMetafilePreview();
  void LayoutButtons();
  void Step(QPoint to);

  QImage m_preview;
  QImage m_faded;
  QSize m_source;
  ac::CropLayout m_layout;
  ac::CropBox m_box;
  QPoint m_ptLast;
  int m_nDragMode = 0;  // 1 resizing, 0 moving
  bool m_bDragging = false;
  bool m_bModified = false;
  CxSkinButton* m_btnOK = nullptr;
  CxSkinButton* m_btnCancel = nullptr;
};
