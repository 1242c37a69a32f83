/*
 * Decides whether the largest faces in a photo look reddish, and places the link and close box of
 * the balloon that tells the user. FaceDetect is the way in: it loads the cascade, shrinks the
 * photo, lets OpenCV find faces and hands them to AnalyseFaces, which sorts them and asks
 * IsReddishFace about the largest. Face rectangles are in pixels of the shrunken picture, so the
 * colour test reads that picture and not the photo. Results and error texts go into the caller's
 * ST_FACE_INFO.
 */
#include "model/page/FaceCheck.h"

#include "platform/Log.h"
#include "services/core/DataPath.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cstdint>

#ifdef ALBUMCRAFT_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#endif

namespace {

constexpr int kDetectSide = 600;     // the detector works on at most 600 x 600
constexpr int kCountedFaces = 3;     // only the largest faces count
constexpr char16_t kOpenCvDataFolder[] = u"/usr/share/opencv4/haarcascades";

void Fail(ST_FACE_INFO* info, const QString& text) {
  if (info) info->strError = text;
}

}  // namespace

QString FindFaceCascade() {
  const QString name = QString::fromUtf16(kFaceCascadeFile);
  const QString beside = GetProgramPath(true);
  if (!beside.isEmpty() && QFileInfo::exists(beside + u'/' + name)) return beside + u'/' + name;
  const QString data = QString::fromUtf16(kOpenCvDataFolder) + u'/' + name;
  if (QFileInfo::exists(data)) return data;
  // With the file in neither place a path is still returned, so the caller must check that it
  // exists; FaceDetect does.
  return beside.isEmpty() ? name : beside + u'/' + name;
}

RECT CToolTipObj::LinkRect(float zoom) const {
  zoom = SaneZoom(zoom);
  // The offsets are screen pixels, divided by the zoom to give page pixels: at zoom 0.5 the link
  // starts 390 right of the balloon's left edge and is 74 wide.
  const int left = m_rect.left + int(195.0f / zoom);
  return RECT{left, m_rect.top + int(27.0f / zoom), left + int(37.0f / zoom), m_rect.bottom};
}

RECT CToolTipObj::CloseRect(float zoom) const {
  zoom = SaneZoom(zoom);
  const int side = int(18.0f / zoom);
  return RECT{m_rect.right - side, m_rect.top, m_rect.right, m_rect.top + side};
}

// Negative puts a first: 20 x 20 against 10 x 10 gives 100 - 400 = -300.
int CompareFaceArea(const QRect& a, const QRect& b) { return b.width() * b.height() - a.width() * a.height(); }

QImage FaceImageFromBitmap(const QImage& bitmap) {
  if (bitmap.isNull()) return QImage();
  const int w = bitmap.width(), h = bitmap.height();
  int nw = w, nh = h;
  // The longer side becomes 600 and the other follows, rounded down: 3000 x 2000 gives 600 x 400.
  // A picture that already fits is not enlarged.
  if (w > kDetectSide || h > kDetectSide) {
    if (h < w) {
      nw = kDetectSide;
      nh = h * kDetectSide / w;
    } else {
      nw = w * kDetectSide / h;
      nh = kDetectSide;
    }
  }
  AC_LOG("Resize : %dx%d → %dx%d", w, h, nw, nh);
  // A very thin picture can lose its short side: 6000 x 5 gives 5 * 600 / 6000 = 0.
  if (nw < 1 || nh < 1) return QImage();
  // The picture is laid over black, as a 24-bit copy of it would show it.
  QImage rgb(nw, nh, QImage::Format_RGB888);
  if (rgb.isNull()) return QImage();
  rgb.fill(Qt::black);
  QPainter painter(&rgb);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(0, 0, nw, nh), bitmap);
  return rgb;
}

