/*
 * Finds the retouching library's entry point, calls it with the photo's path and name, and reduces
 * its result to 1 or 0.
 */
#include "photos/window/RetoucherLink.h"

#include "platform/Log.h"
#include "platform/Prompter.h"
#include "services/core/StringTable.h"
#include "retoucher/RetoucherApi.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace ac {

namespace {

ShowRetoucherDialogFn Resolve() {
  // Only a found function is kept; after a failure the next call searches both places again.
  static ShowRetoucherDialogFn fn = nullptr;
  if (fn) return fn;
  QStringList candidates;
  const QString dir = QCoreApplication::applicationDirPath();
  // Installed beside the program, or in the build tree's library folder.
  candidates << dir + QStringLiteral("/libRetoucher.so") << dir + QStringLiteral("/../retoucher/libRetoucher.so");
  for (const QString& file : candidates) {
    if (!QFileInfo::exists(file)) continue;
    // QLibrary's destructor does not unload the library, so the function stays valid after this
    // local is gone.
    QLibrary library(file);
    if (!library.load()) {
      AC_LOG("Retoucher load failed : %s (%s)", file, library.errorString());
      continue;
    }
    fn = reinterpret_cast<ShowRetoucherDialogFn>(library.resolve("ShowRetoucherDialog"));
    if (fn) return fn;
    AC_LOG("ShowRetoucherDialog not found in %s", file);
  }
  return nullptr;
}

}  // namespace

int ShowRetoucher(QWidget* parent, const QString& path, const QString& name) {
  const ShowRetoucherDialogFn fn = Resolve();
  if (!fn) {
    ShowMessage(LoadFormatString(9425));
    return 0;
  }
  // Named arrays keep the UTF-8 text alive until fn returns.
  const QByteArray p = path.toUtf8(), n = name.toUtf8();
  const int result = fn(parent, p.constData(), n.constData());
  if (result == -1) AC_LOG("retouching dialog not opened : %s", path);
  // A result of -1, like any other value but 1, counts as not rewritten.
  return result == 1 ? 1 : 0;
}

}  // namespace ac
