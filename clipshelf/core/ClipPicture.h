#pragma once
// The picture of one clip-art item: a PNG (or any picture Qt reads) or an
// enhanced metafile, played by the program's metafile renderer at the size
// it is drawn. Loaded once, then drawn by the item's button and the preview;
// immutable after loading, so it may be loaded on a worker and shared.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;

namespace ac {

// The rectangle a picture of size picture is drawn into inside target:
// the longer side fills the target less one pixel at each end, the other
// follows the picture's proportions (rounded to the nearest pixel), centred.
QRect FitPictureRect(const QRect& target, const QSize& picture);

class ClipPicture {
public:
  // The picture of the file, or null when it is neither a readable metafile
  // nor a readable picture (or exceeds the picture size limits); a pipe or
  // a device at the path is neither, at once.
  static std::shared_ptr<const ClipPicture> Load(const QString& path);

  // The picture's size in pixels (a metafile's frame on its reference device).
  QSize Size() const { return m_size; }
  bool IsMetafile() const { return !m_emf.isEmpty(); }
  // Draws the whole picture fitted into target (FitPictureRect); with
  // highQuality smooth scaling and anti-aliasing.
  void Draw(QPainter& painter, const QRect& target, bool highQuality) const;

private:
  QImage m_image;
  QByteArray m_emf;
  QSize m_size;
};

}  // namespace ac
