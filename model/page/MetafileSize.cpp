#include "model/page/MetafileSize.h"
#include "model/page/PhotoServices.h"
#include "services/image/DecodeLimits.h"


#include <algorithm>

bool IsMetafileFile(const QString& path) {
  // Read as every photo is read: a pipe or a device is no metafile, at once.
  return !EmfHeaderSize(ac::ReadPhotoFile(path, 64).value_or(QByteArray())).isEmpty();
}

QSize MetafileOnPageSize(QSize picture, QSize area, bool photo) {
  const long long pw = picture.width(), ph = picture.height(), w = area.width(), h = area.height();
  if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0) return area;
  // The area is wider than the picture: a photo takes its width, clip art its height.
  const bool wider = w * ph >= h * pw;
  if (wider == photo) return QSize(int(w), int(std::max(1LL, photo ? (w * ph + pw - 1) / pw : w * ph / pw)));
  return QSize(int(std::max(1LL, photo ? (h * pw + ph - 1) / ph : h * pw / ph)), int(h));
}
