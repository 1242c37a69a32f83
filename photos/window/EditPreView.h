#pragma once
// The photo picker's small preview pane: the photo last clicked in the
// thumbnail list, fitted into the pane, with "情報" (the photo information
// dialog) and "編集" (the retouching library's dialog) below it.
#include <QImage>
#include <QString>
#include <QWidget>

class CxSkinButton;

class CEditPreView : public QWidget {
  Q_OBJECT
public:
  explicit CEditPreView(QWidget* parent = nullptr);

  // Shows the photo at path (display name name), fitted into the pane and
  // turned by its EXIF orientation; a file that does not load shows nothing.
  int SetPreviewImage(const QString& path, const QString& name);
  // The list enables retouching only for JPEG photos.
  void EnableRetouch(bool enable);

  const QImage& Preview() const { return m_preview; }
  QRect PreviewRect() const { return m_rcPreview; }
  CxSkinButton* InfoButton() const { return m_btnInfo; }
  CxSkinButton* EditButton() const { return m_btnEdit; }

  void OnInfo();
  void OnEdit();

signals:
  // The retouching dialog rewrote the photo: the list rebuilds its thumbnails.
  void photoRewritten(const QString& path);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QImage m_preview;
  QRect m_rcPreview;
  QString m_strName;
  QString m_strImagePath;
  QFont m_font;
  CxSkinButton* m_btnInfo;
  CxSkinButton* m_btnEdit;
};
