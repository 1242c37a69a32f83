// Fuzzes metafile playback: any bytes are judged whole or not by the order's
// check (every record and bitmap walked), drawn into a small image in both
// drawing modes and rasterized at their natural size (bounded).
#include "model/emf/DrawEMF.h"
#include "model/emf/MetafileCheck.h"
#include "model/emf/SCEMFRasterizer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

// Fontconfig keeps pattern caches for the process that LeakSanitizer reports
// as leaks whenever a new face is first asked for; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication* app = new QGuiApplication(*argc, *argv);
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QString reason;
  (void)ac::CheckMetafileWhole(bytes, &reason);
  QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    DrawEMFData(&p, bytes, 1, QRectF(4, 4, 40, 40));
    DrawEMFData(&p, bytes, 0, QRectF(40, 40, -30, -30));
  }
  // Natural-size rasterizing, for pictures small enough to keep runs fast.
  const QRectF frame = SCEMFRasterizer::FramePixels(bytes);
  if (!frame.isEmpty() && frame.width() * frame.height() < 256 * 256) (void)RasterizeEMFData(bytes);
  return 0;
}
