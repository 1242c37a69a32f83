#pragma once
// The one export of libRetoucher.so: shows the retouching dialog for one
// local JPEG photo, modally, on the caller's GUI thread. imagePath and
// imageName are UTF-8 (the name is the file-name part of the path). Returns
// 1 when the photo was saved (rewritten or written under a new name beside
// it), 2 when the dialog was closed without saving, -1 when the dialog could
// not be created (a photo that cannot be read opens none: the library has
// told the customer which photo).
class QWidget;

extern "C" {
int ShowRetoucherDialog(QWidget* parent, const char* imagePath, const char* imageName);
using ShowRetoucherDialogFn = int (*)(QWidget* parent, const char* imagePath, const char* imageName);
}
