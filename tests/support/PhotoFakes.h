#pragma once
// A photo object as the editor's tests place it on a page: a camera photo
// of 3000 x 2000 in the frame, its picture already loaded (a small dark
// cyan one) and its file at path. For tests that link the page model.
#include "model/page/ImageObj.h"

#include <QImage>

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

}  // namespace ac::test
