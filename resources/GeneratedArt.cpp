// The resources of this library are attached by qt_add_resources; the drawn
// pictures come from the art generator's resource file, registered here.
#include "resources/GeneratedArt.h"

#include <QtGlobal>

// Made by rcc from the generator's resource file (art_generated.cpp).
int qInitResources_albumcraft_art_generated();

namespace ac {

void InitGeneratedArt() {
  static const int once = qInitResources_albumcraft_art_generated();
  Q_UNUSED(once);
}

}  // namespace ac
