/*
 * Fetches a picture by name from the art registry or from a resource pack, or decodes it from raw
 * bytes. A pack load first registers the pack at the current path if needed, then reads the entry
 * as a Qt resource and hands its bytes to LoadFromData. One mutex guards both path strings.
 */
#include "model/graphics/BitmapResource.h"

#include "platform/Art.h"
#include "platform/Constants.h"
#include "platform/Log.h"
#include "services/core/DataPath.h"
#include "services/image/PngGuard.h"

#include <QBuffer>
#include <QFile>
#include <QResource>

#include <mutex>

namespace ac {
namespace {

std::mutex g_packMutex;
QString g_packPath;       // override; empty: beside the program
QString g_registeredPath;  // the pack registered, empty when none

}  // namespace

void SetStencilpackPath(const QString& path) {
  std::lock_guard<std::mutex> lock(g_packMutex);
  g_packPath = path;
}

QString StencilpackPath() {
  std::lock_guard<std::mutex> lock(g_packMutex);
  if (!g_packPath.isEmpty()) return g_packPath;
  return GetProgramPath(true) + u'/' + QString::fromUtf16(names::kStencilpackRcc);
}

bool RegisterStencilpack() {
  // Fetched before locking: StencilpackPath takes the same non-recursive mutex, so calling it
  // under the lock would deadlock.
  const QString path = StencilpackPath();
  std::lock_guard<std::mutex> lock(g_packMutex);
  // The pack stays registered for the rest of the run: registering and
  // dropping it around each use would race with other threads reading it.
  if (g_registeredPath == path) return true;
  if (!QResource::registerResource(path)) {
    AC_LOG("Cann't LoadLibrary %s(Win32Err:%d)", path, 2);
    return false;
  }
  // The old pack is dropped only after the new one is in, so a failed switch leaves it registered.
  if (!g_registeredPath.isEmpty()) QResource::unregisterResource(g_registeredPath);
  g_registeredPath = path;
  return true;
}

}  // namespace ac

bool CGdiPlusBitmapResource::Load(const QString& name, const QString& type, ResourceModule module) {
  m_image = QImage();
  if (name.isEmpty()) return false;
  if (module == ResourceModule::Program) {
    m_image = ac::art::Image(name);
    return !m_image.isNull();
  }
  if (!ac::RegisterStencilpack()) return false;
  // Name "12" with type "png" gives ":/Stencilpack/PNG/12.png".
  const QString path = QStringLiteral(":/Stencilpack/") + type.toUpper() + u'/' + name + QStringLiteral(".png");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return LoadFromData(file.readAll());
}

bool CGdiPlusBitmapResource::LoadFromData(const QByteArray& bytes) {
  m_image = QImage();
  if (bytes.isEmpty()) return false;
  // QBuffer needs a non-const array; this copy shares the caller's bytes without duplicating them.
  QByteArray shared = bytes;
  QBuffer buffer(&shared);
  buffer.open(QIODevice::ReadOnly);
  ac::PictureReader reader(&buffer);
  if (reader.canRead()) m_image = reader->read();
  return !m_image.isNull();
}
