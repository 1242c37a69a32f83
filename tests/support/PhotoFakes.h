#pragma once
// A photo object as the editor's tests place it on a page: a camera photo
// of 3000 x 2000 in the frame, its picture already loaded (a small dark
// cyan one) and its file at path. For tests that link the page model.
#include "model/page/ImageObj.h"

#include <QImage>

#include <cstdint>
#include <memory>

namespace ac::test {

inline std::unique_ptr<CImageObj> LoadedPhoto(RECT frame, const QString& path) {
  auto photo = std::make_unique<CImageObj>();
  photo->m_nObjKind = OBJKIND_IMAGE;
  photo->m_dwImageType = IMAGETYPE_PHOTO;
  photo->m_rtLayout = photo->m_rtImage = frame;
  auto img = std::make_shared<QImage>(90, 60, QImage::Format_ARGB32);
  img->fill(Qt::darkCyan);
  photo->m_pbmSrc = img;
  photo->m_pbmAdjust = std::make_shared<QImage>(*img);
  photo->m_nImageWidth = 3000;
  photo->m_nImageHeight = 2000;
  photo->m_strPath = path;
  return photo;
}

// The same photo of picture (its file at path), its picture loaded as the
// editor loads it for the screen: reduced to 160 x 120.
inline std::unique_ptr<CImageObj> LoadedPhotoOf(RECT frame, const QString& path, const QImage& picture) {
  auto photo = LoadedPhoto(frame, path);
  photo->m_pbmSrc = std::make_shared<QImage>(picture.scaled(160, 120).convertToFormat(QImage::Format_ARGB32));
  photo->m_pbmAdjust = std::make_shared<QImage>(*photo->m_pbmSrc);
  photo->m_nImageWidth = std::uint32_t(picture.width());
  photo->m_nImageHeight = std::uint32_t(picture.height());
  return photo;
}

}  // namespace ac::test
