// Fuzzes the RTF reader: any bytes must read without a crash, and what was
// read must write and read back to the same text model. The engine then lays
// the text out, as drawing a page would.
#include "model/text/RichEditCtrlEx.h"
#include "model/text/RichText.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

// Font lookups of arbitrary face names fill the system font library's caches,
// which it never frees; the same list as the tests' suppressions.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libglib\nleak:libicuuc\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char arg0[] = "rtf_fuzz";
  static char* argv[] = {arg0, nullptr};
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  if (size > 64 * 1024) return 0;
  const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
  const RichText doc = ReadRtf(in, CharFormat{});
  const RichText again = ReadRtf(WriteRtf(doc), CharFormat{});
  if (!(again == doc)) std::abort();
  if (doc.Length() <= 2000) {
    CRichEditCtrlEx engine;
    engine.SetRTF(QString::fromLatin1(WriteRtf(doc)));
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    MeasuredRect r;
    engine.DrawWindowText(&p, 0, 0, 300, 200, false, nullptr, true);
    engine.DrawFormatRange(&p, 0, 0, 300, 200, true, &r, 0, -1);
  }
  return 0;
}
