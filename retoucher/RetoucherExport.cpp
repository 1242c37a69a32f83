// The library's only exported symbol; everything else is hidden.
#include "retoucher/RetouchPreviewDlg.h"
#include "retoucher/RetoucherApi.h"

#include <QString>

// The dialog lives on the stack, so it is destroyed before the caller gets the result.
extern "C" __attribute__((visibility("default"))) int ShowRetoucherDialog(QWidget* parent, const char* imagePath,
                                                                          const char* imageName) {
  if (!imagePath || !imageName) return -1;
  CRetouchPreviewDlg dlg(parent, QString::fromUtf8(imagePath), QString::fromUtf8(imageName));
  if (!dlg.Create()) return -1;
  // The dialog's own result code is passed on unchanged.
  return dlg.exec();
}
