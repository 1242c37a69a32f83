// The resources of this library are attached by qt_add_resources; the drawn
// pictures come from the art generator's resource file, which the art
// registry brings in through InitGeneratedArt.
#include <QtGlobal>

int qInitResources_albumcraft_art_generated();

namespace ac {
int resourcesLinked() { return 1; }
void InitGeneratedArt() {
  static const int once = qInitResources_albumcraft_art_generated();
  Q_UNUSED(once);
}
}  // namespace ac
