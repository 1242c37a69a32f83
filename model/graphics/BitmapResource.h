#pragma once
// Pictures of the program's resources and of the mask pack.
//
// Program pictures come from the art registry (a name such as
// "IDR_PNG_IMAGE_LAYOUT", or a resource number written in decimal). Mask pictures live in the mask pack Stencilpack.rcc, a binary
// resource file registered at run time, under ":/Stencilpack/<type>/<number>.png".
#include <QByteArray>
#include <QImage>
#include <QString>

enum class ResourceModule { Program, Stencilpack };

// Loads one picture resource; the object owns the picture.
class CGdiPlusBitmapResource {
public:
  // True when the resource was found and decoded.
  bool Load(const QString& name, const QString& type = QStringLiteral("PNG"), ResourceModule module = ResourceModule::Program);
  bool Load(unsigned id, const QString& type = QStringLiteral("PNG"), ResourceModule module = ResourceModule::Program) {
    return Load(QString::number(id), type, module);
  }
  // Decodes picture bytes (PNG, GIF, BMP, JPEG). An empty buffer or bytes
  // that do not decode leave the object empty and give false. Whatever the
  // object held before is dropped first, also when this fails.
  bool LoadFromData(const QByteArray& bytes);
  const QImage& Image() const { return m_image; }
  QImage& Image() { return m_image; }
  bool IsNull() const { return m_image.isNull(); }

private:
  QImage m_image;
};

namespace ac {

// Registers the mask pack once per process (later calls return the first
// result unless it failed). The pack is looked up beside the program, or at
// the path given with SetStencilpackPath.
bool RegisterStencilpack();
void SetStencilpackPath(const QString& path);
QString StencilpackPath();

}  // namespace ac
