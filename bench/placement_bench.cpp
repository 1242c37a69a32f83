// Placing photo files in the album editor as a customer drops them onto a
// page: the editing session's placer (PhotoPlacer::DropFiles) takes every
// file through the check of a dropped file, its work copy in the work
// folder (AlbumDocument::MakeWorkCopy: the picture's check that it is whole,
// the copy) and its load into the next empty frame at the size the frame's
// edit copy needs on a screen of 1920 x 1080, with its undo steps. Two sets,
// each onto empty frames (8 a spread) of an A4 landscape book, whose photos
// need no downsized copy:
//   (a) 40 camera photos of 12 MP (4000 x 3000 JPEG, written once into the
//       build folder, bench-photos/),
//   (b) 8 large PNG pictures of 6000 x 4000 with photo-like content, written
//       once beside them.
// The reference, in the same rounds (alternating, medians): the same files
// copied into a folder and each decoded at the size its frame needs with the
// same decoders used directly, on one thread as the placing runs: a JPEG by
// libjpeg-turbo at the least DCT scale n/8 that covers it, a PNG by libpng
// row by row, each row added into the cells of the reduced picture. The page
// strip's thumbnails the placing asks for are waited for between rounds,
// outside the times. Prints the two ratios last.
//   placement_bench [rounds]     default 5
#include "bench/BenchSupport.h"
#include "editor/EditSession.h"
#include "model/page/ImageObj.h"
#include "model/page/PhotoServices.h"
#include "platform/System.h"
#include "services/core/DataPath.h"
#include "services/core/WorkerPool.h"
#include "services/xml/AlbumData.h"
#include "tests/editor/SessionFakes.h"
#include "tests/support/SessionSetUp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kJpegs = 40;
constexpr int kPngs = 8;
constexpr int kPngWidth = 6000, kPngHeight = 4000;
constexpr int kPerSpread = 8;
// A4 landscape: a camera photo and the large PNG fit its cover, their work copies are the files as they are.
constexpr int kBookType = 6, kBookWidth = 7204, kBookHeight = 2480;
const QSize kScreen(1920, 1080);

// A large PNG picture: gradients with a sensor's noise, about as many bytes
// as a photo saved as PNG takes.
QImage NoisyPicture(int seed) {
  QImage picture = ac::bench::photoLike(kPngWidth, kPngHeight, seed);
  std::uint32_t noise = 2463534242u + std::uint32_t(seed) * 7919u;
  for (int y = 0; y < kPngHeight; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < kPngWidth; ++x) {
      noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
      const int n = int(noise % 7) - 3;
      const QRgb c = line[x];
      line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) - n, 255));
    }
  }
  return picture;
}

