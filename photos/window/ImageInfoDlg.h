#pragma once
// "撮影情報": the shooting information of one photo (file name and size,
// camera, date, resolution, shutter speed, aperture, ISO speed, focal length
// and flash), read when the dialog opens.
#include "photos/PhotoInfo.h"

#include <QDialog>

class QLabel;

class CImageInfoDlg : public QDialog {
  Q_OBJECT
public:
  // name: the display name; path: the photo's file.
  CImageInfoDlg(const QString& name, const QString& path, QWidget* parent = nullptr);

  const ac::PhotoInfo& Info() const { return m_info; }

private:
  ac::PhotoInfo m_info;
};