bool IsReddishFace(const QImage& image, const QRect& face) {
  if (face.width() <= 0 && face.height() <= 0) return false;
  // The whole rectangle's area, so any part of the face beyond the picture's edge counts as not
  // reddish.
  const long long area = (long long)face.width() * face.height();
  const QRect inside = face.intersected(image.rect());  // never read outside the picture
  const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
  long long count = 0, sumRed = 0, sumGreen = 0;
  for (int y = inside.top(); y <= inside.bottom() && !inside.isEmpty(); ++y) {
    const uchar* line = rgb.constScanLine(y);
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const int r = line[3 * x], g = line[3 * x + 1], b = line[3 * x + 2];
      // Red must be at least 11 above green, and green at most 5 below blue.
      if (r > g + 10 && g > b - 6) {
        ++count;
        sumRed += r;
        sumGreen += g;
      }
    }
  }
  if (count <= 0 || area <= 0) return false;
  // More than 40 percent of the face must pass: over 4000 pixels of a 100 x 100 face.
  if (!(float(count) / float(area) > 0.4f)) return false;
  // Both sums cover the same pixels, so this compares averages. With red 150 and green 100, 137 is
  // below 150 and the face is reddish; with red 130 it is not.
  return float(sumGreen) * 1.37f < float(sumRed);
}

void AnalyseFaces(const QImage& image, std::vector<QRect> faces, ST_FACE_INFO* info) {
  if (!info) return;
  if (faces.size() > 1)
    std::stable_sort(faces.begin(), faces.end(), [](const QRect& a, const QRect& b) { return CompareFaceArea(a, b) < 0; });
  info->nFaces = int(faces.size());
  info->bAlarm = 0;
  info->nAlarmFaces = 0;
  if (faces.empty()) return;
  if (faces.size() > std::size_t(kCountedFaces)) faces.resize(kCountedFaces);
  std::vector<bool> reddish;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const bool red = IsReddishFace(image, faces[i]);
    reddish.push_back(red);
    if (faces[i].width() > 0 || faces[i].height() > 0) AC_LOG("[%d]bAlarm : %d", int(i), red ? 1 : 0);
  }
  const int reddishCount = int(std::count(reddish.begin(), reddish.end(), true));
  // One or two faces: the largest alone decides. Three: at least two must be reddish, so
  // nAlarmFaces can be 1 without an alarm.
  if (faces.size() < std::size_t(kCountedFaces))
    info->bAlarm = reddish[0] ? 1 : 0;
  else
    info->bAlarm = reddishCount >= 2 ? 1 : 0;
  info->nAlarmFaces = reddishCount;
}

int FaceDetect(const QImage* bitmap, ST_FACE_INFO* info) {
  if (!bitmap || bitmap->isNull()) {
    AC_LOG("ERROR:pbm is null");
    Fail(info, QStringLiteral("ERROR:pbm is null"));
    return 0;
  }
  if (!info) {
    AC_LOG("ERROR:pInfo is null");
    return 0;
  }
#ifndef ALBUMCRAFT_HAVE_OPENCV
  AC_LOG("face detection not built");
  return 0;
#else
  const QString cascadePath = FindFaceCascade();
  // Loading the cascade takes long; a thread keeps the last one it loaded.
  thread_local QString loadedPath;
  thread_local cv::CascadeClassifier cascade;
  if (loadedPath != cascadePath || cascade.empty()) {
    // Cleared before loading, so that after a failure the next call tries again.
    loadedPath.clear();
    bool loaded = false;
    try {
      loaded = QFileInfo::exists(cascadePath) && cascade.load(cascadePath.toStdString());
    } catch (const cv::Exception& e) {
      AC_LOG("%s", e.what());
    }
    if (!loaded) {
      AC_LOG("ERROR:Could not load classifier cascade\n%s", cascadePath);
      Fail(info, QStringLiteral("ERROR:Could not load classifier cascade"));
      return 0;
    }
    loadedPath = cascadePath;
  }

  QImage rgb = FaceImageFromBitmap(*bitmap);
  if (rgb.isNull()) {
    AC_LOG("load image error!");
    Fail(info, QStringLiteral("ERROR:load image error!"));
    return 0;
  }
  std::vector<QRect> faces;
  try {
    // The matrix uses the QImage's own memory, so rgb must outlive it; the row length is passed
    // because QImage pads its rows.
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, rgb.bits(), size_t(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    std::vector<cv::Rect> found;
    cascade.detectMultiScale(bgr, found, 1.1, 1, 0, cv::Size(), cv::Size());
    for (const cv::Rect& r : found) faces.emplace_back(r.x, r.y, r.width, r.height);
  } catch (const cv::Exception& e) {
    AC_LOG("nLine : %d", __LINE__);
    AC_LOG("%s", e.what());
    Fail(info, QStringLiteral("ERROR:detection failed"));
    return 0;
  }
  AnalyseFaces(rgb, std::move(faces), info);
  return 1;
#endif
}
