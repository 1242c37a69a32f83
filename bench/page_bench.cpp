// One spread of a landscape book (7204 x 2480) drawn at print size for an
// order: a background, eight camera-sized photos (two with masks and an
// effect) and a QR code. The reference, measured in the same run, is what the
// drawing cannot avoid: decoding those photos and encoding the finished page
// with bare libjpeg-turbo. Prints the ratio last.
#include "bench/BenchPhotos.h"
#include "model/graphics/BitmapResource.h"
#include "model/page/CartItem.h"
#include "model/render/PageDraw.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kPageWidth = 7204, kPageHeight = 2480;
constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
constexpr int kQuality = 95;

void DecodeJpeg(const QString& path, std::unique_ptr<unsigned char[]>* pixels) {
  std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "rb");
  if (!file) return;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  pixels->reset(new unsigned char[size_t(cinfo.output_width) * cinfo.output_height * 4]);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels->get() + size_t(cinfo.output_scanline) * cinfo.output_width * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
}

size_t EncodeJpeg(const QImage& page) {
  const QImage rgb = page.format() == QImage::Format_RGB888 ? page : page.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(rgb.width());
  cinfo.image_height = JDIMENSION(rgb.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kQuality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uchar*>(rgb.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // The mask pack is built beside the program, not beside the benchmarks.
  ac::SetStencilpackPath(QStringLiteral(ALBUMCRAFT_BINARY_DIR "/keepsake/Stencilpack.rcc"));
  QTemporaryDir dir;
  std::vector<QString> photos;
  for (int i = 0; i < 8; ++i) {
    photos.push_back(dir.filePath(QStringLiteral("photo%1.jpg").arg(i)));
    ac::bench::MakePhoto(kPhotoWidth, kPhotoHeight, i).save(photos.back(), "JPEG", 92);
  }
  QImage paper(256, 256, QImage::Format_RGB32);
  paper.fill(qRgb(240, 232, 220));
  const QString bgPath = dir.filePath(QStringLiteral("paper.png"));
  paper.save(bgPath);

  CPageEditorData editor;
  editor.m_PageSize = QSize(kPageWidth / 2, kPageHeight);
  CCartItem page(&editor);
  page.SetBgImage(bgPath, 0, kPageWidth, kPageHeight, RECT{0, 0, kPageWidth / 2, kPageHeight}, true);
  page.SetBgColor(false, 0xF0F0F0);
  // Four frames a page, 2 x 2, each photo cropped into its frame.
  const int fw = 1600, fh = 1100;
  for (int i = 0; i < 8; ++i) {
    auto photo = std::make_unique<CImageObj>();
    const int x = 100 + (i / 4) * (kPageWidth / 2) + (i % 2) * (fw + 100);
    const int y = 100 + ((i / 2) % 2) * (fh + 80);
    photo->m_rtLayout = RECT{x, y, x + fw, y + fh};
    photo->m_rtImage = RECT{x - 67, y, x + fw + 67, y + fh};
    photo->m_strPath = photos[size_t(i)];
    photo->m_dwImageType = IMAGETYPE_PHOTO;
    photo->m_nImageWidth = kPhotoWidth;
    photo->m_nImageHeight = kPhotoHeight;
    if (i < 2) {
      photo->SetMask(3, QStringLiteral("PNG"), RECT{0, 0, 400, 275});
      photo->m_nEffect = 1;
    }
    page.AddObject(std::move(photo));
  }
  auto qr = std::make_unique<CQRCodeObj>();
  qr->m_strURL = QStringLiteral("https://example.com/photobook/order?id=20121212");
  qr->m_rtLayout = RECT{6600, 1900, 7000, 2300};
  qr->CreateQRCode();
  page.AddObject(std::move(qr));

  double drawBest = 1e9, refBest = 1e9;
  size_t encoded = 0;
  for (int round = 0; round < 5; ++round) {
    auto start = std::chrono::steady_clock::now();
    QImage image(kPageWidth, kPageHeight, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      if (DrawFrame(&editor, &page, &painter, kPageWidth, kPageHeight, 1, DRAW_COMPOSITION, nullptr) != 1) {
        std::printf("drawing failed\n");
        return 1;
      }
    }
    drawBest = std::min(drawBest, ac::bench::Seconds(start));

    start = std::chrono::steady_clock::now();
    for (const QString& path : photos) {
      std::unique_ptr<unsigned char[]> pixels;  // each photo in memory of its own, as the drawing holds it
      DecodeJpeg(path, &pixels);
    }
    encoded = EncodeJpeg(image);
    refBest = std::min(refBest, ac::bench::Seconds(start));
  }
  std::printf("draw %.3f s, decode 8 photos + encode page %.3f s (%zu bytes)\n", drawBest, refBest, encoded);
  std::printf("ratio %.2f\n", drawBest / refBest);
  return 0;
}
