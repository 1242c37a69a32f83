#pragma once
// Pictures of the editing panels, in the panel row and in the side column,
// filled with sample content made on the spot (no service, no album file).
#include <QImage>
#include <functional>

namespace ac::screens {
// Calls save(picture, name) for each panel picture.
void ShootPanels(const std::function<void(const QImage&, const char*)>& save);
}
