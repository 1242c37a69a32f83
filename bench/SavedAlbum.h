#pragma once
// The saved work the open benchmarks open: a cover and 40 spreads holding
// 328 camera photos of 12 MP (8 a page, 24 distinct pictures hard-linked
// under their own names), saved as an archive by the program's save road.
#include "bench/BenchSupport.h"
#include "editor/SaveWork.h"
#include "model/page/ImageObj.h"
#include "services/core/WorkerPool.h"
#include "services/image/JpegCodec.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <optional>

namespace ac::bench {

inline constexpr int kAlbumSpreads = 40;
inline constexpr int kAlbumPerPage = 8;
inline constexpr int kAlbumDistinct = 24;
inline constexpr int kAlbumBookWidth = 3000, kAlbumBookHeight = 2250;  // book type 3
// A frame of the album on the page (page pixels).
inline constexpr int kAlbumFrameWidth = 640, kAlbumFrameHeight = 480;

inline void SetAlbumParams(ST_DEFAULT_PARAM& param) {
  param.m_dwBookType = 3;
  param.m_dwCoverType = 0;
  param.m_dwPageMin = 16;
  param.m_dwPageMax = 100;
}

struct SavedAlbum {
  QString archive;
  QStringList photos;  // every frame's file in page order (outside the work folder)
};

// Builds the album in the work folder, saves it into savedFolder
// ("Album.wqk") and moves the work folder to source, where its photos stay.
inline std::optional<SavedAlbum> MakeSavedAlbum(const QString& work, const QString& source,
                                                const QString& savedFolder) {
  const QStringList distinct = CameraPhotos(kAlbumDistinct);
  if (distinct.size() != kAlbumDistinct) return std::nullopt;
  const QString images = work + QStringLiteral("/images");
  QDir().mkpath(images);
  QDir().mkpath(savedFolder);
  ST_DEFAULT_PARAM param;
  SetAlbumParams(param);
  CGuideTables guide;
  NoWindowEditorHost none;
  EditorState editor(&none);
  ac::HandInBook(editor, param, {kAlbumBookWidth, kAlbumBookHeight, kAlbumBookWidth, kAlbumBookHeight});
  editor.SetGuide(&guide);
  SavedAlbum album;
  for (int i = 0; i <= kAlbumSpreads; ++i) {
    auto page = editor.NewPage();
    page->m_PageType = i == 0 ? PAGETYPE_FRONT_COVER : PAGETYPE_SPREAD;
    for (int k = 0; k < kAlbumPerPage; ++k) {
      const int col = k % 4, row = k / 4;
      const int left = 100 + col * 700, top = 150 + row * 1000;
      const QString file = QStringLiteral("p%1_%2.jpg").arg(i).arg(k);
      const QString name = images + u'/' + file;
      const QString& from = distinct[(i * 3 + k) % kAlbumDistinct];
      if (::link(QFile::encodeName(from).constData(), QFile::encodeName(name).constData()) != 0 &&
          !QFile::copy(from, name))
        return std::nullopt;
      auto obj = std::make_unique<CImageObj>();
      obj->m_dwImageType = IMAGETYPE_PHOTO;
      obj->m_rtLayout = obj->m_rtImage = RECT{left, top, left + kAlbumFrameWidth, top + kAlbumFrameHeight};
      obj->SetImageInfo(name);
      obj->m_strPath = name;
      page->AddObject(std::move(obj));
      album.photos << source + QStringLiteral("/images/") + file;
    }
    editor.PutPage(editor.Pages().size(), std::move(page));
  }
  editor.SetEditCartItem(editor.Pages()[0].get());
  SaveWorkHooks save;
  save.chooseFile = [savedFolder](const QString&, const QString&, const WorkLocation&) {
    return std::optional<SaveChoice>(SaveChoice{savedFolder, QStringLiteral("Album")});
  };
  WorkLocation location;
  if (SaveUserData(editor, work, location, save) != 1) return std::nullopt;
  editor.DeleteCartItem();
  QDir(source).removeRecursively();
  if (!QDir().rename(work, source)) return std::nullopt;
  album.archive = savedFolder + QStringLiteral("/Album.wqk");
  return album;
}

// The decoding that opening the album cannot avoid, on all cores: the first
// page's photos at the size a frame is shown (onScreen) plus every photo at
// 1/8 (libjpeg-turbo DCT scaling). Seconds; false in *ok when a file fails.
inline double DecodeOpenReference(const QStringList& photos, QSize onScreen, bool* ok) {
  const auto decode = [&](const QString& path, QSize size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || DecodeJpeg(f.readAll(), size).isNull()) *ok = false;
  };
  const auto start = std::chrono::steady_clock::now();
  ParallelFor(kAlbumPerPage, [&](int k) { decode(photos[k], onScreen); });
  ParallelFor(int(photos.size()), [&](int i) { decode(photos[i], QSize(500, 375)); });  // 1/8 of 4000 x 3000
  return Seconds(start);
}

}  // namespace ac::bench
