/*
 * Looks up texts through a function pointer held in an atomic, builds the interface font from
 * them, and fetches pictures by number from the art module.
 */
#include "ui/skin/SkinCommon.h"

#include "platform/Art.h"

#include <QApplication>
#include <atomic>

namespace ac::skin {
namespace {
std::atomic<TextSource> g_source{nullptr};
}

void SetSkinTextSource(TextSource source) { g_source.store(source); }

QString SkinText(unsigned number) {
  const TextSource source = g_source.load();
  return source ? source(number) : QString();
}

QFont UiFont(int pixelHeight, int weight) {
  // Starting from the application font keeps its family when the face text is empty; style flags
  // it may carry are cleared below.
  QFont font = QApplication::font();
  const QString face = SkinText(kUiFaceText);
  if (!face.isEmpty()) font.setFamily(face);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelHeight);
  font.setWeight(QFont::Weight(weight));
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

QImage SkinBitmap(unsigned number) {
  if (number == 0) return {};
  return ac::art::Bitmap(int(number));
}

}  // namespace ac::skin
