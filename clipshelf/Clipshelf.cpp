// The library's one export.
#include "clipshelf/Clipshelf.h"

#include "clipshelf/ClipshelfDlg.h"
#include "services/core/StringTable.h"
#include "services/net/HttpTransfer.h"
#include "ui/skin/SkinCommon.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include <mutex>

namespace {

// What the library's copies of the shared layers need once: the transfer
// library and the skin kit's texts.
bool startOnce() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    started = ac::http::InitTransfers();
    ac::skin::SetSkinTextSource(&ac::LoadStringResource);
  });
  return started;
}

}  // namespace

extern "C" CLIPSHELF_EXPORT QWidget* ShowClipArtDialog(QWidget* host, int left, int top, int right, int bottom,
                                                       const char* catalogueUrl) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
      QThread::currentThread() != QCoreApplication::instance()->thread())
    return nullptr;
  if (!startOnce()) return nullptr;
  const QString url = catalogueUrl ? QString::fromUtf8(catalogueUrl) : QString();
  // The catalogue is read (and every message about it shown) before the
  // window exists; a host that went away meanwhile gets nothing.
  const QPointer<QWidget> alive(host);
  int count = 0;
  std::vector<CXMLFolder> folders;
  const bool read = CClipshelfDlg::LoadClipArtList(url, host, count, folders);
  if (host && !alive) return nullptr;
  if (!read) return nullptr;
  if (!CClipshelfDlg::HasTitledFolder(folders)) {
    CClipshelfDlg::ShowError(host, LoadFormatString(5009));
    return nullptr;
  }
  if (host && !alive) return nullptr;
  auto* picker = new CClipshelfDlg(host, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), url, count,
                                   std::move(folders));
  picker->Create();
  picker->show();
  return picker;
}
