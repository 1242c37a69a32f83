#pragma once
// CClipInfoDlg: the small borderless popup that shows one picture large
// while the mouse rests on a thumbnail (a clip-art or stamp file, a photo
// with its name, or a mask of the mask pack). Its owner makes it once, sizes
// it to 192 x 192, builds its skin and then only changes the item, moves,
// shows and hides it. Moving the mouse onto it hides it.
#include <QDialog>
#include <QImage>
#include <QString>

class CClipInfoDlg : public QDialog {
public:
  static constexpr int kSize = 192;

  explicit CClipInfoDlg(QWidget* parent);
  ~CClipInfoDlg() override;

  // Builds the skin (gradient and frame) for the current size; once after sizing.
  void CreateSkinImage();
  void SetFileItem(const QString& path, const QString& name);
  void SetResourceItem(int id, const QString& type);
  // Where the picture goes (client coordinates) for the current item.
  QRect PictureArea() const;
  // The whole popup as painted.
  QImage Render() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  int m_nResourceID = 0;
  QString m_strResourceType;
  QString m_strPath;
  QString m_strName;
  QImage m_skin;
};
