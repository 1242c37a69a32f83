#pragma once
// CSkinButton: one cell of the clip-art picker's grid (the library's own
// button, not the skin kit's CxSkinButton). It shows the picture of one
// item fitted into its square, framed red while the mouse is over it, keeps
// the item's file and type id for the click, and hands its picture to the
// picker's preview window when hovered. An empty cell draws as a plain frame and its
// clicks carry no item.
#include "clipshelf/core/ClipPicture.h"

#include <QAbstractButton>
#include <QPointer>

#include <memory>

class CClipPrevDlg;

class CSkinButton : public QAbstractButton {
  Q_OBJECT
public:
  // preview: the window the hovered picture shows in (null: none).
  CSkinButton(CClipPrevDlg* preview, QWidget* parent);

  // Gives the cell an item; a null picture leaves it empty.
  void SetItem(const QString& path, int typeId, std::shared_ptr<const ac::ClipPicture> picture);
  // Empties the cell.
  void Clear();

  const QString& GetFilePath() const { return m_strPath; }
  int GetTypeID() const { return m_nTypeID; }
  const std::shared_ptr<const ac::ClipPicture>& GetPicture() const { return m_pPicture; }
  bool IsHover() const { return m_bHover; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  QPointer<CClipPrevDlg> m_pPreview;
  std::shared_ptr<const ac::ClipPicture> m_pPicture;
  QString m_strPath;
  int m_nTypeID = 0;
  bool m_bHover = false;
};
