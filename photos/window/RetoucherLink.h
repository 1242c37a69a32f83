#pragma once
// The photo-retouching library (libRetoucher.so), loaded when first needed.
#include <QString>

class QWidget;

namespace ac {

// Runs the retouching dialog on the photo: 1 when it rewrote the photo, 0
// otherwise. A library that cannot be loaded is reported to the user and
// gives 0.
int ShowRetoucher(QWidget* parent, const QString& path, const QString& name);

}  // namespace ac