// The large PNG pictures, written once into the build folder (bench-photos/)
// and reused by later runs; their paths, empty on failure.
QStringList LargePngs(int count) {
  const QDir folder(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/bench-photos"));
  QDir().mkpath(folder.path());
  QStringList paths;
  for (int i = 0; i < count; ++i) paths << folder.filePath(QStringLiteral("photo6000x4000-%1.png").arg(i, 2, 10, QLatin1Char('0')));
  std::atomic<bool> failed{false};
  ac::ParallelFor(count, [&](int i) {
    if (QFileInfo(paths[i]).size() > 1000000) return;
    const QString temp = paths[i] + QStringLiteral(".part");
    if (!NoisyPicture(i + 3).save(temp, "PNG") || !QFile::rename(temp, paths[i])) failed = true;
  });
  return failed ? QStringList() : paths;
}

// The least size in the picture's proportions that covers need.
QSize Covering(QSize size, QSize need) {
  const double scale = std::max(double(need.width()) / size.width(), double(need.height()) / size.height());
  if (scale >= 1.0) return size;
  return QSize(std::max(1, int(std::ceil(size.width() * scale))), std::max(1, int(std::ceil(size.height() * scale))));
}

// A PNG file decoded by libpng row by row, each pixel added into its cell of
// the picture reduced to cover need (the cells' averages made at the end of
// each reduced row); false when it cannot be read.
bool DecodePngReduced(const QString& path, QSize need, std::vector<unsigned char>* reduced) {
  std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<unsigned char> row;
  std::vector<std::uint32_t> sums;
  std::vector<int> cellOf, across;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);  // as the program reads it
  png_read_info(png, info);
  const int w = int(png_get_image_width(png, info)), h = int(png_get_image_height(png, info));
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_read_update_info(png, info);
  const QSize out = Covering(QSize(w, h), need);
  row.resize(png_get_rowbytes(png, info));
  sums.assign(size_t(out.width()) * 3, 0);
  cellOf.resize(size_t(w));
  across.assign(size_t(out.width()), 0);
  for (int x = 0; x < w; ++x) ++across[size_t(cellOf[size_t(x)] = int((long long)x * out.width() / w))];
  reduced->assign(size_t(out.width()) * out.height() * 4, 0);
  int rowsInCell = 0, cellRow = 0;
  for (int y = 0; y < h; ++y) {
    png_read_row(png, row.data(), nullptr);
    const unsigned char* p = row.data();
    for (int x = 0; x < w; ++x, p += 3) {
      std::uint32_t* s = &sums[size_t(cellOf[size_t(x)]) * 3];
      s[0] += p[0], s[1] += p[1], s[2] += p[2];
    }
    ++rowsInCell;
    const int next = int((long long)(y + 1) * out.height() / h);
    if (next != cellRow || y + 1 == h) {
      unsigned char* o = reduced->data() + size_t(cellRow) * out.width() * 4;
      for (int c = 0; c < out.width(); ++c) {
        const std::uint32_t n = std::uint32_t(std::max(1, across[size_t(c)] * rowsInCell));
        o[c * 4 + 0] = uchar(sums[size_t(c) * 3 + 2] / n);
        o[c * 4 + 1] = uchar(sums[size_t(c) * 3 + 1] / n);
        o[c * 4 + 2] = uchar(sums[size_t(c) * 3 + 0] / n);
        o[c * 4 + 3] = 255;
      }
      std::fill(sums.begin(), sums.end(), 0);
      rowsInCell = 0;
      cellRow = std::min(next, out.height() - 1);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

// Photos of the album that show a picture of a work copy in images.
int PlacedPhotos(const ac::EditorState& editor, const QString& images) {
  int n = 0;
  for (const auto& page : editor.Pages())
    for (const auto& obj : page->m_ImageObjList)
      n += obj && obj->m_pbmSrc && obj->m_strPath.startsWith(images) ? 1 : 0;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  ac::KeepFreedPictureMemory();  // as the program does at start
  ac::bench::TempHome home("placement-bench", argc, argv);
  if (!home.IsValid()) return 1;
  QGuiApplication app(argc, argv);
  const int rounds = home.Rounds();
  SetEditScreenSize(kScreen);

  std::printf("the files: %d camera photos of 12 MP, %d PNG pictures of %d x %d (made once in the build folder)...\n",
              kJpegs, kPngs, kPngWidth, kPngHeight);
  std::fflush(stdout);
  const QStringList jpegs = ac::bench::CameraPhotos(kJpegs);
  const QStringList pngs = LargePngs(kPngs);
  if (jpegs.size() != kJpegs || pngs.size() != kPngs) {
    std::fprintf(stderr, "the files could not be made\n");
    return 1;
  }
  const auto megabytes = [](const QStringList& files) {
    qint64 bytes = 0;
    for (const QString& f : files) bytes += QFileInfo(f).size();
    return double(bytes) / 1e6;
  };
  std::printf("JPEG files %.0f MB in all, PNG files %.0f MB in all\n", megabytes(jpegs), megabytes(pngs));

  ST_DEFAULT_PARAM param;
  param.m_dwBookType = kBookType;
  param.m_dwCoverType = 0;
  param.m_dwPageMin = 16;
  param.m_dwPageMax = 100;
  CGuideTables guide;
  ac::test::RecordingCanvas canvas;
  canvas.bookSize = ac::BookSize{kBookWidth, kBookHeight, kBookWidth, kBookHeight};
  ac::NoWindowMouseHost mouse;
  ac::test::IdleOrderHost orders;
  ac::EditSession editing(canvas, mouse, orders);
  const std::uint32_t plainStart = 1;  // the run type of a program started on its own
  ac::test::SetUpRun(editing, param, canvas.bookSize, &guide, plainStart);
  ac::EditorState& editor = ac::test::EditorOf(editing);
  const QString images = GetDataPath(2) + QStringLiteral("/images");
  editing.Placer().imagesFolder = images;

  // A fresh album for each round: a cover and spreads of empty frames (8 a
  // spread, 4 x 2), the first spread shown; no work copy left of the last round.
  const auto freshAlbum = [&](int photos) {
    editor.RemoveAllActions();
    ReleaseTemplateData(&editor.Document().Record());
    editor.DeleteCartItem();
    editor.SetModifyFlag(0);
    QCoreApplication::processEvents();
    QDir(images).removeRecursively();
    QDir().mkpath(images);
    const int spreads = (photos + kPerSpread - 1) / kPerSpread;
    for (int i = 0; i <= spreads; ++i) {
      auto page = editor.NewPage();
      page->m_PageType = i == 0 ? PAGETYPE_FRONT_COVER : PAGETYPE_SPREAD;
      for (int k = 0; i > 0 && k < kPerSpread; ++k) {
        const int col = k % 4, row = k / 4;
        const int left = 150 + col * 1750, top = 150 + row * 1130;
        auto frame = std::make_unique<CImageObj>();
        frame->m_dwImageType = IMAGETYPE_PHOTO;
        frame->m_rtLayout = frame->m_rtImage = RECT{left, top, left + 1600, top + 1050};
        frame->CreateEmptyBrush();
        page->AddObject(std::move(frame));
      }
      CCartItem* raw = editor.PutPage(editor.Pages().size(), std::move(page));
      editing.SetThumbImage(raw, editor.ThumbIndexOf(raw), true);
    }
    editing.FinishThumbnails();
    editor.OnUserSelectPage(editor.Pages()[1].get());
  };

  bool ok = true;
  // Ours: the files dropped onto the first spread, until the placer returns.
  const auto place = [&](const QStringList& files) {
    freshAlbum(int(files.size()));
    const auto start = std::chrono::steady_clock::now();
    editing.Placer().DropFiles(files, std::nullopt);
    const double seconds = ac::bench::Seconds(start);
    const int placed = PlacedPhotos(editor, images);
    editing.FinishThumbnails();  // the strip's pictures the placing asked for, outside the time
    if (placed != int(files.size())) {
      std::fprintf(stderr, "placed %d of %d\n", placed, int(files.size()));
      home.PrintMessages();
      ok = false;
      return -1.0;
    }
    return seconds;
  };
  // The reference: the same files copied and decoded at the size the frame needs.
  const QString copies = home.Path() + QStringLiteral("/copies");
  const QSize need((kScreen.width() / 3) * 2, (kScreen.height() / 3) * 2);  // the edit copy's size on that screen
  const auto reference = [&](const QStringList& files, bool png) {
    QDir(copies).removeRecursively();
    QDir().mkpath(copies);
    const auto start = std::chrono::steady_clock::now();
    for (const QString& f : files) {
      const QString copy = copies + u'/' + QFileInfo(f).fileName();
      if (!QFile::copy(f, copy)) ok = false;
      if (png) {
        std::vector<unsigned char> pixels;
        if (!DecodePngReduced(copy, need, &pixels)) ok = false;
      } else {
        std::unique_ptr<unsigned char[]> pixels;
        ac::bench::DecodeJpegFile(copy, &pixels, need.width(), need.height());
        if (!pixels) ok = false;
      }
    }
    return ok ? ac::bench::Seconds(start) : -1.0;
  };

  // Every side once before the rounds: the files in the page cache.
  place(jpegs);
  reference(jpegs, false);
  reference(pngs, true);
  const std::vector<double> jpegMedians = ac::bench::AlternatingMedians(rounds, {
      [&] { return place(jpegs); },
      [&] { return reference(jpegs, false); },
  });
  const std::vector<double> pngMedians = ac::bench::AlternatingMedians(rounds, {
      [&] { return place(pngs); },
      [&] { return reference(pngs, true); },
  });
  editor.RemoveAllActions();
  editor.DeleteCartItem();
  QDir(copies).removeRecursively();
  if (!ok || jpegMedians[0] <= 0 || jpegMedians[1] <= 0 || pngMedians[0] <= 0 || pngMedians[1] <= 0) {
    std::fprintf(stderr, "a round failed\n");
    home.PrintMessages();
    return 1;
  }
  std::printf("edit copies of at least %d x %d (a screen of %d x %d), %d rounds\n", need.width(), need.height(),
              kScreen.width(), kScreen.height(), rounds);
  std::printf("(a) %d camera JPEGs placed: %.3f s (%.1f ms a photo); reference (copy + libjpeg-turbo at the "
              "covering DCT scale): %.3f s\n",
              kJpegs, jpegMedians[0], jpegMedians[0] * 1000 / kJpegs, jpegMedians[1]);
  std::printf("(b) %d PNG pictures placed: %.3f s (%.0f ms a picture); reference (copy + libpng rows reduced): %.3f s\n",
              kPngs, pngMedians[0], pngMedians[0] * 1000 / kPngs, pngMedians[1]);
  std::printf("ratio placement / reference: JPEG %.2f, PNG %.2f\n", jpegMedians[0] / jpegMedians[1],
              pngMedians[0] / pngMedians[1]);
  return 0;
}
