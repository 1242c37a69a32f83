#pragma once
// CClipPrevDlg: the 200 x 200 window beside the picker that shows the
// hovered item enlarged. It never takes the focus and is shown and hidden
// with the picker, which owns it.
#include "clipshelf/core/ClipPicture.h"

#include <QWidget>

#include <memory>

class CClipPrevDlg : public QWidget {
  Q_OBJECT
public:
  explicit CClipPrevDlg(QWidget* picker);

  void SetPicture(std::shared_ptr<const ac::ClipPicture> picture);
  const std::shared_ptr<const ac::ClipPicture>& GetPicture() const { return m_pPicture; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  std::shared_ptr<const ac::ClipPicture> m_pPicture;
};
